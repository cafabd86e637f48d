// Title start: the calls that wind the running title down and start the new
// object, in order, the title records they leave, and the starts that are
// refused before anything changes.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

#include "title_fixture.h"

namespace titletest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using Calls_ = std::vector<std::string>;

// The end of an HDMV start: the always-on menu shown.
const Calls_ kHdmvMenuShown = {"PEiStreamCtrlGetIGUserInterfaceModel", "PEiStreamCtrlSendIGCmd 14"};

Calls_ Join(Calls_ a, const Calls_& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class StartTitleTest : public TitleTest {};

// Each entry of the index starts its object with the title type its playback
// type gives; nothing runs before, so nothing is wound down.
TEST_F(StartTitleTest, EachEntryStartsItsObjectFromNoTitle) {
    struct Case {
        u32 title;
        u32 object;
        u32 titleType;
        u32 interactiveFlag;
    };
    const Case cases[] = {
        {kModMgrFirstPlayback, kFirstPlaybackObject, MODMGR_TITLE_HDMV_MOVIE, 0},
        {kModMgrTopMenu, kTopMenuObject, MODMGR_TITLE_HDMV_INTERACTIVE, 1},
        {1, kTitle1Object, MODMGR_TITLE_HDMV_MOVIE, 0},
        {2, kTitle2Object, MODMGR_TITLE_HDMV_INTERACTIVE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ClearCalls();
        mm->state = MODMGR_STATE_CREATED;
        mm->titleType = MODMGR_TITLE_NONE;
        ASSERT_EQ(PbcRegSetPSR(4, kModMgrFirstPlayback), 0);

        EXPECT_EQ(ModMgrStartTitle(c.title, 0, 1), 0);

        EXPECT_THAT(Calls(), ElementsAreArray(Join(
                                 {"PlayCtrlSetPSR 4 " + std::to_string(c.title),
                                  "PlayCtrlSetTitleType " + std::to_string(c.interactiveFlag),
                                  "PEiConfigureSetVideoPlaneVisible 0 0", "PEiStreamCtrlSetGraphicsMode 1",
                                  "HdmvModProcessMobj " + std::to_string(c.object)},
                                 kHdmvMenuShown)));
        EXPECT_EQ(mm->state, MODMGR_STATE_TITLE_ACTIVE);
        EXPECT_EQ(mm->titleType, c.titleType);
        EXPECT_EQ(mm->current.valid, 1u);
        EXPECT_EQ(mm->current.titleNumber, c.title);
        EXPECT_EQ(mm->current.titleType, c.titleType);
        EXPECT_EQ(mm->current.objectRef[0], c.object);
        EXPECT_EQ(mm->suspended.valid, 0u);
        EXPECT_EQ(lastStartedTitle, c.title);
        EXPECT_EQ(Psr(4), c.title);
    }
}

TEST_F(StartTitleTest, SubtitlesShownOnlyWhileTheirDisplayFlagIsSet) {
    ASSERT_EQ(PbcRegSetPSR(2, 0x80000000u), 0);
    Answer().igModel = 1;  // a pop-up menu is not shown at the start
    ASSERT_EQ(ModMgrStartTitle(1, 0, 1), 0);
    Calls_ calls = Calls();
    EXPECT_THAT(Calls_(calls.end() - 2, calls.end()),
                ElementsAre("PEiStreamCtrlGetIGUserInterfaceModel", "PEiConfigureShowSubPic"));
}

// A jump between HDMV titles with BD-J enabled: the old program ends, the
// navigation timer and the backup go, the virtual package follows (with the
// title being left) and a held playback continues under the semaphore.
TEST_F(StartTitleTest, JumpFromHdmvTitleEndsItAndChangesThePackage) {
    mm->bdjEnabled = 1;
    Running(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object);
    Answer().engineState = 3;
    ASSERT_EQ(PbcRegSetPSR(9, 77), 0);

    EXPECT_EQ(ModMgrStartTitle(2, 0, 0), 0);

    EXPECT_THAT(Calls(), ElementsAreArray(Join(
                             {"HdmvModTerminateMobj", "ModMgrHDMVCleanup", "PlayCtrlSetPSR 9 0",
                              "PlayCtrlClearBackupPSR", "NS_VFS::SetTitleNumber 1", "ModMgrVFSTitleChange 0",
                              "sem:PlayCtrlGetState", "sem:PlayCtrlContinue", "PlayCtrlSetPSR 4 2",
                              "PlayCtrlSetTitleType 1", "PEiConfigureSetVideoPlaneVisible 0 0",
                              "PEiStreamCtrlSetGraphicsMode 1", "HdmvModProcessMobj 3"},
                             kHdmvMenuShown)));
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_HDMV_INTERACTIVE);
    EXPECT_EQ(mm->current.titleNumber, 2u);
    EXPECT_EQ(Psr(9), 0u);
}

// A call suspends the HDMV title and keeps the backup registers; the
// suspended record holds what a resume needs.
TEST_F(StartTitleTest, CallSuspendsTheHdmvTitleForAResume) {
    Running(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object);
    ASSERT_EQ(PlayCtrlStoreBackupPSR(), 0);

    EXPECT_EQ(ModMgrStartTitle(kModMgrTopMenu, 1, 1), 0);

    EXPECT_THAT(Calls(),
                ElementsAreArray(Join(
                    {"HdmvModSuspendMobj", "ModMgrHDMVCleanup", "PlayCtrlSetPSR 9 0", "PlayCtrlSetPSR 4 0",
                     "PlayCtrlSetTitleType 1", "PEiConfigureSetVideoPlaneVisible 0 0",
                     "PEiStreamCtrlSetGraphicsMode 1", "HdmvModProcessMobj 1"},
                    kHdmvMenuShown)));
    EXPECT_EQ(PlayCtrlIsPSRBackupValid(), 1);
    EXPECT_EQ(mm->suspended.valid, 1u);
    EXPECT_EQ(mm->suspended.titleNumber, 1u);
    EXPECT_EQ(mm->suspended.titleType, MODMGR_TITLE_HDMV_MOVIE);
    EXPECT_EQ(mm->suspended.objectRef, kTitle1Object);
    EXPECT_EQ(mm->suspended.suspendInfo, Answer().suspendInfo);
    EXPECT_EQ(mm->current.titleNumber, kModMgrTopMenu);
}

// From an HDMV title to the BD-J title: stream control stops before the
// HDMV clean-up, then the object of the entry's name is loaded and run, each
// call timed in the log.
TEST_F(StartTitleTest, JumpFromHdmvToBDJTitleLoadsAndRunsItsObject) {
    BDJOpen();
    Running(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object);
    mm->bdjTitleRepeat = 1;

    EXPECT_EQ(ModMgrStartTitle(kBDJTitle, 0, 1), 0);

    EXPECT_THAT(Calls(),
                ElementsAre("HdmvModTerminateMobj", "PEiStreamCtrlStop 0", "ModMgrHDMVCleanup",
                            "PlayCtrlSetPSR 9 0", "PlayCtrlClearBackupPSR", "NS_VFS::SetTitleNumber 1",
                            "ModMgrVFSTitleChange 1", "sem:PlayCtrlGetState", "PlayCtrlSetPSR 4 3",
                            "PlayCtrlSetTitleType 0", "PEiConfigureSetVideoPlaneVisible 0 0",
                            "PEiStreamCtrlSetGraphicsMode 2", "PEiConfigureSetVideoPlaneVisible 1 0",
                            std::string("BDJ_LoadBDJO 1 ") + kBDJPath, "BDJ_RunBDJO 1"));
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_BDJ_MOVIE);
    EXPECT_EQ(mm->state, MODMGR_STATE_TITLE_ACTIVE);
    EXPECT_EQ(mm->bdjTitleRepeat, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mm->current.objectRef), 5), "00005");
    EXPECT_TRUE(
        log.contains("ModMgrStartTitle: BDJ_LoadBDJO( bdj_handle, bdjo_path, &disc_unbound_app ) took "));
    EXPECT_TRUE(log.contains("ModMgrStartTitle: BDJ_RunBDJO( bdj_handle ) took "));
}

// Between BD-J titles playback is held, not stopped, and continues after
// the package change; to an HDMV title the BD-J object ends and a held
// playback stops.
TEST_F(StartTitleTest, LeavingABDJTitleHoldsOrStopsPlayback) {
    BDJOpen();
    ASSERT_EQ(PbcRegSetPSR(4, 7), 0);
    Running(7, MODMGR_TITLE_BDJ_INTERACTIVE, 0);
    Answer().engineState = 3;

    EXPECT_EQ(ModMgrStartTitle(kBDJTitle, 0, 1), 0);
    Calls_ calls = Calls();
    EXPECT_THAT(Calls_(calls.begin(), calls.begin() + 7),
                ElementsAre("sem:PlayCtrlHold", "PlayCtrlSetPSR 9 0", "PlayCtrlClearBackupPSR",
                            "NS_VFS::SetTitleNumber 7", "ModMgrVFSTitleChange 1", "sem:PlayCtrlGetState",
                            "sem:PlayCtrlContinue"));

    ClearCalls();
    EXPECT_EQ(ModMgrStartTitle(1, 0, 1), 0);
    calls = Calls();
    EXPECT_THAT(Calls_(calls.begin(), calls.begin() + 6),
                ElementsAre("BDJ_TerminateBDJO 1", "sem:PlayCtrlGetState", "sem:PlayCtrlStop",
                            "PEiStreamCtrlStop 0", "ModMgrBDJCleanup", "PlayCtrlSetPSR 9 0"));
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_HDMV_MOVIE);
    EXPECT_TRUE(log.contains("ModMgrStartTitle: BDJ_TerminateBDJO( bdj_handle ) took "));
}

// Starts refused before anything of the running title changes: no call is
// made, the records stay, the reason is logged.
TEST_F(StartTitleTest, RefusedStartsLeaveTheRunningTitleAlone) {
    struct Case {
        const char* what;
        u32 title;
        void (*setUp)(TitleTest&);
        const char* line;
    };
    const Case cases[] = {
        {"title beyond the table", kTitleCount + 1, [](TitleTest&) {},
         "ModMgrStartTitle: title object does not exist!"},
        {"movie object beyond the table", 1,
         [](TitleTest&) { IndexGetTitle(1)->mobj_id = kMovieObjectCount; },
         "ModMgrStartTitle: title object does not exist!"},
        {"BD-J disabled", kBDJTitle, [](TitleTest&) { bdjModuleOpen = 1; },
         "ModMgrStartTitle: BD-J is disabled, BD-J title refused!"},
        {"BD-J module not open", kBDJTitle,
         [](TitleTest& t) {
             t.BDJOpen();
             bdjModuleOpen = 0;
         },
         "ModMgrStartTitle: BD-J module not open, BD-J title refused!"},
        {"object name leaving BDJO/", kBDJTitle,
         [](TitleTest& t) {
             t.BDJOpen();
             std::memcpy(IndexGetTitle(kBDJTitle)->bdjo_name, "../..", 5);
         },
         "ModMgrStartTitle: BD-J object name is not five digits!"},
        {"object name of letters", kBDJTitle,
         [](TitleTest& t) {
             t.BDJOpen();
             std::memcpy(IndexGetTitle(kBDJTitle)->bdjo_name, "0000a", 5);
         },
         "ModMgrStartTitle: BD-J object name is not five digits!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        log.clear();
        mm->bdjEnabled = 0;
        bdjModuleOpen = 0;
        Running(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object);
        c.setUp(*this);

        EXPECT_EQ(ModMgrStartTitle(c.title, 0, 1), -1);

        EXPECT_THAT(Calls(), IsEmpty());
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_EQ(mm->titleType, MODMGR_TITLE_HDMV_MOVIE);
        EXPECT_EQ(mm->current.titleNumber, 1u);
        EXPECT_EQ(Psr(4), 1u);
        EXPECT_FALSE(AnyBDJCall());
    }
}

TEST_F(StartTitleTest, FirstPlaybackNamingNoObjectOnlyNotesTheTitle) {
    IndexGetFirstPlayback()->mobj_id = INDEX_NO_MOVIE_OBJECT;
    lastStartedTitle = 1;
    EXPECT_EQ(ModMgrStartTitle(kModMgrFirstPlayback, 0, 1), 0);
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_EQ(lastStartedTitle, kModMgrFirstPlayback);
    EXPECT_EQ(mm->state, MODMGR_STATE_CREATED);
}

// A BD-J object that does not load is not run, one that loads but does not
// run fails the start too. By then the old title is wound down and PSR 4
// names the new one, so the start ends the title: nothing runs, records and
// PSR 4 agree, and the host hears "no resume" once. The records name the BD-J
// title while the module loads its object.
TEST_F(StartTitleTest, BDJObjectThatDoesNotLoadOrRunEndsTheTitle) {
    struct Case {
        const char* failing;
        bool fromHdmvByCall;  // else nothing runs before
    };
    const Case cases[] = {
        {"BDJ_LoadBDJO", false},
        {"BDJ_RunBDJO", false},
        {"BDJ_LoadBDJO", true},
        {"BDJ_RunBDJO", true},
    };
    for (const Case& c : cases) {
        const std::string failing = c.failing;
        SCOPED_TRACE(failing + (c.fromHdmvByCall ? " after HDMV title 1 by call" : " with no title"));
        Reset();
        log.clear();
        BDJOpen();
        if (c.fromHdmvByCall) {
            Running(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object);
        } else {
            mm->state = MODMGR_STATE_NO_TITLE;
            mm->titleType = MODMGR_TITLE_NONE;
            mm->current.valid = 0;
        }
        Fail(failing);

        EXPECT_EQ(ModMgrStartTitle(kBDJTitle, c.fromHdmvByCall ? 1 : 0, 1), -1);

        const Calls_ calls = Calls();
        const std::string failedCall =
            failing == "BDJ_LoadBDJO" ? std::string("BDJ_LoadBDJO 1 ") + kBDJPath : "BDJ_RunBDJO 1";
        const auto at = std::find(calls.begin(), calls.end(), failedCall);
        ASSERT_NE(at, calls.end());
        ASSERT_NE(at + 1, calls.end());
        EXPECT_EQ(*(at + 1), "ModMgrBDJCleanup");
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "BDJ_RunBDJO 1"), failing == "BDJ_RunBDJO" ? 1 : 0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "status 3 1 0"), 1)
            << ::testing::PrintToString(calls);
        if (c.fromHdmvByCall) {
            EXPECT_NE(std::find(calls.begin(), at, "HdmvModSuspendMobj"), at);
        }
        const char* verb = failing == "BDJ_LoadBDJO" ? "load" : "run";
        EXPECT_TRUE(
            log.contains(std::string("ModMgrStartTitle: Failed to ") + verb + " BD-J object " + kBDJPath))
            << log.text();
        EXPECT_TRUE(modmgr::IsBDJTitle(TitleTypeAtLoad())) << TitleTypeAtLoad();
        EXPECT_EQ(mm->state, MODMGR_STATE_NO_TITLE);
        EXPECT_EQ(mm->titleType, MODMGR_TITLE_NONE);
        EXPECT_EQ(mm->current.valid, 0u);
        EXPECT_EQ(mm->suspended.valid, 0u);
        u32 psr4 = 0;
        ASSERT_EQ(PbcRegGetPSR(4, &psr4), 0);
        EXPECT_EQ(psr4, kModMgrFirstPlayback);
    }
}

// Without an engine the semaphore cannot be taken; the start goes on but
// gives back nothing it did not take (that would free another holder's).
TEST_F(StartTitleTest, AnUntakenSemaphoreIsNotGivenBack) {
    for (const u32 next : {kBDJTitle, 1u}) {
        SCOPED_TRACE(next);
        Reset();
        BDJOpen();
        Running(kBDJTitle, MODMGR_TITLE_BDJ_MOVIE, 0);
        Answer().engineState = 3;
        Fail("PlayCtrlTakeSemaphore");
        (void)ModMgrStartTitle(next, 0, 1);
        const Calls_ calls = Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "semaphore given without take"), 0)
            << ::testing::PrintToString(calls);
        EXPECT_NE(std::find(calls.begin(), calls.end(), next == kBDJTitle ? "PlayCtrlHold" : "PlayCtrlStop"),
                  calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "PlayCtrlContinue"), calls.end());
    }
}

TEST_F(StartTitleTest, MisauthoredDiscsRunTheObjectAsDiscBound) {
    for (const char* number : {"28", "45", "29"}) {
        SCOPED_TRACE(number);
        Reset();
        BDJOpen();
        mm->titleType = MODMGR_TITLE_NONE;
        ASSERT_EQ(EnvSet("MISAUTHORED", number), 0);
        Answer().discUnbound = 1;
        EXPECT_EQ(ModMgrStartTitle(kBDJTitle, 0, 1), 0);
        EXPECT_EQ(disc_unbound_app, std::string(number) == "29" ? 1u : 0u);
    }
}

// A 3D-capable player drops the offset metadata id when a BD-J title
// follows an HDMV title, or nothing but a disc-bound application.
TEST_F(StartTitleTest, OffsetMetadataIdResetForABDJTitleOn3DPlayers) {
    struct Case {
        u32 capability;
        u32 running;
        u32 discUnbound;
        bool reset;
    };
    const Case cases[] = {
        {1, MODMGR_TITLE_HDMV_MOVIE, 0, true}, {1, MODMGR_TITLE_NONE, 0, true},
        {1, MODMGR_TITLE_NONE, 1, false},      {0, MODMGR_TITLE_HDMV_MOVIE, 0, false},
        {1, MODMGR_TITLE_BDJ_MOVIE, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.capability << " " << c.running << " " << c.discUnbound);
        Reset();
        BDJOpen();
        mm->titleType = c.running;
        disc_unbound_app = c.discUnbound;
        Answer().capability3D = c.capability;
        (void)ModMgrStartTitle(kBDJTitle, 0, 1);
        const Calls_ calls = Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlayCtrlSetMetadataOffsetID 255"), c.reset ? 1 : 0);
    }
    Reset();
    Answer().capability3D = 1;
    mm->titleType = MODMGR_TITLE_HDMV_MOVIE;
    (void)ModMgrStartTitle(2, 0, 1);
    const Calls_ calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlayCtrlSetMetadataOffsetID 255"), 0);
}

// Failures along the way: which end the start at once, which let it go on
// with -1 (or the package's result), and which leave the records alone.
TEST_F(StartTitleTest, FailuresOnTheWay) {
    struct Case {
        const char* failing;
        i32 result;
        bool started;  // PSR 4 written, the object started
        bool entered;  // the records took the new title
        const char* line;
    };
    const Case cases[] = {
        {"HdmvModTerminateMobj", -1, false, false, "ModMgrStartTitle: Failed to terminate HDMV mobj!"},
        {"PlayCtrlClearBackupPSR", -1, false, false, "ModMgrStartTitle: failed to clear backup registers!"},
        {"ModMgrHDMVCleanup", 0, true, true, "ModMgrStartTitle: ModMgrHDMVCleanup failed"},
        {"PlayCtrlContinue", -1, true, true, "ModMgrStartTitle: failed to continue!"},
        {"PEiStreamCtrlSetGraphicsMode", 0, true, true, "ModMgrStartTitle: Failed to set graphics mode!"},
        {"HdmvModProcessMobj", -1, true, false, "ModMgrStartTitle: Failed to process HDMV mobj!"},
        {"PEiStreamCtrlSendIGCmd", -1, true, true, "ModMgrStartTitle: Failed to send IG command!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        Reset();
        log.clear();
        mm->bdjEnabled = 1;
        Running(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object);
        Answer().engineState = 3;
        Fail(c.failing);

        EXPECT_EQ(ModMgrStartTitle(2, 0, 1), c.result);

        EXPECT_TRUE(log.contains(c.line)) << log.text();
        const Calls_ calls = Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlayCtrlSetPSR 4 2"), c.started ? 1 : 0);
        EXPECT_EQ(mm->current.titleNumber, c.entered ? 2u : 1u);
        if (c.started) {
            EXPECT_EQ(calls.back(), "PEiStreamCtrlSendIGCmd 14");
        }
    }
}

TEST_F(StartTitleTest, PackageChangeResultIsTheStartsResult) {
    mm->bdjEnabled = 1;
    Answer().vfsResult = 2;
    EXPECT_EQ(ModMgrStartTitle(1, 0, 1), 2);
    EXPECT_TRUE(log.contains("ModMgrStartTitle: ModMgrVFSTitleChange() FAILED"));
    EXPECT_EQ(mm->current.titleNumber, 1u);
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_HDMV_MOVIE);
}

// Entries the index cannot hold but memory can: an unknown object type and
// an unknown playback type.
TEST_F(StartTitleTest, UnknownObjectOrPlaybackTypeFails) {
    IndexGetTitle(1)->object_type = 2;
    EXPECT_EQ(ModMgrStartTitle(1, 0, 1), -1);
    EXPECT_TRUE(log.contains("ModMgrStartTitle: Invalid title object type!"));
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_NONE);

    IndexGetTitle(1)->object_type = INDEX_OBJECT_HDMV;
    IndexGetTitle(1)->playback_type = 2;
    EXPECT_EQ(ModMgrStartTitle(1, 0, 1), -1);
    EXPECT_TRUE(log.contains("ModMgrStartTitle: Invalid playback type!"));
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_NONE);

    BDJOpen();
    IndexGetTitle(kBDJTitle)->playback_type = 2;
    ClearCalls();
    EXPECT_EQ(ModMgrStartTitle(kBDJTitle, 0, 1), -1);
    EXPECT_TRUE(log.contains("ModMgrStartTitle: Invalid BD-J playback type!"));
    EXPECT_EQ(Calls().back(), "BDJ_RunBDJO 1");  // loaded and run all the same
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_NONE);
}

}  // namespace
}  // namespace titletest
