// A packetizer over a stream and a pool of its own, for the packetizer's
// tests, its fuzz target and the benchmark: the rig plays the host (it makes
// the stream and pushes) and the consumer (it takes the messages off the
// stream, giving every payload back), and records the header events.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "os/os.h"
#include "pcktzr/pcktzr.h"
#include "pe/pe_consumer/pe_types.h"

// Puts its own payload pool in globalPayloadManager for its lifetime and restores the former one
// at the end, so rigs that overlap must go in reverse order of creation. Params gives the
// packetizer the stream, the levels and static callbacks whose context is the rig; Create starts
// it from those and Delete ends it. Messages leave through Drain or Discard, which return a
// payload to its owner before the slot to the stream. What the callbacks report is kept in atomic
// counters and a header under a mutex.
class PcktzrRig {
public:
    static constexpr u32 kBufferSize = 49152;

    struct Options {
        i32 depth = 64;
        u32 resumeLevel = 6;  // a parse limit of 3 buffers with 64 messages
        u32 fullLevel = 90;
        u32 buffers = 96;
        bool events = true;  // an event callback, enabled
    };

    struct Taken {
        cPEStreamMessage message{};
        std::vector<u8> bytes;
    };

    PcktzrRig() : PcktzrRig(Options{}) {}
    explicit PcktzrRig(Options o) : options_(o), memory_(static_cast<size_t>(o.buffers) * kBufferSize) {
        previousPool_ = globalPayloadManager;
        pool_ = CreatePayloadMgr(memory_.data(), o.buffers, kBufferSize);
        globalPayloadManager = pool_;
        block_ = static_cast<u8*>(OS_MemAlloc(static_cast<u32>(o.depth) * kStreamMessageSize));
        stream = new cStream;
        (void)stream->Initialize(block_, kStreamMessageSize, o.depth, "PcktzrOut");
    }
    ~PcktzrRig() {
        // The packetizer goes first, while its stream and callback context still exist. The drain
        // then hands queued payloads back, which needs both stream and pool, so those are taken
        // down after it.
        Delete();
        (void)Drain();
        StreamTearDown(stream, block_);
        globalPayloadManager = previousPool_;
        DeletePayloadMgr(pool_);
    }
    // The rig's address is the callback context, so the object has to stay where it was built.
    PcktzrRig(const PcktzrRig&) = delete;
    PcktzrRig& operator=(const PcktzrRig&) = delete;

    _tagPCKTZR_PARAMS Params() {
        _tagPCKTZR_PARAMS p{};
        p.stream = stream;
        p.resumeLevel = options_.resumeLevel;
        p.fullLevel = options_.fullLevel;
        p.resumeCallback = &OnResume;
        p.fullCallback = &OnFull;
        p.eventCallback = options_.events ? &OnEvent : nullptr;
        p.context = this;
        return p;
    }
    int Create() {
        _tagPCKTZR_PARAMS p = Params();
        const int rc = PCKTZRCreate(&handle, &p);
        if (rc == 0 && options_.events) (void)PCKTZRCallbackEnable(handle, 1);
        return rc;
    }
    // Clearing the handle makes a repeated call do nothing: a test can delete early and the
    // destructor still calls this.
    void Delete() {
        if (handle) (void)PCKTZRDelete(handle);
        handle = nullptr;
    }

    // The queued messages (at most `most`), taken as a consumer takes them.
    std::vector<Taken> Drain(size_t most = SIZE_MAX) {
        std::vector<Taken> all;
        while (all.size() < most) {
            u8* slot = stream->ReceiveMsg(OS_NO_WAIT);
            if (!slot) break;
            Taken t;
            std::memcpy(&t.message, slot, sizeof t.message);
            if (cPayload* p = t.message.payload) {
                // The bytes are copied before the release. Afterwards the returned message.payload
                // only tells that there was a payload; it must not be followed.
                t.bytes.assign(p->rd_ptr(), p->wr_ptr());
                OS_TaskLock();
                p->buffer()->owner->ReleasePayload(p);
                OS_TaskUnlock();
            }
            stream->ReleaseMsg(slot);
            all.push_back(std::move(t));
        }
        return all;
    }
    // As Drain, keeping only the count of data bytes: the benchmark's consumer.
    u64 Discard() {
        u64 bytes = 0;
        while (u8* slot = stream->ReceiveMsg(OS_NO_WAIT)) {
            cPEStreamMessage m;
            std::memcpy(&m, slot, sizeof m);
            if (cPayload* p = m.payload) {
                bytes += static_cast<u64>(p->wr_ptr() - p->rd_ptr());
                OS_TaskLock();
                p->buffer()->owner->ReleasePayload(p);
                OS_TaskUnlock();
            }
            stream->ReleaseMsg(slot);
        }
        return bytes;
    }
    // Joins the payload bytes in queue order, leaving out messages with infoFlag set, so the
    // result can be shorter than the sum of the taken bytes.
    static std::vector<u8> Joined(const std::vector<Taken>& taken) {
        std::vector<u8> bytes;
        for (const Taken& t : taken)
            if (!t.message.infoFlag) bytes.insert(bytes.end(), t.bytes.begin(), t.bytes.end());
        return bytes;
    }

    u32 BuffersInUse() const {
        u32 busy = 0;
        // Adds 0 or 1 per buffer, however many references it has: counts of 2, 0 and 1 give 2 in
        // use.
        for (u32 i = 0; i < pool_->count; ++i) busy += pool_->bases[i].refCount.load() != 0;
        return busy;
    }

    u32 HeaderEvents() const { return headerEvents_.load(); }
    // Returns a copy, all zero until a header event has brought data.
    _tagPE_ICONFIGURE_MEDIA_STREAM_INFO LastHeader() const {
        std::lock_guard<std::mutex> lock(m_);
        return header_;
    }
    u32 fullCalls() const { return fullCalls_.load(); }
    u32 resumeCalls() const { return resumeCalls_.load(); }

    cStream* stream = nullptr;
    PCKTZR_HANDLE handle = nullptr;

private:
    static u32 OnEvent(void* context, u64 event, void* data) {
        auto* rig = static_cast<PcktzrRig*>(context);
        if (event == PE_EVENT_MEDIA_HEADER && data) {
            std::lock_guard<std::mutex> lock(rig->m_);
            std::memcpy(&rig->header_, data, sizeof rig->header_);
        }
        // Counted after the header is stored, so a test that sees the count rise finds that header
        // in LastHeader. An event with null data counts too but leaves the earlier header.
        if (event == PE_EVENT_MEDIA_HEADER) ++rig->headerEvents_;
        return 0;
    }
    static u32 OnFull(void* context) {
        ++static_cast<PcktzrRig*>(context)->fullCalls_;
        return 0;
    }
    static u32 OnResume(void* context) {
        ++static_cast<PcktzrRig*>(context)->resumeCalls_;
        return 0;
    }

    Options options_;
    std::vector<u8> memory_;
    cPayloadManager* previousPool_ = nullptr;
    cPayloadManager* pool_ = nullptr;
    u8* block_ = nullptr;
    // Mutable so that the const LastHeader can lock it.
    mutable std::mutex m_;
    _tagPE_ICONFIGURE_MEDIA_STREAM_INFO header_{};
    std::atomic<u32> headerEvents_{0};
    std::atomic<u32> fullCalls_{0};
    std::atomic<u32> resumeCalls_{0};
};
