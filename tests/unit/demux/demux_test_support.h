// A demultiplexer with its pool, input and output streams, for the tests:
// the test plays the disc reader (it sends buffers of a program stream) and
// the consumers (it drains the outputs, returning every payload and giving
// every release semaphore as a consumer does).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "demux/demux.h"
#include "demux/demux_output_message.h"
#include "runtime/wait_until.h"
#include "unit/demux/ps_writer.h"

struct Received {
    tDemuxOutputMessage message;
    std::vector<u8> bytes;  // the payload's bytes, when it had one
};

class DemuxRig {
public:
    static constexpr u32 kBufferSize = 8192;

    explicit DemuxRig(u32 buffers = 32, i32 inputDepth = 8, DEMUX_STREAM_TYPE type = DEMUX_STREAM_MPEG2)
        : memory_(static_cast<size_t>(buffers) * kBufferSize), buffers_(buffers) {
        pool = CreatePayloadMgr(memory_.data(), buffers, kBufferSize);
        input = MakeStream(kStreamMessageSize, inputDepth, "DemuxIn");
        demux = new cDemux;
        EXPECT_EQ(demux->AttachInputStream(input), 0u);
        char name[] = "PSDemux";
        EXPECT_EQ(demux->Create(name, type), 0u);
    }

    // The owner's tear-down runs on a task of its own while the test goes on
    // draining the outputs, as their consumers would, so that a stop that
    // waits for room on an output gets it.
    ~DemuxRig() {
        if (demux) {
            const u32 owner = OS_TaskSpawnParam("DemuxOwner", 100, 0, &DemuxRig::TearDownDemux, this, 0);
            EXPECT_NE(owner, OS_INVALID_HANDLE);
            EXPECT_TRUE(WaitUntil([&] {
                for (cStream* out : outputs_) DrainAll(out);
                return demuxGone_.load();
            }));
            OS_TaskJoin(owner);
            OS_TaskDelete(owner);
        }
        for (cStream* out : outputs_) {
            DrainAll(out);
            TearDown(out);
        }
        DrainInput();
        TearDown(input);
        EXPECT_EQ(BuffersInUse(), 0u) << "every payload came back";
        DeletePayloadMgr(pool);
    }

    DemuxRig(const DemuxRig&) = delete;
    DemuxRig& operator=(const DemuxRig&) = delete;

    cStream* Output(i32 depth = 64) {
        cStream* out = MakeStream(kDemuxOutputMessageSize, depth, "DemuxOut");
        outputs_.push_back(out);
        return out;
    }
    cStream* Attach(u8 streamId, u8 subStreamId, tagOUTPUT_STREAM_TYPE kind, i32 depth = 64,
                    DEMUX_TIMESTAMP_TYPE timestampType = DEMUX_TIMESTAMP_DEFAULT) {
        cStream* out = Output(depth);
        EXPECT_EQ(demux->AttachOutputStream(streamId, subStreamId, timestampType, kind, out), 0u);
        return out;
    }

    // One data message carrying `bytes` in a buffer of the pool.
    void SendData(const std::vector<u8>& bytes, cPEStreamMessage fields = {}) {
        EXPECT_LE(bytes.size(), kBufferSize);
        cPayload* payload = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            OS_TaskLock();
            payload = pool->GetPayload();
            OS_TaskUnlock();
            return payload != nullptr;
        })) << "no free buffer";
        std::memcpy(payload->wr_ptr(), bytes.data(), bytes.size());
        (void)payload->advance_wr_ptr(static_cast<u32>(bytes.size()));
        fields.payload = payload;
        SendMessage(fields);
    }
    // The stream in buffers of at most `chunk` bytes.
    void SendStream(const std::vector<u8>& stream, u32 chunk) {
        for (size_t at = 0; at < stream.size(); at += chunk)
            SendData(std::vector<u8>(
                stream.begin() + static_cast<long>(at),
                stream.begin() + static_cast<long>(std::min<size_t>(at + chunk, stream.size()))));
    }
    void SendMessage(const cPEStreamMessage& message) {
        u8* slot = input->GetMsg(OS_WAIT_FOREVER);
        ASSERT_NE(slot, nullptr);
        std::memset(slot, 0, input->msgSize_);
        std::memcpy(slot, &message, sizeof message);
        ASSERT_EQ(input->SendMsg(slot, OS_WAIT_FOREVER), 0);
    }

    // Takes one message off an output, as its consumer would.
    static bool Take(cStream* out, Received& got, i32 timeout = OS_NO_WAIT) {
        u8* slot = out->ReceiveMsg(timeout);
        if (!slot) return false;
        std::memcpy(&got.message, slot, sizeof got.message);
        got.bytes.clear();
        if (cPayload* p = got.message.stream.payload) got.bytes.assign(p->rd_ptr(), p->wr_ptr());
        out->ReleaseMsg(slot);
        return true;
    }
    // What a consumer does when it has finished with a message.
    static void Finish(const Received& got) {
        if (cPayload* p = got.message.stream.payload) {
            OS_TaskLock();
            p->buffer()->owner->ReleasePayload(p);
            OS_TaskUnlock();
        }
        if (got.message.stream.releaseSemaphore) OS_SemGive(got.message.stream.releaseSemaphore);
    }
    // Every waiting message, finished at once.
    static std::vector<Received> DrainAll(cStream* out) {
        std::vector<Received> all;
        Received got;
        while (Take(out, got)) {
            Finish(got);
            all.push_back(got);
        }
        return all;
    }
    // Waits until `out` has collected messages for which `done` holds.
    static std::vector<Received> Collect(cStream* out,
                                         const std::function<bool(const std::vector<Received>&)>& done) {
        std::vector<Received> all;
        EXPECT_TRUE(WaitUntil([&] {
            for (Received& got : DrainAll(out)) all.push_back(got);
            return done(all);
        }));
        return all;
    }
    static std::vector<u8> Bytes(const std::vector<Received>& messages) {
        std::vector<u8> joined;
        for (const Received& r : messages) joined.insert(joined.end(), r.bytes.begin(), r.bytes.end());
        return joined;
    }
    static std::vector<Received> DataOf(const std::vector<Received>& messages) {
        std::vector<Received> data;
        for (const Received& r : messages)
            if (r.message.stream.payload) data.push_back(r);
        return data;
    }
    static bool HasStopMarker(const std::vector<Received>& messages) {
        for (const Received& r : messages)
            if (r.message.stopMarker) return true;
        return false;
    }

    u32 BuffersInUse() const {
        u32 busy = 0;
        for (u32 i = 0; i < buffers_; ++i)
            if (pool->bases[i].refCount.load() != 0) ++busy;
        return busy;
    }
    // The task has taken every input message.
    bool InputTaken() const { return input->NumFull() == 0; }

    cPayloadManager* pool = nullptr;
    cStream* input = nullptr;
    cDemux* demux = nullptr;

private:
    static cStream* MakeStream(u32 messageSize, i32 depth, const char* name) {
        u8* block = static_cast<u8*>(OS_MemAlloc(static_cast<u32>(depth) * messageSize));
        cStream* stream = new cStream;
        EXPECT_EQ(stream->Initialize(block, messageSize, depth, name), 0);
        return stream;
    }
    static void TearDown(cStream* stream) { StreamTearDown(stream, stream->block_); }
    static u32 TearDownDemux(void* self) {
        auto* rig = static_cast<DemuxRig*>(self);
        rig->demux->Stop();
        for (cStream* out : rig->outputs_) rig->demux->DetachOutputStream(out);
        rig->demux->DetachInputStream();
        rig->demux->Delete();
        delete rig->demux;
        rig->demuxGone_ = true;
        return 0;
    }
    void DrainInput() {
        while (u8* slot = input->ReceiveMsg(OS_NO_WAIT)) {
            cPEStreamMessage message;
            std::memcpy(&message, slot, sizeof message);
            if (message.payload) pool->ReleasePayload(message.payload);
            input->ReleaseMsg(slot);
        }
    }

    std::vector<u8> memory_;
    u32 buffers_;
    std::vector<cStream*> outputs_;
    std::atomic<bool> demuxGone_{false};
};
