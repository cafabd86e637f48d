// "HdmvModTask" over the command processor and a register file, without the
// playback engine (its calls are the doubles' answers): creation and its
// failures, the button-program pool, the statuses as events, button
// programs while the movie program waits, and a terminate that drops what
// is queued behind it.
#include <optional>

#include "runtime/attached_thread.h"
#include "core/bdrom/hdmvmod/cmdproc.h"
#include "hdmvmod_fixture.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "doubles/os_faults.h"
#include "recorders/os_leak_check.h"
#include "rigs/playctrl_handle_fixture.h"

namespace hdmvtest {
namespace {

class HdmvModuleTask : public ::testing::Test {
protected:
    void SetUp() override {
        hdmvdoubles::Reset(false);
        leaks_.emplace();
        ASSERT_EQ(MvObjCreate(), 0);
        const std::vector<u8> file = FileBytes(HdmvProgTree() + "/BDMV/MovieObject.bdmv");
        ASSERT_FALSE(file.empty()) << HdmvProgTree() << " (made by the fixtures target)";
        ASSERT_EQ(MvObjLoadFromBytes(std::span<const u8>(file), std::nullopt), 0);
        ASSERT_EQ(*MvObjGetNumberOfMvObjs(), kObjectCount);
        playctrl_.emplace();
        ASSERT_EQ(HdmvModInitialize(Events::OnEvent, &events_), 0);
    }
    void TearDown() override {
        if (hHdmvMod) {
            EXPECT_EQ(HdmvModUninitialize(), 0);
        }
        EXPECT_EQ(hCmdProc, nullptr);
        playctrl_.reset();
        EXPECT_EQ(MvObjDelete(), 0);
        leaks_->expectNothingLeft();
    }
    // Waits until the movie program waits on its play command.
    void LoadWaiting() {
        ASSERT_EQ(HdmvModLoadMobj(kPlayAndGoOn, 1), 0);
        ASSERT_NO_FATAL_FAILURE(hdmvdoubles::Sync());
        EXPECT_EQ(HdmvModGetState(), 1u);
        EXPECT_EQ(HdmvModGetNavCmdID(), 1u);
    }

    std::optional<OsLeakCheck> leaks_;
    std::optional<PlayCtrlHandle> playctrl_;
    LogCapture log_;
    Events events_;
};

TEST_F(HdmvModuleTask, ASecondInitialisationIsRefusedAndTheFirstModuleGoesOn) {
    tagHDMVMOD_HANDLE* first = hHdmvMod;
    EXPECT_EQ(HdmvModInitialize(Events::OnEvent, nullptr), -1);
    EXPECT_TRUE(log_.contains("HdmvModInitialize: Already created!"));
    EXPECT_EQ(hHdmvMod, first);
    // No SetNVTimer has run: the timer names object 0, and reports it while
    // no program is active.
    EXPECT_EQ(HdmvModGetState(), 0u);
    ASSERT_EQ(HdmvModNavTimerExpire(), 0);
    ASSERT_TRUE(events_.WaitFor(1));
    EXPECT_EQ(events_.All(), (std::vector<Event>{{HDMVMOD_EVENT_JUMP_OBJECT, 0}}));
    EXPECT_EQ(HdmvModGetState(), 0u);
}

TEST_F(HdmvModuleTask, EachFailedCreationStepLogsItsLineAndLeavesNothing) {
    ASSERT_EQ(HdmvModUninitialize(), 0);
    struct Step {
        os_faults::Rule rule;
        const char* line;
    };
    const Step steps[] = {
        {{.call = os_faults::Call::MemAlloc, .size = sizeof(tagHDMVMOD_HANDLE)},
         "HdmvModInitialize: Failure creating local handle!"},
        {{.call = os_faults::Call::MemAlloc, .size = kHdmvModPoolBytes},
         "HdmvModInitialize: memPool creation failed!"},
        {{.call = os_faults::Call::SemB, .initial = 0}, "HdmvModInitialize: Failure creating semaphore!"},
        {{.call = os_faults::Call::MsgQ}, "HdmvModInitialize: Failure creating msg queue!"},
        {{.call = os_faults::Call::Spawn, .name = "HdmvModTask", .failWith = 0xFFFFFFFF},
         "HdmvModInitialize: Failure spawning task!"},
        {{.call = os_faults::Call::MemAlloc, .size = sizeof(tagCMDPROC_HANDLE)},
         "HdmvModInitialize: Failure initializing command processor!"},
    };
    for (const Step& s : steps) {
        const OsLeakCheck leaks;
        log_.clear();
        os_faults::Arm(s.rule);
        EXPECT_EQ(HdmvModInitialize(Events::OnEvent, &events_), -1) << s.line;
        EXPECT_TRUE(os_faults::Disarm()) << s.line;
        EXPECT_EQ(log_.count(s.line), 1u) << log_.text();
        EXPECT_FALSE(log_.contains("Not initialized!")) << log_.text();
        EXPECT_EQ(hHdmvMod, nullptr);
        EXPECT_EQ(hCmdProc, nullptr);
        leaks.expectNothingLeft();
    }
    EXPECT_EQ(HdmvModInitialize(Events::OnEvent, &events_), 0);
}

TEST_F(HdmvModuleTask, ThePoolHoldsTwoOfTheLargestButtonProgramsAndRefusesLargerOnes) {
    tagMVOBJ_NAV_COMMAND* over = nullptr;
    EXPECT_EQ(HdmvModAllocBobjBuffer(&over, kHdmvModMaxButtonCommands + 1), -3);
    EXPECT_EQ(over, nullptr);
    tagMVOBJ_NAV_COMMAND* a = nullptr;
    tagMVOBJ_NAV_COMMAND* b = nullptr;
    tagMVOBJ_NAV_COMMAND* c = nullptr;
    ASSERT_EQ(HdmvModAllocBobjBuffer(&a, kHdmvModMaxButtonCommands), 0);
    ASSERT_EQ(HdmvModAllocBobjBuffer(&b, 1), 0);
    EXPECT_EQ(HdmvModAllocBobjBuffer(&c, 1), -1) << "the pool is exhausted";
    EXPECT_TRUE(log_.contains("HdmvModAllocBobjBuffer: Failure allocating buffer!"));
    // Both buffers lie in the pool and do not overlap.
    EXPECT_GE(reinterpret_cast<u8*>(a), hHdmvMod->poolBuffer);
    EXPECT_LE(reinterpret_cast<u8*>(b) + kHdmvModMaxButtonCommands * 12,
              hHdmvMod->poolBuffer + kHdmvModPoolBytes);
    EXPECT_GE(std::abs(reinterpret_cast<u8*>(a) - reinterpret_cast<u8*>(b)), 3060);
    EXPECT_EQ(HdmvModFreeBobjBuffer(a), 0);
    ASSERT_EQ(HdmvModAllocBobjBuffer(&c, kHdmvModMaxButtonCommands), 0);
    EXPECT_EQ(HdmvModFreeBobjBuffer(b), 0);
    EXPECT_EQ(HdmvModFreeBobjBuffer(c), 0);

    // A program one command too long is refused before it reaches the task.
    LoadWaiting();
    tagMVOBJ_NAV_COMMAND* program = PoolProgram({Move(5, 7)});
    EXPECT_EQ(HdmvModProcessBobj(program, kHdmvModMaxButtonCommands + 1, 1, program), -3);
    EXPECT_EQ(HdmvModTerminateMobj(), 0);
    EXPECT_TRUE(hdmvdoubles::StepsOf("complete").empty());
    EXPECT_EQ(Gpr(5), 0u);
    EXPECT_EQ(HdmvModFreeBobjBuffer(program), 0);
}

// Each movie object's end as the module manager hears it; a hand-over
// leaves the module busy until the manager terminates the object.
TEST_F(HdmvModuleTask, MovieProgramStatusesReachTheCallbackAsEvents) {
    struct Case {
        u32 object;
        std::vector<Event> events;
        u32 busy;
        const char* line;  // logged on the way, or null
    };
    const Case cases[] = {
        {kJumpObject3, {{HDMVMOD_EVENT_JUMP_OBJECT, 3}}, 1, nullptr},
        {kJumpTitle2, {{HDMVMOD_EVENT_JUMP_TITLE, 2}}, 1, nullptr},
        {kCallObject4, {{HDMVMOD_EVENT_CALL_OBJECT, 4}}, 1, nullptr},
        {kCallTitle1, {{HDMVMOD_EVENT_CALL_TITLE, 1}}, 1, nullptr},
        // No PSR backup is valid: the Resume is passed over and the program ends.
        {kResume, {{HDMVMOD_EVENT_PROGRAM_END, 0}}, 0, nullptr},
        // Without an engine the playlist does not start: a failed program ends.
        {kPlayAndGoOn, {{HDMVMOD_EVENT_PROGRAM_END, 0}}, 0, "HdmvModEvaluateStatus: error!"},
        {kObjectCount, {}, 0, "HdmvModTask: Failed to get navcmds from database!"},
    };
    for (const Case& c : cases) {
        Events events;
        ASSERT_EQ(HdmvModUninitialize(), 0);
        ASSERT_EQ(HdmvModInitialize(Events::OnEvent, &events), 0);
        log_.clear();
        ASSERT_EQ(HdmvModProcessMobj(c.object), 0);
        // The terminate comes behind the program: its result tells whether
        // the program was still active.
        const i32 terminated = HdmvModTerminateMobj();
        EXPECT_EQ(events.All(), c.events) << "object " << c.object;
        EXPECT_EQ(terminated, c.busy ? 0 : -1) << "object " << c.object;
        if (c.line) {
            EXPECT_TRUE(log_.contains(c.line)) << "object " << c.object << "\n" << log_.text();
        }
        EXPECT_EQ(HdmvModGetState(), 0u);
    }
}

TEST_F(HdmvModuleTask, AHandOverKeepsTheModuleBusyUntilTerminated) {
    ASSERT_EQ(HdmvModProcessMobj(kCallObject4), 0);
    ASSERT_TRUE(events_.WaitFor(1));
    EXPECT_EQ(HdmvModGetState(), 1u);
    EXPECT_EQ(HdmvModTerminateMobj(), 0);
    EXPECT_EQ(HdmvModGetState(), 0u);
}

TEST_F(HdmvModuleTask, ALoopOf51200CommandsEndsAfterItsPauses) {
    const u64 start = OS_GetTicks64();
    ASSERT_EQ(HdmvModProcessMobj(kLoop), 0);
    ASSERT_TRUE(events_.WaitFor(1, 600000));
    EXPECT_EQ(events_.All(), (std::vector<Event>{{HDMVMOD_EVENT_PROGRAM_END, 0}}));
    EXPECT_EQ(Gpr(2), kLoopRounds);
    // 51 pauses of 10 ms: one after every 1001 commands.
    EXPECT_GE(OS_GetTicks64() - start, 51u * 10000u);
    EXPECT_EQ(HdmvModGetState(), 0u);
}

TEST_F(HdmvModuleTask, AButtonProgramRunsAfterItsSoundAndCompletesItsActivationUnderTheSemaphore) {
    LoadWaiting();
    int activation = 0;
    ASSERT_EQ(HdmvModProcessBobj(PoolProgram({Move(5, 7)}), 1, 0x103, &activation), 0);
    EXPECT_EQ(HdmvModTerminateMobj(), 0);
    EXPECT_EQ(Gpr(5), 7u);
    const std::vector<hdmvdoubles::Step> steps = hdmvdoubles::Steps();
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[0].call, "sound");
    EXPECT_EQ(steps[0].value, 3u) << "the sound id's low 8 bits";
    EXPECT_EQ(steps[1].call, "complete");
    EXPECT_EQ(steps[1].value, reinterpret_cast<uintptr_t>(&activation));
    EXPECT_TRUE(steps[1].semaphoreHeld);
    EXPECT_TRUE(events_.All().empty()) << "a button program that ends reports nothing";
    EXPECT_TRUE(PoolIsWhole());
}

TEST_F(HdmvModuleTask, AButtonProgramWithoutCommandsOnlyCompletesItsActivation) {
    LoadWaiting();
    int activation = 0;
    ASSERT_EQ(HdmvModProcessBobj(nullptr, 0, 1, &activation), 0);
    EXPECT_EQ(HdmvModTerminateMobj(), 0);
    const std::vector<hdmvdoubles::Step> steps = hdmvdoubles::Steps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0].call, "complete");
    EXPECT_EQ(steps[0].value, reinterpret_cast<uintptr_t>(&activation));
    EXPECT_TRUE(steps[0].semaphoreHeld);
    EXPECT_TRUE(hdmvdoubles::StepsOf("sound").empty());
}

TEST_F(HdmvModuleTask, AButtonProgramsHandOverAndPlaylistStopReachTheMovieProgram) {
    // A jump ends the button program with its event.
    LoadWaiting();
    ASSERT_EQ(HdmvModProcessBobj(PoolProgram({Nop(), Jump(1, 2)}), 2, 0, nullptr), 0);
    ASSERT_TRUE(events_.WaitFor(1));
    EXPECT_EQ(events_.All(), (std::vector<Event>{{HDMVMOD_EVENT_JUMP_TITLE, 2}}));
    EXPECT_EQ(HdmvModTerminateMobj(), 0);

    // A TerminatePL continues the movie program at once after its play
    // command: Move r0 2, then its end.
    LoadWaiting();
    ASSERT_EQ(HdmvModProcessBobj(PoolProgram({TerminatePL()}), 1, 0, nullptr), 0);
    ASSERT_TRUE(events_.WaitFor(2));
    // The end passes on the status parameter the task keeps: the jump's title.
    EXPECT_EQ(events_.All()[1], (Event{HDMVMOD_EVENT_PROGRAM_END, 2}));
    EXPECT_EQ(Gpr(0), 2u);
    EXPECT_EQ(HdmvModGetState(), 0u);
    EXPECT_TRUE(PoolIsWhole());
}

// The terminate comes while the task waits for a button sound; what is
// queued behind it is dropped, and each dropped button program still
// completes its activation under the semaphore and gives its buffer back.
TEST_F(HdmvModuleTask, ATerminateDropsWhatIsQueuedAndCompletesTheDroppedActivations) {
    LoadWaiting();
    int running = 0, dropped = 0, empty = 0;
    hdmvdoubles::CloseSoundGate();
    ASSERT_EQ(HdmvModProcessBobj(PoolProgram({Nop()}), 1, 0, &running), 0);
    ASSERT_TRUE(WaitUntil(hdmvdoubles::SoundGateHolds));
    std::optional<i32> terminated;
    {
        AttachedThread manager("ModMgrTask", [&] { terminated = HdmvModTerminateMobj(); });
        ASSERT_TRUE(WaitUntil([] { return OS_MsgQNumMsgs(hHdmvMod->queue) == 1; }));
        ASSERT_EQ(HdmvModPlaybackComplete(), 0);
        ASSERT_EQ(HdmvModProcessBobj(PoolProgram({Move(6, 1)}), 1, 2, &dropped), 0);
        ASSERT_EQ(HdmvModProcessBobj(nullptr, 0, 0, &empty), 0);
        hdmvdoubles::OpenSoundGate();
    }
    EXPECT_EQ(terminated, 0);
    std::vector<uintptr_t> completed;
    for (const hdmvdoubles::Step& s : hdmvdoubles::StepsOf("complete")) {
        completed.push_back(s.value);
        EXPECT_TRUE(s.semaphoreHeld);
    }
    EXPECT_EQ(completed.size(), 3u);
    EXPECT_EQ(completed[0], reinterpret_cast<uintptr_t>(&running));
    EXPECT_NE(std::find(completed.begin(), completed.end(), reinterpret_cast<uintptr_t>(&dropped)),
              completed.end());
    EXPECT_NE(std::find(completed.begin(), completed.end(), reinterpret_cast<uintptr_t>(&empty)),
              completed.end());
    EXPECT_EQ(hdmvdoubles::StepsOf("sound").size(), 1u) << "no dropped program waits for its sound";
    EXPECT_EQ(hdmvdoubles::StepsOf("stop").size(), 1u) << "the waiting program's playlist stops";
    EXPECT_EQ(Gpr(6), 0u) << "the dropped program never ran";
    EXPECT_TRUE(events_.All().empty()) << "the dropped playback complete went nowhere";
    EXPECT_FALSE(log_.contains("CmdProcPlaybackComplete")) << log_.text();
    EXPECT_EQ(HdmvModGetState(), 0u);
    EXPECT_TRUE(PoolIsWhole());
}

TEST_F(HdmvModuleTask, SuspendNeedsAPlaceForTheResumeInformation) {
    EXPECT_EQ(HdmvModSuspendMobj(nullptr), -2);
    ASSERT_EQ(HdmvModProcessMobj(kCallBetweenWrites), 0);
    u32 info = 0xDEADBEEF;
    EXPECT_EQ(HdmvModSuspendMobj(&info), 0);
    EXPECT_EQ(info, 1u) << "the CallObject's index";
    EXPECT_EQ(HdmvModGetState(), 0u);
}

}  // namespace
}  // namespace hdmvtest
