// Scans on the NTSC fixture disc by the whole navigator: 2x only changes the
// engine's rate and reads on; 8x and faster restart the reader at the
// position shown for the first reference pictures, and a change between two
// such rates restarts it without the scan's own report; backward scans and
// the backward single step read back from where the picture stands; a scan
// that runs into a program's end plays the next program at normal speed.
#include <gtest/gtest.h>

#include <algorithm>

#include "vrm_nav_rig.h"

namespace {

using vrmnav::HostEvent;
using vrmnav::Play;
using vrmnav::Range;
namespace sd = standin::decode;

class ScanPlays : public vrmnav::VrmNavRig {
protected:
    static tagVRM_PLAY_INFO Info() {
        tagVRM_PLAY_INFO info{};
        EXPECT_EQ(VRM_SMM_GetCurPlayInfo(&info), 0u);
        return info;
    }
    // Plays program 1 of all programs (or alone) until `seconds` of it have
    // been shown.
    void PlayInto(u32 message, u32 seconds) {
        Send(message, message == VRM_MSG_PG_PLAY ? 1 : 0);
        ASSERT_TRUE(WaitForHostEvent({USR_EVENT_PLAYING, 0}));
        ASSERT_TRUE(WaitFor([&] { return Info().ullTime >= u64{seconds} * 90000; }));
    }
    size_t Count(const HostEvent& e, size_t from = 0) const {
        const auto all = HostEvents(from);
        return static_cast<size_t>(std::count(all.begin(), all.end(), e));
    }
    static bool Trick(const Play& p) { return p.trickRead == 1; }
};

TEST_F(ScanPlays, TwiceNormalSpeedReadsOnAndReportsTheScan) {
    PlayInto(VRM_MSG_PG_SET_PLAY, 1);
    const size_t plays = Plays().size();
    const size_t from = HostEvents().size();
    Send(VRM_MSG_FORWARD_SCAN, 2000);
    ASSERT_TRUE(WaitForHostEvent({USR_EVENT_FAST_FORWARD, 2000}, from));
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_TRICK));
    OS_TaskDelayMsec(1000);
    EXPECT_EQ(Info().lRate, 2000);
    // Only the engine's rate changes, without VOBU skipping; the reader goes
    // on with the ranges it has.
    ASSERT_FALSE(navcalls::Named("PEiStreamCtrlSetRate").empty());
    EXPECT_EQ(navcalls::Named("PEiStreamCtrlSetRate").back().args, (std::vector<u64>{0, 0, 0, 2000}));
    for (const Play& p : Plays(plays)) EXPECT_FALSE(Trick(p)) << "a look-ahead only, read whole";
    EXPECT_EQ(Count({USR_EVENT_FAST_FORWARD, 2000}, from), 1u);
    EXPECT_EQ(sd::Decoder(1).video_state.trick, 0u);
}

TEST_F(ScanPlays, EightTimesReadsFirstReferencePicturesAndSixteenRestartsTheReaderSilently) {
    const Range cell = SearchCell(0, 1, 1);
    PlayInto(VRM_MSG_PG_SET_PLAY, 2);
    size_t plays = Plays().size();
    size_t from = HostEvents().size();
    Send(VRM_MSG_FORWARD_SCAN, 8000);
    ASSERT_TRUE(WaitFor([&] { return Count({USR_EVENT_FAST_FORWARD, 8000}, from) == 2; }));
    std::vector<Play> restarted = Plays(plays);
    ASSERT_FALSE(restarted.empty());
    // From the VOBU shown on, to the cell's end, for its first reference
    // pictures, as a fresh play of context 0.
    const Play& eight = restarted.front();
    EXPECT_TRUE(Trick(eight));
    EXPECT_EQ(eight.backward, 0u);
    EXPECT_EQ(eight.context, Context(0));
    EXPECT_GT(eight.startSector, cell.first);
    EXPECT_EQ(eight.sectorExtent, cell.last);
    EXPECT_GE(eight.startTime, 2u * 90000);
    ASSERT_TRUE(WaitFor([] { return sd::Decoder(1).video_state.trick == 1; }));

    plays = Plays().size();
    from = HostEvents().size();
    Send(VRM_MSG_FORWARD_SCAN, 16000);
    ASSERT_TRUE(WaitFor([&] { return Plays().size() > plays; }));
    const Play sixteen = Plays(plays).front();
    EXPECT_TRUE(Trick(sixteen));
    EXPECT_GT(sixteen.vobuSkip, 0u) << "16x skips VOBUs";
    EXPECT_GE(sixteen.startSector, eight.startSector);
    // Its presentation reports the new speed once; the change itself
    // reported nothing.
    ASSERT_TRUE(WaitForHostEvent({USR_EVENT_FAST_FORWARD, 16000}, from));
    OS_TaskDelayMsec(500);
    EXPECT_EQ(Count({USR_EVENT_FAST_FORWARD, 16000}, from), 1u);
}

TEST_F(ScanPlays, AScanIntoTheEndOfAProgramPlaysTheNextAtNormalSpeed) {
    const Range next = SearchCell(0, 2, 1);
    PlayInto(VRM_MSG_PG_SET_PLAY, 1);
    const size_t from = HostEvents().size();
    Send(VRM_MSG_FORWARD_SCAN, 8000);
    ASSERT_TRUE(WaitForHostEvent({USR_EVENT_FAST_FORWARD, 8000}, from));
    const size_t scanned = HostEvents().size();
    ASSERT_TRUE(WaitForHostEvent({USR_EVENT_PLAYING, 0}, scanned, 120000));
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_PLAY));
    const tagVRM_PLAY_INFO info = Info();
    EXPECT_EQ(info.ucProgram, 2u);
    EXPECT_EQ(info.lRate, 1000);
    // Program 2 from its start, read whole, as a new play of context 0.
    const Play last = Plays().back();
    EXPECT_EQ(last.range(), next);
    EXPECT_FALSE(Trick(last));
    EXPECT_EQ(last.vobuSkip, 0u);
    EXPECT_EQ(last.context, Context(0));
    EXPECT_EQ(sd::Decoder(1).video_state.trick, 0u);
}

TEST_F(ScanPlays, BackwardReadsFromTheCellsStartUpToThePictureShown) {
    const Range cell = SearchCell(0, 1, 1);
    PlayInto(VRM_MSG_PG_PLAY, 4);
    const size_t plays = Plays().size();
    const size_t from = HostEvents().size();
    Send(VRM_MSG_BACKWARD_SCAN, static_cast<u32>(-2000));
    ASSERT_TRUE(WaitFor([&] { return Count({USR_EVENT_FAST_BACKWARD, 2000}, from) == 2; }));
    const Play back = Plays(plays).front();
    EXPECT_TRUE(Trick(back));
    EXPECT_EQ(back.backward, 1u);
    EXPECT_EQ(back.startSector, cell.first);
    EXPECT_EQ(back.startTime, cell.start);
    EXPECT_GT(back.sectorExtent, cell.first);
    EXPECT_LT(back.sectorExtent, cell.last);
    EXPECT_GE(back.endTime, cell.start + 3u * 90000);
    EXPECT_EQ(VRM_SMM_GetState(VRM_SMM_VAR_MAIN), VRM_SMM_STATE_TRICK);
    EXPECT_EQ(Info().lRate, -2000);
}

TEST_F(ScanPlays, TheBackwardSingleStepReadsUpToASecondBefore) {
    const Range cell = SearchCell(0, 1, 1);
    PlayInto(VRM_MSG_PG_PLAY, 4);
    Send(VRM_MSG_PAUSE_ON);
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_PAUSE));
    const u64 shown = Info().ullTime;
    const size_t plays = Plays().size();
    const size_t from = HostEvents().size();
    Send(VRM_MSG_BACKWARD_SCAN, static_cast<u32>(-1));
    ASSERT_TRUE(WaitForHostEvent({USR_EVENT_STEP_BACKWARD, 1}, from));
    const Play step = Plays(plays).front();
    EXPECT_TRUE(Trick(step));
    EXPECT_EQ(step.backward, 1u);
    EXPECT_EQ(step.startSector, cell.first);
    // Up to the VOBU that holds the time a second before the picture.
    EXPECT_LE(step.endTime, cell.start + shown - 90000);
    EXPECT_GE(step.endTime + 90000, cell.start + shown - 90000);
    EXPECT_LT(step.sectorExtent, cell.last);
}

}  // namespace
