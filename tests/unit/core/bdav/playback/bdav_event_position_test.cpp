#include <gtest/gtest.h>

#include <string>

#include "bdav_event_fixture.h"
#include "os/os.h"

namespace bdavevttest {
namespace {

using bdavpls::PlayItem;
using bdavtest::ProgramsClip;

constexpr char kChange[] = "UpdateProgramSequenceInfo:Detect Program Sequence change ";

class BdavEventPosition : public EventTest {
protected:
    // One clip of two programs: video 0x1011 from step 0, 0x1012 from step
    // 100; media time and clip points coincide.
    void TwoPrograms() {
        WriteClip(0, 1, ProgramsClip({0, 100}));
        bdavpls::Playlist p;
        p.items = {PlayItem{"00001", "M2TS", 1, 0, 0, 199 * kStep}};
        Load(p);
    }
    // Three clips of 100 steps each, joined seamlessly (condition 5), whose
    // points all run from step 50 to 150: the clip point alone does not say
    // which clip presents. A chapter begins at each clip's start.
    void ThreeSeamless() {
        for (unsigned n = 1; n <= 3; ++n) WriteClip(0, n, ProgramsClip({0}));
        bdavpls::Playlist p;
        p.items = {PlayItem{"00001", "M2TS", 1, 0, 50 * kStep, 150 * kStep},
                   PlayItem{"00002", "M2TS", 5, 0, 50 * kStep, 150 * kStep},
                   PlayItem{"00003", "M2TS", 5, 0, 50 * kStep, 150 * kStep}};
        for (u16 item = 1; item < 3; ++item) {
            bdavpls::Mark m;
            m.type = 4;
            m.playItem = item;
            m.time = 50 * kStep;
            p.marks.push_back(m);
        }
        Load(p);
        ASSERT_EQ(manager_->GetPlaymarkManager()->GetNumberOfPlaymarks(), 3u);
    }
};

TEST_F(BdavEventPosition, RecordsThatCarryNoUsablePositionChangeNothing) {
    TwoPrograms();
    State().SetCurrentClipPoint(5 * kStep);
    EXPECT_EQ(Position(&Clip(0), 40 * kStep, 40 * kStep, 1), 0u) << "picture-in-picture video";
    EXPECT_EQ(Position(&Clip(0), kNone, kNone), 0u);
    EXPECT_EQ(Events().NotifyPEEvent(PE_EVENT_PTS, nullptr), 0u);
    EXPECT_EQ(State().GetCurrentClipPoint(), 5 * kStep);
    EXPECT_EQ(Events().GetRecordedVideoPID(), kNone);
    EXPECT_TRUE(log_.contains("src/core/bdav/playback/bdav_event_manager, "));
    EXPECT_TRUE(log_.contains("NULL event data"));
}

TEST_F(BdavEventPosition, OnlyTheSecondStampMovesThePositionWithoutAProgramCheck) {
    TwoPrograms();
    EXPECT_EQ(Position(&Clip(0), kNone, 120 * kStep), 0u);
    EXPECT_EQ(MediaTime(), 120 * kStep);
    EXPECT_EQ(Events().GetRecordedVideoPID(), kNone);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(BdavEventPosition, TheRecordsContextFollowsTheClipAcrossSeamlessJoins) {
    ThreeSeamless();
    const unsigned second = Clip(1).GetMediaBegin();
    ASSERT_EQ(second, 100 * kStep);
    // No presentation start at a seamless join: the position record's clip
    // is what moves the playing clip, and the media time with it.
    Position(&Clip(0), 140 * kStep);
    EXPECT_EQ(State().GetCurrentClip(), 0u);
    EXPECT_EQ(MediaTime(), 90 * kStep);
    EXPECT_EQ(ChapterStart(), 0u);
    Position(&Clip(1), 60 * kStep);
    EXPECT_EQ(State().GetCurrentClip(), 1u);
    EXPECT_EQ(MediaTime(), second + 10 * kStep);
    EXPECT_EQ(ChapterStart(), second);
    Position(&Clip(2), 51 * kStep);
    EXPECT_EQ(State().GetCurrentClip(), 2u);
    EXPECT_EQ(MediaTime(), 200 * kStep + kStep);
    EXPECT_EQ(ChapterStart(), 200 * kStep);
    // A late record of the clip before the join still places it there.
    Position(&Clip(1), 149 * kStep);
    EXPECT_EQ(MediaTime(), 199 * kStep);
    EXPECT_EQ(ChapterStart(), second);
    EXPECT_TRUE(Commands().empty()) << "one program throughout: no restart";
}

TEST_F(BdavEventPosition, WithoutAContextTheClipHoldingThePointPresents) {
    WriteClip(0, 1, ProgramsClip({0}));
    WriteClip(0, 2, ProgramsClip({0}));
    bdavpls::Playlist p;
    p.items = {PlayItem{"00001", "M2TS", 1, 0, 0, 100 * kStep}, PlayItem{"00002", "M2TS", 5, 0, 120 * kStep, 180 * kStep}};
    Load(p);
    Position(nullptr, 50 * kStep);
    EXPECT_EQ(State().GetCurrentClip(), 0u);
    Position(nullptr, 130 * kStep);
    EXPECT_EQ(State().GetCurrentClip(), 1u);
    EXPECT_EQ(MediaTime(), 110 * kStep);
    // A context that is none of the playlist's clips counts as none.
    int stranger = 0;
    Position(&stranger, 60 * kStep);
    EXPECT_EQ(State().GetCurrentClip(), 0u);
    EXPECT_EQ(MediaTime(), 60 * kStep);
    // A point no clip holds keeps the playing clip.
    Position(nullptr, 110 * kStep);
    EXPECT_EQ(State().GetCurrentClip(), 0u);
}

TEST_F(BdavEventPosition, TheRepeatRangeHoldsAcrossASeamlessJoin) {
    ThreeSeamless();
    State().SetRepeatMode(ZEBU_INFO_REPEAT_CHAPTER);
    State().SetRepeatStart(20 * kStep);
    State().SetRepeatEnd(150 * kStep);
    Position(&Clip(0), 90 * kStep);
    Position(&Clip(1), 99 * kStep);  // media 149 steps: inside
    EXPECT_TRUE(Commands().empty());
    Position(&Clip(1), 100 * kStep);  // media 150 steps: left
    EXPECT_EQ(Commands(), (std::vector<Sent>{{kGoToTime, 20 * kStep}}));
}

TEST_F(BdavEventPosition, AProgramChangeRestartsOnceWhereTheNewProgramBegins) {
    TwoPrograms();
    Position(&Clip(0), 10 * kStep, 11 * kStep);
    EXPECT_EQ(Events().GetRecordedVideoPID(), 0x1011u) << "the first event records";
    Position(&Clip(0), 50 * kStep, 51 * kStep);
    EXPECT_TRUE(Commands().empty());
    Position(&Clip(0), 110 * kStep, 111 * kStep);
    Position(&Clip(0), 111 * kStep, 112 * kStep);
    EXPECT_EQ(Commands(), (std::vector<Sent>{{kGoToTime, 110 * kStep}}));
    EXPECT_EQ(log_.count(std::string(kChange) + "1011->1012"), 1u);
    EXPECT_EQ(Events().GetRecordedVideoPID(), 0x1012u);
    EXPECT_EQ(Events().GetRecordedStamp(), 111 * kStep);
}

TEST_F(BdavEventPosition, AStalledPositionChecksTheSecondStampAfterSixteenEqualStamps) {
    TwoPrograms();
    Position(&Clip(0), 10 * kStep, 10 * kStep);
    Position(&Clip(0), 20 * kStep, 20 * kStep);  // the stamp recorded
    for (int i = 0; i < 16; ++i) Position(&Clip(0), 20 * kStep, 120 * kStep);
    EXPECT_EQ(Events().GetSameStampCount(), 16u);
    EXPECT_TRUE(Commands().empty()) << "up to 16 equal stamps only count";
    // Stalled, and the second stamp in the same program: nothing.
    Position(&Clip(0), 20 * kStep, 30 * kStep);
    EXPECT_TRUE(Commands().empty());
    // Stalled, and the second stamp in the next program: restart there.
    Position(&Clip(0), 20 * kStep, 120 * kStep);
    EXPECT_EQ(Commands(), (std::vector<Sent>{{kGoToTime, 120 * kStep}}));
    EXPECT_EQ(log_.count(std::string(kChange) + "1011->1012"), 1u);
    EXPECT_EQ(Events().GetRecordedVideoPID(), 0x1012u);
    EXPECT_EQ(Events().GetRecordedStamp(), 20 * kStep);
    EXPECT_EQ(Events().GetSameStampCount(), 16u);
}

TEST_F(BdavEventPosition, ANewPlayRequestStartsTheTrackingOver) {
    TwoPrograms();
    Position(&Clip(0), 110 * kStep, 110 * kStep);
    ASSERT_EQ(Events().GetRecordedVideoPID(), 0x1012u);
    Events().ResetPositionTracking();
    EXPECT_EQ(Events().GetRecordedVideoPID(), kNone);
    EXPECT_EQ(Events().GetRecordedStamp(), kNone);
    EXPECT_EQ(Events().GetSameStampCount(), 0u);
    // Started again in the first program: recorded, no restart.
    Position(&Clip(0), 10 * kStep, 10 * kStep);
    EXPECT_EQ(Events().GetRecordedVideoPID(), 0x1011u);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(BdavEventPosition, ReaderEventFiveRestartsAtItsPointAndIsFreed) {
    TwoPrograms();
    Position(&Clip(0), 10 * kStep, 10 * kStep);
    auto* block = static_cast<u32*>(OS_MemAlloc(2 * sizeof(u32)));
    ASSERT_NE(block, nullptr);
    block[0] = 150 * kStep;
    block[1] = 0;
    EXPECT_EQ(Events().NotifyDREvent(DR_EVENT_CLIP_READ, block), 0u);
    EXPECT_EQ(Commands(), (std::vector<Sent>{{kGoToTime, 150 * kStep}}));
    EXPECT_EQ(Events().GetRecordedVideoPID(), 0x1011u) << "the event does not touch the recorded PID";
    EXPECT_EQ(Events().NotifyDREvent(DR_EVENT_CLIP_READ, nullptr), 0u);
    EXPECT_EQ(Events().NotifyDREvent(DR_EVENT_ERROR, nullptr), 0u);
    EXPECT_EQ(Commands().size(), 1u);
    // The leak check at the end sees whether the block came back.
}

TEST_F(BdavEventPosition, WithoutAPlaylistNothingRestarts) {
    Position(nullptr, 10 * kStep, 10 * kStep);
    auto* block = static_cast<u32*>(OS_MemAlloc(2 * sizeof(u32)));
    ASSERT_NE(block, nullptr);
    block[0] = 10 * kStep;
    EXPECT_EQ(Events().NotifyDREvent(DR_EVENT_CLIP_READ, block), 0u);
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(log_.contains("Failed to get clip interface"));
}

TEST_F(BdavEventPosition, EventsOutsideTheMaskOrCombinedBuildNothing) {
    TwoPrograms();
    EXPECT_EQ(Events().GetPEEvents(), 0xC1064006u);
    tagPE_ISTREAMCTRL_PTS_RECORD record{10 * kStep, 10 * kStep, 0, 0, 0, 0, 0, &Clip(0)};
    EXPECT_EQ(Events().NotifyPEEvent(PE_EVENT_PTS | PE_EVENT_BEG_OF_STREAM, &record), 0u);
    EXPECT_EQ(Events().NotifyPEEvent(PE_EVENT_PRES_START_REPEAT, &record), 0u);
    EXPECT_EQ(Events().NotifyPEEvent(PE_EVENT_PTS | (1ull << 32), &record), 0u);
    EXPECT_EQ(Events().GetRecordedVideoPID(), kNone);
    for (u64 thumbnail : {u64{PE_EVENT_THUMBNAIL_DONE}, u64{PE_EVENT_THUMBNAIL_FAILED}})
        EXPECT_EQ(Events().NotifyPEEvent(thumbnail, nullptr), 0u);
    EXPECT_EQ(log_.count("NULL event data"), 2u);
    // Object events with null data or an input past the engine's four.
    EXPECT_EQ(Events().NotifyPEEvent(PE_EVENT_DECODE_DONE, nullptr), 0u);
    EXPECT_EQ(DecodeDone(Clip(0), 4), 0u);
    EXPECT_EQ(Idle(Clip(0), 7), 0u);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(BdavEventPosition, APresentationStartOfTheAuxiliaryInputIsIgnored) {
    ThreeSeamless();
    State().SetCurrentClip(0);
    State().SetCurrentClipPoint(60 * kStep);
    EXPECT_EQ(PresentationStart(Clip(2), 1), 0u);
    EXPECT_EQ(State().GetCurrentClip(), 0u);
    EXPECT_EQ(PresentationStart(Clip(2), 0), 0u);
    EXPECT_EQ(State().GetCurrentClip(), 2u);
}

}  // namespace
}  // namespace bdavevttest
