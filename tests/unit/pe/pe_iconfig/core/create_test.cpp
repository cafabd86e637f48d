// The configuration handle's creation with its start values, queues, tasks
// and platform set-up; its teardown; and the unwinding of a creation that
// fails at any step.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "core_doubles_impl.h"
#include "core_fixture.h"
#include "decoder/standin_audio.h"
#include "decoder/standin_hdmi.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_tasks.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_cec.h"
#include "pe/pe_iconfig/display/pe_iconfig_display.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hotplug.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"

namespace {

using core_doubles::Fault;

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

OS_ACCOUNTING Accounting() {
    OS_ACCOUNTING a{};
    OS_GetAccounting(&a);
    return a;
}

// Equality catches both a leak and a release of something that was there before. The checks are
// EXPECTs, so one failure reports every count that differs.
void ExpectSameAccounting(const OS_ACCOUNTING& now, const OS_ACCOUNTING& before) {
    EXPECT_EQ(now.tasks, before.tasks) << "tasks left";
    EXPECT_EQ(now.queues, before.queues) << "queues left";
    EXPECT_EQ(now.semaphores, before.semaphores) << "semaphores left";
    EXPECT_EQ(now.timers, before.timers) << "timers left";
    EXPECT_EQ(now.allocations, before.allocations) << "allocations left";
}

using CreateTest = CoreTest;

// Reads the handle straight after the creation, without waiting for the display task, so the
// values checked are those that hold whether or not that task has run yet.
TEST_F(CreateTest, TheNewHandleHasItsStartValues) {
    ASSERT_TRUE(env_.Up());
    tagICONFIGUREHANDLE* h = config();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->pe, pe());
    // The link goes both ways: the handle points to its PE, and the PE handle points back to it.
    EXPECT_EQ(env_.peHandle()->hIConfigure, h);

    EXPECT_EQ(h->firstOutputConfigPending, 1u);
    EXPECT_EQ(h->videoFormat, u32{PE_ICONFIGURE_VIDEO_STANDBY});
    EXPECT_EQ(h->colorSpace, 2u);
    EXPECT_EQ(h->colorDepth, 2u);
    EXPECT_EQ(h->componentColorSpace, 1u);
    EXPECT_EQ(h->srcVideoFormat, u32{PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976});
    EXPECT_EQ(static_cast<u32>(h->lastDisplay0Format), 21u);
    EXPECT_EQ(h->lastHdmiColorimetry, 6u);
    EXPECT_EQ(h->lastDisplayStatus.hdmiFormat, 23u);
    EXPECT_EQ(h->lastDisplayStatus.componentFormat, 23u);
    EXPECT_EQ(h->lastDisplayStatus.compositeFormat, 23u);
    EXPECT_EQ(h->lastDisplayStatus.graphicsModeChanged, 0u);
    EXPECT_EQ(h->hdmiTxInfo.preferredFormat, 23u);
    EXPECT_EQ(h->hdmiTxInfo.connected, 0u);
    EXPECT_EQ(h->primaryDisplay, 1u);
    EXPECT_EQ(h->cecAddrIndex, -1);
    EXPECT_EQ(h->cecAddrStopIndex, -1);
    EXPECT_EQ(h->cecPhysAddr[0], 0xFF);
    EXPECT_EQ(h->cecPhysAddr[1], 0xFF);
    // The list holds copies of the four rectangles, so the loop reads one snapshot of each.
    for (const _tagPE_ICONFIGURE_RECT& r :
         {h->mainWindowPosition, h->mainWindowClip, h->pipWindowPosition, h->pipWindowClip}) {
        EXPECT_EQ(r.x, PE_ICONFIGURE_RECT_UNSET);
        EXPECT_EQ(r.y, PE_ICONFIGURE_RECT_UNSET);
        EXPECT_EQ(r.width, PE_ICONFIGURE_RECT_UNSET);
        EXPECT_EQ(r.height, PE_ICONFIGURE_RECT_UNSET);
    }
    for (u32 plane = 0; plane < PE_PRESENTATION_PLANE_COUNT; ++plane) {
        // Names the plane in the output when a check inside the loop fails.
        SCOPED_TRACE(plane);
        EXPECT_EQ(h->ssConfig[plane].presentationType, 1u);
        EXPECT_EQ(h->ssPlaneForce2D[plane], 1u);
        EXPECT_EQ(h->metadataOffsetId[plane], 0xFF);
    }
    EXPECT_EQ(h->extDeviceState[0], 12u);
    EXPECT_EQ(h->extDeviceState[1], 0u);
    EXPECT_EQ(h->extDeviceState[2], 17u);
    EXPECT_EQ(h->extDeviceState[3], 6u);
    EXPECT_EQ(h->extDevice, nullptr) << "this system's hooks give no device";
    // No device was given, so there is no mutex for one either.
    EXPECT_EQ(h->extDeviceMutex, 0u);
    EXPECT_EQ(h->exitFlag.load(), 0u);
    EXPECT_EQ(h->AllOutputMuteMask, 0u);
}

TEST_F(CreateTest, TheHandleRunsItsQueuesTasksAndPlatformSetUp) {
    // Made before Up(), so that it also catches what is logged during the creation.
    LogCapture log;
    ASSERT_TRUE(env_.Up());
    tagICONFIGUREHANDLE* h = config();
    ASSERT_NE(h, nullptr);

    // Each queue is checked by name, message size and depth; the display queue, for one, holds 64
    // messages of kPeDisplayMsgSize bytes.
    ExpectQueue(h->displayQueue, "PE_Display", kPeDisplayMsgSize, 64);
    ExpectQueue(h->cecTaskQueue, "PeCecTask", 8, 24);
    ExpectQueue(h->cecXmitQueue, "PeCecXmit", 18, 10);
    ExpectQueue(h->audioActionQueue, "PE_ICONFIG_AUDI", kPeAudioActionMsgSize, 10);
    EXPECT_NE(h->displayQueueBlock, nullptr);
    EXPECT_NE(h->cecMutex, 0u);
    EXPECT_NE(h->clearRectSem, 0u);
    EXPECT_NE(h->planeConfigMutex, 0u);
    EXPECT_NE(h->unmuteTimer, 0u);
    // The two semaphores of the planes start available.
    for (u32 sem : {h->clearRectSem, h->planeConfigMutex}) {
        // A take that does not wait returns 0 only if the semaphore is free at that moment. It is
        // given back at once, or the next user in the engine would block on it.
        EXPECT_EQ(OS_SemTakeTrack(sem, OS_NO_WAIT, __FILE__, __LINE__), 0);
        EXPECT_EQ(OS_SemGive(sem), 0);
    }

    EXPECT_NE(h->displayTask, 0u);
    EXPECT_NE(h->cecTask, 0u);
    EXPECT_NE(h->audioActionTask, 0u);
    EXPECT_NE(h->audioPollingTask, 0u);
    const auto spawned = core_doubles::Spawned();
    // Comparing the vectors checks the order too: CEC, display, audio action, audio polling. The
    // step cases further down rest on it, as a failure at the display task's spawn already finds
    // the CEC task running.
    EXPECT_EQ(spawned, (std::vector<std::string>{"PEiConfigCecTask", "PEiConfigDisplayTask",
                                                 "PEiConfigAudioOutputActionProcessingTask",
                                                 "PEiConfigAudioOutputAudioPollingTask"}));

    // The display task has started: state, HDMI output, its set-up done.
    ASSERT_TRUE(DisplayTaskRunning());
    EXPECT_EQ(h->hdmiState.load(), u32{PE_ICONFIG_HDMI_STATE_DISCONNECTED});
    // Polled because the display task fills this in, not the creating thread, and it may come
    // after the state change.
    EXPECT_TRUE(WaitUntil([&] { return h->hdmiOutput != nullptr; }));
    EXPECT_TRUE(standin::hdmi::Opened());

    // The audio outputs are open with the mixer bypass off and the action
    // callback installed with the PE handle as context.
    EXPECT_TRUE(standin::audio::OutputsOpen());
    EXPECT_EQ(standin::audio::Config().mixer_bypass, 0u);
    // The callback sees the HDMI audio change and hands it to the handle.
    bdvd_audio_output_hdmi_status change{};
    // The mode 3 is a marker: it goes in through the platform's callback and must come out in the
    // handle's field, which shows that the callback was installed and finds the handle through its
    // context.
    change.audio.digital_out_mode = 3;
    standin::audio::InjectHdmiStatusChange(change);
    EXPECT_TRUE(WaitUntil([&] { return h->hdmiAudioChange[1] == 3; }));
    EXPECT_TRUE(log.contains("peiConfigStartWatchdogService: watchdog is not running"));
}

TEST_F(CreateTest, TeardownEndsEveryTaskAndReleasesEverything) {
    ASSERT_TRUE(env_.Up());
    // Up() has already made a configuration. Deleting it leaves the engine without one, which is
    // the state to compare with at the end.
    ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
    const OS_ACCOUNTING before = Accounting();  // the engine and platform alone
    ASSERT_EQ(PECreateiConfigure(pe()), PE_SUCCESS);
    ASSERT_TRUE(DisplayTaskRunning());
    const OS_ACCOUNTING up = Accounting();
    // The four tasks of the configuration must be there, so that the later comparison has
    // something to prove.
    EXPECT_GE(up.tasks, before.tasks + 4);

    EXPECT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
    EXPECT_EQ(env_.peHandle()->hIConfigure, nullptr);
    // Checked apart from the accounting, which counts OS objects and not open platform outputs.
    EXPECT_FALSE(standin::audio::OutputsOpen());
    ExpectSameAccounting(Accounting(), before);
}

// The video-output setting installs these with the handle as context; a TV
// plugged in after the teardown must not reach the freed handle.
TEST_F(CreateTest, TheTeardownRemovesTheHdmiCallbacksThatReachTheHandle) {
    ASSERT_TRUE(env_.Up());
    // The settings can only be read and written once the display task has opened the HDMI output.
    ASSERT_TRUE(WaitUntil([&] { return config()->hdmiOutput != nullptr; }));
    bdvd_output_hdmi* hdmi = config()->hdmiOutput;
    bdvd_output_hdmi_settings s{};
    // The current settings are read first because the set call takes the whole structure; only the
    // callback fields are changed.
    ASSERT_EQ(bdvd_output_hdmi_get(hdmi, &s), bdvd_ok);
    s.hotplug = peiConfigHDMIHotplug_cb;
    s.hotplug_context = config();
    s.disconnect = peiConfigHDMIDisconnect_cb;
    s.disconnect_context = config();
    s.cec_connect = peiConfigCECConnect_cb;
    s.cec_connect_context = config();
    int other = 0;  // a callback of someone else stays
    // The context is the address of a local variable, so it differs from the handle. The teardown
    // has to leave such a pair in place while it clears those whose context is the handle.
    s.cec_disconnect = [](void*) {};
    s.cec_disconnect_context = &other;
    ASSERT_EQ(bdvd_output_hdmi_set(hdmi, &s), bdvd_ok);

    ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
    const bdvd_output_hdmi_settings left = standin::hdmi::Settings();
    EXPECT_EQ(left.hotplug, nullptr);
    EXPECT_EQ(left.hotplug_context, nullptr);
    EXPECT_EQ(left.disconnect, nullptr);
    EXPECT_EQ(left.disconnect_context, nullptr);
    EXPECT_EQ(left.cec_connect, nullptr);
    EXPECT_EQ(left.cec_connect_context, nullptr);
    EXPECT_EQ(left.cec_disconnect_context, &other);
    // The count is taken just before the plug, so callbacks from earlier in the test do not
    // matter. The 50 ms give a callback that is still installed time to run.
    const u32 hotplugs = standin::hdmi::Callbacks().hotplug;
    standin::hdmi::Plug();
    (void)OS_TaskDelayMsec(50);
    EXPECT_EQ(standin::hdmi::Callbacks().hotplug, hotplugs);
    standin::hdmi::Unplug();
}

// The installation needs a callback to install; no event matters to the test, so the body is
// empty.
void IgnoreCecEvent(void*, _tagCEC_EVENT_TYPE, _tagCEC_MESSAGE*) {}

// Runs the teardown on a task of its own, because the test thread holds the CEC mutex that the
// teardown waits for and would block itself. The object lives on the test's stack, so the task is
// joined before the test ends.
struct Teardown {
    void* pe = nullptr;
    // Written by the teardown task and polled by the test thread, hence atomic.
    std::atomic<bool> done{false};
    static u32 Run(void* argument) {
        auto* t = static_cast<Teardown*>(argument);
        (void)PEDeleteiConfigure(t->pe);
        t->done = true;
        return 0;
    }
};

// A CALLBACK_INSTALLED message that the CEC task has taken before the
// teardown's first withdrawal installs the CEC pair again after it. Holding
// the CEC mutex here orders the two: the teardown waits for it first (in that
// withdrawal), the CEC task with its message second.
TEST_F(CreateTest, ACecPairInstalledDuringTheTeardownIsRemovedToo) {
    ASSERT_TRUE(env_.Up());
    ASSERT_TRUE(DisplayTaskRunning());
    // Kept because config() no longer gives the handle after the teardown. From then on the
    // pointer is only compared, never followed.
    tagICONFIGUREHANDLE* const h = config();
    ASSERT_EQ(PEiConfigureInstallCECEventCallback(pe(), IgnoreCecEvent, nullptr), PE_SUCCESS);
    // Waits until the CEC task has handled the first installation, so that message is not still
    // queued when the mutex is taken.
    ASSERT_TRUE(WaitUntil([&] { return standin::hdmi::Settings().cec_connect_context == h; }));

    ASSERT_EQ(OS_SemTakeTrack(h->cecMutex, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);
    Teardown teardown;
    teardown.pe = pe();
    // The call comes from the test binary, so the double passes it through without counting or
    // listing it.
    const u32 task = OS_TaskSpawnParam("teardown", 100, 0, &Teardown::Run, &teardown);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    // Closed outputs show that the teardown has begun. The short delay after it lets the teardown
    // reach the mutex, and the exit flag still at 0 shows that it has not got past it.
    ASSERT_TRUE(WaitUntil([] { return !standin::audio::OutputsOpen(); }));
    (void)OS_TaskDelayMsec(20);
    EXPECT_EQ(h->exitFlag.load(), 0u) << "the teardown waits in its first withdrawal";
    // Sent while the exit flag is still 0, so the CEC task is still serving its queue.
    ASSERT_EQ(peSendCecTaskMsg(CECTASK_MSGTYPE_CALLBACK_INSTALLED, h, 0), PE_SUCCESS);
    // An empty queue means the CEC task holds the message and goes on to the mutex, behind the
    // teardown. Were the mutex given earlier, the message might never be handled and the test
    // would prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return h->cecTaskQueue->NumFull() == 0; }))
        << "the CEC task has taken the message";
    // From here the teardown makes its first withdrawal, then the CEC task installs the pair
    // again. Only a second removal later in the teardown can make the checks below hold.
    ASSERT_EQ(OS_SemGive(h->cecMutex), 0);

    // Polling first turns a teardown that hangs into a failed check; the join alone would wait
    // with it.
    ASSERT_TRUE(WaitUntil([&] { return teardown.done.load(); }));
    EXPECT_EQ(OS_TaskJoin(task), 0);
    EXPECT_EQ(OS_TaskDelete(task), 0);
    const bdvd_output_hdmi_settings left = standin::hdmi::Settings();
    for (void* context : {left.hotplug_context, left.disconnect_context, left.cec_connect_context,
                          left.cec_disconnect_context})
        EXPECT_NE(context, static_cast<void*>(h)) << "a callback still reaches the freed handle";
}

TEST_F(CreateTest, ANullHandleIsRefusedByTheTeardown) {
    // Needs no Up(): the null handle is refused before any configuration is looked at.
    EXPECT_EQ(localPEDeleteiConfigure(nullptr), PE_INVALID_HANDLE);
}

TEST_F(CreateTest, WithCecDisabledThereAreNoCecQueuesOrTask) {
    LogCapture log;
    // All three switches are set to y, so the differing trace results below come from which of
    // them are read, not from their values.
    ASSERT_TRUE(env_.Up({.env = {{"pe_disable_cec", "y"}, {"pe_debug_cec", "y"}, {"pe_debug_mute", "y"}}}));
    tagICONFIGUREHANDLE* h = config();
    EXPECT_TRUE(log.contains("CEC Processing is disabled because pe_disable_cec=y"));
    EXPECT_EQ(h->cecTaskQueue, nullptr);
    EXPECT_EQ(h->cecXmitQueue, nullptr);
    EXPECT_EQ(h->cecTask, 0u);
    EXPECT_NE(h->cecMutex, 0u) << "the mutex guards the HDMI output settings too";
    EXPECT_FALSE(Has(core_doubles::Spawned(), "PEiConfigCecTask"));
    EXPECT_FALSE(PeTraceCec()) << "CEC tracing is not read once CEC is off";
    EXPECT_TRUE(PeTraceMute()) << "the switches before it are still read";
    // The display task has to start and run without the CEC task and its queues.
    ASSERT_TRUE(DisplayTaskRunning());
    // The teardown (in TearDown) ends the two tasks with queues and leaves nothing.
}

TEST_F(CreateTest, AFailedAudioOutputOpenStillGivesACompleteHandle) {
    LogCapture log;
    // Armed before Up(), because Up() makes the configuration and with it the first open. Unlike
    // the failures in kSteps, this one is logged and the creation goes on.
    core_doubles::FailNth(Fault::AudioOpen, 1);
    ASSERT_TRUE(env_.Up());
    EXPECT_TRUE(log.contains("bdvd_audio_output_open FAILED!"));
    EXPECT_NE(config()->displayTask, 0u);
    EXPECT_NE(config()->audioPollingTask, 0u);
}

TEST_F(CreateTest, TwoHundredCyclesLeaveNothingBehind) {
    ASSERT_TRUE(env_.Up());
    ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);  // the engine stays up
    const OS_ACCOUNTING before = Accounting();
    for (int cycle = 0; cycle < 200; ++cycle) {
        ASSERT_EQ(PECreateiConfigure(pe()), PE_SUCCESS) << cycle;
        // Cycles 0, 50, 100 and 150 wait for the display task to run. The other 196 delete at
        // once, so the teardown also meets tasks that may not have reached their body yet.
        if (cycle % 50 == 0) {
            ASSERT_TRUE(DisplayTaskRunning());
        }
        ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS) << cycle;
    }
    // At most one watchdog kicker may stay; this platform runs no watchdog.
    ExpectSameAccounting(Accounting(), before);
}

// ---- failures at the creation's steps -----------------------------------------------

struct StepCase {
    // Also becomes the end of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // It is called just before the creation under test.
    void (*arm)();
    const char* message;  // logged by the failing step
    bool tasksStarted;    // a task existed before the step failed
};
// GoogleTest finds this by its name and prints the case's name in place of the raw bytes of the
// structure.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// The numbers follow the order of the engine's calls on the test thread: semaphore 1 is clear
// rect, 2 the plane configuration, 3 the CEC mutex. A call added or moved in the creation shifts
// them. Queue calls 2, 4 and 6 have no case here; the sweep at the end of the file fails them too.
// Most spawn cases go by task name and do not depend on the count.
const StepCase kSteps[] = {
    {"HandleMemory", [] { core_doubles::FailNth(Fault::MemAlloc, 1); },
     "localPECreateiConfigure: Could not allocate memory for iConfig handle!", false},
    {"ClearRectSemaphore", [] { core_doubles::FailNth(Fault::SemBCreate, 1); },
     "Could not create semaphore for clear rect!", false},
    {"PlaneConfigSemaphore", [] { core_doubles::FailNth(Fault::SemBCreate, 2); },
     "Could not create semaphore for dfb config!", false},
    {"UnmuteTimer", [] { core_doubles::FailNth(Fault::TimerCreate, 1); },
     "localPECreateiConfigure: Error creating Un-mute display timer", false},
    {"DisplayQueueObject", [] { core_doubles::FailNth(Fault::MemAlloc, 2); },
     "Error creating PE Display MessageQ", false},
    {"DisplayQueueSetUp", [] { core_doubles::FailNth(Fault::MsgQCreate, 1); },
     "Error creating PE Display MessageQ", false},
    {"CecMutex", [] { core_doubles::FailNth(Fault::SemBCreate, 3); },
     "PECreateiConfigure -- Failed to create CEC mutex", false},
    {"CecTaskQueue", [] { core_doubles::FailNth(Fault::MsgQCreate, 3); },
     "Error creating PE CEC Task MessageQ", false},
    {"CecXmitQueue", [] { core_doubles::FailNth(Fault::MsgQCreate, 5); },
     "Error creating PE CEC Xmit MessageQ", false},
    {"CecTaskSpawnZero", [] { core_doubles::FailSpawn("PEiConfigCecTask", 0); },
     "Error spawning PE CEC event task", false},
    {"CecTaskSpawnInvalid", [] { core_doubles::FailSpawn("PEiConfigCecTask", OS_INVALID_HANDLE); },
     "Error spawning PE CEC event task", false},
    {"DisplayTaskSpawn", [] { core_doubles::FailSpawn("PEiConfigDisplayTask", OS_INVALID_HANDLE); },
     "Error spawning PE Display event task", true},
    {"AudioActionQueue", [] { core_doubles::FailNth(Fault::MsgQCreate, 7); },
     "Error creating audio output action processing message queue", true},
    {"AudioActionTaskSpawn", [] { core_doubles::FailSpawn("PEiConfigAudioOutputActionProcessingTask", 0); },
     "Error spawning PE audio output action processing task", true},
    {"PollingTaskSpawn",
     [] { core_doubles::FailSpawn("PEiConfigAudioOutputAudioPollingTask", OS_INVALID_HANDLE); },
     "Error spawning PE audio polling task", true},
};

class CreateStepTest : public CoreTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(CreateStepTest, AFailedStepUnwindsEverythingMadeBeforeIt) {
    ASSERT_TRUE(env_.Up());
    ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
    // The first creation has already moved the counters on. Without a fresh count, n = 1 would lie
    // in the past and the fault would not strike.
    core_doubles::Reset();
    const OS_ACCOUNTING before = Accounting();
    LogCapture log;

    GetParam().arm();
    EXPECT_EQ(PECreateiConfigure(pe()), PE_FAILURE);
    EXPECT_EQ(env_.peHandle()->hIConfigure, nullptr);
    // Tells which step failed. If the numbering in kSteps shifts, a creation that fails elsewhere
    // is caught here by the wrong message.
    EXPECT_TRUE(log.contains(GetParam().message)) << log.text();
    // The list holds successful spawns only, so a failing CEC spawn leaves it empty, while a
    // failing display spawn finds the CEC task in it.
    EXPECT_EQ(!core_doubles::Spawned().empty(), GetParam().tasksStarted);
    EXPECT_FALSE(standin::audio::OutputsOpen()) << "the unwinding closes the audio outputs";
    ExpectSameAccounting(Accounting(), before);
}

INSTANTIATE_TEST_SUITE_P(Steps, CreateStepTest, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// Every call of each kind that the creation makes, failed one at a time: the
// creation either fails and leaves nothing, or copes and gives a whole handle.
TEST_F(CreateTest, AFailureAtAnyCallLeavesNothingOrAWholeHandle) {
    ASSERT_TRUE(env_.Up());
    ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
    // AudioOpen is not in the list: the creation copes with that failure, and it has a test of its
    // own above.
    for (Fault kind : {Fault::MemAlloc, Fault::SemBCreate, Fault::SemBCreateNamed, Fault::MsgQCreate,
                       Fault::TimerCreate, Fault::TaskSpawn}) {
        core_doubles::Reset();
        // A run without faults counts the calls to go through. The count is read before the
        // delete, so it covers the creation alone.
        ASSERT_EQ(PECreateiConfigure(pe()), PE_SUCCESS);
        const u32 calls = core_doubles::Calls(kind);
        // With a count of 0 the loop below would not run and the kind would pass untested, for
        // instance if its double no longer saw the engine's calls.
        EXPECT_GT(calls, 0u) << "kind " << static_cast<int>(kind) << " is not counted";
        ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
        for (u32 n = 1; n <= calls; ++n) {
            SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << ", call " << n);
            core_doubles::Reset();
            // The third argument matters to TaskSpawn only: odd calls fail with 0 and even ones
            // with OS_INVALID_HANDLE, so both forms of a failed spawn occur. Spawn 1 returns 0,
            // spawn 2 the invalid handle.
            core_doubles::FailNth(kind, n, n % 2 ? 0 : OS_INVALID_HANDLE);
            const OS_ACCOUNTING before = Accounting();
            const u32 result = PECreateiConfigure(pe());
            if (result == PE_SUCCESS) {
                tagICONFIGUREHANDLE* h = config();
                ASSERT_NE(h, nullptr);
                // A creation that reports success must have these parts in spite of the failed
                // call; one missing here would mean a failure that was passed over.
                EXPECT_TRUE(h->displayTask && h->audioActionTask && h->audioPollingTask && h->displayQueue &&
                            h->unmuteTimer);
                EXPECT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
            } else {
                EXPECT_EQ(env_.peHandle()->hIConfigure, nullptr);
                // After a failed creation there is no configuration to delete, and the call still
                // has to succeed.
                EXPECT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
            }
            // Holds for both outcomes: whether the creation failed and unwound itself or was
            // deleted normally, the counts must be back where they were.
            ExpectSameAccounting(Accounting(), before);
        }
    }
}

}  // namespace
