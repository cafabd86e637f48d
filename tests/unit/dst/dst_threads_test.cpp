// The API from two callers' threads against the running task, on the real
// clock: the DivX consumer's thread feeding packets and showing or hiding,
// stream control's thread closing and reopening.
#include <gtest/gtest.h>

#include <atomic>

#include "dst_rig.h"
#include "runtime/wait_until.h"

namespace {

struct Callers {
    void* dst = nullptr;
    DST_OPEN_SETTINGS* settings = nullptr;
    std::vector<std::vector<u8>> packets;
    std::atomic<bool> stop{false};
    std::atomic<u32> fed{0};
    std::atomic<u32> reopened{0};
};

u32 Feed(void* argument) {
    auto* c = static_cast<Callers*>(argument);
    for (u32 i = 0; !c->stop.load(); ++i) {
        const std::vector<u8>& p = c->packets[i % c->packets.size()];
        DST_CDB_DATA data{p.data(), static_cast<u32>(p.size())};
        // Closed between a close and the next open, the decoder refuses it.
        const int added = DSTAddBuffer(c->dst, &data);
        EXPECT_TRUE(added == 0 || added == -1) << added;
        c->fed += added == 0;
        const int shown = DSTShow(c->dst, i % 5 != 0);
        EXPECT_TRUE(shown == 0 || shown == -1) << shown;
        DST_STATUS status{};
        (void)DSTGetStatus(c->dst, &status);
        (void)OS_TaskDelayMsec(1);
    }
    return 0;
}

u32 Control(void* argument) {
    auto* c = static_cast<Callers*>(argument);
    while (!c->stop.load()) {
        (void)OS_TaskDelayMsec(7);
        EXPECT_EQ(DSTClose(c->dst), 0);
        EXPECT_EQ(DSTOpen(c->dst, c->settings), 0);
        ++c->reopened;
    }
    return 0;
}

TEST(DstThreads, ApiCallsFromTwoThreadsAgainstTheRunningTask) {
    dst_test::DstRig rig;
    Callers c;
    c.dst = rig.handle;
    c.settings = &rig.settings;
    for (u32 i = 0; i < 6; ++i) {
        dst_test::PacketPlan s =
            dst_test::Of(spuunit::Bitmap(32 + 8 * i, 4, static_cast<u8>(1 + i % 3)), 400);
        s.text = dst_test::Times(0, 5 + 3 * i);
        c.packets.push_back(dst_test::Build(s));
    }
    const u32 feeder = OS_TaskSpawnParam("dst feeder", 128, 0, &Feed, &c, 0u);
    const u32 control = OS_TaskSpawnParam("dst control", 128, 0, &Control, &c, 0u);
    ASSERT_NE(feeder, OS_INVALID_HANDLE);
    ASSERT_NE(control, OS_INVALID_HANDLE);
    EXPECT_TRUE(WaitUntil([&] { return c.reopened.load() > 30 && c.fed.load() > 100; }));
    c.stop = true;
    OS_TaskJoin(feeder);
    OS_TaskDelete(feeder);
    OS_TaskJoin(control);
    OS_TaskDelete(control);
    // Deleted with its stream open, by the rig.
}

}  // namespace
