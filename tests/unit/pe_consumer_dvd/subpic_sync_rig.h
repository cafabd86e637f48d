// A DVD-family consumer with the fields its sub-picture clock reads set as
// Configure, Run and the pack task leave them (the platform up, a video
// decoder open but fed nothing, so its clock reads 0; a running sub-picture
// decoder; the pack-state semaphore; a last pack at L = 90000 delivered at
// construction), and one call of the clock on an OS task of its own, as the
// sub-picture decoder's task makes it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>

#include "os/os.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "spu/spu.h"
#include "unit/pe_consumer/consumer_fixture.h"
#include "unit/spu/spu_decoder_rig.h"

namespace subpicsync {

constexpr long long kUntouched = -12345;
constexpr u64 kTicksPerMsec = 1000;

template <class Consumer>
class SyncLoopRig {
public:
    SyncLoopRig() : platform_(pectest::FixtureSetup{.playback = false}) {
        consumer = new Consumer;
        consumer->m_bdvdMutex = platform_.mutex;
        consumer->m_hVideoDecoder = platform_.OpenDecoder(1);
        consumer->PackStateSem() = OS_SemBCreateNamed(0, 1, "test pack state");
        consumer->m_hSubpicDecoder = spu.handle;
        consumer->m_ConsumerState = 4;
        // The last pack: L = 90000 delivered now.
        consumer->m_LastPackSyncPts = 90000;
        consumer->m_LastPackTicks = OS_GetTicks();
    }
    ~SyncLoopRig() {
        OS_SemDelete(consumer->PackStateSem());
        consumer->m_ConsumerState = 0;
        delete consumer;
    }
    SyncLoopRig(const SyncLoopRig&) = delete;
    SyncLoopRig& operator=(const SyncLoopRig&) = delete;

    void SetSpeed(u32 speed, u32 direction = 0, u32 trick = 0) {
        _tagPE_ISTREAMCTRL_PLAYRATE rate = consumer->PlayRate();
        rate.rate = speed;
        rate.direction = direction;
        rate.trickFlag = trick;
        consumer->SetPlayRate(rate);
    }

private:
    pectest::ConsumerFixture platform_;

public:
    SpuDecoderRig spu;
    Consumer* consumer = nullptr;
};

// One call of the consumer's callback on its own task.
template <class Consumer>
class CallOnTask {
public:
    CallOnTask(Consumer& consumer, long long target) : consumer_(consumer), target_(target) {
        startedAt_ = OS_GetTicks64();
        task_ = OS_TaskSpawnParam("test spu sync", 100, 65536, &CallOnTask::Entry, this, 0);
        EXPECT_NE(task_, OS_INVALID_HANDLE);
    }
    // A call that a fault left waiting is ended by a flush, so that a failed
    // test does not hang.
    ~CallOnTask() {
        if (!Done()) consumer_.m_bFlushing = 1;
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
    }
    CallOnTask(const CallOnTask&) = delete;
    CallOnTask& operator=(const CallOnTask&) = delete;

    bool Done() const { return done_.load(); }
    bool Finish(u32 ms = 10000) {
        return pectest::WaitFor([&] { return Done(); }, ms);
    }
    u32 Result() const { return result_.load(); }
    long long Out() const { return out_.load(); }
    u64 ElapsedMsec() const { return (endedAt_.load() - startedAt_) / kTicksPerMsec; }
    u64 EndedAt() const { return endedAt_.load(); }

private:
    static u32 Entry(void* self) {
        auto* call = static_cast<CallOnTask*>(self);
        long long out = kUntouched;
        call->result_ = call->consumer_.SubpicSyncCallback(call->target_, &out);
        call->out_ = out;
        call->endedAt_ = OS_GetTicks64();
        call->done_ = true;
        return 0;
    }

    Consumer& consumer_;
    long long target_;
    u64 startedAt_ = 0;
    u32 task_ = 0;
    std::atomic<u32> result_{0};
    std::atomic<long long> out_{kUntouched};
    std::atomic<u64> endedAt_{0};
    std::atomic<bool> done_{false};
};

}  // namespace subpicsync
