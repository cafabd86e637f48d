// The decoder's PTS report when a program stream's audio comes from the
// second playback and its pictures from the first (the DVD-VR split): the
// report's second time is that audio's presentation time, and once the
// pictures stand (a still), the audio goes on raising the PTS event with
// the standing picture's time, so a still with audio is timed by its audio.
// Audio from the pictures' own playback leaves the second time empty.
#include <gtest/gtest.h>

#include <algorithm>

#include "decode_harness.h"
#include "fixtures/media_files.h"

using namespace harness;
using standin::decode::Decoder;
using standin::decode::DecoderRecord;

namespace {

constexpr u32 kNone = 0xFFFFFFFFu;
// The first packs of the fixture: a few pictures, the still the test shows.
constexpr size_t kStillBytes = 2048 * 40;
// Audio frames played behind the standing picture before the test looks.
constexpr size_t kFramesBehindStill = 20;

struct SplitCase {
    const char* name;
    bdvd_playback_index audio_index;
    bool split;
};

const SplitCase kSplitCases[] = {
    {"AudioFromTheSecondInput", 2, true},
    {"AudioFromThePicturesInput", 1, false},
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SecondInput : public ::testing::TestWithParam<SplitCase> {};

bool Contains(const std::vector<u32>& v, u32 x) { return std::find(v.begin(), v.end(), x) != v.end(); }

TEST_P(SecondInput, TheReportsSecondTimeIsTheSecondInputsAudio) {
    const SplitCase& c = GetParam();
    const std::vector<u8> bytes = media::ReadFile(media::VobPath());
    ASSERT_GT(bytes.size(), kStillBytes * 4);
    Platform platform;
    Events events;
    bdvd_decode* d = bdvd_decode_open(bdvd_decode_primary, &Events::Callback, &events);
    ASSERT_NE(d, nullptr);
    ArmAll(d);
    bdvd_decode_video_params v;
    bdvd_decode_get_default_video_params(&v);
    v.stream_id = 0xE0;
    v.playback_index = 1;
    ASSERT_EQ(bdvd_decode_select_video_stream(d, &v), bdvd_ok);
    bdvd_decode_audio_params a{};
    a.stream_id = 0xBD;
    a.sub_stream_id = 0x80;
    a.format = bdvd_audio_format_ac3;
    a.playback_index = c.audio_index;
    ASSERT_EQ(bdvd_decode_select_audio_stream(d, &a), bdvd_ok);
    ASSERT_EQ(bdvd_decode_start(d, platform.window), bdvd_ok);
    {
        Feeder pictures(1, bdvd_playback_stream_type_program, 16);
        std::unique_ptr<Feeder> audio;
        if (c.split) audio = std::make_unique<Feeder>(2, bdvd_playback_stream_type_program, 16);
        const bdvd_clip_info pre{bdvd_clip_info_video_pre,    1, 0, kNone, nullptr,
                                 bdvd_decode_connection_break};
        ASSERT_EQ(bdvd_decode_clip_info(d, &pre), bdvd_ok);
        ASSERT_TRUE(pictures.feed(std::span<const u8>(bytes).first(kStillBytes), 2048 * 4));
        const bdvd_clip_info post{bdvd_clip_info_video_post, 1, 0, 0, nullptr, bdvd_decode_connection_break};
        ASSERT_EQ(bdvd_decode_clip_info(d, &post), bdvd_ok);
        Feeder& sound = c.split ? *audio : pictures;
        ASSERT_TRUE(sound.feed(std::span<const u8>(bytes).subspan(kStillBytes), 2048 * 4));
        ASSERT_TRUE(events.waitFor([](const std::vector<Event>&) {
            return Decoder(1).audio_feed.presented.size() >= kFramesBehindStill * 3;
        }));
        ASSERT_EQ(bdvd_decode_close(d), bdvd_ok);
    }

    const DecoderRecord r = Decoder(1);
    ASSERT_FALSE(r.video_feed.presented.empty());
    const u32 still = r.video_feed.presented.back();
    const std::vector<Event> pts = events.of(bdvd_decode_event_pts);
    size_t behind = 0;
    u32 last_second = 0;
    for (const Event& e : pts) {
        EXPECT_EQ(e.data1, e.report.pts);
        ASSERT_TRUE(Contains(r.video_feed.presented, e.report.pts)) << e.report.pts;
        if (!c.split) {
            EXPECT_EQ(e.report.pts_2, kNone);
            continue;
        }
        if (e.report.pts_2 == kNone) {
            EXPECT_EQ(behind, 0u) << "no second time once the audio presented";
            continue;
        }
        ASSERT_TRUE(Contains(r.audio_feed.presented, e.report.pts_2)) << e.report.pts_2;
        if (e.report.pts == still && e.report.pts_2 != last_second) {
            EXPECT_GT(static_cast<i32>(e.report.pts_2 - last_second), 0) << "the still's time moves on";
            ++behind;
        }
        last_second = e.report.pts_2;
    }
    if (c.split) {
        EXPECT_GE(behind, kFramesBehindStill);
    } else {
        // The pictures alone raise it: one event for each.
        EXPECT_EQ(pts.size(), r.video_feed.presented.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Decoder, SecondInput, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
