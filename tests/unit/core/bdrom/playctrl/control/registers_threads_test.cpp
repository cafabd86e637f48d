// The register file used from several threads at once, as the engine task,
// the module manager, the navigation commands and BD-J threads use it: the
// exported calls, lock-free single reads, bulk images and read-modify-write
// sequences under the register lock.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "runtime/attached_thread.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"

namespace {

constexpr int kRounds = 2000;

TEST(RegistersThreads, ConcurrentAccessKeepsEveryUpdate) {
    LogCapture log;
    PlayCtrlHandle handle;
    constexpr u32 kCounter = 9;   // read-modify-write under the lock, as the nav tick does
    constexpr u32 kWritten = 30;  // a register each writer owns: 30 + writer
    ASSERT_EQ(PlayCtrlSetPSR(kCounter, 0), 0);
    std::atomic<bool> torn{false};
    std::vector<std::unique_ptr<AttachedThread>> threads;
    for (u32 w = 0; w < 3; ++w) {
        threads.push_back(std::make_unique<AttachedThread>("register writer", [w] {
            for (int i = 0; i < kRounds; ++i) {
                {
                    PbcRegisterLock lock{*PbcGetHandle()};
                    u32 value = 0;
                    (void)PbcRegGetPSR(kCounter, &value);
                    (void)PbcRegSetPSR(kCounter, value + 1);
                }
                (void)PlayCtrlSetPSR(kWritten + w, 0x01010101u * static_cast<u32>(i & 0xFF));
                (void)PlayCtrlSetGPR(w * 1000 + static_cast<u32>(i % 1000), static_cast<u32>(i));
            }
        }));
    }
    // Readers: unlocked single reads and whole images must only ever see
    // whole values a writer wrote.
    threads.push_back(std::make_unique<AttachedThread>("register reader", [&] {
        for (int i = 0; i < kRounds; ++i) {
            for (u32 w = 0; w < 3; ++w) {
                u32 value = 0;
                (void)PbcRegGetPSR(kWritten + w, &value);
                if (value % 0x01010101u != 0) torn = true;
            }
        }
    }));
    threads.push_back(std::make_unique<AttachedThread>("register images", [&] {
        std::vector<u8> psr(kPbcPsrImageBytes), gpr(kPbcGprImageBytes);
        for (int i = 0; i < kRounds / 10; ++i) {
            EXPECT_EQ(PlayCtrlCopyAllPSR(psr.data(), psr.size()), 0);
            EXPECT_EQ(PlayCtrlCopyAllGPR(gpr.data(), gpr.size()), 0);
            (void)PlayCtrlStoreBackupPSR();
            (void)PlayCtrlIsPSRBackupValid();
            (void)PlayCtrlClearBackupPSR();
        }
    }));
    threads.clear();
    EXPECT_FALSE(torn.load());
    EXPECT_EQ(Psr(kCounter), 3u * kRounds) << "an update under the lock was lost";
    for (u32 w = 0; w < 3; ++w) {
        u32 value = 0;
        ASSERT_EQ(PlayCtrlGetGPR(w * 1000 + 999, &value), 0);
        EXPECT_EQ(value, static_cast<u32>(kRounds - 1));
    }
    EXPECT_EQ(PlayCtrlClearAllGPR(), 0);
}

}  // namespace
