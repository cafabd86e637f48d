// The interface over the real engine task: creation and deletion leave no
// task, timer, queue or semaphore behind (also when a step inside the engine
// fails), a second create leaves the first engine answering, commands reach
// "PbcEngineTask" and come back with its answers.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "runtime/attached_thread.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "decoder/standin_decode.h"
#include "dr/dr_base/dr.h"
#include "recorders/log_capture.h"
#include "doubles/os_faults_impl.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_app/pe_app.h"
#include "runtime/wait_until.h"

namespace {

using os_faults::Call;
using os_faults::Rule;

class PlayCtrlEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin::decode::ResetForTests());
        ASSERT_EQ(DRCreate(&dr_), 0);
        ASSERT_EQ(PECreate(&pe_, PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
    }
    void TearDown() override {
        if (PbcGetHandle()) {
            EXPECT_EQ(PlayCtrlDelete(), 0);
        }
        EXPECT_EQ(PEDelete(pe_), PE_SUCCESS);
        EXPECT_EQ(DRDelete(dr_), 0);
        leaks_.expectNothingLeft();
    }
    int Create() { return PlayCtrlCreate(dr_, pe_, nullptr, nullptr); }

    OsLeakCheck leaks_;
    void* dr_ = nullptr;
    void* pe_ = nullptr;
};

constexpr u32 kNoSound = 255;

TEST_F(PlayCtrlEngineTest, CreateAndDeleteLeaveNothingBehind) {
    OsLeakCheck engine;
    ASSERT_EQ(Create(), 0);
    EXPECT_EQ(PlayCtrlDelete(), 0);
    EXPECT_EQ(PbcGetHandle(), nullptr);
    engine.expectNothingLeft();
    // The engine can be made again once it is gone.
    ASSERT_EQ(Create(), 0);
}

TEST_F(PlayCtrlEngineTest, FailureInsideTheEngineUnwindsEverything) {
    for (const Rule& rule :
         {Rule{Call::Spawn, 1, 0, -1, "PbcEngineTask"}, Rule{Call::MsgQ, 1}, Rule{Call::SemB, 1, 0, 0}}) {
        OsLeakCheck engine;
        LogCapture log;
        os_faults::Arm(rule);
        EXPECT_EQ(Create(), -1);
        EXPECT_TRUE(os_faults::Disarm());
        EXPECT_TRUE(log.contains("PlayCtrlCreate: Failure creating pbc engine core module!")) << log.text();
        EXPECT_EQ(PbcGetHandle(), nullptr);
        engine.expectNothingLeft();
    }
}

TEST_F(PlayCtrlEngineTest, SecondCreateLeavesTheFirstEngineAnswering) {
    ASSERT_EQ(Create(), 0);
    tagPBC_HANDLE* first = PbcGetHandle();
    EXPECT_EQ(Create(), -1);
    EXPECT_EQ(PbcGetHandle(), first);
    EXPECT_EQ(PlayCtrlWaitForSound(kNoSound), 0);
}

TEST_F(PlayCtrlEngineTest, CommandsComeBackWithTheEnginesAnswer) {
    ASSERT_EQ(Create(), 0);
    tagPBC_HANDLE* h = PbcGetHandle();
    // The button-sound wait runs on the engine task and answers 0.
    EXPECT_EQ(PlayCtrlWaitForSound(kNoSound), 0);
    // Commands that only queue return at once.
    EXPECT_EQ(PlayCtrlPopUpOff(), 0);
    EXPECT_EQ(PlayCtrlResetUserTimeout(), 0);
    // No wrapper posts code 14 or a code beyond the table; the engine refuses both.
    for (u32 code : {14u, 53u, 200u}) EXPECT_EQ(PbcEngineProcessCmd(h, code, 0, 0, 0, true), -1) << code;
    EXPECT_EQ(PlayCtrlWaitForSound(kNoSound), 0);
}

TEST_F(PlayCtrlEngineTest, CallersSemaphoreSerialisesTwoThreads) {
    ASSERT_EQ(Create(), 0);
    ASSERT_EQ(PlayCtrlTakeSemaphore(), 0);
    std::atomic<bool> taken{false};
    std::atomic<bool> done{false};
    auto other = std::make_unique<AttachedThread>("semaphore caller", [&] {
        EXPECT_EQ(PlayCtrlTakeSemaphore(), 0);
        taken = true;
        EXPECT_EQ(PlayCtrlGiveSemaphore(), 0);
        done = true;
    });
    (void)OS_TaskDelayMsec(50);
    EXPECT_FALSE(taken.load());
    EXPECT_EQ(PlayCtrlGiveSemaphore(), 0);
    // Waited for through the OS layer, which runs the other thread meanwhile.
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    EXPECT_TRUE(taken.load());
    other.reset();
}

TEST_F(PlayCtrlEngineTest, StyleCommandsWaitForTheTextSubtitlePrefill) {
    ASSERT_EQ(Create(), 0);
    tagPBC_HANDLE* h = PbcGetHandle();
    h->prefillPending[3] = 1;
    std::atomic<bool> returned{false};
    auto caller = std::make_unique<AttachedThread>("style caller", [&] {
        (void)PlayCtrlGetNumberOfTextSubtitleStyles();
        returned = true;
    });
    (void)OS_TaskDelayMsec(250);
    EXPECT_FALSE(returned.load()) << "posted while the text subtitles were still prefilling";
    h->prefillPending[3] = 0;
    EXPECT_TRUE(WaitUntil([&] { return returned.load(); }));
    caller.reset();
}

}  // namespace
