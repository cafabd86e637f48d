// vcd_pbc.cue's lists played by the whole engine: LID 1's selection list
// loops its segment (with its continuation) twice, waits 2 s and takes its
// time-out list; a number under delayed jump timing waits for the item's
// end; without a time-out list the wait ends in a random choice; LID 2's
// play list cuts its items to the playing time, waits 1 s after each and
// holds 3 s at the auto-pause sector; and the lists play unless the host
// turned playback control off (an earlier disc without lists does not).
#include <optional>

#include "pbc_scenario.h"
#include "vcd_oracle.h"

namespace pbcscen {
namespace {

constexpr u32 kPlayingTime = 30;  // LID 2's, in fifteenths of a second
// Between an item's end and the next request the navigator stops the reader
// and the engine and sets the streams up again.
constexpr i64 kRestartMsec = 400;

class PbcListsScenario : public PbcScenario {
protected:
    void SetUp() override {
        PbcScenario::SetUp();
        disc_ = ReadItems("vcd_pbc.cue");
        ASSERT_FALSE(disc_.trackLsn.empty());
        menu_ = SegmentItem(disc_, 2);  // LID 1's play item 1001
        logo_ = SegmentItem(disc_, 1);  // LID 4's play item 1000
        lid2_ = Cut(disc_.trackLsn.at(1), kPlayingTime);
        lid3_ = TrackItem(disc_, 3);
    }

    static bool AtListEnd() { return vcd::pbc_mode.load() == vcd::MODE_LIST_END; }
    // The clock's time when the play request number `index` has ended its
    // item: the navigator played it and is at the list's end with no later
    // request. (It is still at the end of the item before while it asks.)
    static u64 EndOf(size_t index, u32 msec = 20000) {
        bool played = false;
        return TimeWhen(
            [&] {
                if (PlayCount() != index + 1) return false;
                if (!AtListEnd()) played = true;
                return played && AtListEnd();
            },
            msec);
    }
    // The list the navigator plays, as its saved location names it.
    static u16 Scene() {
        vcd::tagNAV_VCD_LOCATION location{};
        return VcdAppGetLocation(&location, sizeof location) == 0 ? location.scene : 0;
    }
    // A copy of the disc's descriptor files with LID 1 (PSD offset 0) patched.
    ::testing::AssertionResult PatchLid1(u32 offset, u32 value, u32 bytes) {
        const fs::path tree = CopyDirs({{"vcd", "vcd"}});
        PatchBe(tree / "vcd/psd.vcd", offset, value, bytes);
        return Bind();
    }

    VcdItems disc_;
    Range menu_, logo_, lid2_, lid3_;
};

TEST_F(PbcListsScenario, TheSelectionListLoopsTwiceWaitsAndTakesItsTimeOutList) {
    EXPECT_EQ(menu_, (Range{375, 674})) << "segment 1 and its continuation, as the fixture is authored";
    ASSERT_TRUE(InsertAndStart("vcd_pbc.cue", MEDIA_FORMAT_VCD));
    const u64 end1 = EndOf(0);
    ASSERT_NE(end1, 0u) << ::testing::PrintToString(Plays());
    const u64 end2 = EndOf(1);
    ASSERT_NE(end2, 0u) << ::testing::PrintToString(Plays());
    EXPECT_EQ(Scene(), 1u);
    const auto timeOut = WaitForPlay(2, 5000);
    ASSERT_TRUE(timeOut) << "no time-out list";
    EXPECT_EQ(Ranges(), (std::vector<Range>{menu_, menu_, lid3_}));
    const std::vector<cdplays::Play> plays = Plays();
    EXPECT_GE(plays[1].ticks, end1) << "the loop replays only once the item ended";
    EXPECT_GE(Msec(end2, timeOut->ticks), 2000) << "LID 1 waits 2 s";
    EXPECT_LT(Msec(end2, timeOut->ticks), 2000 + kRestartMsec);
    EXPECT_TRUE(WaitFor([] { return Scene() == 3; }));
    // LID 3 goes on to the end list: the logo and the end of playback.
    EXPECT_TRUE(WaitFor([&] {
        return HasEvent({USR_EVENT_SPLASH_SCREEN, 3, 0}) && HasEvent({3, 2, 0});
    })) << ::testing::PrintToString(Events());
    EXPECT_EQ(PlayCount(), 3u);
    EXPECT_FALSE(HasEvent({0, 0, 0})) << "nothing was refused";
}

struct JumpCase {
    const char* name;
    bool delayed;  // as authored; otherwise LID 1's jump-timing bit is cleared
};

// Number 1 given a second into LID 1's first play of its segment: with
// delayed jump timing LID 2 starts at the item's end (and the loop's second
// play is dropped), with immediate timing at once.
TEST_F(PbcListsScenario, ANumberWaitsForTheItemsEndOnlyUnderDelayedJumpTiming) {
    ASSERT_TRUE(Insert("vcd_pbc.cue", MEDIA_FORMAT_VCD));
    for (const JumpCase c : {JumpCase{"delayed", true}, JumpCase{"immediate", false}}) {
        SCOPED_TRACE(c.name);
        cdplays::Clear();
        if (!c.delayed) {
            ASSERT_TRUE(PatchLid1(17, 0x02, 1));  // loop 2, no jump-timing bit
        }
        ASSERT_TRUE(Start(MEDIA_FORMAT_VCD));
        ASSERT_TRUE(WaitForPlay(0));
        Run(1000);
        ASSERT_EQ(PlayCount(), 1u);
        const u64 key = Now();
        ASSERT_EQ(Command(ZEBU_COMMAND_NUMBER, 1), 0u);
        u64 ended = 0;
        const u64 next = TimeWhen([&] {
            if (!ended && PlayCount() == 1 && AtListEnd()) ended = Now();
            return PlayCount() > 1;
        });
        ASSERT_NE(next, 0u) << "LID 2 never started";
        EXPECT_EQ(Ranges(), (std::vector<Range>{menu_, lid2_}));
        if (c.delayed) {
            ASSERT_NE(ended, 0u) << "LID 2 started before the item ended";
            EXPECT_GE(Msec(key, ended), 1000) << "the segment still had seconds to play";
            EXPECT_LT(Msec(ended, Plays()[1].ticks), kRestartMsec);
        } else {
            EXPECT_EQ(ended, 0u) << "the item was played to its end";
            EXPECT_LT(Msec(key, Plays()[1].ticks), kRestartMsec);
        }
        EXPECT_TRUE(WaitFor([] { return Scene() == 2; }));
        ASSERT_EQ(engine().StopNav(), 0u);
    }
}

// LID 1 without its time-out list: the 2 s wait after the loop ends in one
// of its three selections, the one the seeded generator's first draw names.
TEST_F(PbcListsScenario, WithoutATimeOutListTheWaitEndsInTheSeededRandomChoice) {
    const Range bySelection[] = {lid2_, lid3_, logo_};  // LIDs 2, 3, 4
    // A seed for each selection, found with the navigator's own generator.
    u32 seeds[3] = {};
    bool found[3] = {};
    for (u32 seed = 1; seed < 200 && !(found[0] && found[1] && found[2]); ++seed) {
        vcd::com_random_set_test_seed(&seed);
        vcd::com_random_seed(0);
        const u8 drawn = vcd::com_random_get(3);
        ASSERT_GE(drawn, 1u);
        ASSERT_LE(drawn, 3u);
        if (!found[drawn - 1]) seeds[drawn - 1] = seed;
        found[drawn - 1] = true;
    }
    ASSERT_TRUE(found[0] && found[1] && found[2]) << "the generator never draws some selection";

    ASSERT_TRUE(Insert("vcd_pbc.cue", MEDIA_FORMAT_VCD));
    ASSERT_TRUE(PatchLid1(14, 0xFFFF, 2));
    for (u32 selection = 1; selection <= 3; ++selection) {
        SCOPED_TRACE(selection);
        vcd::com_random_set_test_seed(&seeds[selection - 1]);
        cdplays::Clear();
        ASSERT_TRUE(Start(MEDIA_FORMAT_VCD));
        ASSERT_NE(EndOf(0), 0u);
        const u64 end2 = EndOf(1);
        ASSERT_NE(end2, 0u) << ::testing::PrintToString(Plays());
        const auto chosen = WaitForPlay(2, 5000);
        ASSERT_TRUE(chosen) << "no choice after the wait";
        EXPECT_EQ(Ranges(), (std::vector<Range>{menu_, menu_, bySelection[selection - 1]}));
        EXPECT_GE(Msec(end2, chosen->ticks), 2000);
        EXPECT_LT(Msec(end2, chosen->ticks), 2000 + kRestartMsec);
        EXPECT_TRUE(WaitFor([&] { return Scene() == selection + 1; }));
        ASSERT_EQ(engine().StopNav(), 0u);
    }
}

// LID 2: sequence 0 cut to 150 sectors, held 3 s at the auto-pause sector
// 100 sectors in; 1 s after its end entry 2 cut the same; 1 s after that
// the next list, LID 3.
TEST_F(PbcListsScenario, PlayListItemsAreCutWaitedForAndPausedAtTheTrigger) {
    // cd-info's track 2 is vcd-info's entry 0: the item starts where the disc says.
    EXPECT_EQ(lid2_, (Range{disc_.entryLsn.at(0), disc_.entryLsn.at(0) + 149}));
    const Range entry2 = Cut(disc_.entryLsn.at(2), kPlayingTime);
    ASSERT_TRUE(InsertAndStart("vcd_pbc.cue", MEDIA_FORMAT_VCD));
    ASSERT_TRUE(WaitForPlay(0));
    ASSERT_EQ(Command(ZEBU_COMMAND_NUMBER, 1), 0u);
    const auto first = WaitForPlay(1);
    ASSERT_TRUE(first);
    const size_t from = EventCount();

    const u64 paused = TimeWhen([&] { return HasEvent({1, 0, 0}, from); });
    ASSERT_NE(paused, 0u) << "no auto-pause: " << ::testing::PrintToString(Events(from));
    EXPECT_EQ(VcdAppGetPlayState(), 1u) << "paused";
    EXPECT_EQ(navcalls::Named("PEiStreamCtrlPause").size(), 1u) << "the engine holds the picture";
    const size_t resumes = navcalls::Named("PEiStreamCtrlResume").size();
    const size_t pauseAt = EventCount();
    const u64 resumed = TimeWhen([&] { return HasEvent({2, 0, 0}, pauseAt); });
    ASSERT_NE(resumed, 0u);
    EXPECT_GE(Msec(paused, resumed), 3000) << "the auto-wait is 3 s";
    EXPECT_LT(Msec(paused, resumed), 3100);
    EXPECT_EQ(VcdAppGetPlayState(), 2u) << "playing";
    EXPECT_EQ(navcalls::Named("PEiStreamCtrlResume").size(), resumes + 1);
    EXPECT_EQ(PlayCount(), 2u) << "the hold asks nothing of the reader";

    const u64 end1 = EndOf(1);
    ASSERT_NE(end1, 0u);
    // 150 sectors are some 2 s of play (the whole track would be 4 s),
    // besides the 3 s held.
    EXPECT_GE(Msec(first->ticks, end1), 4500);
    EXPECT_LT(Msec(first->ticks, end1), 5000 + kRestartMsec);
    const auto second = WaitForPlay(2, 5000);
    ASSERT_TRUE(second);
    EXPECT_GE(Msec(end1, second->ticks), 1000) << "LID 2 waits 1 s after each item";
    EXPECT_LT(Msec(end1, second->ticks), 1000 + kRestartMsec);

    const u64 end2 = EndOf(2);
    ASSERT_NE(end2, 0u);
    EXPECT_GE(Msec(second->ticks, end2), 1500);
    EXPECT_LT(Msec(second->ticks, end2), 2000 + kRestartMsec);
    const auto next = WaitForPlay(3, 5000);
    ASSERT_TRUE(next);
    EXPECT_GE(Msec(end2, next->ticks), 1000);
    EXPECT_LT(Msec(end2, next->ticks), 1000 + kRestartMsec);

    EXPECT_EQ(Ranges(), (std::vector<Range>{menu_, lid2_, entry2, lid3_}));
    const std::vector<Event> pauses = EventsOf({1}, from);
    EXPECT_EQ(pauses.size(), 1u) << "one trigger sector, in the first item";
}

// Playback control is the host's choice once made; until then each disc
// decides, so a disc without lists does not turn them off for the next.
TEST_F(PbcListsScenario, PlaybackControlIsTheHostsChoiceElseEachDiscs) {
    const Range track2 = TrackItem(disc_, 2);
    ASSERT_TRUE(Insert("vcd_pbc.cue", MEDIA_FORMAT_VCD));
    // A start of the disc with its PSD size patched to 0 first.
    const fs::path tree = CopyDirs({{"vcd", "vcd"}});
    ASSERT_NO_FATAL_FAILURE(PatchBe(tree / "vcd/info.vcd", 44, 0, 4));
    ASSERT_TRUE(Bind());
    ASSERT_TRUE(Start(MEDIA_FORMAT_VCD));
    ASSERT_TRUE(WaitForPlay(0));
    EXPECT_EQ(Ranges(), (std::vector<Range>{track2}));
    ASSERT_EQ(engine().StopNav(), 0u);
    ASSERT_EQ(SysUmount(DRIVE_MOUNT_POINT), 0);
    bound_ = false;

    struct Case {
        const char* name;
        std::optional<int> hostMode;
        Range first;
        u8 pbcOn;
    };
    for (const Case& c : {Case{"the disc decides", std::nullopt, menu_, 1},
                          Case{"the host said off", 0, track2, 0}, Case{"the host said on", 1, menu_, 1}}) {
        SCOPED_TRACE(c.name);
        cdplays::Clear();
        if (c.hostMode) {
            (void)engine().SetPBCMode(*c.hostMode);
        }
        ASSERT_TRUE(Start(MEDIA_FORMAT_VCD));
        ASSERT_TRUE(WaitForPlay(0));
        EXPECT_EQ(Ranges(), (std::vector<Range>{c.first}));
        EXPECT_EQ(VcdAppIsPBCOn(), c.pbcOn);
        ASSERT_EQ(engine().StopNav(), 0u);
    }
}

}  // namespace
}  // namespace pbcscen
