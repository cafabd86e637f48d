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

TEST_F(TaskTest, CreationOnAStereoscopicDiscWithoutSoundsBuildsEverythingAndTellsTheHost) {
    Insert("stereo");  // no sound.bdmv
    Create(1);
    EXPECT_EQ(Calls(), (CallList{"PlayCtrlCreate", "PlayCtrlAMSetMetaDataProcessingOn 1", "HdmvModInitialize",
                                 "BDJ_OpenBDJModule 2", "BDJ_SetBDJCallback"}));
    EXPECT_TRUE(log_.contains("ModMgrCreate: Failed to load sound database"));
    EXPECT_EQ(StatusEvents(), (std::vector<Status>{{81, 0, 0, 0}}));
    EXPECT_EQ(bdjModuleOpen, 1);
    EXPECT_NE(bdj_handle, BDJ_NO_HANDLE);
    EXPECT_EQ(hModMgr->state, MODMGR_STATE_CREATED);
    EXPECT_EQ(hModMgr->titleType, MODMGR_TITLE_NONE);
    EXPECT_EQ(hModMgr->peHandle, &pe_);
    EXPECT_EQ(lastStartedTitle, kModMgrFirstPlayback);
    for (const char* call : {"BDJ_OpenBDJModule( bdj_handle, BDJ_MOD_THREAD_PRIORITY_LEVEL, pDfb )",
                             "BDJ_SetBDJCallback( bdj_handle, ModMgrBdjCallback )"})
        EXPECT_TRUE(log_.contains(std::string("ModMgrCreate: ") + call + " took ")) << call;

    ClearRecords();
    ASSERT_EQ(ModMgrDelete(), 0);
    // No title ran: nothing to terminate, no title number to hand over. The
    // file system's callback goes first: it would post to the queue from its
    // own thread.
    EXPECT_EQ(Calls(),
              (CallList{"UnregisterNavCallback", "HdmvModUninitialize", "BDJ_CloseBDJModule",
                        "PlayCtrlAMSetMetaDataProcessingOn 0", "PlayCtrlDelete",
                        "PEiConfigureScaleSourceWindowToDestination 1 1 1", "PEiConfigureSetSSMode 0 0"}));
    EXPECT_TRUE(log_.contains("ModMgrTask: BDJ_CloseBDJModule( bdj_handle ) took "));
    EXPECT_EQ(hModMgr, nullptr);
    EXPECT_EQ(bdjModuleOpen, 0);
    EXPECT_EQ(bdj_handle, BDJ_NO_HANDLE);
}

TEST_F(TaskTest, QuitInABdjTitleTerminatesItAndHandsTheTitleToTheFileSystem) {
    Insert("hdmv_mini");
    Create(1);
    EXPECT_TRUE(StatusEvents().empty()) << "no stereoscopic content";
    SetTitleState(MODMGR_TITLE_BDJ_MOVIE, MODMGR_STATE_TITLE_ACTIVE, 3);
    modmgr::Write(lastStartedTitle, u32{3});
    ClearRecords();
    ASSERT_EQ(ModMgrDelete(), 0);
    EXPECT_EQ(
        Calls(),
        (CallList{"UnregisterNavCallback", "HdmvModUninitialize", "BDJ_TerminateBDJO", "BDJ_CloseBDJModule",
                  "SetTitleNumber 3", "PlayCtrlAMSetMetaDataProcessingOn 0", "PlayCtrlDelete",
                  "PEiConfigureScaleSourceWindowToDestination 1 1 1", "PEiConfigureSetSSMode 0 0"}));
    EXPECT_TRUE(log_.contains("ModMgrTask: BDJ_TerminateBDJO( bdj_handle ) took "));
    EXPECT_EQ(ModMgrGetPrevTitleNumber(), kModMgrFirstPlayback);
    EXPECT_EQ(standin::vfs::TitleNumber(), 3);
}

TEST_F(TaskTest, QuitFailuresAreLoggedAndTheTeardownGoesOn) {
    Insert("hdmv_mini");
    Create(0);
    ClearRecords();
    taskdoubles::SetResult("PlayCtrlAMSetMetaDataProcessingOn", -1);
    taskdoubles::SetResult("PEiConfigureSetSSMode", 1);
    ASSERT_EQ(ModMgrDelete(), 0);
    EXPECT_EQ(Calls(),
              (CallList{"UnregisterNavCallback", "HdmvModUninitialize", "PlayCtrlAMSetMetaDataProcessingOn 0",
                        "PlayCtrlDelete", "PEiConfigureScaleSourceWindowToDestination 1 1 1",
                        "PEiConfigureSetSSMode 0 0"}));
    EXPECT_TRUE(log_.contains("ModMgrTask: PlayCtrlAMSetMetaDataProcessingOn failed!"));
    EXPECT_TRUE(log_.contains("ModMgrTask: Failed to set SS output mode\n"));
}

TEST_F(TaskTest, WithBdjDisabledNeitherCreationNorQuitCallsTheBdjModule) {
    Insert("hdmv_mini");
    Create(0);
    EXPECT_EQ(bdjModuleOpen, 0);
    // Even a BD-J title type (as a misbehaving title start might leave it).
    SetTitleState(MODMGR_TITLE_BDJ_INTERACTIVE, MODMGR_STATE_TITLE_ACTIVE, 3);
    ASSERT_EQ(ModMgrDelete(), 0);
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
        CallList bdjCalls;  // what the BD-J module saw
    };
    // The module opens after every failure but the last, and the quit that
    // undoes that one closes it again.
    const CallList openedAndClosed{"OpenBDJModule(2)", "SetBDJCallback(callback)", "CloseBDJModule()"};
    const Case cases[] = {
        {{"index.bdmv", "BACKUP/index.bdmv"}, "", "ModMgrCreate: Failed to load index database", {}},
        {{"MovieObject.bdmv", "BACKUP/MovieObject.bdmv"},
         "",
         "ModMgrCreate: Failed to load mobj database",
         {}},
        {{}, "PlayCtrlCreate", "ModMgrCreate: Failure creating playback control engine!", {}},
        {{},
         "PlayCtrlAMSetMetaDataProcessingOn",
         "ModMgrCreate: PlayCtrlAMSetMetaDataProcessingOn failed!",
         {}},
        {{}, "HdmvModInitialize", "ModMgrCreate: Failure initializing hdmv module!", {}},
        {{}, "IndexGetAppInfoBDMV", "ModMgrCreate: Failed to get BDMV app info!\n", openedAndClosed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ClearRecords();
        standin::bdj::Reset();
        if (*c.failing) taskdoubles::SetResult(c.failing, -1);
        if (c.missing.empty()) {
            Insert("hdmv_mini");
        } else {
            InsertWithout("hdmv_mini", c.missing);
        }
        EXPECT_EQ(ModMgrCreate(&dr_, &pe_, 1), -1);
        EXPECT_TRUE(log_.contains(c.line));
        EXPECT_EQ(hModMgr, nullptr);
        EXPECT_EQ(lastStartedTitle, kModMgrFirstPlayback);
        EXPECT_EQ(standin::bdj::Calls(), c.bdjCalls);
        EXPECT_EQ(bdjModuleOpen, 0);
        EXPECT_EQ(bdj_handle, BDJ_NO_HANDLE);
        EXPECT_EQ(taskdoubles::CallsOf("UnregisterNavCallback").size(), 1u);
        ASSERT_EQ(DriveEject(), DRIVE_OK);
        std::filesystem::remove_all(temp_.dir() + "/hdmv_mini");
    }
}

TEST_F(TaskTest, AScriptCallingBackWithWaitWhileTheModuleClosesIsRefusedAndTheQuitEnds) {
    Insert("hdmv_mini");
    standin::bdj::ObjectConfig object;
    std::string error;
    constexpr u32 kGo = 99;  // a system event only the close double sends
    ASSERT_TRUE(standin::bdj::ParseScript("wait 99\ncallback 1 0 wait\n", object.script, error)) << error;
    standin::bdj::SetObject("00005", object);
    Create(1);
    // The object of a BD-J title that ended without repeat: the title was
    // terminated, its script goes on.
    const BDJ_HANDLE module = modmgr::Read(bdj_handle);
    u32 unbound = 0;
    ASSERT_EQ(BDJ_LoadBDJO(module, "/mnt/cdrom/BDMV/BDJO/00005.bdjo", &unbound), 0);
    ASSERT_EQ(BDJ_RunBDJO(module), 0);
    ClearRecords();
    taskdoubles::CallbackDuringClose(kGo);

    ASSERT_EQ(ModMgrDelete(), 0);  // without the refusal, the close waits for a script waiting for the task
    const CallList steps = standin::bdj::StepLog();
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[1], "callback 1 0x0 wait 1 = 0");
    EXPECT_TRUE(log_.contains("ModMgrAddBDJEvent: Module Manager is quitting!"));
    EXPECT_TRUE(log_.contains("ModMgrBDJCallback: failed to send command to modmgr task!"));
    // The title end was not carried out.
    EXPECT_EQ(Calls(),
              (CallList{"UnregisterNavCallback", "HdmvModUninitialize", "BDJ_CloseBDJModule",
                        "PlayCtrlAMSetMetaDataProcessingOn 0", "PlayCtrlDelete",
                        "PEiConfigureScaleSourceWindowToDestination 1 1 1", "PEiConfigureSetSSMode 0 0"}));
    EXPECT_EQ(hModMgr, nullptr);
}

TEST_F(TaskTest, ASecondCreationIsRefusedAndTheFirstGoesOn) {
    Insert("hdmv_mini");
    Create(1);
    tagMODMGR_HANDLE* first = hModMgr;
    ClearRecords();
    EXPECT_EQ(ModMgrCreate(&dr_, &pe_, 1), -1);
    EXPECT_TRUE(log_.contains("ModMgrCreate: Already created!"));
    EXPECT_EQ(hModMgr, first);
    EXPECT_TRUE(Calls().empty());
    ASSERT_EQ(ModMgrAddUserEvent(MODMGR_STOP, 1), 0);
    EXPECT_EQ(Calls(), (CallList{"EventMgrProcessCmd 10 1"}));
}

}  // namespace
}  // namespace tasktest
