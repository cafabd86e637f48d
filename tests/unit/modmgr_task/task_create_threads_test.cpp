// Creation and deletion of the module manager over generated discs: what is
// created in which order, the creation failures that leave nothing behind,
// the stereoscopic-content notice, the BD-J module opened only when enabled
// and only closed when open, and the quit teardown in order.
#include <gtest/gtest.h>

#include "bdj/bdj_control.h"
#include "task_fixture.h"

namespace tasktest {
namespace {

using CallList = std::vector<std::string>;

// A missing sound database is logged but does not stop creation, unlike the index and movie object
// databases in the failure table below.
TEST_F(TaskTest, CreationOnAStereoscopicDiscWithoutSoundsBuildsEverythingAndTellsTheHost) {
    Insert("stereo");  // no sound.bdmv
    Create(1);
    // The list pins the order as well as the set of calls: metadata processing needs the playback
    // control engine, and the BD-J module opens last, with its callback set only once it is open.
    EXPECT_EQ(Calls(), (CallList{"PlayCtrlCreate", "PlayCtrlAMSetMetaDataProcessingOn 1", "HdmvModInitialize",
                                 "BDJ_OpenBDJModule 2", "BDJ_SetBDJCallback"}));
    EXPECT_TRUE(log_.contains("ModMgrCreate: Failed to load sound database"));
    // Exactly one event is expected, so a repeated notice would fail here too.
    EXPECT_EQ(StatusEvents(), (std::vector<Status>{{81, 0, 0, 0}}));
    EXPECT_EQ(bdjModuleOpen, 1);
    EXPECT_NE(bdj_handle, BDJ_NO_HANDLE);
    EXPECT_EQ(hModMgr->state, MODMGR_STATE_CREATED);
    EXPECT_EQ(hModMgr->titleType, MODMGR_TITLE_NONE);
    EXPECT_EQ(hModMgr->peHandle, &pe_);
    EXPECT_EQ(lastStartedTitle, kModMgrFirstPlayback);
    // Only the text up to "took " is matched, because the measured time differs from run to run.
    for (const char* call : {"BDJ_OpenBDJModule( bdj_handle, BDJ_MOD_THREAD_PRIORITY_LEVEL, pDfb )",
                             "BDJ_SetBDJCallback( bdj_handle, ModMgrBdjCallback )"})
        EXPECT_TRUE(log_.contains(std::string("ModMgrCreate: ") + call + " took ")) << call;

    // Dropping the creation calls leaves the next list with the teardown alone.
    ClearRecords();
    ASSERT_EQ(ModMgrDelete(), 0);
    // No title ran: nothing to terminate, no title number to hand over.
    EXPECT_EQ(Calls(),
              (CallList{"HdmvModUninitialize", "BDJ_CloseBDJModule", "PlayCtrlAMSetMetaDataProcessingOn 0",
                        "PlayCtrlDelete", "PEiConfigureScaleSourceWindowToDestination 1 1 1",
                        "PEiConfigureSetSSMode 0 0"}));
    EXPECT_TRUE(log_.contains("ModMgrTask: BDJ_CloseBDJModule( bdj_handle ) took "));
    EXPECT_EQ(hModMgr, nullptr);
    EXPECT_EQ(bdjModuleOpen, 0);
    EXPECT_EQ(bdj_handle, BDJ_NO_HANDLE);
}

TEST_F(TaskTest, QuitInABdjTitleTerminatesItAndHandsTheTitleToTheFileSystem) {
    Insert("hdmv_mini");
    Create(1);
    EXPECT_TRUE(StatusEvents().empty()) << "no stereoscopic content";
    // The title is put in place directly instead of being started, so the teardown meets a running
    // BD-J title without any playback.
    SetTitleState(MODMGR_TITLE_BDJ_MOVIE, MODMGR_STATE_TITLE_ACTIVE, 3);
    modmgr::Write(lastStartedTitle, u32{3});
    ClearRecords();
    ASSERT_EQ(ModMgrDelete(), 0);
    // Compared with the quit without a title, two calls are added: the terminate, which has to
    // come while the module is still open, and the title number, handed over after the close and
    // before playback control goes.
    EXPECT_EQ(Calls(),
              (CallList{"HdmvModUninitialize", "BDJ_TerminateBDJO", "BDJ_CloseBDJModule", "SetTitleNumber 3",
                        "PlayCtrlAMSetMetaDataProcessingOn 0", "PlayCtrlDelete",
                        "PEiConfigureScaleSourceWindowToDestination 1 1 1", "PEiConfigureSetSSMode 0 0"}));
    EXPECT_TRUE(log_.contains("ModMgrTask: BDJ_TerminateBDJO( bdj_handle ) took "));
    // The previous title reads as First Playback again after the quit, while the file system keeps
    // the 3.
    EXPECT_EQ(ModMgrGetPrevTitleNumber(), kModMgrFirstPlayback);
    EXPECT_EQ(standin::vfs::TitleNumber(), 3);
}

TEST_F(TaskTest, QuitFailuresAreLoggedAndTheTeardownGoesOn) {
    Insert("hdmv_mini");
    Create(0);
    ClearRecords();
    // The failures are set only after creation, which makes the same metadata call and would give
    // up on -1.
    taskdoubles::SetResult("PlayCtrlAMSetMetaDataProcessingOn", -1);
    // A positive result counts as a failure here as well, not just a negative one.
    taskdoubles::SetResult("PEiConfigureSetSSMode", 1);
    ASSERT_EQ(ModMgrDelete(), 0);
    EXPECT_EQ(Calls(),
              (CallList{"HdmvModUninitialize", "PlayCtrlAMSetMetaDataProcessingOn 0", "PlayCtrlDelete",
                        "PEiConfigureScaleSourceWindowToDestination 1 1 1", "PEiConfigureSetSSMode 0 0"}));
    EXPECT_TRUE(log_.contains("ModMgrTask: PlayCtrlAMSetMetaDataProcessingOn failed!"));
    EXPECT_TRUE(log_.contains("ModMgrTask: Failed to set SS output mode\n"));
}

// What decides is whether the module was opened, not the title type.
TEST_F(TaskTest, WithBdjDisabledNeitherCreationNorQuitCallsTheBdjModule) {
    Insert("hdmv_mini");
    Create(0);
    EXPECT_EQ(bdjModuleOpen, 0);
    // Even a BD-J title type (as a misbehaving title start might leave it).
    SetTitleState(MODMGR_TITLE_BDJ_INTERACTIVE, MODMGR_STATE_TITLE_ACTIVE, 3);
    ASSERT_EQ(ModMgrDelete(), 0);
    // The streamed front() is evaluated only when the expectation fails, so it is never taken from
    // an empty list.
    EXPECT_TRUE(standin::bdj::Calls().empty()) << standin::bdj::Calls().front();
}

TEST_F(TaskTest, ABdjModuleThatDoesNotOpenLeavesItClosedAndCreationGoesOn) {
    Insert("hdmv_mini");
    standin::bdj::FailOpen(1);
    Create(1);
    EXPECT_EQ(bdjModuleOpen, 0);
    EXPECT_EQ(bdj_handle, BDJ_NO_HANDLE);
    EXPECT_TRUE(log_.contains("ModMgrCreate: BDJ_OpenBDJModule failed!"));
    EXPECT_TRUE(taskdoubles::CallsOf("BDJ_SetBDJCallback").empty());
    // With a BD-J title active, the quit would terminate it if it went by the title type alone.
    SetTitleState(MODMGR_TITLE_BDJ_MOVIE, MODMGR_STATE_TITLE_ACTIVE, 3);
    ClearRecords();
    ASSERT_EQ(ModMgrDelete(), 0);
    EXPECT_TRUE(taskdoubles::CallsOf("BDJ_").empty()) << "no call into a module that is not open";
}

TEST_F(TaskTest, ACreationFailureLogsItsLineAndLeavesNoModuleManager) {
    struct Case {
        std::vector<std::string> missing;
        const char* failing;  // a double's call that fails, or ""
        const char* line;
    };
    // The rows follow the order of creation. For the databases the BACKUP copy is removed too, so
    // that no second copy can be loaded in its place.
    const Case cases[] = {
        {{"index.bdmv", "BACKUP/index.bdmv"}, "", "ModMgrCreate: Failed to load index database"},
        {{"MovieObject.bdmv", "BACKUP/MovieObject.bdmv"}, "", "ModMgrCreate: Failed to load mobj database"},
        {{}, "PlayCtrlCreate", "ModMgrCreate: Failure creating playback control engine!"},
        {{}, "PlayCtrlAMSetMetaDataProcessingOn", "ModMgrCreate: PlayCtrlAMSetMetaDataProcessingOn failed!"},
        {{}, "HdmvModInitialize", "ModMgrCreate: Failure initializing hdmv module!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ClearRecords();
        standin::bdj::Reset();
        // An empty string means that no double fails and the missing files alone cause the
        // failure.
        if (*c.failing) taskdoubles::SetResult(c.failing, -1);
        if (c.missing.empty()) {
            Insert("hdmv_mini");
        } else {
            InsertWithout("hdmv_mini", c.missing);
        }
        // BD-J is enabled in every case, otherwise the check for no BD-J calls would hold
        // trivially.
        EXPECT_EQ(ModMgrCreate(&dr_, &pe_, 1), -1);
        EXPECT_TRUE(log_.contains(c.line));
        EXPECT_EQ(hModMgr, nullptr);
        EXPECT_EQ(lastStartedTitle, kModMgrFirstPlayback);
        // The module opens after everything that failed here.
        EXPECT_TRUE(standin::bdj::Calls().empty());
        // The disc is ejected and its tree deleted so that the next case starts from its own set
        // of files; leftovers could supply the very file that a case wants missing.
        ASSERT_EQ(DriveEject(), DRIVE_OK);
        std::filesystem::remove_all(temp_.dir() + "/hdmv_mini");
    }
}

TEST_F(TaskTest, ASecondCreationIsRefusedAndTheFirstGoesOn) {
    Insert("hdmv_mini");
    Create(1);
    tagMODMGR_HANDLE* first = hModMgr;
    ClearRecords();
    EXPECT_EQ(ModMgrCreate(&dr_, &pe_, 1), -1);
    EXPECT_TRUE(log_.contains("ModMgrCreate: Already created!"));
    EXPECT_EQ(hModMgr, first);
    // The refusal comes before any engine or module is touched. The empty list also means that the
    // one checked below holds the stop event alone.
    EXPECT_TRUE(Calls().empty());
    // A user event still gets through, which shows that the first manager works and not merely
    // that its pointer is unchanged. The call is checked without waiting, so it must be recorded
    // by the time this returns.
    ASSERT_EQ(ModMgrAddUserEvent(MODMGR_STOP, 1), 0);
    EXPECT_EQ(Calls(), (CallList{"EventMgrProcessCmd 10 1"}));
}

}  // namespace
}  // namespace tasktest
