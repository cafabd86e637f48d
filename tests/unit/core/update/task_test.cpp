// The update task on the virtual clock: its courses (disc and USB accepted
// and declined, stopped, restarted), the messages in each state, the play
// states, the interface on a null handle, and the ends of the task.
#include <gtest/gtest.h>

#include "core/metanav/engine/metanav_types.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "update_rig.h"

namespace update_test {
namespace {

using Lines = std::vector<std::string>;

UpdateAppHandle* H(void* handle) { return static_cast<UpdateAppHandle*>(handle); }

bool WaitState(void* handle, u32 state) {
    return WaitUntil([&] { return H(handle)->state.load() == state; }, 60000);
}

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override { rig_.Lay("usb", kUsbPath); }
    UpdateRig rig_;
};

TEST_F(TaskTest, UsbAcceptedFlashesReportsAndAsksForTheRestart) {
    OsLeakCheck leaks;
    void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(UpdateAppGetNavState(h), 56u);
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM)));
    EXPECT_EQ(UpdateAppGetNavState(h), 1u);
    EXPECT_EQ(UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 0), 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::ResultLine(0, 0, kUpdateVersion, MEDIUM_USB_A)));
    EXPECT_EQ(UpdateAppGetNavState(h), 4u);
    // The flash started at 0 and went on to 100.
    EXPECT_TRUE(rig_.Saw("65/2 0 0"));
    EXPECT_TRUE(rig_.Saw("65/2 100 0"));
    EXPECT_EQ(UpdateAppStopNav(h), 0);
    EXPECT_EQ(H(h)->state.load(), UPDATE_STATE_COMPLETE);
    EXPECT_EQ(UpdateAppGetNavState(h), 4u);
    LogCapture log;
    EXPECT_EQ(UpdateAppUnInitialize(h), 0);
    EXPECT_TRUE(log.contains("src/core/update/update_app::UpdateAppExit() restart\n"));
    EXPECT_EQ(rig_.Course(),
              (Lines{"2", UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM),
                     UpdateRig::ResultLine(0, 0, kUpdateVersion, MEDIUM_USB_A), "65/6", "65/6"}));
    EXPECT_EQ(UpdateRig::BootVersion(), kUpdateVersion);
    EXPECT_EQ(standin::upe::LiveInstances(), 0u);
    EXPECT_EQ(standin::keys::LiveServices(), 0u);
    leaks.expectNothingLeft();
}

TEST_F(TaskTest, DiscAcceptedWaitsInFinishedUntilTheStopAndReportsTheRestartAtTheExit) {
    rig_.Lay("usb", "/mnt/cdrom");
    void* h = rig_.Make(Medium(MEDIUM_DISC, "/mnt/cdrom"));
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::InfoLine(UPDATE_SOURCE_DISC)));
    (void)UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 0);
    ASSERT_TRUE(rig_.WaitFor("65/4"));
    EXPECT_EQ(H(h)->state.load(), UPDATE_STATE_FINISHED);
    EXPECT_EQ(UpdateAppStopNav(h), 0);
    EXPECT_EQ(H(h)->state.load(), UPDATE_STATE_RESULT);
    EXPECT_EQ(UpdateAppUnInitialize(h), 0);
    EXPECT_EQ(rig_.Course(), (Lines{"2", UpdateRig::InfoLine(UPDATE_SOURCE_DISC), "65/4",
                                    UpdateRig::ResultLine(0, 0, kUpdateVersion, MEDIUM_DISC), "65/6"}));
    EXPECT_EQ(UpdateRig::BootVersion(), kUpdateVersion);
}

// Declined, stopped before the answer, exited while waiting for it: nothing
// is flashed and the result says so.
TEST_F(TaskTest, AnUpdateNotAcceptedLeavesTheFirmware) {
    struct Case {
        const char* name;
        void (*act)(void* h);
        Lines course;
    };
    const std::string info = UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM);
    const std::string declined = UpdateRig::ResultLine(1000, 0, kFactoryVersion, MEDIUM_USB_A);
    const Case cases[] = {
        {"declined, then stopped",
         [](void* h) {
             (void)UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 1);
             (void)WaitState(h, UPDATE_STATE_RESULT);
             (void)UpdateAppStopNav(h);
         },
         {"2", info, declined, "3 1"}},
        {"stopped before the answer",
         [](void* h) { (void)UpdateAppStopNav(h); },
         {"2", info, declined, "3 1"}},
        {"exited while waiting for the answer",
         [](void* h) { (void)UpdateAppCommandHandler(h, ZEBU_COMMAND_STOP, 2); },
         {"2", info, "3 1", "3 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OsLeakCheck leaks;
        rig_.ClearEvents();
        void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
        ASSERT_EQ(UpdateAppStartNav(h), 0);
        ASSERT_TRUE(rig_.WaitFor(info));
        c.act(h);
        EXPECT_EQ(UpdateAppUnInitialize(h), 0);
        EXPECT_EQ(rig_.Course(), c.course);
        EXPECT_EQ(UpdateRig::BootVersion(), kFactoryVersion);
        EXPECT_TRUE(rig_.Saw("65/2 0 0") == false);
        leaks.expectNothingLeft();
    }
}

// What each message does in the states a test can hold the task in.
TEST_F(TaskTest, MessagesByState) {
    struct Case {
        const char* name;
        u32 startState;  // 2: waiting for the answer; 5: a declined result reported
        u32 command;     // the host command posted, or 0 for a restart
        u32 parameter;
        u32 afterState;
    };
    const Case cases[] = {
        {"accept while waiting flashes", UPDATE_STATE_PREPARE, ZEBU_COMMAND_ACTIVATE, 0, UPDATE_STATE_RESULT},
        {"an answer of 2 is ignored", UPDATE_STATE_PREPARE, ZEBU_COMMAND_ACTIVATE, 2, UPDATE_STATE_PREPARE},
        {"stop with 0 is ignored", UPDATE_STATE_PREPARE, ZEBU_COMMAND_STOP, 0, UPDATE_STATE_PREPARE},
        {"stop with 1 is ignored", UPDATE_STATE_PREPARE, ZEBU_COMMAND_STOP, 1, UPDATE_STATE_PREPARE},
        {"play is ignored", UPDATE_STATE_PREPARE, ZEBU_COMMAND_PLAY, 0, UPDATE_STATE_PREPARE},
        {"accept after the result is ignored", UPDATE_STATE_RESULT, ZEBU_COMMAND_ACTIVATE, 0,
         UPDATE_STATE_RESULT},
        {"decline after the result is ignored", UPDATE_STATE_RESULT, ZEBU_COMMAND_ACTIVATE, 1,
         UPDATE_STATE_RESULT},
        {"a restart after a failed attempt prepares again", UPDATE_STATE_RESULT, 0, 0, UPDATE_STATE_PREPARE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig_.ClearEvents();
        standin::upe::Reset();
        void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
        ASSERT_EQ(UpdateAppStartNav(h), 0);
        ASSERT_TRUE(rig_.WaitFor(UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM)));
        if (c.startState == UPDATE_STATE_RESULT) {
            (void)UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 1);
            ASSERT_TRUE(WaitState(h, UPDATE_STATE_RESULT));
        }
        rig_.ClearEvents();
        if (c.command == 0) {
            EXPECT_EQ(UpdateAppStartNav(h), 0);
        } else {
            (void)UpdateAppCommandHandler(h, static_cast<ZEBU_COMMAND>(c.command), c.parameter);
        }
        // Let the task run its course, whatever it is.
        (void)WaitUntil([&] { return H(h)->state.load() == c.afterState && !rig_.Events().empty(); }, 5000);
        (void)OS_TaskDelayMsec(3000);
        EXPECT_EQ(H(h)->state.load(), c.afterState);
        EXPECT_EQ(UpdateAppUnInitialize(h), 0);
    }
}

// A stop or an exit while the flash runs waits for it: the flash is never
// interrupted, and the firmware it wrote is whole.
TEST_F(TaskTest, StopAndExitDuringTheFlashReturnAfterIt) {
    struct Case {
        const char* name;
        void (*act)(void* h);
        u32 stateAfter;
    };
    const Case cases[] = {
        {"stop", [](void* h) { EXPECT_EQ(UpdateAppStopNav(h), 0); }, UPDATE_STATE_RESULT},
        {"exit", [](void* h) { EXPECT_EQ(UpdateAppCommandHandler(h, ZEBU_COMMAND_STOP, 2), 0); },
         UPDATE_STATE_COMPLETE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig_.ClearEvents();
        standin::upe::Reset();
        void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
        ASSERT_EQ(UpdateAppStartNav(h), 0);
        ASSERT_TRUE(rig_.WaitFor(UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM)));
        (void)UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 0);
        ASSERT_TRUE(rig_.WaitFor("65/2 0 0"));
        ASSERT_EQ(H(h)->state.load(), UPDATE_STATE_FLASH);
        c.act(h);
        EXPECT_EQ(H(h)->state.load(), c.stateAfter);
        EXPECT_TRUE(rig_.Saw("65/2 100 0"));
        EXPECT_EQ(UpdateAppUnInitialize(h), 0);
        EXPECT_EQ(UpdateRig::BootVersion(), kUpdateVersion);
    }
}

// A power cut at any step of the flash: the call fails (3000), and the player
// starts again with a whole firmware, the installed one, never a mix.
TEST_F(TaskTest, APowerCutAtAnyStepLeavesTheInstalledFirmwareWhole) {
    // write and read-back of each of three images, then the switch.
    constexpr unsigned kSteps = 7;
    for (unsigned step = 0; step < kSteps; ++step) {
        SCOPED_TRACE(step);
        rig_.ClearEvents();
        standin::upe::CutPowerAtStep(step);
        void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
        ASSERT_EQ(UpdateAppStartNav(h), 0);
        ASSERT_TRUE(rig_.WaitFor(UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM)));
        (void)UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 0);
        EXPECT_TRUE(rig_.WaitFor(UpdateRig::ResultLine(3000, 0, kFactoryVersion, MEDIUM_USB_A)));
        EXPECT_EQ(standin::upe::Steps().size(), step + 1) << "the flash's steps changed";
        (void)UpdateAppStopNav(h);
        EXPECT_EQ(UpdateAppUnInitialize(h), 0);
        EXPECT_EQ(UpdateRig::BootVersion(), kFactoryVersion);
    }
}

// The third post before the task takes any fails; the two before it are
// acted on in the order they came.
TEST_F(TaskTest, PostsAreFirstInFirstOutAndATwoPlaceQueueRefusesTheThird) {
    void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
    ASSERT_NE(h, nullptr);
    LogCapture log;
    // No task yet: nothing takes the messages.
    EXPECT_EQ(UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 1), 0);
    EXPECT_EQ(UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 0), 0);
    EXPECT_FALSE(log.contains("OS_MsgQSend failed"));
    EXPECT_EQ(UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 0), 0);
    EXPECT_TRUE(log.contains("src/core/update/update_app::UpdateAppCommandHandler() OS_MsgQSend failed\n"));
    const UpdateAppHandle& handle = *H(h);
    update::UpdateAppMsg first{}, second{};
    ASSERT_EQ(OS_MsgQReceive(handle.msgQueue, &first, sizeof first, OS_NO_WAIT), OS_OK);
    ASSERT_EQ(OS_MsgQReceive(handle.msgQueue, &second, sizeof second, OS_NO_WAIT), OS_OK);
    EXPECT_EQ(first.id, UPDATE_MSG_DECLINE);
    EXPECT_EQ(second.id, UPDATE_MSG_ACCEPT);
    EXPECT_EQ(UpdateAppUnInitialize(h), 0);
}

// An answer given while no task ran is not taken by the next task.
TEST_F(TaskTest, AnAnswerPostedBeforeTheStartIsNotAnAnswerToTheUpdate) {
    void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
    (void)UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 0);
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM)));
    (void)OS_TaskDelayMsec(5000);
    EXPECT_EQ(H(h)->state.load(), UPDATE_STATE_PREPARE);
    EXPECT_EQ(UpdateAppUnInitialize(h), 0);
    EXPECT_EQ(UpdateRig::BootVersion(), kFactoryVersion);
}

TEST_F(TaskTest, PlayStatesOfEveryState) {
    const std::pair<u32, u32> cases[] = {{0, 56}, {1, 2}, {2, 1}, {3, 2}, {4, 4}, {5, 4}, {6, 4}, {7, 67}};
    for (const auto& [state, play] : cases) EXPECT_EQ(update::PlayStateOf(state), play) << state;
    LogCapture log;
    EXPECT_EQ(UpdateAppGetNavState(nullptr), 67u);
    EXPECT_TRUE(
        log.contains("src/core/update/update_app::UpdateAppGetNavState() update navigator not created\n"));
}

TEST_F(TaskTest, ResultCodesOfTheFailureCodes) {
    const std::pair<i32, u32> transfer[] = {{0, 0},       {-3, 5000},   {-5, 1000},  {-9, 10000},
                                            {-10, 11000}, {-11, 12000}, {-13, 4000}, {-15, 19000},
                                            {-1, 999},    {-14, 999}};
    for (const auto& [code, result] : transfer) EXPECT_EQ(update::ResultOfTransferCode(code), result) << code;
    const std::pair<i32, u32> service[] = {{0, 0},      {101, 2000}, {102, 13000}, {103, 2000}, {104, 18000},
                                           {105, 3000}, {106, 3000}, {110, 17000}, {13, 999},   {7, 999}};
    for (const auto& [code, result] : service) EXPECT_EQ(update::ResultOfServiceCode(code), result) << code;
}

// A storage medium that is none, or has no path, makes no handle; every call
// on the null handle is harmless.
TEST_F(TaskTest, NoHandleWithoutStorageAndTheNullHandleDoesNothing) {
    OsLeakCheck leaks;
    for (const ZEBU_MEDIUM_INFO& storage : {Medium(MEDIUM_NONE, kStoragePath), Medium(MEDIUM_INTERNAL, "")}) {
        LogCapture log;
        void* handle = &log;
        EXPECT_EQ(
            UpdateAppInitialize(nullptr, &handle, Medium(MEDIUM_USB_A, kUsbPath), nullptr, storage, 0, 0), 0);
        EXPECT_EQ(handle, nullptr);
        EXPECT_TRUE(
            log.contains("src/core/update/update_app::UpdateAppInitialize() Invalid storage medium\n"));
    }
    LogCapture log;
    EXPECT_EQ(UpdateAppStartNav(nullptr), -1);
    EXPECT_TRUE(log.contains("src/core/update/update_app::UpdateAppStartNav() Contect handle is NULL!\n"));
    EXPECT_EQ(UpdateAppStopNav(nullptr), 0);
    EXPECT_EQ(UpdateAppCommandHandler(nullptr, ZEBU_COMMAND_ACTIVATE, 0), 0);
    EXPECT_EQ(UpdateAppExit(nullptr), 0);
    EXPECT_EQ(UpdateAppUnInitialize(nullptr), 0);
    EXPECT_EQ(rig_.Events(), Lines{});
    leaks.expectNothingLeft();
}

// Stop before any start sends nothing; after a task that flashed, a start
// refuses (a restart is due) and a stop only repeats the restart request;
// after a task that failed, a start runs a new task.
TEST_F(TaskTest, StartAndStopAroundEndedTasks) {
    void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
    EXPECT_EQ(UpdateAppStopNav(h), 0);
    EXPECT_EQ(rig_.Events(), Lines{});

    // A failed attempt: declined, then ended by the stop.
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM)));
    (void)UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 1);
    ASSERT_TRUE(WaitState(h, UPDATE_STATE_RESULT));
    (void)UpdateAppStopNav(h);
    EXPECT_EQ(H(h)->state.load(), UPDATE_STATE_IDLE);
    const u32 firstTask = H(h)->taskId.load();

    rig_.ClearEvents();
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    EXPECT_NE(H(h)->taskId.load(), firstTask);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM)));
    (void)UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::ResultLine(0, 0, kUpdateVersion, MEDIUM_USB_A)));
    (void)UpdateAppStopNav(h);
    ASSERT_EQ(H(h)->state.load(), UPDATE_STATE_COMPLETE);

    rig_.ClearEvents();
    LogCapture log;
    EXPECT_EQ(UpdateAppStartNav(h), -1);
    EXPECT_TRUE(log.contains("UpdateAppStartNav() update already flashed, restart due\n"));
    EXPECT_EQ(UpdateAppStopNav(h), 0);
    EXPECT_EQ(rig_.Events(), Lines{"65/6"});
    EXPECT_EQ(UpdateAppUnInitialize(h), 0);
}

// A restart after a successful flash reports the result again without a
// second flash.
TEST_F(TaskTest, ARestartAfterTheFlashReportsAgain) {
    void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM)));
    (void)UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 0);
    const std::string done = UpdateRig::ResultLine(0, 0, kUpdateVersion, MEDIUM_USB_A);
    ASSERT_TRUE(rig_.WaitFor(done));
    const std::size_t flashSteps = standin::upe::Steps().size();
    rig_.ClearEvents();
    EXPECT_EQ(UpdateAppStartNav(h), 0);
    EXPECT_EQ(rig_.Course(), Lines{done});
    EXPECT_EQ(standin::upe::Steps().size(), flashSteps);
    EXPECT_EQ(UpdateAppUnInitialize(h), 0);
}

// A queue that could not be made: the handle comes back, but nothing starts.
TEST_F(TaskTest, AHandleWithoutQueueIsNotStarted) {
    void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
    ASSERT_NE(h, nullptr);
    (void)OS_MsgQDelete(H(h)->msgQueue);
    H(h)->msgQueue = 0;
    EXPECT_EQ(UpdateAppStartNav(h), -1);
    EXPECT_EQ(UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 0), 0);
    EXPECT_EQ(UpdateAppUnInitialize(h), 0);
    EXPECT_EQ(rig_.Events(), Lines{"3 1"});
}

// A refused status event ends the task; the waiting stop returns.
TEST_F(TaskTest, ARefusedEventEndsTheTask) {
    void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
    (void)UsrUninitialize();  // every event is refused from here
    LogCapture log;
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    ASSERT_TRUE(WaitUntil([&] { return !H(h)->taskRunning.load(); }));
    EXPECT_TRUE(log.contains("src/core/update/update_app::UpdateAppTask() failed to send status event\n"));
    EXPECT_EQ(UpdateAppStopNav(h), 0);
    EXPECT_EQ(UpdateAppUnInitialize(h), 0);
    EXPECT_EQ(UsrInitialize(), 0);
}

TEST_F(TaskTest, ProgressLinesShowMinutesAndSeconds) {
    QAPrintSetLevel(0);
    LogCapture log;
    UpdateAppFlashProgressIndicationCb(nullptr, 40, 125);
    UpdateAppDownloadProgressIndicationCb(10, 59);
    QAPrintSetLevel(-1);
    EXPECT_TRUE(log.contains("Update Flash - time remaining 02:05 \n"));
    EXPECT_TRUE(log.contains("Download - time remaining 00:59 \n"));
    EXPECT_EQ(rig_.Events(), (Lines{"65/2 40 125", "65/3 10 59"}));
}

}  // namespace
}  // namespace update_test
