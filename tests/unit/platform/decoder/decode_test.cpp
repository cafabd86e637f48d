// The stand-in decoders fed through playback channels: real streams (the DVD
// fixture's program stream, ffmpeg's BD-style m2ts and a plain transport
// stream) give the presentation times ffprobe reads from the same files,
// paced by the OS clock or free-running; flush, plunge, clips, pausing,
// event arming, status and the decoder calls' checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "decode_harness.h"
#include "decoder/standin_display.h"
#include "recorders/log_capture.h"
#include "fixtures/media_files.h"
#include "recorders/os_leak_check.h"

using namespace harness;
using standin::decode::Decoder;
using standin::decode::DecoderRecord;

namespace {

// The two ids differ so that data2 of a clip event tells which track ended. The test sorts the ids
// of the completed clips and compares them with video first, audio second, so the video id has to
// stay the lower one.
constexpr u32 kVideoClip = 11;
constexpr u32 kAudioClip = 12;

// One row holds three things: how to read the reference times with ffprobe, how to select and feed
// the streams, and what the decoder's status must say at the end. The same test body runs on every
// row, so a new container or codec needs a row here and perhaps a branch in CodecOf.
struct StreamCase {
    const char* name;
    std::string (*path)();
    bdvd_playback_stream_type_e type;
    // These ids are used only to look up the reference times. They can differ from what the
    // decoder is given: the DVD's pictures are 0x1E0 to ffprobe but stream id 0xE0 to the decoder,
    // while in the transport rows both sides use the PID.
    unsigned video_probe_id;  // ffprobe's id of the stream
    unsigned audio_probe_id;
    u16 video_pid;  // 0: chosen by PES id
    u8 video_id;
    u16 audio_pid;
    u8 audio_id;
    u8 audio_sub;
    bdvd_audio_format_e audio_format;
    // Bytes per playback buffer. It need not hold whole packets: 1000 bytes cut the 192-byte
    // source packets of an m2ts file in the middle (5 packets are 960 bytes), so the parser has to
    // carry a partial packet over to the next buffer.
    size_t piece;
    Pacing pacing;
    u32 width;
    u32 height;
    u32 rate_code;
    u32 audio_type;
    const char* channels;
};

// The codec follows from the container alone: source packets mean AVC, and both other kinds in the
// table mean MPEG-2. A row with another pairing would be opened with the wrong codec unless this
// choice moves into StreamCase.
bdvd_video_codec_e CodecOf(const StreamCase& c) {
    return c.type == bdvd_playback_stream_type_source_packets ? bdvd_video_codec_avc : bdvd_video_codec_mpeg2;
}

// The DVD and m2ts files each appear paced and free-running with different buffer sizes.
// Everything but the timing check is the same for both, so neither the pacing nor the cutting into
// buffers may change which pictures come out or in what order.
const StreamCase kCases[] = {
    {"DvdPaced", media::VobPath, bdvd_playback_stream_type_program, 0x1E0, 0x80, 0, 0xE0, 0, 0xBD, 0x80,
     bdvd_audio_format_ac3, 2048 * 8, Pacing::Paced, 720, 480, 4, 0x81, "2/0.0"},
    {"DvdFree", media::VobPath, bdvd_playback_stream_type_program, 0x1E0, 0x80, 0, 0xE0, 0, 0xBD, 0x80,
     bdvd_audio_format_ac3, 2048 * 5, Pacing::Free, 720, 480, 4, 0x81, "2/0.0"},
    {"BdM2tsPaced", media::M2tsPath, bdvd_playback_stream_type_source_packets, 0x1011, 0x1100, 0x1011, 0,
     0x1100, 0, 0, bdvd_audio_format_ac3, 6144, Pacing::Paced, 320, 240, 2, 0x81, "1/0.0"},
    {"BdM2tsFree", media::M2tsPath, bdvd_playback_stream_type_source_packets, 0x1011, 0x1100, 0x1011, 0,
     0x1100, 0, 0, bdvd_audio_format_ac3, 1000, Pacing::Free, 320, 240, 2, 0x81, "1/0.0"},
    {"TransportFree", media::TsPath, bdvd_playback_stream_type_transport, 0x100, 0x101, 0x100, 0, 0x101, 0, 0,
     bdvd_audio_format_mpeg, 188 * 20, Pacing::Free, 352, 288, 3, 3, "1/0.0"},
};

// GoogleTest finds this overload through the type's namespace and prints the row's name in failure
// messages. Without it the struct would be dumped as raw bytes.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class RealStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(RealStreams, PresentationTimesMatchFfprobeAndFollowThePacing) {
    const StreamCase& c = GetParam();
    const std::string path = c.path();
    const media::Probe probe = media::ProbeFile(path);
    const std::vector<u64> video_pts = probe.Pts(c.video_probe_id);
    const std::vector<u64> audio_pts = probe.Pts(c.audio_probe_id);
    // A probe that found nothing would give empty lists, and the comparisons further down would
    // then have nothing to compare. The lower bound also makes front() and back() on the expected
    // times valid.
    ASSERT_GT(video_pts.size(), 20u) << path;
    ASSERT_GT(audio_pts.size(), 20u);
    const std::vector<u8> bytes = media::ReadFile(path);

    // Taken before the inner block and checked after it, so the feeder, the event collector and
    // the platform have all been destroyed by the time the leftovers are counted. Moving the check
    // inside the block would report objects that are still in use.
    OsLeakCheck leaks;
    {
        // The platform is declared first and so destroyed last: the feeder closes its playback and
        // the collector deletes its semaphore while the platform is still up.
        Platform platform(c.pacing);
        Events events;
        bdvd_decode* d = bdvd_decode_open(bdvd_decode_primary, &Events::Callback, &events);
        ASSERT_NE(d, nullptr);
        // An event that isn't armed never reaches the callback, so this has to come before the
        // start or the first presentation events could be missed.
        ArmAll(d);
        bdvd_decode_video_params v;
        ASSERT_EQ(bdvd_decode_get_default_video_params(&v), bdvd_ok);
        v.pid = c.video_pid;
        v.stream_id = c.video_id;
        v.codec = CodecOf(c);
        v.playback_index = 1;
        ASSERT_EQ(bdvd_decode_select_video_stream(d, &v), bdvd_ok);
        bdvd_decode_audio_params a{};
        a.pid = c.audio_pid;
        a.stream_id = c.audio_id;
        a.sub_stream_id = c.audio_sub;
        a.format = c.audio_format;
        a.playback_index = 1;
        ASSERT_EQ(bdvd_decode_select_audio_stream(d, &a), bdvd_ok);
        // The pre-clip records go in before the start and before any data, so that the first
        // picture already belongs to a clip. A window from 0 to 0xFFFFFFFF cuts nothing off, which
        // the comparison with the complete ffprobe list depends on.
        const bdvd_clip_info video_pre{bdvd_clip_info_video_pre, kVideoClip, 0, 0xFFFFFFFF, nullptr, {}};
        const bdvd_clip_info audio_pre{bdvd_clip_info_audio_pre, kAudioClip, 0, 0xFFFFFFFF, nullptr, {}};
        ASSERT_EQ(bdvd_decode_clip_info(d, &video_pre), bdvd_ok);
        ASSERT_EQ(bdvd_decode_clip_info(d, &audio_pre), bdvd_ok);
        ASSERT_EQ(bdvd_decode_start(d, platform.window), bdvd_ok);

        Feeder feeder(1, c.type, 16);
        // The file is larger than the feeder's buffers can hold at once, so feed waits on the OS
        // clock when there is no room. Those waits let the decoder's tasks run, which is why the
        // decoder is started before feeding.
        ASSERT_TRUE(feeder.feed(bytes, c.piece));
        const bdvd_clip_info video_post{bdvd_clip_info_video_post,   kVideoClip, 0, 0, nullptr,
                                        bdvd_decode_connection_break};
        const bdvd_clip_info audio_post{bdvd_clip_info_audio_post,   kAudioClip, 0, 0, nullptr,
                                        bdvd_decode_connection_break};
        // The post-clip records are given after the last byte. A record takes its place behind the
        // data given before it, so sending them sooner would end the clips before their remaining
        // pictures.
        ASSERT_EQ(bdvd_decode_clip_info(d, &video_post), bdvd_ok);
        ASSERT_EQ(bdvd_decode_clip_info(d, &audio_post), bdvd_ok);
        // Both clips end: clip complete each, the decoder's one marker and
        // decode done for the video clip.
        ASSERT_TRUE(events.waitFor([](const std::vector<Event>& v) {
            // Counts are compared for equality, not as a minimum. A surplus event that is already
            // in the list keeps the condition false until the time-out, so a clip reported twice
            // fails here.
            auto n = [&](bdvd_decode_event_e e) {
                return std::count_if(v.begin(), v.end(), [e](const Event& x) { return x.event == e; });
            };
            return n(bdvd_decode_event_clip_complete) == 2 && n(bdvd_decode_event_marker) == 1 &&
                   n(bdvd_decode_event_decode_done) == 1;
        }));
        ASSERT_TRUE(feeder.drain());
        EXPECT_EQ(feeder.finished, feeder.submitted);

        // This is a copy of the decoder's record, taken once both clips have ended and all buffers
        // are back. The checks below therefore compare one fixed state, even though the decoder is
        // still open.
        const DecoderRecord r = Decoder(1);
        // What was fed: every picture and frame, in decode order, at ffprobe's time stamps.
        std::vector<u64> units;
        // Units keep the full 90 kHz time stamps in decode order, so they are compared unsorted. A
        // swapped, lost or doubled picture shows up as a mismatch at its position.
        for (const auto& u : r.video_feed.units) units.push_back(u.pts);
        EXPECT_EQ(units, video_pts);
        // ffmpeg stamps every picture in a transport stream; the DVD's
        // unstamped ones were timed by the frame rate, as ffprobe times them.
        if (c.type != bdvd_playback_stream_type_program) {
            EXPECT_TRUE(std::all_of(r.video_feed.units.begin(), r.video_feed.units.end(),
                                    [](const auto& u) { return u.pts_from_pes; }));
        }
        units.clear();
        for (const auto& u : r.audio_feed.units) units.push_back(u.pts);
        EXPECT_EQ(units, audio_pts);
        EXPECT_EQ(r.video_feed.resyncs, 0u);
        EXPECT_EQ(r.audio_feed.resyncs, 0u);

        // What was presented: the same pictures in time order, as 45 kHz values.
        std::vector<u32> expected;
        // Halving turns 90 kHz stamps into the 45 kHz values the decoder reports, with the odd
        // half tick cut off: 48003 becomes 24001. Sorting is needed because pictures that refer to
        // later ones are decoded out of display order.
        for (u64 p : video_pts) expected.push_back(static_cast<u32>(p >> 1));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(r.video_feed.presented, expected);
        EXPECT_EQ(r.audio_feed.presented.size(), audio_pts.size());

        // The callback saw one presentation start per stream, then a PTS
        // event per picture, then the end of both clips.
        const auto all = events.all();
        const auto first_pts = std::find_if(all.begin(), all.end(),
                                            [](const Event& e) { return e.event == bdvd_decode_event_pts; });
        const auto video_start = std::find_if(all.begin(), all.end(), [](const Event& e) {
            return e.event == bdvd_decode_event_video_presentation_start;
        });
        ASSERT_NE(video_start, all.end());
        // Both iterators point into the same copied list, so comparing them compares the order of
        // delivery: the presentation start must reach the callback before the first PTS event.
        EXPECT_LT(video_start, first_pts);
        EXPECT_EQ(video_start->data1, expected.front());
        EXPECT_EQ(events.of(bdvd_decode_event_video_presentation_start).size(), 1u);
        EXPECT_EQ(events.of(bdvd_decode_event_audio_presentation_start).size(), 1u);
        const auto pts_events = events.of(bdvd_decode_event_pts);
        ASSERT_EQ(pts_events.size(), expected.size());
        for (size_t i = 0; i < pts_events.size(); ++i) {
            EXPECT_EQ(pts_events[i].data1, expected[i]);
            EXPECT_EQ(pts_events[i].report.pts, expected[i]);
            // The second time stays empty because audio and pictures come from the same playback
            // here. It is filled only when the audio is fed through the other one.
            EXPECT_EQ(pts_events[i].report.pts_2, 0xFFFFFFFFu);
        }
        std::vector<u32> completed;
        for (const Event& e : events.of(bdvd_decode_event_clip_complete)) completed.push_back(e.data2);
        std::sort(completed.begin(), completed.end());
        EXPECT_EQ(completed, (std::vector<u32>{kVideoClip, kAudioClip}));
        // The marker is reached with the last picture, whichever track ran
        // out first: what follows it may stop the decoder.
        const auto markers = events.of(bdvd_decode_event_marker);
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_EQ(markers[0].data2, kVideoClip);
        EXPECT_EQ(markers[0].data1, expected.back());
        const auto marker_at = std::find_if(
            all.begin(), all.end(), [](const Event& e) { return e.event == bdvd_decode_event_marker; });
        const auto last_pts = std::find_if(all.rbegin(), all.rend(),
                                           [](const Event& e) { return e.event == bdvd_decode_event_pts; });
        // base() of a reverse iterator points one past the element it stands for, so the step back
        // gives the last PTS event itself. If that event is at index 7, base() is at 8 and the
        // marker has to be at 8 or later.
        EXPECT_GT(marker_at, last_pts.base() - 1);
        const auto done = events.of(bdvd_decode_event_decode_done);
        ASSERT_EQ(done.size(), 1u);  // the video clip ended with a break
        EXPECT_EQ(done[0].data2, kVideoClip);
        EXPECT_EQ(done[0].data1, expected.back());

        // Paced: the OS clock moved with the time stamps, from the first
        // picture on. Free: everything was shown as it came.
        const u64 t0 = pts_events.front().ticks;
        const u64 span = pts_events.back().ticks - t0;
        // Converts 45 kHz ticks to the microseconds of the OS clock. The difference is widened to
        // 64 bits before multiplying: a single second is 45000 * 1000000 = 45,000,000,000, far
        // beyond 32 bits.
        const u64 content = u64{expected.back() - expected.front()} * 1000000 / 45000;
        if (c.pacing == Pacing::Paced) {
            for (const Event& e : pts_events) {
                const i64 want = static_cast<i64>(u64{e.data1 - expected.front()} * 1000000 / 45000);
                // Each picture is measured against the first one, not against its neighbour, so a
                // small error per picture can't add up unnoticed. The allowance is one millisecond
                // in both checks: 1000 microseconds on the OS clock and 45 ticks on the 45 kHz
                // clock.
                EXPECT_NEAR(static_cast<double>(e.ticks - t0), static_cast<double>(want), 1000.0) << e.data1;
                EXPECT_NEAR(static_cast<double>(e.report.stc), static_cast<double>(e.data1), 45.0);
            }
        } else {
            // Free running still spends some OS time on waits between tasks, so the span isn't
            // required to be zero. Four seconds of content would have to be shown in under 0.4
            // seconds.
            EXPECT_LT(span, content / 10) << "free-running took " << span << " us for " << content << " us";
        }

        bdvd_decode_status s{};
        ASSERT_EQ(bdvd_decode_get_status(d, &s), bdvd_ok);
        // Status is read while the decoder is still open. The last picture shown remains its video
        // time, and an empty FIFO confirms that nothing was left behind after the clips were
        // reported complete.
        EXPECT_EQ(s.video_pts, expected.back());
        EXPECT_EQ(s.video_fifo_depth, 0u);
        EXPECT_EQ(s.source_width, c.width);
        EXPECT_EQ(s.source_height, c.height);
        EXPECT_EQ(s.audio_type, c.audio_type);
        EXPECT_EQ(s.audio_sampling_rate, 48000u);
        EXPECT_EQ(
            std::string(s.audio_channels_text, strnlen(s.audio_channels_text, sizeof s.audio_channels_text)),
            c.channels);
        bdvd_video_source_format f{};
        ASSERT_EQ(bdvd_get_video_source_format(d, &f), bdvd_ok);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.frame_rate_code, c.rate_code);
        // The decoder is closed while the collector it calls back into still exists. Its callback
        // holds a plain pointer to that collector, so the close has to come before the end of this
        // block.
        EXPECT_EQ(bdvd_decode_close(d), bdvd_ok);
    }
    leaks.expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Decoder, RealStreams, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- one decoder set up on the DVD stream, for the behaviour tests -----------

class DvdDecoder : public ::testing::Test {
protected:
    // Leaves the decoder open, armed and with both streams selected, but not started and without a
    // clip. Each test decides itself when to start, because several of them depend on records,
    // state or data given before that. A fatal failure here keeps the test body from running.
    void SetUp() override {
        bytes = media::ReadFile(media::VobPath());
        ASSERT_GT(bytes.size(), 100000u);
        platform = std::make_unique<Platform>(pacing());
        d = bdvd_decode_open(bdvd_decode_primary, &Events::Callback, &events);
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
        a.playback_index = 1;
        ASSERT_EQ(bdvd_decode_select_audio_stream(d, &a), bdvd_ok);
        feeder = std::make_unique<Feeder>(1, bdvd_playback_stream_type_program, 16);
    }
    // The order is the reverse of SetUp: the playback goes first, then the decoder, then the
    // platform under both. A test that closes the decoder itself must set d to null, since closing
    // a second time is an error.
    void TearDown() override {
        feeder.reset();
        if (d) {
            EXPECT_EQ(bdvd_decode_close(d), bdvd_ok);
        }
        platform.reset();
    }
    // Called from SetUp rather than from a constructor, so a derived fixture's override takes
    // effect when the platform is created.
    virtual Pacing pacing() const { return Pacing::Paced; }
    // Only the upper end is clipped to the file, so a part may ask for more than is there. The
    // lower end must lie within the file: the subtraction is unsigned and would wrap to a huge
    // length.
    std::span<const u8> part(size_t from, size_t to) const {
        return std::span<const u8>(bytes).subspan(from, std::min(to, bytes.size()) - from);
    }
    // The defaults give an open window and a break at the end. The assertion inside leaves only
    // this helper when it fails, so the test goes on with the failure recorded.
    void clip(bdvd_clip_info_kind_e kind, u32 id, u32 start = 0, u32 stop = 0xFFFFFFFF,
              bdvd_decode_connection_e connection = bdvd_decode_connection_break) {
        const bdvd_clip_info r{kind, id, start, stop, nullptr, connection};
        ASSERT_EQ(bdvd_decode_clip_info(d, &r), bdvd_ok);
    }
    // Lets the platform's tasks run until the OS clock moved on by `ms`.
    static void Idle(u32 ms) { OS_TaskDelayMsec(ms); }

    // The feeder hands the playback pointers into this vector, not copies of its own, so it must
    // not be changed or resized while buffers are outstanding.
    std::vector<u8> bytes;
    std::unique_ptr<Platform> platform;
    Events events;
    bdvd_decode* d = nullptr;
    std::unique_ptr<Feeder> feeder;
};

class FreeDvdDecoder : public DvdDecoder {
protected:
    Pacing pacing() const override { return Pacing::Free; }
};

TEST_F(FreeDvdDecoder, PlungePresentsWhatIsBufferedAndDiscardDropsIt) {
    ASSERT_EQ(bdvd_decode_start(d, platform->window), bdvd_ok);
    ASSERT_TRUE(feeder->feed(part(0, 200000), 2048 * 4));
    ASSERT_TRUE(feeder->drain());
    // A drained feeder only means that the playback has taken the buffers. This pause gives the
    // decoder time to work through what it took before its record is examined.
    Idle(100);
    // The last picture waits for the next one, which may be shown before it.
    DecoderRecord r = Decoder(1);
    const size_t decoded = r.video_feed.units.size();
    ASSERT_GT(decoded, 5u);
    EXPECT_EQ(r.video_feed.presented.size(), decoded - 1);
    EXPECT_TRUE(events.of(bdvd_decode_event_decode_done).empty());

    ASSERT_EQ(bdvd_decode_flush(d, bdvd_decode_flush_video, bdvd_decode_flush_plunge), bdvd_ok);
    ASSERT_TRUE(events.waitCount(bdvd_decode_event_decode_done, 1));
    r = Decoder(1);
    EXPECT_EQ(r.video_feed.presented.size(), decoded);
    EXPECT_EQ(events.of(bdvd_decode_event_decode_done)[0].data1, r.video_feed.presented.back());

    // Paused with data buffered, a discard drops it: nothing of it is shown.
    bdvd_decode_video_state state{};
    // The state is read before it is changed, so the later set alters only the run flag and hands
    // every other field back as the decoder reported it.
    ASSERT_EQ(bdvd_decode_get_video_state(d, &state), bdvd_ok);
    EXPECT_EQ(state.size, BDVD_DECODE_VIDEO_STATE_SIZE);
    state.run = 0;
    ASSERT_EQ(bdvd_decode_set_video_state(d, &state), bdvd_ok);
    ASSERT_TRUE(feeder->feed(part(200000, 400000), 2048 * 4));
    // Buffers are returned even though the decoder is paused, because their data moves on into the
    // decoder's FIFOs. That is what leaves something there for the discard to drop.
    ASSERT_TRUE(feeder->drain());
    Idle(100);
    bdvd_decode_status s{};
    ASSERT_EQ(bdvd_decode_get_status(d, &s), bdvd_ok);
    EXPECT_GT(s.video_fifo_depth, 0u);
    // Taken before the discard, so that the comparison after resuming catches any picture of the
    // dropped data that is still shown.
    const size_t shown = Decoder(1).video_feed.presented.size();
    ASSERT_EQ(bdvd_decode_flush(d, bdvd_decode_flush_video, bdvd_decode_flush_discard), bdvd_ok);
    ASSERT_EQ(bdvd_decode_flush(d, bdvd_decode_flush_audio, bdvd_decode_flush_discard), bdvd_ok);
    ASSERT_EQ(bdvd_decode_get_status(d, &s), bdvd_ok);
    EXPECT_EQ(s.video_fifo_depth, 0u);
    EXPECT_EQ(s.audio_fifo_depth, 0u);
    state.run = 1;
    ASSERT_EQ(bdvd_decode_set_video_state(d, &state), bdvd_ok);
    Idle(200);
    r = Decoder(1);
    EXPECT_EQ(r.video_feed.presented.size(), shown);
    EXPECT_GT(r.video_feed.dropped, 0u);
    // One plunge and two discards, for video and for audio. Each target has to be flushed on its
    // own, which is why both FIFO depths are checked.
    EXPECT_EQ(r.flushes.size(), 3u);

    // Data after the discard starts afresh: a new presentation start.
    const size_t starts = events.of(bdvd_decode_event_video_presentation_start).size();
    ASSERT_TRUE(feeder->feed(part(400000, bytes.size()), 2048 * 4));
    ASSERT_EQ(bdvd_decode_flush(d, bdvd_decode_flush_video, bdvd_decode_flush_plunge), bdvd_ok);
    ASSERT_TRUE(events.waitCount(bdvd_decode_event_decode_done, 2));
    EXPECT_EQ(events.of(bdvd_decode_event_video_presentation_start).size(), starts + 1);
}

// At the end of a stream the engine ends the last clip with a break and
// plunges the decoder: the two end the same clip, which is reported done
// once, by its own id, however the plunge and the clip's last picture meet.
// A reader that looks at the clock, sleeps a little and looks again (the
// engine's NAV-pack task, every 20 ms) must not find it moved by a second or
// more: it would take that for an earlier time base and wait on.
TEST_F(FreeDvdDecoder, TheClockStaysWithinReachOfTheLastStatusReadForAMoment) {
    // Nine tenths of a second at 45 kHz, which is 40500 ticks. It stays below the full second at
    // which a reader would take the clock for a different time base.
    constexpr u32 kReach45 = 45000 * 9 / 10;
    ASSERT_EQ(bdvd_decode_start(d, platform->window), bdvd_ok);
    ASSERT_TRUE(feeder->feed(part(0, 150000), 2048 * 4));
    ASSERT_TRUE(feeder->drain());
    Idle(100);
    bdvd_decode_status s{};
    ASSERT_EQ(bdvd_decode_get_status(d, &s), bdvd_ok);
    const u32 read = s.video_pts;
    ASSERT_NE(read, 0xFFFFFFFFu);
    EXPECT_EQ(Decoder(1).video_feed.presented.back(), read);

    // The rest of the stream holds more than a second of pictures.
    ASSERT_TRUE(feeder->feed(part(150000, bytes.size()), 2048 * 4));
    ASSERT_TRUE(feeder->drain());
    // Kept short on purpose: the limit set by the last status read lapses after a moment, and the
    // 100 ms wait at the end of this test is already long enough for that.
    Idle(5);
    std::vector<u32> shown = Decoder(1).video_feed.presented;
    const size_t decoded = Decoder(1).video_feed.units.size();
    ASSERT_GT(shown.back(), read);
    EXPECT_LE(shown.back(), read + kReach45);
    // One picture is always waiting for its successor, so a difference of one would be normal.
    // Being further behind than that proves that the clock is holding pictures back, not that the
    // data ran out.
    EXPECT_LT(shown.size() + 1, decoded);

    // A new read moves the reach on; without one the clock runs free again
    // after a moment, up to the last picture (which waits for the next).
    ASSERT_EQ(bdvd_decode_get_status(d, &s), bdvd_ok);
    Idle(5);
    shown = Decoder(1).video_feed.presented;
    EXPECT_GT(shown.back(), s.video_pts);
    EXPECT_LE(shown.back(), s.video_pts + kReach45);
    Idle(100);
    EXPECT_EQ(Decoder(1).video_feed.presented.size() + 1, decoded);
}

TEST_F(FreeDvdDecoder, APlungeAtTheBreakOfTheLastClipReportsItsEndOnce) {
    // Both rounds use the same running decoder, which is started only in the first. Event counts
    // carry over from one to the next, hence the count taken at the top and the wait for one, then
    // two, completed clips.
    for (const bool plungeFirst : {true, false}) {
        SCOPED_TRACE(plungeFirst ? "plunge with the post-clip record" : "plunge after the clip's end");
        const u32 id = plungeFirst ? 21 : 22;
        const size_t before = events.of(bdvd_decode_event_decode_done).size();
        clip(bdvd_clip_info_video_pre, id);
        if (plungeFirst) {
            ASSERT_EQ(bdvd_decode_start(d, platform->window), bdvd_ok);
        }
        ASSERT_TRUE(feeder->feed(plungeFirst ? part(0, 200000) : part(200000, 400000), 2048 * 4));
        ASSERT_TRUE(feeder->drain());
        clip(bdvd_clip_info_video_post, id);
        if (plungeFirst) {
            ASSERT_EQ(bdvd_decode_flush(d, bdvd_decode_flush_video, bdvd_decode_flush_plunge), bdvd_ok);
        } else {
            ASSERT_TRUE(events.waitCount(bdvd_decode_event_decode_done, before + 1));
            ASSERT_EQ(bdvd_decode_flush(d, bdvd_decode_flush_video, bdvd_decode_flush_plunge), bdvd_ok);
        }
        ASSERT_TRUE(events.waitCount(bdvd_decode_event_clip_complete, plungeFirst ? 1 : 2));
        // The wait above ends at the first report of the clip's end. This extra time lets a second
        // decode done arrive, if there were one, before they are counted.
        Idle(200);
        const auto done = events.of(bdvd_decode_event_decode_done);
        ASSERT_EQ(done.size(), before + 1);
        EXPECT_EQ(done.back().data2, id);
    }
}

TEST_F(DvdDecoder, PauseStopsTheClockAndFrameAdvanceShowsOnePicture) {
    ASSERT_EQ(bdvd_decode_start(d, platform->window), bdvd_ok);
    ASSERT_TRUE(feeder->feed(part(0, 300000), 2048 * 4));
    ASSERT_TRUE(events.waitCount(bdvd_decode_event_pts, 5));
    const u32 fifth = events.of(bdvd_decode_event_pts)[4].data1;
    // The engine passes twice its presentation time.
    ASSERT_EQ(bdvd_decode_pause_at_pts(d, 0, (fifth + 3 * 1501) * 2), bdvd_ok);
    // Three more pictures take about 100 ms. Two seconds are far more than that, so a pause that
    // came late or not at all would show up as extra events.
    Idle(2000);
    const auto before = events.of(bdvd_decode_event_pts);
    ASSERT_EQ(before.size(), 8u);
    EXPECT_GE(before[7].data1, fifth + 3 * 1501);
    EXPECT_LT(before[6].data1, fifth + 3 * 1501);
    bdvd_decode_video_state state{};
    ASSERT_EQ(bdvd_decode_get_video_state(d, &state), bdvd_ok);
    EXPECT_EQ(state.run, 0u);
    bdvd_decode_status s1{}, s2{};
    bdvd_decode_get_status(d, &s1);
    Idle(1000);
    bdvd_decode_get_status(d, &s2);
    EXPECT_EQ(s1.video_stc, s2.video_stc);

    ASSERT_EQ(bdvd_decode_video_frame_advance(d), bdvd_ok);
    ASSERT_TRUE(events.waitCount(bdvd_decode_event_pts, 9));
    Idle(1000);
    EXPECT_EQ(events.of(bdvd_decode_event_pts).size(), 9u);

    // Resumed at the picture shown last: the next one a period later.
    state.run = 1;
    // The clock is read before the call that resumes, because the period to the next picture is
    // counted from there. Index 9 is the first picture after the eight shown before the pause and
    // the one from the frame advance. 33367 microseconds is one period at 29.97 pictures a second.
    const u64 resumed = OS_GetTicks64();
    ASSERT_EQ(bdvd_decode_set_video_state(d, &state), bdvd_ok);
    ASSERT_TRUE(events.waitCount(bdvd_decode_event_pts, 20));
    const auto after = events.of(bdvd_decode_event_pts);
    EXPECT_NEAR(static_cast<double>(after[9].ticks - resumed), 33367.0, 1000.0);
    EXPECT_NEAR(static_cast<double>(after[10].ticks - after[9].ticks), 33367.0, 1000.0);
}

// A seamless clip whose time stamps start again lower (a change of time
// base) follows the previous clip's last picture at the picture period, and
// the clock runs on from its first picture: none of its pictures is shown at
// once as a late one.
TEST_F(DvdDecoder, AClipStartingALowerTimeBaseFollowsThePreviousClipAtItsPace) {
    ASSERT_EQ(bdvd_decode_start(d, platform->window), bdvd_ok);
    clip(bdvd_clip_info_video_pre, 1);
    ASSERT_TRUE(feeder->feed(part(0, 200000), 2048 * 4));
    clip(bdvd_clip_info_video_post, 1, 0, 0, bdvd_decode_connection_seamless);
    clip(bdvd_clip_info_video_pre, 2);
    // The same bytes are fed again, so the second clip's time stamps go back to the start of the
    // file while the seamless connection asks for playback without a gap.
    ASSERT_TRUE(feeder->feed(part(0, 200000), 2048 * 4));
    clip(bdvd_clip_info_video_post, 2);
    ASSERT_TRUE(events.waitCount(bdvd_decode_event_clip_complete, 2));
    const auto shown = events.of(bdvd_decode_event_pts);
    size_t back = 0;
    // Finds the first picture whose time is lower than the one before it. The search starts at 1,
    // so a result of 0 can only mean that no such step was found.
    for (size_t i = 1; i < shown.size() && !back; ++i)
        if (shown[i].data1 < shown[i - 1].data1) back = i;
    ASSERT_GT(back, 0u) << "the second clip's times are lower";
    ASSERT_GT(shown.size(), back + 2);
    // The first of the three intervals crosses from one clip to the other, and the next two lie
    // within the second clip. Together they show that the clock was set once at the change and
    // then ran on at the normal pace.
    for (size_t i = back; i < back + 3; ++i)
        EXPECT_NEAR(static_cast<double>(shown[i].ticks - shown[i - 1].ticks), 33367.0, 1000.0) << i;
}

TEST_F(FreeDvdDecoder, ClipWindowsAndConnectionsDecideWhatIsShownAndWhichEventsCome) {
    ASSERT_EQ(bdvd_decode_start(d, platform->window), bdvd_ok);
    // A clip window that starts a second into the stream (45 kHz): the
    // pictures before it are decoded but not shown.
    const u32 first = 48003 / 2;
    clip(bdvd_clip_info_video_pre, 1, first + 45000, 0xFFFFFFFF);
    clip(bdvd_clip_info_audio_pre, 2);
    ASSERT_TRUE(feeder->feed(bytes, 2048 * 8));
    clip(bdvd_clip_info_video_post, 1, 0, 0, bdvd_decode_connection_seamless);
    clip(bdvd_clip_info_audio_post, 2);
    ASSERT_TRUE(events.waitCount(bdvd_decode_event_clip_complete, 2));
    Idle(100);
    const DecoderRecord r = Decoder(1);
    ASSERT_FALSE(r.video_feed.presented.empty());
    EXPECT_GE(r.video_feed.presented.front(), first + 45000);
    // Every decoded picture was either shown or dropped. None is left waiting, because the
    // post-clip record ends the clip and releases the last picture even at a seamless connection.
    EXPECT_EQ(r.video_feed.presented.size() + r.video_feed.dropped, r.video_feed.units.size());
    // Counting from the first picture at 0, the thirtieth is at 29 * 1501.5 = 43543.5 ticks, still
    // before the window's start at 45000. The next one, at 45045, is the first inside it.
    EXPECT_EQ(r.video_feed.dropped, 30u);  // one second at 29.97 pictures a second
    // A seamless end: no decode done for the video clip.
    EXPECT_TRUE(events.of(bdvd_decode_event_decode_done).empty());
    EXPECT_EQ(events.of(bdvd_decode_event_video_presentation_start)[0].data1, r.video_feed.presented.front());
    EXPECT_EQ(r.clip_records.size(), 4u);
}

TEST_F(FreeDvdDecoder, TrickPlayShowsOnlyIntraPicturesUngatedByTheClock) {
    // Trick mode is set before the start, so it already applies to the first picture. Changed
    // later, some pictures of other types might have been shown by then.
    bdvd_decode_video_state state{};
    ASSERT_EQ(bdvd_decode_get_video_state(d, &state), bdvd_ok);
    state.mode = 2;
    state.trick = 1;
    ASSERT_EQ(bdvd_decode_set_video_state(d, &state), bdvd_ok);
    ASSERT_EQ(bdvd_decode_start(d, platform->window), bdvd_ok);
    clip(bdvd_clip_info_video_pre, 1);
    ASSERT_TRUE(feeder->feed(bytes, 2048 * 8));
    clip(bdvd_clip_info_video_post, 1);
    ASSERT_TRUE(events.waitCount(bdvd_decode_event_clip_complete, 1));
    const DecoderRecord r = Decoder(1);
    std::vector<u32> intra;
    for (const auto& u : r.video_feed.units)
        if (u.picture == 1) intra.push_back(static_cast<u32>(u.pts >> 1));
    ASSERT_EQ(intra.size(), 8u);  // closed GOPs of 15 pictures
    // The list is compared in decode order without sorting, so the intra pictures must come out
    // exactly as they were decoded, each of them once.
    EXPECT_EQ(r.video_feed.presented, intra);
    EXPECT_EQ(r.video_feed.dropped, r.video_feed.units.size() - intra.size());
    EXPECT_EQ(r.video_state.trick, 1u);
}

TEST_F(FreeDvdDecoder, ClipRecordsWaitForTheDataGivenBeforeThem) {
    // The decoder is not started: the data waits in the playback, and the
    // post-clip record given after it must not end the clip before that data.
    clip(bdvd_clip_info_video_pre, 5);
    standin::decode::HoldBuffer(1, 1);
    // Nothing is consumed before the start, so everything has to fit into the playback at once or
    // feed would wait until its time-out. Each part of 100000 bytes makes four buffers of up to
    // 32768, eight in all, against the 16 the feeder was opened with.
    ASSERT_TRUE(feeder->feed(part(0, 100000), 2048 * 16));
    clip(bdvd_clip_info_video_post, 5);
    clip(bdvd_clip_info_video_pre, 6);
    ASSERT_TRUE(feeder->feed(part(100000, 200000), 2048 * 16));
    clip(bdvd_clip_info_video_post, 6);
    ASSERT_EQ(bdvd_decode_start(d, platform->window), bdvd_ok);
    Idle(100);
    // The decoder now runs, but the held buffer keeps the first clip's data from passing. Neither
    // post-clip record may overtake it, so no clip can be complete until the hold is released.
    EXPECT_TRUE(events.of(bdvd_decode_event_clip_complete).empty());
    standin::decode::HoldBuffer(1, 0);
    ASSERT_TRUE(events.waitCount(bdvd_decode_event_clip_complete, 2));
    const auto done = events.of(bdvd_decode_event_clip_complete);
    EXPECT_EQ(done[0].data2, 5u);
    EXPECT_EQ(done[1].data2, 6u);
    // Each clip started presenting once.
    EXPECT_EQ(events.of(bdvd_decode_event_video_presentation_start).size(), 2u);
    const DecoderRecord r = Decoder(1);
    EXPECT_EQ(r.video_feed.presented.size(), r.video_feed.units.size());
}

TEST_F(FreeDvdDecoder, OnlyArmedEventsReachTheCallbackAndNoneAfterClose) {
    for (auto e :
         {bdvd_decode_event_pts, bdvd_decode_event_audio_presentation_start, bdvd_decode_event_marker})
        ASSERT_EQ(bdvd_decode_notify_wait(d, e, bdvd_decode_notify_cancel, 0), bdvd_ok);
    ASSERT_EQ(bdvd_decode_start(d, platform->window), bdvd_ok);
    clip(bdvd_clip_info_video_pre, 3);
    ASSERT_TRUE(feeder->feed(part(0, 150000), 2048 * 4));
    clip(bdvd_clip_info_video_post, 3);
    ASSERT_TRUE(events.waitCount(bdvd_decode_event_clip_complete, 1));
    Idle(100);
    for (const Event& e : events.all()) {
        EXPECT_NE(e.event, bdvd_decode_event_pts);
        EXPECT_NE(e.event, bdvd_decode_event_marker);
        EXPECT_NE(e.event, bdvd_decode_event_audio_presentation_start);
    }
    // The decoder raised them all the same; the record says which were not delivered.
    const DecoderRecord r = Decoder(1);
    // The decoder's own record also lists events that were held back, each with a delivered flag.
    // Matching their number to the pictures shown proves that cancelling stops only the delivery,
    // not the raising.
    const auto undelivered = std::count_if(r.events.begin(), r.events.end(), [](const auto& e) {
        return e.event == bdvd_decode_event_pts && !e.delivered;
    });
    EXPECT_EQ(static_cast<size_t>(undelivered), r.video_feed.presented.size());
    EXPECT_EQ(r.armed & (1u << bdvd_decode_event_pts), 0u);

    // Injected events follow the same rule; after close nothing arrives.
    ASSERT_TRUE(standin::decode::InjectEvent(1, bdvd_decode_event_rate_reset, 7, 0));
    // This kind isn't among those ArmAll arms, whereas the rate reset is. It is injected second,
    // so the arrival of the first doesn't prove that it was handled, and the idle time below is
    // needed before its absence is checked.
    ASSERT_TRUE(standin::decode::InjectEvent(1, bdvd_decode_event_media_notice, 8, 0));
    ASSERT_TRUE(events.waitCount(bdvd_decode_event_rate_reset, 1));
    Idle(100);
    EXPECT_TRUE(events.of(bdvd_decode_event_media_notice).empty());
    // Armed again with fresh data on the way, so that silence after the close can only come from
    // the close itself and not from a cancelled event or an empty decoder.
    ASSERT_EQ(bdvd_decode_notify_wait(d, bdvd_decode_event_pts, bdvd_decode_notify_arm, 0), bdvd_ok);
    ASSERT_TRUE(feeder->feed(part(150000, bytes.size()), 2048 * 4));
    EXPECT_EQ(bdvd_decode_close(d), bdvd_ok);
    d = nullptr;
    const size_t seen = events.all().size();
    Idle(2000);
    EXPECT_EQ(events.all().size(), seen);
    EXPECT_FALSE(standin::decode::InjectEvent(1, bdvd_decode_event_rate_reset, 0, 0));
}

TEST_F(DvdDecoder, StopDropsBufferedDataAndStartTakesTheNextData) {
    ASSERT_EQ(bdvd_decode_start(d, platform->window), bdvd_ok);
    ASSERT_TRUE(feeder->feed(part(0, 300000), 2048 * 4));
    ASSERT_TRUE(events.waitCount(bdvd_decode_event_pts, 3));
    ASSERT_EQ(bdvd_decode_stop(d, true), bdvd_ok);
    // Counted after the stop rather than taken from the three events awaited, since more pictures
    // may have been shown in between. In paced mode the three idle seconds would bring many more
    // if the clock were still running.
    const size_t shown = Decoder(1).video_feed.presented.size();
    Idle(3000);
    DecoderRecord r = Decoder(1);
    EXPECT_EQ(r.video_feed.presented.size(), shown);
    EXPECT_TRUE(r.hold_picture);
    EXPECT_FALSE(r.started);
    // The second argument of the stop asks for the last picture to be held, so the window goes on
    // showing it although the buffered data is gone.
    EXPECT_TRUE(standin::display::Window(1).shows_picture);
    bdvd_decode_status s{};
    bdvd_decode_get_status(d, &s);
    EXPECT_EQ(s.video_fifo_depth, 0u);
}

TEST(DecoderCalls, BadHandlesArgumentsAndRefusalsFailCleanly) {
    OsLeakCheck leaks;
    {
        LogCapture log;
        EXPECT_EQ(bdvd_decode_open(1, nullptr, nullptr), nullptr);  // platform not up
        Platform platform;
        Events events;
        bdvd_decode* d = bdvd_decode_open(1, &Events::Callback, &events);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(bdvd_decode_open(1, &Events::Callback, &events), nullptr);
        EXPECT_TRUE(log.contains("bdvd_decode_open: decoder 1 is already open"));
        EXPECT_EQ(bdvd_decode_open(3, nullptr, nullptr), nullptr);

        bdvd_decode_video_params v;
        bdvd_decode_get_default_video_params(&v);
        EXPECT_EQ(v.codec, bdvd_video_codec_mpeg2);
        EXPECT_EQ(v.playback_index, 0u);
        EXPECT_NE(bdvd_decode_select_video_stream(d, &v), bdvd_ok);  // playback index 0
        EXPECT_TRUE(log.contains("no playback index"));
        // Each bad value is tried with the other fields valid, so the refusal and its log line can
        // be traced to that one field. The playback index is therefore put right before the codec
        // is spoiled.
        v.playback_index = 2;
        v.codec = static_cast<bdvd_video_codec_e>(99);
        EXPECT_NE(bdvd_decode_select_video_stream(d, &v), bdvd_ok);
        EXPECT_TRUE(log.contains("unknown codec 99"));
        // The secondary decoder's neutral stream is accepted.
        v.pid = 0x1FFF;
        v.codec = bdvd_video_codec_mpeg2;
        EXPECT_EQ(bdvd_decode_select_video_stream(d, &v), bdvd_ok);
        bdvd_decode_audio_params a{};
        a.pid = 0x181F;
        a.format = bdvd_audio_format_lpcm_bd;
        a.playback_index = 1;
        EXPECT_EQ(bdvd_decode_select_audio_stream(d, &a), bdvd_ok);
        a.format = static_cast<bdvd_audio_format_e>(2);
        EXPECT_NE(bdvd_decode_select_audio_stream(d, &a), bdvd_ok);
        // The format is valid again, so the next refusal comes from the switch alone. Turning the
        // switch off and repeating the same call shows that a refusal leaves no lasting effect on
        // the decoder.
        a.format = bdvd_audio_format_ac3;
        standin::decode::RefuseStreams(1, false, true);
        EXPECT_NE(bdvd_decode_select_audio_stream(d, &a), bdvd_ok);
        EXPECT_TRUE(log.contains("refuses the stream"));
        standin::decode::RefuseStreams(1, false, false);
        EXPECT_EQ(bdvd_decode_select_audio_stream(d, &a), bdvd_ok);
        EXPECT_EQ(Decoder(1).audio.format, bdvd_audio_format_ac3);

        // A pointer that is not null but was never returned by an open call. The decoder calls
        // have to recognise it as foreign and return an error, which a plain null check would not
        // achieve.
        int local = 0;
        auto* fake = reinterpret_cast<bdvd_decode*>(&local);
        EXPECT_NE(bdvd_decode_start(fake, platform.window), bdvd_ok);
        EXPECT_NE(bdvd_decode_start(d, nullptr), bdvd_ok);
        EXPECT_NE(bdvd_decode_get_status(d, nullptr), bdvd_ok);
        EXPECT_NE(bdvd_decode_notify_wait(d, static_cast<bdvd_decode_event_e>(13), bdvd_decode_notify_arm, 0),
                  bdvd_ok);
        EXPECT_NE(bdvd_decode_flush(d, static_cast<bdvd_decode_flush_target_e>(3), bdvd_decode_flush_discard),
                  bdvd_ok);
        bdvd_decode_video_state bad{20, 0, 0, 1, 0, 0};
        EXPECT_NE(bdvd_decode_set_video_state(d, &bad), bdvd_ok);
        const bdvd_clip_info unknown{static_cast<bdvd_clip_info_kind_e>(5), 1, 0, 0, nullptr, {}};
        EXPECT_NE(bdvd_decode_clip_info(d, &unknown), bdvd_ok);
        EXPECT_NE(bdvd_decode_close(fake), bdvd_ok);

        // Time-stamp management calls are kept in order.
        EXPECT_EQ(bdvd_decode_set_tsm_mode(d, true, true, 1, 1), bdvd_ok);
        EXPECT_EQ(bdvd_decode_set_tsm_mode(d, false, false, 2, 1), bdvd_ok);
        const auto tsm = Decoder(1).tsm_calls;
        ASSERT_EQ(tsm.size(), 2u);
        EXPECT_FALSE(tsm[1].enable);
        EXPECT_EQ(tsm[1].discontinuity_mode, 2u);

        bdvd_video_decode_status vs{};
        standin::decode::SetVideoSupport(1, 512);
        EXPECT_EQ(bdvd_get_video_decode_status(d, &vs), bdvd_ok);
        EXPECT_EQ(vs.support, 512u);
        EXPECT_EQ(bdvd_decode_close(d), bdvd_ok);
        EXPECT_NE(bdvd_decode_close(d), bdvd_ok);  // already closed
        // Every call is in the call log, refused ones too, in order.
        const auto calls = standin::decode::CallLog();
        // Gives the position of the first matching line, or calls.size() if there is none. That is
        // why the last comparison is against the size: it shows that the close was logged at all.
        const auto at = [&](const std::string& line) {
            return std::find(calls.begin(), calls.end(), line) - calls.begin();
        };
        EXPECT_LT(at("bdvd_init(2)"), at("bdvd_decode_open(1)"));
        EXPECT_LT(at("bdvd_decode_open(1)"), at("bdvd_decode_open(3)"));
        EXPECT_LT(at("bdvd_decode_set_tsm_mode(1, 0, 0, 2, 1)"), at("bdvd_decode_close(1)"));
        EXPECT_LT(at("bdvd_decode_close(1)"), static_cast<std::ptrdiff_t>(calls.size()));
    }
    leaks.expectNothingLeft();
}

TEST(DecoderCalls, AudioConnectionsMoveBetweenDecoders) {
    Platform platform;
    bdvd_decode* primary = bdvd_decode_open(1, nullptr, nullptr);
    bdvd_decode* secondary = bdvd_decode_open(2, nullptr, nullptr);
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(secondary, nullptr);
    EXPECT_EQ(bdvd_decode_detach_audio(secondary), nullptr);  // none attached yet
    bdvd_audio_decode* second_output = bdvd_decode_get_audio_decode(1);
    ASSERT_NE(second_output, nullptr);
    EXPECT_EQ(bdvd_decode_attach_audio(secondary, second_output), bdvd_ok);
    // The primary decoder has an output from the moment it is opened, while the secondary starts
    // without one. Detaching hands the output back to the caller, who needs this pointer to attach
    // it again.
    bdvd_audio_decode* first_output = bdvd_decode_detach_audio(primary);
    ASSERT_NE(first_output, nullptr);
    EXPECT_NE(first_output, second_output);
    EXPECT_FALSE(Decoder(1).audio_attached);
    // The second output belongs to the secondary decoder until it is detached there.
    EXPECT_NE(bdvd_decode_attach_audio(primary, second_output), bdvd_ok);
    EXPECT_EQ(bdvd_decode_attach_audio(primary, first_output), bdvd_ok);
    EXPECT_TRUE(Decoder(1).audio_attached);
    EXPECT_EQ(bdvd_decode_get_audio_decode(2), nullptr);
    // Closing a decoder releases the output attached to it. The same attach call that was refused
    // a few steps earlier is therefore accepted afterwards without an explicit detach.
    EXPECT_EQ(bdvd_decode_close(secondary), bdvd_ok);
    EXPECT_EQ(bdvd_decode_attach_audio(primary, second_output), bdvd_ok);  // free again
    EXPECT_EQ(bdvd_decode_close(primary), bdvd_ok);
}

TEST(DecoderCalls, MemoryModesOnlyChangeWhileNoDecoderIsOpen) {
    Platform platform;
    u32 extra = 0;
    EXPECT_TRUE(bdvd_decode_is_video_mem_mode_supported(1, &extra));
    // The mode needs 16 << 20 = 16777216 bytes of additional memory, the size of the buffer lent
    // further down. The out argument is optional, as the query for the next mode shows.
    EXPECT_EQ(extra, 16u << 20);
    EXPECT_TRUE(bdvd_decode_is_video_mem_mode_supported(5, nullptr));
    EXPECT_FALSE(bdvd_decode_is_video_mem_mode_supported(9, &extra));
    standin::decode::SetVideoMemModeSupport(5, false, 0);
    EXPECT_FALSE(bdvd_decode_is_video_mem_mode_supported(5, nullptr));
    EXPECT_NE(bdvd_decode_set_video_mem_mode(5, nullptr, 0), bdvd_ok);

    bdvd_decode* d = bdvd_decode_open(1, nullptr, nullptr);
    // This mode was reported as supported above, so the refusal is due to the open decoder alone.
    // The mode that was in force stays unchanged, and the same mode is accepted once the decoder
    // is closed.
    EXPECT_NE(bdvd_decode_set_video_mem_mode(1, nullptr, 0), bdvd_ok);
    EXPECT_EQ(bdvd_decode_get_video_mem_mode(), 0u);
    bdvd_decode_close(d);
    std::vector<u8> lent(16u << 20);
    EXPECT_EQ(bdvd_decode_set_video_mem_mode(1, lent.data(), static_cast<u32>(lent.size())), bdvd_ok);
    EXPECT_EQ(bdvd_decode_get_video_mem_mode(), 1u);
    EXPECT_EQ(bdvd_decode_set_loader_mode(bdvd_loader_fast), bdvd_ok);
    EXPECT_NE(bdvd_decode_set_loader_mode(static_cast<bdvd_loader_mode>(0)), bdvd_ok);
    const bdvd_video_source_format f{1920, 1080, 1, 2};
    EXPECT_EQ(bdvd_set_video_source_format(1, &f), bdvd_ok);
    EXPECT_NE(bdvd_set_video_source_format(2, &f), bdvd_ok);
    bdvd_decode_cdbmon_toggle();
    const auto g = standin::decode::Global();
    // Only the accepted change is recorded. The unsupported mode and the attempt with an open
    // decoder left no entry, and the refused loader mode likewise didn't replace the one set
    // before it.
    EXPECT_EQ(g.mem_mode_sets, std::vector<bdvd_video_mem_mode>{1});
    EXPECT_EQ(g.loader_mode, bdvd_loader_fast);
    EXPECT_TRUE(g.source_format_set[1]);
    EXPECT_EQ(g.source_format[1].height, 1080u);
    EXPECT_EQ(g.cdbmon_toggles, 1u);
}

}  // namespace
