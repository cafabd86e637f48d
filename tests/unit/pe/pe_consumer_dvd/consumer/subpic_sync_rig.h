// A configured and running DVD-family consumer serving a sub-picture
// decoder, with a last pack at L = 90000 delivered at construction, for the
// tests of its sub-picture clock; and one call of the clock on an OS task of
// its own, as the sub-picture decoder's task makes it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <type_traits>

#include "os/os.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_consumer_dvd/cPEConsumer_DVD.h"
#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "spu/spu.h"
#include "unit/pe/pe_consumer_dvd/consumer/dvd_consumer_rig.h"

namespace subpicsync {

constexpr long long kUntouched = -12345;
constexpr u64 kTicksPerMsec = 1000;

// The consumer made, configured and run by the DVD consumer rig, its
// sub-picture decoder added through DemuxAddSubpicPS (which registers the
// clock); a video decoder open but not started, so the video clock reads 0.
template <class Consumer>
class SyncLoopRig {
public:
    SyncLoopRig() : rig_(Setup()) {
        consumer = static_cast<Consumer*>(rig_.consumer);
        if (!consumer) return;
        consumer->m_hVideoDecoder = rig_.fixture->OpenDecoder(bdvd_decode_primary);
        spu = rig_.Subpic();
        EXPECT_EQ(consumer->DemuxAddSubpicPS(0xBD, 0x20, spu), PE_SUCCESS);
        EXPECT_EQ(consumer->Run(), PE_SUCCESS);
        EXPECT_EQ(dvdrig::DvdConsumerRig::SpuStateOf(spu), u32{SPU_STATE_RUNNING});
        // The demultiplexer's start has passed its markers to the pack task
        // before the last pack is set: L = 90000, delivered now.
        OS_TaskDelayMsec(10);
        consumer->m_LastPackSyncPts = 90000;
        consumer->m_LastPackTicks = OS_GetTicks();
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
    static dvdrig::RigSetup Setup() {
        dvdrig::RigSetup setup{};
        setup.family = std::is_same_v<Consumer, cPEConsumer_DVD> ? dvdrig::Family::Dvd : dvdrig::Family::Vrm;
        setup.selectStreams = false;
        return setup;
    }
    dvdrig::DvdConsumerRig rig_;

public:
    Consumer* consumer = nullptr;
    void* spu = nullptr;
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
