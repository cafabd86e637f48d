// The end of a title: terminate's registers and host events, the BD-J full
// stop, and the resume of a suspended title.
#include <gmock/gmock.h>

#include "title_fixture.h"

namespace titletest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Calls_ = std::vector<std::string>;

class TerminateTest : public TitleTest {};

// The registers of "no title": PSR 4 65535, the timer stopped, no
// PG/TextST streams and no audio, only the display flag of PSR 2 kept.
TEST_F(TerminateTest, LeavesNoTitleAndKeepsOnlyTheSubtitleDisplayFlag) {
    // Bit 31 of PSR 2 is the display flag, and every other bit is overwritten with the fixed
    // pattern 0x0FFF0FFF. So 0x80001234 ends as 0x8FFF0FFF, while 0x7FFFFFFF, with the flag clear,
    // ends as 0x0FFF0FFF.
    struct Case {
        u32 psr2;
        u32 after;
    };
    for (const Case c : {Case{0x80001234u, 0x8FFF0FFFu}, Case{0x7FFFFFFFu, 0x0FFF0FFFu}}) {
        SCOPED_TRACE(c.psr2);
        Reset();
        Running(2, MODMGR_TITLE_HDMV_INTERACTIVE, kTitle2Object);
        // A suspended record is filled in too, so that the check on suspended.valid below sees it
        // being dropped along with the current one.
        Suspended(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object, 9);
        ASSERT_EQ(PbcRegSetPSR(2, c.psr2), 0);
        ASSERT_EQ(PbcRegSetPSR(1, 3), 0);
        ASSERT_EQ(PbcRegSetPSR(9, 20), 0);
        ASSERT_EQ(PbcRegSetGPR(100, 42), 0);
        // Makes the backup valid first; otherwise the later check for 0 would pass even if
        // terminate never cleared it.
        ASSERT_EQ(PlayCtrlStoreBackupPSR(), 0);

        EXPECT_EQ(ModMgrTerminate(1), 0);

        EXPECT_EQ(Psr(4), kModMgrFirstPlayback);
        EXPECT_EQ(Psr(9), 0u);
        EXPECT_EQ(Psr(1), 255u);
        EXPECT_EQ(Psr(2), c.after);
        // Starts at 1 so that reading 0 proves the getter wrote the value and the 42 stored above
        // is gone.
        u32 gpr = 1;
        EXPECT_EQ(PbcRegGetGPR(100, &gpr), 0);
        EXPECT_EQ(gpr, 0u);
        EXPECT_EQ(PlayCtrlIsPSRBackupValid(), 0);
        EXPECT_EQ(mm->state, MODMGR_STATE_NO_TITLE);
        EXPECT_EQ(mm->titleType, MODMGR_TITLE_NONE);
        EXPECT_EQ(mm->current.valid, 0u);
        EXPECT_EQ(mm->suspended.valid, 0u);
        // Calls() returns a copy, so one copy is kept: both iterators of the tail below must come
        // from the same vector.
        const Calls_ calls = Calls();
        // Only the last seven calls are pinned. The host events come before stream control stops,
        // and the title number set at the very end is that of the title just left (2), although
        // PSR 4 already reads "no title".
        EXPECT_THAT(
            Calls_(calls.end() - 7, calls.end()),
            ElementsAre("PlayCtrlClearAllGPR", "PlayCtrlClearBackupPSR", "PEiStreamCtrlSetGraphicsMode 10",
                        "status 61 4 0", "status 3 1 0", "PEiStreamCtrlStop 0", "NS_VFS::SetTitleNumber 2"));
    }
}

// The argument of ModMgrTerminate governs only the "status 3 1 0" event; "status 61 4 0" goes out
// with either value.
TEST_F(TerminateTest, TellsTheHostNoResumeOnlyWhenAsked) {
    Running(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object);
    EXPECT_EQ(ModMgrTerminate(0), 0);
    const Calls_ calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "status 3 1 0"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "status 61 4 0"), 1);
}

// Both clears fail in the same run, and the last call is still the title number, so neither
// failure cuts the wind-down short or changes the result from 0.
TEST_F(TerminateTest, FailedClearsAreLoggedAndTheTitleStillEnds) {
    Running(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object);
    Fail("PlayCtrlClearAllGPR");
    Fail("PlayCtrlClearBackupPSR");
    EXPECT_EQ(ModMgrTerminate(1), 0);
    EXPECT_TRUE(log.contains("ModMgrTerminate: Unable to clear GPR Values."));
    EXPECT_TRUE(log.contains("ModMgrTerminate: failed to clear backup registers!"));
    EXPECT_EQ(mm->state, MODMGR_STATE_NO_TITLE);
    EXPECT_EQ(Calls().back(), "NS_VFS::SetTitleNumber 1");
}

// A plain TEST rather than TEST_F: the TitleTest fixture would publish a module-manager handle,
// and its absence is the condition under test.
TEST(TitleFunctionsWithoutModuleManager, Fail) {
    LogCapture log;
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, which lets functions
        // with different parameters share one table.
        i32 (*call)();
    };
    const Case cases[] = {
        {"ModMgrStartTitle", [] { return ModMgrStartTitle(1, 0, 1); }},
        {"ModMgrBDJFullStop", [] { return ModMgrBDJFullStop(); }},
        {"ModMgrResume", [] { return ModMgrResume(1); }},
        {"ModMgrUOPStop", [] { return ModMgrUOPStop(0); }},
        {"ModMgrUOPResume", [] { return ModMgrUOPResume(); }},
        {"ModMgrUOPPlay", [] { return ModMgrUOPPlay(); }},
        {"ModMgrUOPTitleSearch", [] { return ModMgrUOPTitleSearch(1); }},
        {"ModMgrUOPMenuCall", [] { return ModMgrUOPMenuCall(); }},
    };
    Reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), -1);
        // The log is not cleared between cases; the function name at the head of each line keeps
        // an earlier case from satisfying a later one.
        EXPECT_TRUE(log.contains(std::string(c.name) + ": Module Manager not created!"));
    }
    EXPECT_EQ(ModMgrTerminate(1), -1);
    EXPECT_THAT(Calls(), IsEmpty());
}

class BDJFullStopTest : public TitleTest {};

TEST_F(BDJFullStopTest, EndsTheTitleAndHidesTheVideo) {
    BDJOpen();
    Running(kBDJTitle, MODMGR_TITLE_BDJ_MOVIE, 0);
    // A non-zero start value makes the final 0 in PSR 8 meaningful. Writing the register directly
    // is not noted as a call, so BDJ_TerminateBDJO is still the first entry.
    ASSERT_EQ(PbcRegSetPSR(8, 1234), 0);

    EXPECT_EQ(ModMgrBDJFullStop(), 0);

    const Calls_ calls = Calls();
    EXPECT_EQ(calls.front(), "BDJ_TerminateBDJO 1");
    EXPECT_THAT(
        Calls_(calls.end() - 6, calls.end()),
        ElementsAre("NS_VFS::SetTitleNumber 3", "ModMgrBDJCleanup", "PEiConfigureSetVideoPlaneVisible 1 0",
                    "PEiConfigureSetVideoPlaneVisible 0 0", "PlayCtrlSetPSR 8 0", "status 61 4 0"));
    EXPECT_EQ(mm->state, MODMGR_STATE_NO_TITLE);
    EXPECT_EQ(Psr(8), 0u);
    EXPECT_TRUE(log.contains("ModMgrBDJFullStop: BDJ_TerminateBDJO( bdj_handle ) took "));
}

// When the object does not end, the title's own wind-down and the BD-J clean-up are skipped, but
// both video planes are still hidden, PSR 8 is zeroed and the host is told. The title type stays,
// matching the object that is still there.
TEST_F(BDJFullStopTest, ObjectThatDoesNotEndKeepsTheTitle) {
    BDJOpen();
    Running(kBDJTitle, MODMGR_TITLE_BDJ_MOVIE, 0);
    Fail("BDJ_TerminateBDJO");

    EXPECT_EQ(ModMgrBDJFullStop(), -1);

    EXPECT_TRUE(log.contains("ModMgrBDJFullStop: Failed to terminate a BD-J object!"));
    EXPECT_THAT(Calls(),
                ElementsAre("BDJ_TerminateBDJO 1", "PEiConfigureSetVideoPlaneVisible 1 0",
                            "PEiConfigureSetVideoPlaneVisible 0 0", "PlayCtrlSetPSR 8 0", "status 61 4 0"));
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_BDJ_MOVIE);
}

class ResumeTest : public TitleTest {};

// Back from the Top Menu to the title that called it: the menu's program
// ends, the title's program resumes with its suspend information, and the
// records swap back; a second resume finds nothing suspended.
TEST_F(ResumeTest, ReturnsToTheSuspendedHdmvTitle) {
    Running(kModMgrTopMenu, MODMGR_TITLE_HDMV_INTERACTIVE, kTopMenuObject);
    Suspended(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object, 0x77);

    EXPECT_EQ(ModMgrResume(1), 0);

    // "HdmvModResumeMobj 2 119" is built from the suspended record: object 2 is kTitle1Object and
    // 119 is 0x77, the suspend information. The old program must end and be cleaned up before the
    // package changes and the new title type is set.
    EXPECT_THAT(Calls(),
                ElementsAre("HdmvModTerminateMobj", "ModMgrHDMVCleanup", "ModMgrVFSTitleChange 1",
                            "status 61 6 0", "PEiStreamCtrlSetGraphicsMode 1", "PlayCtrlSetTitleType 0",
                            "HdmvModResumeMobj 2 119", "PEiConfigureSetClipRegion 1 0 0 0 0"));
    EXPECT_EQ(mm->state, MODMGR_STATE_TITLE_ACTIVE);
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_HDMV_MOVIE);
    EXPECT_EQ(mm->current.valid, 1u);
    EXPECT_EQ(mm->current.titleNumber, 1u);
    EXPECT_EQ(mm->current.titleType, MODMGR_TITLE_HDMV_MOVIE);
    EXPECT_EQ(mm->current.objectRef[0], kTitle1Object);
    EXPECT_EQ(mm->suspended.valid, 0u);

    ClearCalls();
    EXPECT_EQ(ModMgrResume(1), -1);
    EXPECT_TRUE(log.contains("ModMgrResume: No suspended object!"));
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(ResumeTest, FromABDJTitleEndsItsObjectFirst) {
    BDJOpen();
    Running(kBDJTitle, MODMGR_TITLE_BDJ_MOVIE, 0);
    Suspended(2, MODMGR_TITLE_HDMV_INTERACTIVE, kTitle2Object, 3);

    EXPECT_EQ(ModMgrResume(0), 0);

    const Calls_ calls = Calls();
    // The 0 after ModMgrVFSTitleChange is the argument given to ModMgrResume, passed through; the
    // other resume tests pass 1 and see 1.
    EXPECT_THAT(Calls_(calls.begin(), calls.begin() + 3),
                ElementsAre("BDJ_TerminateBDJO 1", "ModMgrBDJCleanup", "ModMgrVFSTitleChange 0"));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PlayCtrlSetTitleType 1"), 1);
    EXPECT_EQ(mm->titleType, MODMGR_TITLE_HDMV_INTERACTIVE);
    EXPECT_TRUE(log.contains("ModMgrResume: BDJ_TerminateBDJO( bdj_handle ) took "));
}

// A running object that does not end stops the resume; a program that does
// not resume leaves the records as they were.
TEST_F(ResumeTest, FailuresKeepTheRecords) {
    struct Case {
        u32 running;
        const char* failing;
        const char* line;
        // Shows how far the resume got. A running object that does not end is still followed by
        // its clean-up, but the package change is never reached; a program that does not resume
        // still gets its clip region call.
        const char* lastCall;
    };
    const Case cases[] = {
        {MODMGR_TITLE_HDMV_MOVIE, "HdmvModTerminateMobj", "ModMgrResume: Failed to terminate HDMV mobj!",
         "ModMgrHDMVCleanup"},
        {MODMGR_TITLE_BDJ_MOVIE, "BDJ_TerminateBDJO", "ModMgrResume: Failed to terminate a BD-J Object!",
         "ModMgrBDJCleanup"},
        {MODMGR_TITLE_HDMV_MOVIE, "HdmvModResumeMobj", "ModMgrResume: Failed to resume HDMV mobj!",
         "PEiConfigureSetClipRegion 1 0 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // Also drops the failure set by the previous case. Without that, the last case would stop
        // at HdmvModTerminateMobj and never reach the resume call it is about.
        Reset();
        log.clear();
        BDJOpen();
        Running(kModMgrTopMenu, c.running, kTopMenuObject);
        Suspended(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object, 5);
        Fail(c.failing);

        EXPECT_EQ(ModMgrResume(1), -1);

        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_EQ(Calls().back(), c.lastCall);
        EXPECT_EQ(mm->titleType, c.running);
        EXPECT_EQ(mm->suspended.valid, 1u);
        EXPECT_EQ(mm->current.titleNumber, kModMgrTopMenu);
    }
}

// Unlike a title start, which returns the package change's result, a resume only logs the failure,
// returns 0 and swaps the records.
TEST_F(ResumeTest, PackageChangeFailureDoesNotStopIt) {
    Running(kModMgrTopMenu, MODMGR_TITLE_HDMV_INTERACTIVE, kTopMenuObject);
    Suspended(1, MODMGR_TITLE_HDMV_MOVIE, kTitle1Object, 5);
    Answer().vfsResult = -1;
    EXPECT_EQ(ModMgrResume(1), 0);
    EXPECT_TRUE(log.contains("ModMgrResume: ModMgrVFSTitleChange() FAILED"));
    EXPECT_EQ(mm->current.titleNumber, 1u);
}

TEST_F(ResumeTest, SuspendedTypeDecidesWhatRestarts) {
    Running(kModMgrTopMenu, MODMGR_TITLE_HDMV_INTERACTIVE, kTopMenuObject);
    Suspended(kBDJTitle, MODMGR_TITLE_BDJ_MOVIE, 0, 0);
    EXPECT_EQ(ModMgrResume(1), 0);
    EXPECT_EQ(Calls().back(), "ModMgrVFSTitleChange 1");  // nothing restarted

    // The resume above changed the records, so the running menu is set up again before the second
    // half.
    Running(kModMgrTopMenu, MODMGR_TITLE_HDMV_INTERACTIVE, kTopMenuObject);
    // Type 9 is neither an HDMV nor a BD-J type. It is rejected only after the package change, so
    // by then the running program has already been ended.
    Suspended(1, 9, kTitle1Object, 0);
    // Needed because the first resume ended with the same call; a leftover entry could satisfy the
    // last check.
    ClearCalls();
    EXPECT_EQ(ModMgrResume(1), -1);
    EXPECT_TRUE(log.contains("ModMgrResume: invalid suspended object type!"));
    EXPECT_EQ(Calls().back(), "ModMgrVFSTitleChange 1");
}

}  // namespace
}  // namespace titletest
