// The user operations stop, play, resume, title search and menu call: the
// disc's restrictions each applies, what it calls, and the result the event
// manager reports (0 done, 1 prohibited, -1 failure).
#include <gmock/gmock.h>

#include <algorithm>

#include "title_fixture.h"

namespace titletest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using Calls_ = std::vector<std::string>;

// Compares whole strings, so the arguments belong to the match: "ModMgrStartTitle 2 0 1" is found
// only when spelled out in full, not by the function name alone.
bool Has(const Calls_& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class StopPlayTest : public TitleTest {};

// Stop in an HDMV movie title: the first press pauses and takes the menu
// and the subtitles away, play brings them back, the second press ends the
// title.
TEST_F(StopPlayTest, StopPausesPlayResumesSecondStopTerminates) {
    Running(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object);
    ASSERT_EQ(PbcRegSetPSR(2, 0x80000000u), 0);

    EXPECT_EQ(ModMgrUOPStop(0), 0);
    EXPECT_THAT(
        Calls(),
        ElementsAre("PlayCtrlGetUOPMaskTable", "ModMgrIsTopMenu", "PlayCtrlPauseOn", "PEiConfigureHideSubPic",
                    "PEiStreamCtrlGetIGUserInterfaceModel", "PEiStreamCtrlSendIGCmd 15", "status 61 4 0",
                    "PEiConfigureSetVideoPlaneVisible 1 0", "PEiConfigureSetVideoPlaneVisible 0 0"));
    EXPECT_EQ(mm->state, MODMGR_STATE_STOPPED);
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_HDMV_MOVIE);

    // The exact list below must hold the calls of play alone, so the calls of the first stop are
    // dropped first.
    ClearCalls();
    EXPECT_EQ(ModMgrUOPPlay(), 0);
    EXPECT_THAT(Calls(),
                ElementsAre("PlayCtrlPauseOff", "status 61 6 0", "PEiConfigureSetVideoPlaneVisible 1 1",
                            "PEiStreamCtrlGetIGUserInterfaceModel", "PEiStreamCtrlSendIGCmd 14",
                            "PEiConfigureShowSubPic"));
    EXPECT_EQ(mm->state, MODMGR_STATE_TITLE_ACTIVE);

    // Play has put the state back to active, so one more stop is needed to reach the stopped state
    // before the stop that ends the title.
    ASSERT_EQ(ModMgrUOPStop(0), 0);
    ClearCalls();
    EXPECT_EQ(ModMgrUOPStop(0), 0);
    // Termination is pinned only at its two ends: the first two calls and the last three. What
    // runs between them may change without breaking the test. Both slices are cut from this one
    // vector because their iterators must belong to the same container.
    const Calls_ calls = Calls();
    EXPECT_THAT(Calls_(calls.begin(), calls.begin() + 2),
                ElementsAre("PlayCtrlGetUOPMaskTable", "HdmvModTerminateMobj"));
    EXPECT_THAT(Calls_(calls.end() - 3, calls.end()),
                ElementsAre("ModMgrHDMVCleanup", "PEiConfigureSetVideoPlaneVisible 1 0",
                            "PEiConfigureSetVideoPlaneVisible 0 0"));
    EXPECT_EQ(mm->state, MODMGR_STATE_NO_TITLE);
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_NONE);
    // PSR 4 follows the title: it is back at First Playback once the title has ended, just as the
    // menu call test below finds the Top Menu in it.
    EXPECT_EQ(Psr(4), kModMgrFirstPlayback);
}

// The menu the first stop takes away, by the interactive-graphics model.
TEST_F(StopPlayTest, FirstStopClosesTheMenuItsModelShows) {
    struct Case {
        bool queryFails;
        u32 model;
        u32 popupOn;
        const char* command;  // null: none
    };
    // Model 0 is closed with command 15 whatever popupOn says. Model 1 gets command 1, but only
    // while its popup is on; with popupOn 0 there is nothing to close. When the model cannot be
    // queried no command goes out, yet the stop still succeeds.
    const Case cases[] = {
        {false, 0, 0, "PEiStreamCtrlSendIGCmd 15"},
        {false, 1, 1, "PEiStreamCtrlSendIGCmd 1"},
        {false, 1, 0, nullptr},
        {true, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.queryFails << " " << c.model << " " << c.popupOn);
        // gtest sets the fixture up once for the test, not for each row, so the rows have to be
        // separated by hand.
        Reset();
        Running(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object);
        Answer().igModel = c.model;
        Answer().popupOn = c.popupOn;
        if (c.queryFails) Fail("PEiStreamCtrlGetIGUserInterfaceModel");

        EXPECT_EQ(ModMgrUOPStop(0), 0);

        const Calls_ calls = Calls();
        // Searching backwards from position 0 can match only at the start of the string, which
        // makes this a prefix test. Counting catches a second or unexpected command that a lookup
        // of the wanted one would miss.
        const auto sent = std::count_if(calls.begin(), calls.end(), [](const std::string& s) {
            return s.rfind("PEiStreamCtrlSendIGCmd", 0) == 0;
        });
        EXPECT_EQ(sent, c.command ? 1 : 0);
        // The guard is needed because a null command cannot be turned into the std::string that
        // Has takes.
        if (c.command) {
            EXPECT_TRUE(Has(calls, c.command));
        }
        // These two hold for all rows: the menu decides which command is sent, not whether the
        // title pauses.
        EXPECT_TRUE(Has(calls, "status 61 4 0"));
        EXPECT_EQ(mm->state, MODMGR_STATE_STOPPED);
    }
}

TEST_F(StopPlayTest, StopInTheTopMenuEndsItAtOnce) {
    Running(kModMgrTopMenu, MODMGR_TITLE_HDMV_INTERACTIVE, kTopMenuObject);
    // With this answer a single stop goes straight to termination, so there is no stopped state
    // from which play could bring the menu back.
    Answer().topMenu = 1;
    EXPECT_EQ(ModMgrUOPStop(0), 0);
    EXPECT_FALSE(Has(Calls(), "PlayCtrlPauseOn"));
    EXPECT_TRUE(Has(Calls(), "HdmvModTerminateMobj"));
    EXPECT_EQ(mm->state, MODMGR_STATE_NO_TITLE);
}

// Stop with user operation 7 prohibited, by title type and stop mode.
TEST_F(StopPlayTest, StopAgainstTheUopMask) {
    struct Case {
        u32 titleType;
        u32 stopMode;
        i32 result;
        u32 stateAfter;
        bool prohibitedNotice;  // BD-J system event 13 with 7
    };
    // Mode 0 respects the mask in both kinds of title. Mode 1 gets past it in an HDMV title, where
    // it still only pauses, but is refused in a BD-J title. Mode 2 gets past it in both and ends
    // the title on the first call, without the stopped state in between.
    const Case cases[] = {
        {MODMGR_TITLE_HDMV_MOVIE, 0, 1, MODMGR_STATE_TITLE_ACTIVE, false},
        {MODMGR_TITLE_HDMV_MOVIE, 1, 0, MODMGR_STATE_STOPPED, false},
        {MODMGR_TITLE_HDMV_MOVIE, 2, 0, MODMGR_STATE_NO_TITLE, false},
        {MODMGR_TITLE_BDJ_MOVIE, 0, 1, MODMGR_STATE_TITLE_ACTIVE, true},
        {MODMGR_TITLE_BDJ_INTERACTIVE, 1, 1, MODMGR_STATE_TITLE_ACTIVE, true},
        {MODMGR_TITLE_BDJ_MOVIE, 2, 0, MODMGR_STATE_NO_TITLE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.titleType << " mode " << c.stopMode);
        Reset();
        BDJOpen();
        Running(1, c.titleType, kTitle1Object);
        Answer().uopMask = Prohibit(7);

        EXPECT_EQ(ModMgrUOPStop(c.stopMode), c.result);

        EXPECT_EQ(mm->state, c.stateAfter);
        // Comparing the two flags also checks for absence: the refused HDMV row returns 1 as well,
        // but must not send the notice to BD-J.
        EXPECT_EQ(Has(Calls(), "BDJ_SystemEvent 13 7 0"), c.prohibitedNotice);
    }
}

TEST_F(StopPlayTest, StopWithoutAReadableMask) {
    Running(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object);
    Fail("PlayCtrlGetUOPMaskTable");
    // An unreadable mask counts as a failure, not as a prohibition, so the result is -1 rather
    // than 1 and the title stays active.
    EXPECT_EQ(ModMgrUOPStop(0), -1);
    EXPECT_TRUE(log.contains("ModMgrUOPStop: failed to get UO Mask table!"));
    EXPECT_EQ(mm->state, MODMGR_STATE_TITLE_ACTIVE);

    // In a BD-J title a playlist that is loaded makes it a failure; without
    // one the module hears of it and the title stops.
    BDJOpen();
    Running(kBDJTitle, MODMGR_TITLE_BDJ_MOVIE, 0);
    Answer().mplsLoaded = 1;
    ClearCalls();
    // The mask failure set at the top of the test is still in force here; only the loaded playlist
    // separates this call from the one that succeeds below.
    EXPECT_EQ(ModMgrUOPStop(0), -1);
    EXPECT_THAT(Calls(), ElementsAre("PlayCtrlGetUOPMaskTable"));

    Answer().mplsLoaded = 0;
    ClearCalls();
    EXPECT_EQ(ModMgrUOPStop(0), 0);
    // Only the opening is pinned: the event has to reach the module before its BDJO is terminated.
    const Calls_ calls = Calls();
    EXPECT_THAT(Calls_(calls.begin(), calls.begin() + 3),
                ElementsAre("PlayCtrlGetUOPMaskTable", "BDJ_SystemEvent 0 0 0", "BDJ_TerminateBDJO 1"));
    EXPECT_EQ(mm->state, MODMGR_STATE_NO_TITLE);
}

TEST_F(StopPlayTest, StopWithoutATitleIsProhibited) {
    // No title has been set running, and the empty call list shows that the refusal comes before
    // the mask is even asked for.
    EXPECT_EQ(ModMgrUOPStop(0), 1);
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(StopPlayTest, FailedPauseLeavesThePlayingState) {
    Running(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object);
    // The pause comes before the menu, the status report and the state change, so when it fails
    // none of the later effects may show.
    Fail("PlayCtrlPauseOn");
    EXPECT_EQ(ModMgrUOPStop(0), -1);
    EXPECT_TRUE(log.contains("ModMgrUOPStop: Failed to pause!"));
    EXPECT_EQ(mm->state, MODMGR_STATE_TITLE_ACTIVE);
    EXPECT_FALSE(Has(Calls(), "status 61 4 0"));
}

TEST_F(StopPlayTest, PlayAfterAStopOfABDJTitleSendsNoMenuCommand) {
    BDJOpen();
    Running(kBDJTitle, MODMGR_TITLE_BDJ_MOVIE, 0);
    // The state is set by hand instead of through a stop, so the list below holds nothing but the
    // calls of play. Compared with the HDMV movie title, the model query, command 14 and the
    // subtitle call are missing.
    mm->state = MODMGR_STATE_STOPPED;
    EXPECT_EQ(ModMgrUOPPlay(), 0);
    EXPECT_THAT(Calls(),
                ElementsAre("PlayCtrlPauseOff", "status 61 6 0", "PEiConfigureSetVideoPlaneVisible 1 1"));
    EXPECT_EQ(mm->state, MODMGR_STATE_TITLE_ACTIVE);

    // The successful play left the title active, so it has to be stopped again. A failed pause-off
    // must keep the stopped state; otherwise the next play would start First Playback instead of
    // resuming.
    mm->state = MODMGR_STATE_STOPPED;
    Fail("PlayCtrlPauseOff");
    ClearCalls();
    EXPECT_EQ(ModMgrUOPPlay(), -1);
    EXPECT_TRUE(log.contains("ModMgrUOPPlay: Failed to pause-off!"));
    EXPECT_EQ(mm->state, MODMGR_STATE_STOPPED);
}

// Play with no title, or with a title that is not stopped, starts First
// Playback; in 256 MB memory mode it first opens a BD-J module that is not
// open yet.
TEST_F(StopPlayTest, PlayStartsFirstPlayback) {
    struct Case {
        const char* memoryMode;  // null: not set
        u32 bdjEnabled;
        u8 open;
        bool opens;
    };
    // Only the first row opens the module, since all three conditions must hold: the variable is
    // exactly "y", BD-J is enabled and the module is not open yet. "yes" does not count as set.
    const Case cases[] = {
        {"y", 1, 0, true},    {"y", 1, 1, false},     {"y", 0, 0, false},
        {"yes", 1, 0, false}, {nullptr, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.memoryMode ? c.memoryMode : "unset") << " " << c.bdjEnabled << " " << int(c.open));
        Reset();
        Answer().recordStartTitle = true;
        // 7 is none of the usual results, so getting it back shows that play passes on the result
        // of the title start unchanged.
        Answer().startResult = 7;
        mm->bdjEnabled = c.bdjEnabled;
        bdjModuleOpen = c.open;
        if (c.memoryMode) {
            ASSERT_EQ(EnvSet("MemoryMode256MB", c.memoryMode), 0);
        } else {
            // Earlier rows gave the variable a value, so the row without one removes it
            // explicitly.
            ASSERT_EQ(EnvUnset("MemoryMode256MB"), 0);
        }

        EXPECT_EQ(ModMgrUOPPlay(), 7);

        Calls_ expected;
        // The order matters: the module has to be open before the title start is called.
        if (c.opens) expected.push_back("OpenBDJModule ModMgrUOPPlay");
        expected.push_back("ModMgrStartTitle 65535 0 1");
        EXPECT_THAT(Calls(), ElementsAreArray(expected));
    }
    Reset();
    Answer().recordStartTitle = true;
    // The title is active rather than stopped, so play starts over instead of lifting a pause. The
    // last row left the memory mode unset, so no module opening is expected.
    Running(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object);
    EXPECT_EQ(ModMgrUOPPlay(), 0);
    EXPECT_THAT(Calls(), ElementsAre("ModMgrStartTitle 65535 0 1"));
}

class ResumeUopTest : public TitleTest {};

TEST_F(ResumeUopTest, RefusalsBeforeTheResume) {
    struct Case {
        const char* what;
        u32 running;
        bool suspended;
        bool maskFails;
        u64 mask;
        i32 result;
    };
    // With nothing suspended the call is prohibited, while a BD-J title makes it a failure even
    // though a title is suspended. Of the two mask rows only operation 13 blocks the resume;
    // operation 7, which blocks stop, has no effect here.
    const Case cases[] = {
        {"nothing suspended", MODMGR_TITLE_HDMV_INTERACTIVE, false, false, 0, 1},
        {"in a BD-J title", MODMGR_TITLE_BDJ_MOVIE, true, false, 0, -1},
        {"mask unreadable", MODMGR_TITLE_HDMV_INTERACTIVE, true, true, 0, -1},
        {"resume prohibited", MODMGR_TITLE_HDMV_INTERACTIVE, true, false, Prohibit(13), 1},
        {"stop prohibited only", MODMGR_TITLE_HDMV_INTERACTIVE, true, false, Prohibit(7), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Running(kModMgrTopMenu, c.running, kTopMenuObject);
        // Clears the record first, so that a suspended title exists only in the rows that ask for
        // one.
        mm->suspended.valid = 0;
        if (c.suspended) Suspended(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object, 4);
        Answer().uopMask = c.mask;
        if (c.maskFails) Fail("PlayCtrlGetUOPMaskTable");

        EXPECT_EQ(ModMgrUOPResume(), c.result);

        // The 4 given to Suspended comes back as the last argument of the resume call. Refused and
        // failed rows must not reach that call, and they stay in the Top Menu.
        EXPECT_EQ(Has(Calls(), "HdmvModResumeMobj 2 4"), c.result == 0);
        EXPECT_EQ(mm->current.titleNumber, c.result == 0 ? 1u : kModMgrTopMenu);
    }
}

class TitleSearchTest : public TitleTest {};

// Title search against the count, the movie object's or the BD-J module's
// title-search mask and the title's access type.
TEST_F(TitleSearchTest, RestrictionsByRunningTitle) {
    struct Case {
        const char* what;
        u32 running;
        i32 title;
        bool objectMask;  // the running movie object prohibits title search
        bool bdjMask;
        u32 accessType;  // of the searched title
        i32 result;      // 0: started
    };
    // Valid titles run from 1 to kTitleCount, so 0, one above the count and -1 are all prohibited.
    // An access restriction on the searched title stops a search from no title or from HDMV, but
    // the same restriction lets a search from BD-J through. A title type that fits no known kind
    // is a failure, not a prohibition.
    const Case cases[] = {
        {"title 0", MODMGR_TITLE_NONE, 0, false, false, 0, 1},
        {"above the count", MODMGR_TITLE_NONE, static_cast<i32>(kTitleCount) + 1, false, false, 0, 1},
        {"negative", MODMGR_TITLE_HDMV_MOVIE, -1, false, false, 0, 1},
        {"from no title", MODMGR_TITLE_NONE, 2, false, false, 0, 0},
        {"from no title, access restricted", MODMGR_TITLE_NONE, 2, false, false, 1, 1},
        {"from HDMV", MODMGR_TITLE_HDMV_MOVIE, 2, false, false, 0, 0},
        {"from HDMV, object prohibits", MODMGR_TITLE_HDMV_MOVIE, 2, true, false, 0, 1},
        {"from HDMV, access restricted", MODMGR_TITLE_HDMV_MOVIE, 2, false, false, 2, 1},
        {"from BD-J", MODMGR_TITLE_BDJ_MOVIE, 2, false, false, 0, 0},
        {"from BD-J, module prohibits", MODMGR_TITLE_BDJ_INTERACTIVE, 2, false, true, 0, 1},
        {"from BD-J, access restricted", MODMGR_TITLE_BDJ_MOVIE, 2, false, false, 1, 0},
        {"unknown title type", 5, 2, false, false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows write into the movie object and the index entry through the pointers they get,
        // so each one goes through the complete tear-down and set-up.
        TearDown();
        SetUp();
        BDJOpen();
        Answer().recordStartTitle = true;
        Running(1, c.running, kTitle1Object);
        // The mask belongs to the object of the running title, whereas the access type below
        // belongs to the title searched for.
        MvObjGetTermInfo(kTitle1Object)->title_search_mask = c.objectMask ? 1 : 0;
        Answer().bdjTitleSearchMask = c.bdjMask;
        IndexGetTitle(2)->access_type = c.accessType;

        EXPECT_EQ(ModMgrUOPTitleSearch(c.title), c.result);

        // The expected call is built from the searched number, so a start of some other title
        // would not satisfy the rows that succeed.
        EXPECT_EQ(Has(Calls(), "ModMgrStartTitle " + std::to_string(c.title) + " 0 1"), c.result == 0);
    }
}

TEST_F(TitleSearchTest, MissingInformationFails) {
    Answer().recordStartTitle = true;
    Running(1, MODMGR_TITLE_HDMV_MOVIE, kMovieObjectCount);  // no such movie object
    // Title 2 can be searched from an HDMV title in the table above, so the failure comes from the
    // running title's missing object and not from the target.
    EXPECT_EQ(ModMgrUOPTitleSearch(2), -1);
    EXPECT_TRUE(log.contains("ModMgrUOPTitleSearch: failed to get title info!"));

    BDJOpen();
    Running(kBDJTitle, MODMGR_TITLE_BDJ_MOVIE, 0);
    Fail("BDJ_GetTerminalInfo");
    EXPECT_EQ(ModMgrUOPTitleSearch(2), -1);
    EXPECT_TRUE(log.contains("ModMgrUOPTitleSearch: failed to get BD-J terminal info!"));
    EXPECT_FALSE(Has(Calls(), "ModMgrStartTitle 2 0 1"));
}

class MenuCallTest : public TitleTest {};

TEST_F(MenuCallTest, RestrictionsByRunningTitle) {
    struct Case {
        const char* what;
        u32 running;
        u32 object;
        bool bdjMask;
        i32 result;
        const char* start;  // null: none
    };
    // The middle argument of the start carries the movie object's wish for resume: 1 for title 1's
    // object, 0 for title 2's. From no title and from BD-J it is 0 as well.
    const Case cases[] = {
        {"from a movie object asking for resume", MODMGR_TITLE_HDMV_MOVIE, kTitle1Object, false, 0,
         "ModMgrStartTitle 0 1 1"},
        {"from a movie object without resume", MODMGR_TITLE_HDMV_INTERACTIVE, kTitle2Object, false, 0,
         "ModMgrStartTitle 0 0 1"},
        {"movie object prohibits", MODMGR_TITLE_HDMV_INTERACTIVE, kTopMenuObject, false, 1, nullptr},
        {"from no title", MODMGR_TITLE_NONE, 0, false, 0, "ModMgrStartTitle 0 0 1"},
        {"from BD-J", MODMGR_TITLE_BDJ_MOVIE, 0, false, 0, "ModMgrStartTitle 0 0 1"},
        {"BD-J module prohibits", MODMGR_TITLE_BDJ_MOVIE, 0, true, 1, nullptr},
        {"unknown title type", 7, 0, false, -1, nullptr},
        {"no such movie object", MODMGR_TITLE_HDMV_MOVIE, kMovieObjectCount, false, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        BDJOpen();
        Answer().recordStartTitle = true;
        Running(1, c.running, c.object);
        Answer().bdjMenuCallMask = c.bdjMask;

        EXPECT_EQ(ModMgrUOPMenuCall(), c.result);

        const Calls_ calls = Calls();
        // Counting all starts, whatever their arguments, also shows a second start or one in a row
        // that expects none.
        const auto starts = std::count_if(calls.begin(), calls.end(), [](const std::string& s) {
            return s.rfind("ModMgrStartTitle", 0) == 0;
        });
        EXPECT_EQ(starts, c.start ? 1 : 0);
        if (c.start) {
            EXPECT_TRUE(Has(calls, c.start));
        }
    }
    // The row without a movie object comes last, so its message can still be found here although
    // each row begins with a reset.
    EXPECT_TRUE(log.contains("ModMgrUOPMenuCall: failed to get terminal info!"));
}

// The whole round: title 1's movie object asks for resume, so the menu call
// calls the Top Menu; a menu call there returns to title 1.
TEST_F(MenuCallTest, MenuCallInTheTopMenuReturnsToTheCallingTitle) {
    Running(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object);

    // Title starts are not merely recorded in this test, so the call really moves the current
    // title to the Top Menu and the checks below can follow it there.
    EXPECT_EQ(ModMgrUOPMenuCall(), 0);
    EXPECT_TRUE(Has(Calls(), "HdmvModSuspendMobj"));
    EXPECT_EQ(mm->current.titleNumber, kModMgrTopMenu);
    EXPECT_EQ(mm->suspended.valid, 1u);
    EXPECT_EQ(Psr(4), kModMgrTopMenu);

    ClearCalls();
    EXPECT_EQ(ModMgrUOPMenuCall(), 0);
    EXPECT_TRUE(Has(Calls(), "HdmvModResumeMobj 2 90"));
    EXPECT_EQ(mm->current.titleNumber, 1u);
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_HDMV_MOVIE);
    // The resume uses the suspended title up. Another resume would then be prohibited, as in the
    // row with nothing suspended above.
    EXPECT_EQ(mm->suspended.valid, 0u);
}

}  // namespace
}  // namespace titletest
