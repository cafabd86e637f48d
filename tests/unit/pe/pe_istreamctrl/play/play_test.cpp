// Whole playbacks through the presentation engine: a DVD program stream and
// a BD-style transport stream made by ffmpeg, fed by a reader task through a
// test-only consumer into the stand-in decoders, then paused, stepped,
// sped up, flushed, stopped and reset; calls the engine state forbids fail.
#include <gtest/gtest.h>

#include "recorders/os_leak_check.h"
#include "rigs/pe_play_harness.h"

namespace {

using namespace play;
namespace sd = standin::decode;

constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kDvd = 5;
constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kMediaTs = 13;  // one input, 192-byte source packets

_tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES VideoDefaults(void* pe) {
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES v{};
    PEiStreamCtrlGetDefaultVideoAttributes(pe, &v);
    return v;
}
_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES AudioDefaults(void* pe) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES a{};
    PEiStreamCtrlGetDefaultAudioAttributes(pe, &a);
    return a;
}

struct Source {
    const char* name;
    std::string (*path)();
    _tagPE_ISTREAMCTRL_STREAM_TYPE type;
    unsigned probeVideo;  // ffprobe's id of the video stream
};
void PrintTo(const Source& s, std::ostream* os) { *os << s.name; }

class PlayTest : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override {
        ASSERT_TRUE(sd::ResetForTests());
        sd::SetPacing(sd::Pacing::Free);
    }
    void TearDown() override {
        sd::ResetForTests();
        leaks_.expectNothingLeft();
    }

    // Everything a navigator does up to running, for the source's format.
    void StartPlayback(Engine& e) {
        ASSERT_EQ(PEiStreamCtrlConfigure(e.pe_, GetParam().type, 1), 0);
        EXPECT_EQ(State(e.pe_), 1);
        ASSERT_EQ(PEiStreamCtrlSetGraphicsMode(e.pe_, 10), 0);
        ASSERT_EQ(PEiStreamCtrlAttachInputStream(e.pe_, e.input_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
        EXPECT_EQ(State(e.pe_), 2);
        const auto video = VideoDefaults(e.pe_);
        const auto audio = AudioDefaults(e.pe_);
        if (GetParam().type == kDvd) {
            ASSERT_EQ(PEiStreamCtrlDemuxAddVideoPS(e.pe_, 0xE0, 0, PE_ISTREAMCTRL_INPUT_MAIN, 0, 0, 0, &video), 0);
            ASSERT_EQ(PEiStreamCtrlDemuxAddAudioPS(e.pe_, 0xBD, 0x80, PE_ISTREAMCTRL_INPUT_MAIN, 5, &audio, 0, 0), 0);
        } else {
            const _tagPE_ISTREAMCTRL_VIDEO_TYPE avc = 1;
            ASSERT_EQ(PEiStreamCtrlDemuxAddVideoTS(e.pe_, 0x1011, PE_ISTREAMCTRL_INPUT_MAIN, avc, 0, 0, &video), 0);
            ASSERT_EQ(PEiStreamCtrlDemuxAddAudioTS(e.pe_, 0x1100, PE_ISTREAMCTRL_INPUT_MAIN, 5, &audio, 0, 0), 0);
        }
        ASSERT_EQ(PEiStreamCtrlRun(e.pe_), 0);
    }

    OsLeakCheck leaks_;
};

TEST_P(PlayTest, PlaysToDecodeDoneThenPausesStepsChangesRateFlushesAndStops) {
    const std::string path = GetParam().path();
    Engine e(GetParam().type);
    ASSERT_TRUE(e.Create());
    ASSERT_TRUE(e.MakeInput());
    StartPlayback(e);

    Reader reader;
    reader.stream = e.input_;
    reader.bytes = media::ReadFile(path);
    ASSERT_FALSE(reader.bytes.empty());
    const u32 task = OS_TaskSpawnParam("reader", 150, 0, &Reader::Run, &reader);
    ASSERT_TRUE(e.WaitFor(PE_EVENT_DECODE_DONE, 1, 30000)) << "no decode done";
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_EQ(State(e.pe_), 3);

    // Every byte reached the platform, in order, never more than four
    // buffers at a time.
    const sd::PlaybackRecord playback = sd::Playback(1);
    EXPECT_EQ(playback.bytes, reader.bytes.size());
    EXPECT_LE(playback.most_in_flight, 4u);
    EXPECT_GT(playback.most_in_flight, 0u);
    const media::Probe probe = media::ProbeFile(path);
    const std::vector<u64> expected = probe.Pts(GetParam().probeVideo);
    ASSERT_GT(expected.size(), 20u);
    std::vector<u64> fed;
    for (const auto& unit : sd::Decoder(1).video_feed.units) fed.push_back(unit.pts);
    EXPECT_EQ(fed, expected);
    EXPECT_EQ(e.listener_.Count(PE_EVENT_BEG_OF_STREAM), 1u);
    EXPECT_EQ(e.listener_.Count(PE_EVENT_END_OF_STREAM), 1u);
    EXPECT_EQ(e.listener_.Count(PE_EVENT_DECODE_DONE), 1u);

    // Pause and step: the decoder stands still, then advances one picture.
    ASSERT_EQ(PEiStreamCtrlPause(e.pe_), 0);
    EXPECT_EQ(sd::Decoder(1).video_state.run, 0u);
    const u32 advances = sd::Decoder(1).frame_advances;
    _tagPE_ISTREAMCTRL_PLAYRATE step{};
    PEiStreamCtrlConfigPlayRateParam(e.pe_, 1, 0, &step);
    ASSERT_EQ(PEiStreamCtrlSetRate(e.pe_, &step), 0);
    EXPECT_EQ(sd::Decoder(1).frame_advances, advances + 1);

    // Twice the speed, then normal again.
    _tagPE_ISTREAMCTRL_PLAYRATE fast{};
    PEiStreamCtrlConfigPlayRateParam(e.pe_, 2000, 0, &fast);
    ASSERT_EQ(PEiStreamCtrlSetRate(e.pe_, &fast), 0);
    _tagPE_ISTREAMCTRL_PLAYRATE now{};
    ASSERT_EQ(PEiStreamCtrlGetRate(e.pe_, &now), 0);
    EXPECT_EQ(now.rate, 2000u);
    ASSERT_EQ(PEiStreamCtrlResume(e.pe_), 0);
    ASSERT_EQ(PEiStreamCtrlGetRate(e.pe_, &now), 0);
    EXPECT_EQ(now.rate, 1000u);
    EXPECT_EQ(sd::Decoder(1).video_state.run, 1u);

    // Flush and stop give every payload back to the pool.
    ASSERT_EQ(PEiStreamCtrlFlush(e.pe_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
    ASSERT_EQ(PEiStreamCtrlStop(e.pe_, 0), 0);
    EXPECT_EQ(State(e.pe_), 2);
    EXPECT_EQ(globalPayloadManager->GetPayloadStatus(), 0u);
    EXPECT_EQ(sd::Playback(1).in_flight, 0u);

    ASSERT_EQ(PEiStreamCtrlReset(e.pe_), 0);
    EXPECT_EQ(State(e.pe_), 0);
    e.DropInput();
    e.Destroy();
    EXPECT_EQ(sd::LeftAtLastUninit(), sd::LiveCounts{});
}

INSTANTIATE_TEST_SUITE_P(Sources, PlayTest,
                         ::testing::Values(Source{"DvdProgramStream", media::VobPath, kDvd, 0x1E0},
                                           Source{"BdTransportStream", media::M2tsPath, kMediaTs, 0x1011}),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls the engine state forbids are refused with the stream-control codes
// and change nothing.
TEST(PlayStateRules, RefusesWhatTheEngineStateForbids) {
    ASSERT_TRUE(sd::ResetForTests());
    OsLeakCheck leaks;
    {
        Engine e(kDvd);
        ASSERT_TRUE(e.Create());
        ASSERT_TRUE(e.MakeInput());
        const auto video = VideoDefaults(e.pe_);

        // Not configured.
        EXPECT_EQ(static_cast<u32>(PEiStreamCtrlReset(e.pe_)), PE_INVALID_STATE);
        EXPECT_EQ(static_cast<u32>(PEiStreamCtrlAttachInputStream(e.pe_, e.input_, PE_ISTREAMCTRL_INPUT_MAIN)),
                  PE_INVALID_STATE);
        EXPECT_EQ(static_cast<u32>(PEiStreamCtrlConfigure(e.pe_, 18, 1)), PE_NOT_SUPPORTED);
        EXPECT_EQ(static_cast<u32>(PEiStreamCtrlPrefill(e.pe_, PE_ISTREAMCTRL_INPUT_MAIN, 1)), PE_INVALID_STATE);
        EXPECT_EQ(State(e.pe_), 0);

        // Configured but no input attached yet.
        ASSERT_EQ(PEiStreamCtrlConfigure(e.pe_, kDvd, 1), 0);
        EXPECT_EQ(static_cast<u32>(PEiStreamCtrlConfigure(e.pe_, kDvd, 1)), PE_INVALID_STATE);
        EXPECT_EQ(static_cast<u32>(PEiStreamCtrlDemuxAddVideoPS(e.pe_, 0xE0, 0, PE_ISTREAMCTRL_INPUT_MAIN, 0, 0, 0,
                                                                &video)),
                  PE_INVALID_STATE);
        EXPECT_EQ(State(e.pe_), 1);

        // Ready: a DVD has one input only.
        ASSERT_EQ(PEiStreamCtrlAttachInputStream(e.pe_, e.input_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
        EXPECT_EQ(static_cast<u32>(PEiStreamCtrlPrefill(e.pe_, PE_ISTREAMCTRL_INPUT_PG, 1)), PE_INVALID_PARAM);
        EXPECT_EQ(static_cast<u32>(PEiStreamCtrlDemuxAddSecondaryAudioPS(e.pe_, 0xBD, 0x81, PE_ISTREAMCTRL_INPUT_MAIN,
                                                                         5, nullptr, 0, 0)),
                  PE_NOT_SUPPORTED);

        // Deleting a configured stream control is refused.
        EXPECT_EQ(State(e.pe_), 2);
        ASSERT_EQ(PEiStreamCtrlReset(e.pe_), 0);
        EXPECT_EQ(State(e.pe_), 0);
        e.DropInput();
        e.Destroy();
    }
    sd::ResetForTests();
    leaks.expectNothingLeft();
}

}  // namespace
