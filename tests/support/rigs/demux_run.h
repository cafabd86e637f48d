// Runs a real demultiplexer task over a byte stream, the way the DVD consumer
// and the disc reader drive it: the input goes out in buffers of the payload
// pool cut where the caller says, the outputs are drained by one consumer task
// that takes each message as soon as it is there, notes what it carried and
// gives payload and message back. The pool is made for the run and must be
// whole again after Delete.
//
// Every input buffer carries its offset in the input (the buffer's tag) and
// its number plus one as the VOBU number, so that each delivered slice tells
// where it lies in the input and which buffer it came from.
//
// Before it takes a message of any other output the consumer drains the
// bypass output: the bypass bytes it has then counted are all that the task
// had sent there before that message. That is what "every byte before the
// pack reached the bypass" is checked against.
// No gtest here, so that the benchmarks can use it too.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "demux/demux.h"
#include "demux/demux_output_message.h"
#include "demux/ps_parser.h"
#include "os/os.h"

namespace demuxrun {

struct OutputSpec {
    u8 streamId;
    u8 subStreamId;
    DEMUX_TIMESTAMP_TYPE timestampType;
    tagOUTPUT_STREAM_TYPE kind;
    i32 depth;
};

struct Delivery {
    u64 offset;  // of the slice's first byte in the input
    u32 length;
    u32 timestampValid;
    u32 timestamp;
    u32 vobuNumber;
    u64 bypassBefore;  // bypass bytes taken before this message
};

struct Output {
    std::vector<Delivery> deliveries;  // the messages with a payload, in order
    std::vector<u8> bytes;             // their bytes joined, when kept
    u32 flushes = 0;                   // flush-flag messages without payload
    u32 stops = 0;                     // stop markers
    u32 afterStop = 0;                 // messages that came after a stop marker
    u64 total = 0;                     // bytes delivered
};

struct Result {
    std::vector<Output> outputs;  // one per OutputSpec, in their order
    std::string error;            // empty when the run went through
    u32 poolBusyPercent = 100;    // after Delete; 0 when every buffer came back
    u32 errorCount = 0;           // the parser's resynchronisations and recoveries, before Delete
    // OS ticks when the consumer took the first bypass slice and when the
    // bypass had carried the whole input: the task at work, without its
    // start and end.
    u64 firstBypassTick = 0;
    u64 completeTick = 0;
    u32 firstBypassLength = 0;
};

// Cuts of `size` bytes into buffers of `bufferSize` (the last one shorter):
// the offsets where buffers begin, then `size`.
inline std::vector<u64> EvenCuts(u64 size, u64 bufferSize) {
    std::vector<u64> cuts;
    for (u64 at = 0; at < size; at += bufferSize) cuts.push_back(at);
    cuts.push_back(size);
    return cuts;
}

namespace detail {

inline constexpr u32 kPoolBuffers = 16;

// How long the feeder waits for a free buffer or input message before it
// calls the run failed: only a task that stopped taking input gets there.
inline constexpr u32 kPatienceMs = 30000;

inline cPayload* TakeBuffer() {
    for (u32 waited = 0; waited < kPatienceMs; ++waited) {
        OS_TaskLock();
        cPayload* p = globalPayloadManager->GetPayload();
        OS_TaskUnlock();
        if (p) return p;
        OS_TaskDelayMsec(1);
    }
    return nullptr;
}

inline u8* TakeMessage(cStream* stream) {
    u8* slot = nullptr;
    for (u32 waited = 0; !slot && waited < kPatienceMs; waited += 100)
        slot = stream->GetMsg(static_cast<i32>(OS_GetTickRate() / 10));
    return slot;
}

class Streams {
public:
    ~Streams() {
        for (size_t i = 0; i < streams.size(); ++i) StreamTearDown(streams[i], blocks[i]);
    }
    cStream* Add(u32 messageSize, i32 depth, const char* name) {
        blocks.push_back(static_cast<u8*>(OS_MemAlloc(messageSize * static_cast<u32>(depth))));
        streams.push_back(new cStream);
        cStream* const s = streams.back();
        return s && s->Initialize(blocks.back(), messageSize, depth, name) == 0 ? s : nullptr;
    }
    std::vector<cStream*> streams;
    std::vector<u8*> blocks;
};

// The consumer task: the bypass output is outputs[0].
class Drainer {
public:
    Drainer(const std::vector<cStream*>& outputs, const std::vector<u8>& input, bool keepBytes,
            Result& result)
        : outputs_(outputs), input_(input), keepBytes_(keepBytes), result_(result) {
        complete_ = OS_SemBCreateNamed(0, 0, "demuxrun complete");
        stopped_ = OS_SemBCreateNamed(0, 0, "demuxrun stopped");
        task_ = OS_TaskSpawnParam("demuxrun drain", 100, 65536, &Entry, this, 0);
    }
    ~Drainer() {
        quit_ = 1;
        if (task_ && task_ != OS_INVALID_HANDLE) {
            OS_TaskJoin(task_);
            OS_TaskDelete(task_);
        }
        OS_SemDelete(complete_);
        OS_SemDelete(stopped_);
    }
    bool started() const { return task_ && task_ != OS_INVALID_HANDLE && complete_ && stopped_; }
    // True once the bypass output carried as many bytes as the input holds.
    bool WaitComplete(i32 ms) { return OS_SemTakeMsec(complete_, ms) == 0; }
    // True once every output carried a stop marker.
    bool WaitStopped(i32 ms) { return OS_SemTakeMsec(stopped_, ms) == 0; }

private:
    static u32 Entry(void* self) {
        static_cast<Drainer*>(self)->Loop();
        return 0;
    }
    void Loop() {
        const i32 idleWait = static_cast<i32>(OS_GetTickRate() / 1000);
        bool took = false;
        while (!quit_) {
            if (u8* slot = outputs_[0]->ReceiveMsg(took ? OS_NO_WAIT : idleWait)) Take(0, slot);
            took = false;
            for (size_t k = 1; k < outputs_.size(); ++k) {
                while (u8* slot = outputs_[k]->ReceiveMsg(OS_NO_WAIT)) {
                    DrainBypass();
                    Take(k, slot);
                    took = true;
                }
            }
            if (!stopSignalled_ && std::all_of(result_.outputs.begin(), result_.outputs.end(),
                                               [](const Output& o) { return o.stops > 0; })) {
                stopSignalled_ = true;
                OS_SemGive(stopped_);
            }
        }
    }
    void DrainBypass() {
        while (u8* slot = outputs_[0]->ReceiveMsg(OS_NO_WAIT)) Take(0, slot);
    }
    void Take(size_t k, u8* slot) {
        tDemuxOutputMessage m;
        std::memcpy(&m, slot, sizeof m);
        Output& out = result_.outputs[k];
        if (out.stops > 0) ++out.afterStop;
        if (m.stopMarker) ++out.stops;
        if (cPayload* p = m.stream.payload) {
            const u32 length = static_cast<u32>(p->wr_ptr() - p->rd_ptr());
            const u64 offset = p->buffer()->tag + static_cast<u64>(p->rd_ptr() - p->buffer()->data);
            out.deliveries.push_back({offset, length, m.timestampValid, m.timestamp, m.stream.vobuNumber,
                                      result_.outputs[0].total});
            if (keepBytes_) out.bytes.insert(out.bytes.end(), p->rd_ptr(), p->wr_ptr());
            out.total += length;
            OS_TaskLock();
            p->buffer()->owner->ReleasePayload(p);
            OS_TaskUnlock();
        } else if (m.stream.flushFlag) {
            ++out.flushes;
        }
        if (m.stream.releaseSemaphore) OS_SemGive(m.stream.releaseSemaphore);
        outputs_[k]->ReleaseMsg(slot);
        if (k == 0 && out.deliveries.size() == 1) {
            result_.firstBypassTick = OS_GetTicks64();
            result_.firstBypassLength = out.deliveries.front().length;
        }
        if (k == 0 && !completeSignalled_ && out.total >= input_.size()) {
            result_.completeTick = OS_GetTicks64();
            completeSignalled_ = true;
            OS_SemGive(complete_);
        }
    }

    const std::vector<cStream*>& outputs_;
    const std::vector<u8>& input_;
    const bool keepBytes_;
    Result& result_;
    u32 complete_ = 0;
    u32 stopped_ = 0;
    u32 task_ = 0;
    std::atomic<u32> quit_{0};
    bool completeSignalled_ = false;
    bool stopSignalled_ = false;
};

}  // namespace detail

// Sends `input` cut at `cuts` (EvenCuts' form) through a demultiplexer of
// `type` whose outputs are `specs`, the bypass first; stops it once the bypass
// carried the whole input and every output its stop marker, and deletes it.
// The consumer drains until the task is gone, so that a task blocked on a full
// output still ends.
inline Result Run(const std::vector<u8>& input, const std::vector<u64>& cuts, DEMUX_STREAM_TYPE type,
                  const std::vector<OutputSpec>& specs, bool keepBytes = true) {
    Result result;
    result.outputs.resize(specs.size());
    u64 largest = 1;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) largest = std::max(largest, cuts[i + 1] - cuts[i]);

    cPayloadManager* const before = globalPayloadManager;
    u8* poolMemory = static_cast<u8*>(OS_MemAlloc(static_cast<u32>(largest) * detail::kPoolBuffers));
    globalPayloadManager = CreatePayloadMgr(poolMemory, detail::kPoolBuffers, static_cast<u32>(largest));
    {
        detail::Streams streams;
        cStream* const in = streams.Add(kStreamMessageSize, 8, "demux input");
        std::vector<cStream*> outs;
        for (const OutputSpec& s : specs)
            outs.push_back(streams.Add(kDemuxOutputMessageSize, s.depth, "demux out"));
        if (!globalPayloadManager || !in || std::find(outs.begin(), outs.end(), nullptr) != outs.end()) {
            result.error = "the pool or a stream could not be made";
        } else {
            auto drainer = std::make_unique<detail::Drainer>(outs, input, keepBytes, result);
            std::unique_ptr<cDemux> demux(new cDemux);
            char name[] = "PSDemux";
            // The flag is module-wide and a task's start does not clear it: one
            // left pending by an earlier demultiplexer would count in this run.
            gDemuxCounters.resyncPending = 0;
            if (!drainer->started() || !demux)
                result.error = "the consumer task or the demultiplexer could not be made";
            else if (demux->AttachInputStream(in) != 0 || demux->Create(name, type) != 0)
                result.error = "the demultiplexer refused its input or its task";
            for (size_t k = 0; result.error.empty() && k < specs.size(); ++k)
                if (demux->AttachOutputStream(specs[k].streamId, specs[k].subStreamId, specs[k].timestampType,
                                              specs[k].kind, outs[k]) != 0)
                    result.error = "output " + std::to_string(k) + " was refused";
            if (result.error.empty() && demux->Start() != 0) result.error = "the demultiplexer did not start";
            for (size_t i = 0; result.error.empty() && i + 1 < cuts.size(); ++i) {
                cPayload* p = detail::TakeBuffer();
                if (!p) {
                    result.error = "no pool buffer came back in time";
                    break;
                }
                const u32 length = static_cast<u32>(cuts[i + 1] - cuts[i]);
                std::memcpy(p->wr_ptr(), input.data() + cuts[i], length);
                p->buffer()->tag = static_cast<u32>(cuts[i]);
                (void)p->advance_wr_ptr(length);
                u8* slot = detail::TakeMessage(in);
                if (!slot) {
                    OS_TaskLock();
                    globalPayloadManager->ReleasePayload(p);
                    OS_TaskUnlock();
                    result.error = "the demultiplexer took no input in time";
                    break;
                }
                cPEStreamMessage message{};
                message.payload = p;
                message.vobuNumber = static_cast<u32>(i + 1);
                std::memcpy(slot, &message, sizeof message);
                if (in->SendMsg(slot, OS_WAIT_FOREVER) != 0)
                    result.error = "the input stream refused a message";
            }
            // Generous: these only end a run that already failed.
            if (result.error.empty() && !drainer->WaitComplete(120000))
                result.error = "the bypass output stopped short of the input";
            if (demux) {
                demux->Stop();
                const bool stopped = drainer->WaitStopped(120000);
                if (!stopped && result.error.empty()) result.error = "not every output carried a stop marker";
                for (cStream* o : outs) demux->DetachOutputStream(o);
                // Waits for the stop to be acknowledged: only a task that did.
                if (stopped) demux->DetachInputStream();
                result.errorCount = demux->MPEGDemuxGetErrorCnt();
                demux->Delete();
                demux.reset();
            }
            drainer.reset();
        }
        result.poolBusyPercent = globalPayloadManager ? globalPayloadManager->GetPayloadStatus() : 100;
    }
    DeletePayloadMgr(globalPayloadManager);
    globalPayloadManager = before;
    OS_MemFree(poolMemory);
    return result;
}

}  // namespace demuxrun
