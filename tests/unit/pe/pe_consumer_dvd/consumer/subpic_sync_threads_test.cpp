// The sub-picture clock on the real clock, against a pack task that keeps
// delivering packs: the pack sync state is read under the pack-state
// semaphore while the other task writes it, and a waiting call ends when
// the tasks are told to end, as Reset tells them.
#include <gtest/gtest.h>

#include <atomic>

#include "unit/pe/pe_consumer_dvd/consumer/subpic_sync_rig.h"

namespace {

using namespace subpicsync;

// Delivers a pack every 10 ms, each 900 ticks (10 ms) after the last, as the
// pack task writes the three values together.
template <class Consumer>
class PackDeliverer {
public:
    explicit PackDeliverer(Consumer& consumer) : consumer_(consumer) {
        task_ = OS_TaskSpawnParam("test packs", 128, 65536, &PackDeliverer::Run, this, 0);
        EXPECT_NE(task_, OS_INVALID_HANDLE);
    }
    ~PackDeliverer() {
        stop_ = true;
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
    }
    PackDeliverer(const PackDeliverer&) = delete;
    PackDeliverer& operator=(const PackDeliverer&) = delete;

private:
    static u32 Run(void* self) {
        auto* d = static_cast<PackDeliverer*>(self);
        while (!d->stop_.load()) {
            OS_TaskDelayMsec(10);
            const u32 sem = d->consumer_.PackStateSem();
            OS_SemTakeTrack(sem, OS_WAIT_FOREVER, __FILE__, __LINE__);
            d->consumer_.m_LastPackSyncPts = d->consumer_.m_LastPackSyncPts.load() + 900;
            d->consumer_.m_LastPackVideoPts = 0;
            d->consumer_.m_LastPackTicks = OS_GetTicks();
            OS_SemGive(sem);
        }
        return 0;
    }

    Consumer& consumer_;
    u32 task_ = 0;
    std::atomic<bool> stop_{false};
};

template <class Consumer>
class SubpicSyncThreads : public ::testing::Test {};
using BothConsumers = ::testing::Types<cPEConsumer_DVD, cPEConsumer_VRM>;
TYPED_TEST_SUITE(SubpicSyncThreads, BothConsumers);

TYPED_TEST(SubpicSyncThreads, FollowsThePacksAsTheyAreDelivered) {
    SyncLoopRig<TypeParam> rig;
    const long long target = 90000 + 90 * 200;
    {
        PackDeliverer deliverer(*rig.consumer);
        CallOnTask call(*rig.consumer, target);
        ASSERT_TRUE(call.Finish());
        EXPECT_EQ(call.Result(), PE_SUCCESS);
        EXPECT_GE(call.Out(), target);
    }
}

TYPED_TEST(SubpicSyncThreads, AWaitingCallEndsWhenTheTasksAreToldToEnd) {
    SyncLoopRig<TypeParam> rig;
    PackDeliverer deliverer(*rig.consumer);
    CallOnTask call(*rig.consumer, 90000LL * 3600);
    OS_TaskDelayMsec(50);
    EXPECT_FALSE(call.Done());
    rig.consumer->m_bExitTasks = 1;
    ASSERT_TRUE(call.Finish());
    EXPECT_EQ(call.Result(), PE_SUCCESS);
    EXPECT_EQ(call.Out(), kUntouched);
}

}  // namespace
