// A side subtitle file beside a real video: the DVD fixture's title VOB
// played by the presentation engine at its own pace on the stand-in decoder
// (tests/support/rigs/pe_play_harness.h), and the SubRip fixture given to the
// side subtitle engine with that engine's PE handle. The entries follow the
// video time that stream control reports, not a clock of the test's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/externalst_doubles.h"
#include "rigs/pe_play_harness.h"
#include "side_play.h"

namespace {

namespace sd = standin::decode;

constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kDvd = 5;
void* g_pe = nullptr;

u32 StreamControlVideoTime() {
    u32 pts = 0, stc = 0;
    return PEiStreamCtrlGetVidPTS(g_pe, &pts, &stc, nullptr) == 0 ? pts : 0;
}

TEST(SideSubtitlesWithVideo, FollowTheVideoTimeOfTheEnginePlayingTheVideo) {
    externalst_test::VideoTimeOff();
    ASSERT_TRUE(sd::ResetForTests());
    sd::SetPacing(sd::Pacing::Paced);
    // The presentation engine opens DirectFB and the sub-picture layer.
    sideplay::World world(false);
    play::Engine e(kDvd);
    ASSERT_TRUE(e.Create());
    ASSERT_TRUE(e.MakeInput());
    g_pe = e.pe_;
    ASSERT_EQ(PEiStreamCtrlConfigure(e.pe_, kDvd, 1), 0);
    ASSERT_EQ(PEiStreamCtrlSetGraphicsMode(e.pe_, 10), 0);
    ASSERT_EQ(PEiStreamCtrlAttachInputStream(e.pe_, e.input_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
    PEiStreamCtrlGetDefaultVideoAttributes(e.pe_, &video);
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{};
    PEiStreamCtrlGetDefaultAudioAttributes(e.pe_, &audio);
    ASSERT_EQ(PEiStreamCtrlDemuxAddVideoPS(e.pe_, 0xE0, 0, PE_ISTREAMCTRL_INPUT_MAIN, 0, 0, 0, &video), 0);
    ASSERT_EQ(PEiStreamCtrlDemuxAddAudioPS(e.pe_, 0xBD, 0x80, PE_ISTREAMCTRL_INPUT_MAIN, 5, &audio, 0, 0), 0);
    ASSERT_EQ(PEiStreamCtrlRun(e.pe_), 0);
    ASSERT_NE(pDfb, nullptr);
    ASSERT_NE(dfb_spu_graphics_layer, nullptr) << "stream control opened no sub-picture layer";

    play::Reader reader;
    reader.stream = e.input_;
    reader.bytes = media::ReadFile(media::VobPath());
    ASSERT_FALSE(reader.bytes.empty());
    const u32 task = OS_TaskSpawnParam("reader", 150, 0, &play::Reader::Run, &reader);

    const sidesubs::Kind& srt = sidesubs::kKinds[0];
    const std::vector<sideplay::Cue> cues = sideplay::ExpectedCues(srt, sidesubs::kRates[2]);
    ASSERT_EQ(cues.size(), 8u);
    const std::vector<u8> image = media::ReadFile(sidesubs::Path("utf8", srt.file));
    // The title is 4 s long: its video time passes the first three starts.
    const sideplay::Played p = sideplay::Play(
        image, srt.type, 3, 0, 6000, e.pe_, [](u32) {}, &StreamControlVideoTime);

    ASSERT_TRUE(e.WaitFor(PE_EVENT_DECODE_DONE, 1, 30000)) << "no decode done";
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    e.Destroy();
    sd::ResetForTests();
    sd::SetPacing(sd::Pacing::Free);

    ASSERT_EQ(p.started, 0);
    std::vector<sideplay::Event> draws;
    for (size_t i = 0; i < p.events.size(); ++i) {
        const sideplay::Event& ev = p.events[i];
        if (!ev.draw) {
            // An erase ends the entry drawn just before it, at its end time.
            ASSERT_GT(i, 0u);
            EXPECT_GE(ev.at, p.events[i - 1].end) << "erase " << i;
            continue;
        }
        EXPECT_GE(ev.at, ev.start) << "drawn before its start: \"" << ev.text << "\"";
        draws.push_back(ev);
    }
    ASSERT_GE(draws.size(), 3u) << "the video time passes the starts of three entries";
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].start, cues[i].start) << "entry " << i + 1;
        EXPECT_EQ(draws[i].end, cues[i].end) << "entry " << i + 1;
    }
}

}  // namespace
