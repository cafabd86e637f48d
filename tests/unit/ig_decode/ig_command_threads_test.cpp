// The IG command messenger on the real clock: what igProcCmd returns for a
// waiting and a queued sender, that bodies run on "IGMessengerTask" one at a
// time, and that every command is destroyed whatever became of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "ig_decode/api/ig_command.h"
#include "ig_rig.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "runtime/wait_until.h"

namespace {

// What the probe commands of one test saw.
struct Probe {
    std::atomic<u32> inside{0};
    std::atomic<u32> mostInside{0};
    std::atomic<u32> runs{0};
    std::atomic<u32> destroyed{0};
    std::atomic<bool> offTheMessenger{false};
    u32 gate = 0;  // a semaphore the body waits for; 0: none
};

// A command of the test's own; `marks` false stands for a body that never
// got to run its renderer call.
class ProbeCommand : public IGCommand {
public:
    ProbeCommand(tag_IGInfo* info, Probe& probe, u32 answer, bool marks = true)
        : IGCommand(info), probe_(probe), answer_(answer), marks_(marks) {}
    ~ProbeCommand() override { ++probe_.destroyed; }
    void operator()() override {
        if (marks_) executed = 1;
        char name[32] = {};
        OS_TaskNameSelf(name, sizeof name);
        if (std::strcmp(name, "IGMessengerTask") != 0) probe_.offTheMessenger = true;
        const u32 now = ++probe_.inside;
        u32 most = probe_.mostInside;
        while (now > most && !probe_.mostInside.compare_exchange_weak(most, now)) {
        }
        if (probe_.gate)
            (void)OS_SemTakeMsec(probe_.gate, 10000);
        else
            OS_TaskDelayMsec(1);
        --probe_.inside;
        ++probe_.runs;
        if (marks_) result = answer_;
    }

private:
    Probe& probe_;
    u32 answer_;
    bool marks_;
};

TEST(IgCommand, WaitingSenderGetsTheResultOfTheBodyRunOnTheMessenger) {
    IgRig rig;
    tag_IGInfo* ig = rig.make();
    ASSERT_NE(ig, nullptr);
    Probe probe;
    EXPECT_EQ(igProcCmd(ig, new ProbeCommand(ig, probe, IG_STATUS_NO_INTERFACE), true),
              IG_STATUS_NO_INTERFACE);
    EXPECT_EQ(probe.runs, 1u);
    EXPECT_FALSE(probe.offTheMessenger);
    EXPECT_EQ(probe.destroyed, 1u);
}

TEST(IgCommand, QueuedSenderReturnsBeforeTheBodyRuns) {
    IgRig rig;
    tag_IGInfo* ig = rig.make();
    ASSERT_NE(ig, nullptr);
    Probe probe;
    probe.gate = OS_SemBCreate(0, 0);
    // The body's own failure never reaches a queued sender.
    EXPECT_EQ(igProcCmd(ig, new ProbeCommand(ig, probe, IG_STATUS_FAILURE), false), IG_STATUS_OK);
    EXPECT_EQ(probe.runs, 0u);
    EXPECT_EQ(probe.destroyed, 0u) << "the messenger holds the queued command";
    OS_SemGive(probe.gate);
    EXPECT_TRUE(WaitUntil([&] { return probe.destroyed == 1; }));
    EXPECT_EQ(probe.runs, 1u);
    EXPECT_FALSE(probe.offTheMessenger);
    OS_SemDelete(probe.gate);
}

TEST(IgCommand, CommandThatDidNotRunFails) {
    IgRig rig;
    tag_IGInfo* ig = rig.make();
    ASSERT_NE(ig, nullptr);
    Probe probe;
    LogCapture log;
    EXPECT_EQ(igProcCmd(ig, new ProbeCommand(ig, probe, IG_STATUS_OK, false), true), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("igProcCmd, ")) << log.text();
    EXPECT_TRUE(log.contains(": Failed to process command")) << log.text();
    EXPECT_EQ(probe.destroyed, 1u);

    // Without a messenger nothing runs, and the command is not left behind.
    log.clear();
    CommandMessenger<u32>* messenger = ig->messenger;
    ig->messenger = nullptr;
    for (const bool wait : {true, false})
        EXPECT_EQ(igProcCmd(ig, new ProbeCommand(ig, probe, IG_STATUS_OK), wait), IG_STATUS_FAILURE);
    ig->messenger = messenger;
    EXPECT_EQ(probe.runs, 1u);
    EXPECT_EQ(probe.destroyed, 3u);
    EXPECT_TRUE(log.contains(": No messenger to process the command")) << log.text();

    EXPECT_EQ(igProcCmd(ig, nullptr, true), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains(": Failed to get command interface")) << log.text();
}

struct Sender {
    tag_IGInfo* ig;
    Probe* probe;
    u32 answer;
    std::atomic<u32> wrong{0};
};

constexpr u32 kCommandsEach = 25;

u32 SendMany(void* argument) {
    auto* sender = static_cast<Sender*>(argument);
    for (u32 i = 0; i < kCommandsEach; ++i)
        if (igProcCmd(sender->ig, new ProbeCommand(sender->ig, *sender->probe, sender->answer), true) !=
            sender->answer)
            ++sender->wrong;
    return 0;
}

TEST(IgCommand, TwoWaitingSendersNeverOverlap) {
    IgRig rig;
    tag_IGInfo* ig = rig.make();
    ASSERT_NE(ig, nullptr);
    Probe probe;
    Sender first{ig, &probe, IG_STATUS_OK};
    Sender second{ig, &probe, IG_STATUS_NOTHING};
    const u32 a = OS_TaskSpawnParam("IgSenderA", 100, 65536, &SendMany, &first);
    const u32 b = OS_TaskSpawnParam("IgSenderB", 100, 65536, &SendMany, &second);
    ASSERT_NE(a, OS_INVALID_HANDLE);
    ASSERT_NE(b, OS_INVALID_HANDLE);
    OS_TaskJoin(a);
    OS_TaskJoin(b);
    OS_TaskDelete(a);
    OS_TaskDelete(b);
    EXPECT_EQ(probe.runs, 2 * kCommandsEach);
    EXPECT_EQ(probe.mostInside, 1u);
    EXPECT_EQ(first.wrong, 0u) << "each sender gets its own command's result";
    EXPECT_EQ(second.wrong, 0u);
    EXPECT_FALSE(probe.offTheMessenger);
    EXPECT_EQ(probe.destroyed, 2 * kCommandsEach);
}

}  // namespace
