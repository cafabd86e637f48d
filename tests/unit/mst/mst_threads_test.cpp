// The API from two callers' threads against the running task, on the real
// clock: the consumer's data thread feeding and the relay's time stamps on
// one, the configuration's requests and the consumer's flushes on the other.
#include <gtest/gtest.h>

#include <atomic>

#include "recorders/log_capture.h"
#include "unit/mst/mst_rig.h"

namespace msttest {
namespace {

// Two spawned tasks call the manager at once while its own task runs, and the bytes given back are
// then weighed against the bytes fed. Feed supplies packets and time stamps, Configure changes
// visibility, stream and attributes, and both loop until `stop` is set. They share this record:
// the plain members are filled in before the tasks start and only read afterwards, while the
// atomics change under way. The totals can be compared only after both tasks are joined and the
// manager is stopped.
struct Callers {
    void* manager = nullptr;
    ReleaseLog* releases = nullptr;
    std::vector<Bytes> packets;
    std::atomic<bool> stop{false};
    std::atomic<u64> fed{0};
    std::atomic<u32> rounds{0};
};

u32 Feed(void* argument) {
    auto* c = static_cast<Callers*>(argument);
    for (u32 i = 0; !c->stop.load(); ++i) {
        const Bytes& p = c->packets[i % c->packets.size()];
        const MST_DATA_ITEM item{p.data(), static_cast<u32>(p.size()), c->releases, nullptr,
                                 &ReleaseLog::Release};
        // A refusal gives the bytes back as well.
        (void)MSTAddData(c->manager, &item);
        c->fed += p.size();
        // The time climbs from 1000 to 10980 in steps of 20 and then jumps back to 1000, so it
        // passes over the packets' spans, 1000 to 3500, again and again.
        EXPECT_EQ(MSTUpdateTimeStamp(c->manager, 1000 + 20 * (i % 500)), MST_STATUS_OK);
        (void)OS_TaskDelayMsec(1);
    }
    return 0;
}

u32 Configure(void* argument) {
    auto* c = static_cast<Callers*>(argument);
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES a{};
    for (u32 i = 0; !c->stop.load(); ++i) {
        EXPECT_EQ(MSTShowHide(c->manager, i % 3), MST_STATUS_OK);
        EXPECT_EQ(MSTStreamActivate(c->manager, i % 2 ? kStreamA : kStreamB), MST_STATUS_OK);
        // The count runs through 0 to 3, and the manager accepts the 0 as well.
        a.count = i % 4;
        EXPECT_EQ(MSTSetSubtitleRenderAttributes(c->manager, &a), MST_STATUS_OK);
        if (i % 7 == 0) {
            EXPECT_EQ(MSTStreamDeactivate(c->manager), MST_STATUS_OK);
        }
        if (i % 11 == 0) {
            EXPECT_EQ(MSTFlush(c->manager), MST_STATUS_OK);
        }
        ++c->rounds;
        (void)OS_TaskDelayMsec(2);
    }
    return 0;
}

TEST(MstThreads, ApiCallsFromTwoThreadsAgainstTheRunningTask) {
    MstRig rig;
    Callers c;
    c.manager = rig.start({{kStreamA, 2}, {kStreamB, 3}});
    c.releases = &rig.releases;
    // Packets 0, 3 and 6 go to stream B and the rest to A; number 5 fails to draw, so that path
    // runs under load too.
    for (int i = 0; i < 8; ++i)
        c.packets.push_back(Pes(i % 3 ? kStreamA : kStreamB, 1000 + 300 * i,
                                Payload(i == 5 ? 'R' : 'D', 400, 0xFF00FF00, "t" + std::to_string(i))));
    const u32 feeder = OS_TaskSpawnParam("mst feeder", 128, 0, &Feed, &c, 0u);
    const u32 configurer = OS_TaskSpawnParam("mst configurer", 128, 0, &Configure, &c, 0u);
    ASSERT_NE(feeder, OS_INVALID_HANDLE);
    ASSERT_NE(configurer, OS_INVALID_HANDLE);
    // An EXPECT, so that a timeout still goes on to stop and join the tasks, which use `c` on this
    // stack.
    EXPECT_TRUE(WaitUntil([&] { return c.rounds.load() > 100 && Journal().drawnCount() > 10; }));
    c.stop = true;
    OS_TaskJoin(feeder);
    OS_TaskDelete(feeder);
    OS_TaskJoin(configurer);
    OS_TaskDelete(configurer);
    LogCapture log;
    ASSERT_EQ(MSTStop(c.manager), MST_STATUS_OK);
    EXPECT_EQ(rig.releases.bytes(), c.fed.load()) << "every byte given back";
    EXPECT_FALSE(log.contains("memory leak")) << log.text();
}

}  // namespace
}  // namespace msttest
