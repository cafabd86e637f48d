// One message of a sub-picture stream as the demultiplexer hands it to the
// sub-picture decoder: its bytes in a payload of a pool, and the flags the
// decoder reads. Shared by the decoder's test rig, the fuzz target and the
// benchmark. No gtest here, so that the benchmarks can use it too.
#pragma once

#include <cstring>
#include <span>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "demux/demux_output_message.h"
#include "os/os.h"

namespace spupacket {

struct Flags {
    bool withPayload = true;  // false: a message without data
    bool timestamped = false;
    u32 pts = 0;
    u32 eventFlag = 0;  // the first word: 1 restarts assembly
    u32 infoFlag = 0;   // 1: not sub-picture data
    u32 releaseSemaphore = 0;
};

// Posts the bytes as one message, waiting up to `wait` for a free message;
// false when no message or payload is free or the bytes do not fit a payload
// of `payloadSize` (nothing is then left taken).
inline bool Post(cStream& stream, cPayloadManager& pool, u32 payloadSize, std::span<const u8> bytes,
                 const Flags& f, u32 wait) {
    if (bytes.size() > payloadSize) return false;
    u8* slot = stream.GetMsg(wait);
    if (!slot) return false;
    tDemuxOutputMessage m{};
    m.stream.flushFlag = f.eventFlag;
    m.stream.infoFlag = f.infoFlag;
    m.stream.releaseSemaphore = f.releaseSemaphore;
    m.timestampValid = f.timestamped ? 1 : 0;
    m.timestamp = f.pts;
    if (f.withPayload) {
        OS_TaskLock();
        cPayload* payload = pool.GetPayload();
        OS_TaskUnlock();
        if (!payload) {
            stream.ReleaseMsg(slot);
            return false;
        }
        if (!bytes.empty()) std::memcpy(payload->wr_ptr(), bytes.data(), bytes.size());
        (void)payload->advance_wr_ptr(static_cast<u32>(bytes.size()));
        m.stream.payload = payload;
    }
    std::memset(slot, 0, stream.msgSize_);
    std::memcpy(slot, &m, sizeof m);
    if (stream.SendMsg(slot, wait) == 0) return true;
    if (m.stream.payload) {
        OS_TaskLock();
        pool.ReleasePayload(m.stream.payload);
        OS_TaskUnlock();
    }
    stream.ReleaseMsg(slot);
    return false;
}

}  // namespace spupacket
