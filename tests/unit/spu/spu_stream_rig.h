// What a DVD consumer hands the sub-picture decoder, for the tests: a
// sub-picture stream of demultiplexer output messages over a payload pool of
// its own (installed as the global pool), ways to post a unit's packets,
// information and event-flag messages, and a scripted sync clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "demux/demux_output_message.h"
#include "os/os.h"
#include "spu/spu.h"
#include "fixtures/spu_packet.h"

class SpuStreamRig {
public:
    static constexpr u32 kPayloadSize = 2048;

    struct Packet {
        std::vector<u8> bytes{};
        bool timestamped = false;
        u32 pts = 0;
        u32 infoFlag = 0;
        u32 eventFlag = 0;  // the first word: 1 restarts assembly
        bool withPayload = true;
    };

    explicit SpuStreamRig(u32 payloads = 64, i32 depth = 64) : payloads_(payloads) {
        poolMemory_ = OS_MemAlloc(payloads * kPayloadSize);
        pool = CreatePayloadMgr(poolMemory_, payloads, kPayloadSize);
        previousPool_ = globalPayloadManager;
        globalPayloadManager = pool;
        block_ = static_cast<u8*>(OS_MemAlloc(static_cast<u32>(depth) * kDemuxOutputMessageSize));
        stream = new cStream;
        EXPECT_EQ(stream->Initialize(block_, kDemuxOutputMessageSize, depth, "SPU_IN"), 0);
        released_ = OS_SemCCreateNamed(0, 0, "spu rig released");
    }

    ~SpuStreamRig() {
        DrainLeftovers();
        StreamTearDown(stream, block_);
        OS_SemDelete(released_);
        globalPayloadManager = previousPool_;
        DeletePayloadMgr(pool);
        OS_MemFree(poolMemory_);
    }
    SpuStreamRig(const SpuStreamRig&) = delete;
    SpuStreamRig& operator=(const SpuStreamRig&) = delete;

    // One message; its release semaphore is the rig's counter.
    void Post(const Packet& p) {
        ASSERT_TRUE(spupacket::Post(*stream, *pool, kPayloadSize, p.bytes,
                                    {.withPayload = p.withPayload,
                                     .timestamped = p.timestamped,
                                     .pts = p.pts,
                                     .eventFlag = p.eventFlag,
                                     .infoFlag = p.infoFlag,
                                     .releaseSemaphore = released_},
                                    OS_WAIT_FOREVER))
            << "no room for the packet: the rig's pool is used up or it is larger than a payload";
        ++posted_;
    }

    // A unit in packets of at most `chunk` bytes, the first time-stamped.
    void PostUnit(std::span<const u8> unit, u32 pts, u32 chunk = kPayloadSize) {
        for (std::size_t at = 0; at < unit.size() || at == 0; at += chunk) {
            const std::size_t n = std::min<std::size_t>(chunk, unit.size() - at);
            Packet p;
            p.bytes.assign(unit.begin() + static_cast<long>(at), unit.begin() + static_cast<long>(at + n));
            p.timestamped = at == 0;
            p.pts = pts;
            Post(p);
            if (unit.empty()) break;
        }
    }
    void PostInfo() { Post({.bytes = {0, 0, 0, 2}, .infoFlag = 1}); }
    void PostBytes(std::vector<u8> bytes) { Post({.bytes = std::move(bytes)}); }
    void PostEvent(std::vector<u8> bytes) { Post({.bytes = std::move(bytes), .eventFlag = 1}); }
    void PostEmpty() { Post({.withPayload = false}); }

    // What a detached decoder left queued (its wake-up markers among them)
    // goes back, as its consumer would let it go.
    void DrainLeftovers() {
        while (u8* slot = stream->ReceiveMsg(OS_NO_WAIT)) {
            tDemuxOutputMessage m;
            std::memcpy(&m, slot, sizeof m);
            if (m.stream.payload) {
                OS_TaskLock();
                pool->ReleasePayload(m.stream.payload);
                OS_TaskUnlock();
            }
            if (m.stream.releaseSemaphore) OS_SemGive(m.stream.releaseSemaphore);
            stream->ReleaseMsg(slot);
        }
    }

    u32 FreePayloads() const {
        u32 free = 0;
        for (u32 i = 0; i < payloads_; ++i)
            if (pool->bases[i].refCount.load() == 0) ++free;
        return free;
    }
    u32 Payloads() const { return payloads_; }
    // Release semaphores given since the last call.
    u32 TakeReleases() {
        u32 n = 0;
        while (OS_SemTakeTrack(released_, OS_NO_WAIT, __FILE__, __LINE__) == 0) ++n;
        return n;
    }
    u32 Posted() const { return posted_; }
    u32 Queued() const { return stream->NumFull(); }

    cStream* stream = nullptr;
    cPayloadManager* pool = nullptr;

private:
    u32 payloads_;
    void* poolMemory_ = nullptr;
    cPayloadManager* previousPool_ = nullptr;
    u8* block_ = nullptr;
    u32 released_ = 0;
    u32 posted_ = 0;
};

// The consumer's clock as a script: each call records the due time asked
// for and answers `now` from the scripted answers in order, then due time +
// `lateBy`. Held, a call waits until released or until the decoder leaves
// its running state, as the consumer's callback does.
class SyncScript {
public:
    static unsigned int Callback(void* self, long long due, long long* now) {
        return static_cast<SyncScript*>(self)->Answer(due, now);
    }

    void Script(std::vector<long long> answers) {
        std::lock_guard lock(m_);
        answers_.assign(answers.begin(), answers.end());
    }
    std::vector<long long> Dues() const {
        std::lock_guard lock(m_);
        return dues_;
    }
    u32 Calls() const {
        std::lock_guard lock(m_);
        return static_cast<u32>(dues_.size());
    }

    // Runs at each call, on the caller's task (set it before the decoder runs).
    std::function<void(long long due)> onCall;
    std::atomic<long long> lateBy{0};
    std::atomic<bool> hold{false};
    std::atomic<u32> waiting{0};  // calls blocked now
    void* decoder = nullptr;      // whose state ends a held wait

private:
    unsigned int Answer(long long due, long long* now) {
        long long answer = due + lateBy.load();
        {
            std::lock_guard lock(m_);
            dues_.push_back(due);
            if (!answers_.empty()) {
                answer = answers_.front();
                answers_.pop_front();
            }
        }
        if (onCall) onCall(due);
        if (hold.load()) {
            ++waiting;
            while (hold.load() && Running()) (void)OS_TaskDelayMsec(1);
            --waiting;
        }
        *now = answer;
        return 0;
    }
    bool Running() const {
        unsigned int status = 0;
        return decoder && SPUGetStatus(decoder, &status) == 0 &&
               (status & SPU_STATUS_STATE_MASK) == SPU_STATE_RUNNING;
    }

    mutable std::mutex m_;
    std::vector<long long> dues_;
    std::deque<long long> answers_;
};
