// A USB medium that goes while the engine is being taken down (shutdown, or
// the unwind of a failed Initialize) must not hold the teardown: the USB task
// reports the change to the command task and waits for it, so it has to end
// while that task still runs. The command task is held in a standby (the
// power stand-in waits for a wake), which keeps the teardown in the window
// where the notice arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/metanav/engine/metanav.h"
#include "core_doubles.h"
#include "recorders/log_capture.h"
#include "engine/metanav_env.h"
#include "ntfy/ntfy.h"
#include "os/os.h"

namespace {

constexpr const char* kDevice = "/dev/sda1";
constexpr const char* kUsbPath = "/mnt/removable/usba";

// A function run on an OS task of its own.
class Job {
public:
    Job(const char* name, std::function<void()> fn) : fn_(std::move(fn)) {
        task_ = OS_TaskSpawnParam(name, 128, 0x10000, &Job::Entry, this, 0);
    }
    ~Job() { Join(); }
    bool Started() const { return task_ != 0 && task_ != OS_INVALID_HANDLE; }
    bool Done() const { return done_.load(); }
    void Join() {
        if (!Started()) return;
        (void)OS_TaskJoin(task_);
        (void)OS_TaskDelete(task_);
        task_ = 0;
    }

private:
    static u32 Entry(void* self) {
        auto* job = static_cast<Job*>(self);
        job->fn_();
        job->done_ = true;
        return 0;
    }
    std::function<void()> fn_;
    u32 task_ = 0;
    std::atomic<bool> done_{false};
};

// A teardown that hangs leaves tasks blocked for good: the test says so and
// the binary ends, rather than running on beside them.
void JoinOrEnd(Job& job, const char* what) {
    if (!WaitUntil([&] { return job.Done(); }, 30000)) {
        ADD_FAILURE() << what << " did not complete";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    job.Join();
}

size_t StandbyRequests() {
    const auto all = standin::powerdev::Requests();
    return static_cast<size_t>(std::count_if(
        all.begin(), all.end(), [](const PowerRequest& r) { return r.request == POWER_GO_STANDBY; }));
}

// Lets every other task run until it waits.
void Settle() { (void)OS_TaskDelayMsec(100); }

enum class Teardown { Shutdown, Unwind };
// When the unmount comes: while the teardown waits for the held command task
// to take its first record, or once it has gone on to end the tasks.
enum class Unmount { WhileTheTaskIsHeld, AfterTheTasksAreToldToEnd };

struct TeardownCase {
    const char* name;
    Teardown teardown;
    Unmount unmount;
};

class MetaNavTeardownWithUnmount : public ::testing::TestWithParam<TeardownCase> {
protected:
    void SetUp() override {
        coretest::Reset();
        NtfyReset();
    }
    void TearDown() override {
        coretest::Reset();
        NtfyReset();
    }
};

TEST_P(MetaNavTeardownWithUnmount, CompletesAndLeavesNothing) {
    const TeardownCase& c = GetParam();
    MetaNavEnv env;
    LogCapture log;
    // Drowsy from construction: a standby is carried out at once.
    MetaNavEnv::Options options{.env = {{"FORCE_BOOTUP_TO_FULLPOWER_NO_STANDBY", "y"}}};
    options.initialize = c.teardown == Teardown::Shutdown;
    ASSERT_EQ(env.Up(options), 0u);
    cMetaNav* const engine = env.Release();

    if (c.teardown == Teardown::Shutdown) {
        ASSERT_EQ(NtfyPostMount(kDevice, kUsbPath), NTFY_OK);
        ASSERT_TRUE(env.WaitForEvent(USR_EVENT_MEDIUM_FORMATS));
        Job host("HostStandby", [engine] { (void)engine->CommandHandler(ZEBU_COMMAND_STANDBY, 0); });
        ASSERT_TRUE(WaitUntil([] { return standin::powerdev::StandbyWaiting(); }));
        Job deleter("HostDelete", [engine] { delete engine; });
        Settle();  // the stop of the shutdown waits behind the standby
        if (c.unmount == Unmount::AfterTheTasksAreToldToEnd) {
            // A second standby is taken right after the stop, so the command
            // task is held again while the shutdown ends the tasks.
            Job again("HostStandby2", [engine] { (void)engine->CommandHandler(ZEBU_COMMAND_STANDBY, 0); });
            Settle();
            standin::powerdev::Wake(POWER_EVENT_TIMER);
            ASSERT_TRUE(WaitUntil(
                [] { return StandbyRequests() == 2 && standin::powerdev::StandbyWaiting(); }));
            Settle();
            ASSERT_EQ(NtfyPostUnmount(kDevice, kUsbPath), NTFY_OK);
            Settle();
            standin::powerdev::Wake(POWER_EVENT_TIMER);
            again.Join();
        } else {
            ASSERT_EQ(NtfyPostUnmount(kDevice, kUsbPath), NTFY_OK);
            Settle();
            standin::powerdev::Wake(POWER_EVENT_TIMER);
        }
        JoinOrEnd(deleter, "the shutdown");
        host.Join();
    } else {
        // Initialize fails at its last required step, with the medium's tasks
        // up, while a standby holds the command task.
        const bool early = c.unmount == Unmount::WhileTheTaskIsHeld;
        coretest::FailStreamCtrlCreate([engine, early] {
            (void)engine->SendLocalCommand(cMetaNav::SIMPLECMD_PROCESS, 0, ZEBU_COMMAND_STANDBY, 0, 0, 0,
                                           nullptr, 0);
            (void)WaitUntil([] { return standin::powerdev::StandbyWaiting(); });
            if (early) {
                (void)NtfyPostUnmount(kDevice, kUsbPath);
                Settle();
            }
        });
        std::atomic<u32> result{2};
        Job init("HostInit", [engine, &result] { result = engine->Initialize(tag_METANAV_INIT_STRUCT{}); });
        ASSERT_TRUE(WaitUntil([] { return coretest::StreamCtrlCreateFailed(); }));
        Settle();  // the unwind goes as far as it can
        if (!early) {
            ASSERT_EQ(NtfyPostUnmount(kDevice, kUsbPath), NTFY_OK);
            Settle();
        }
        standin::powerdev::Wake(POWER_EVENT_TIMER);
        JoinOrEnd(init, "the unwind");
        EXPECT_EQ(result.load(), 1u);
        EXPECT_TRUE(log.contains("Initialize() --  PECreateiStreamCtrl FAILED"));
        delete engine;
    }

    // A change that was reported reached the command task.
    EXPECT_FALSE(log.contains("NotifyMediumStateChange failed")) << log.text();
    env.Down();
    env.ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MetaNavTeardownWithUnmount,
    ::testing::Values(
        TeardownCase{"ShutdownUnmountWhileTheTaskIsHeld", Teardown::Shutdown, Unmount::WhileTheTaskIsHeld},
        TeardownCase{"ShutdownUnmountAfterTheTasksAreToldToEnd", Teardown::Shutdown,
                     Unmount::AfterTheTasksAreToldToEnd},
        TeardownCase{"UnwindUnmountWhileTheTaskIsHeld", Teardown::Unwind, Unmount::WhileTheTaskIsHeld},
        TeardownCase{"UnwindUnmountAfterTheTasksAreToldToEnd", Teardown::Unwind,
                     Unmount::AfterTheTasksAreToldToEnd}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
