// Collecting one sub-picture unit from the packets of the input stream into
// the assembly buffer. A unit begins with a time-stamped packet; its first
// bytes declare its size, standard (u16) or extended (0, then a u32).
#include <algorithm>
#include <cstring>
#include <span>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "demux/demux_output_message.h"
#include "os/os.h"
#include "spu/spu_decoder.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

// How the first packet of a unit went.
enum class Begin {
    Complete,  // the whole unit was in it
    Collect,   // more packets follow
    Dropped,   // the unit cannot be taken: its packets are let go up to the next unit
    Refused,   // not the start of a unit
};

bool Stopping(const _tagSPU_DECODER* d) {
    const u32 state = d->state.load();
    return state == SPU_STATE_STOPPING || state == SPU_STATE_FLUSHING;
}

tDemuxOutputMessage* Message(u8* slot) { return reinterpret_cast<tDemuxOutputMessage*>(slot); }

void Release(cStream* input, tDemuxOutputMessage* m) { SPUReleaseMessage(input, &m->stream); }

// Copies the payload's bytes to buffer[at, limit); the bytes copied.
u32 Copy(u8* buffer, u32 at, const cPayload* payload, u32 limit) {
    const u8* from = payload->rd_ptr();
    const u8* to = payload->wr_ptr();
    if (!from || to <= from || at >= limit) return 0;
    const u32 n = static_cast<u32>(std::min<std::size_t>(static_cast<std::size_t>(to - from), limit - at));
    std::memcpy(buffer + at, from, n);
    return n;
}

// m is taken as the unit's first packet (it carries a payload); it is released.
Begin BeginUnit(_tagSPU_DECODER* d, tDemuxOutputMessage* m, u32& copied, u32& size) {
    copied = Copy(d->buffer, 0, m->stream.payload, kSpuBufferSize);
    if (m->timestampValid != 1) {
        AppLog("SPDecoderGetSPU: Error - Expected Time Stamped Packet");
        Release(d->input, m);
        return Begin::Refused;
    }
    d->unitPts = m->timestamp;
    Release(d->input, m);
    ByteReader header(std::span<const u8>(d->buffer, copied));
    const u16 lead = header.be16();
    size = lead != 0 ? lead : header.be32();
    if (!header.ok()) {
        AppLog("SPDecoderGetSPU: Error - Truncated SPU Header, Dropped");
        return Begin::Dropped;
    }
    if (size > kSpuBufferSize) {
        AppLog("SPDecoderGetSPU: Error - SPU Size %u Exceeds Buffer Size %u, Dropped", size, kSpuBufferSize);
        return Begin::Dropped;
    }
    copied = std::min(copied, size);
    return copied >= size ? Begin::Complete : Begin::Collect;
}

}  // namespace

extern "C" {

void SPUReleaseMessage(cStream* input, cPEStreamMessage* message) {
    if (cPayload* payload = message->payload) {
        OS_TaskLock();
        if (globalPayloadManager) globalPayloadManager->ReleasePayload(payload);
        OS_TaskUnlock();
        message->payload = nullptr;
    }
    const u32 semaphore = message->releaseSemaphore;
    input->ReleaseMsg(reinterpret_cast<u8*>(message));
    if (semaphore) OS_SemGive(semaphore);
}

int SPUDecoderGetNextSPU(_tagSPU_DECODER* d) {
    cStream* input = d->input;
    u8* slot = input->ReceiveMsg(OS_WAIT_FOREVER);
    if (!slot) return -1;
    tDemuxOutputMessage* m = Message(slot);
    if (m->stream.infoFlag == 1 || Stopping(d) || !m->stream.payload) {
        Release(input, m);
        return -1;
    }
    u32 copied = 0;
    u32 size = 0;
    Begin begun = BeginUnit(d, m, copied, size);
    for (;;) {
        if (begun == Begin::Refused) return -1;
        if (begun == Begin::Complete) return 0;
        const bool dropping = begun == Begin::Dropped;
        slot = input->ReceiveMsg(OS_WAIT_FOREVER);
        m = slot ? Message(slot) : nullptr;
        if (Stopping(d)) {
            if (m) Release(input, m);
            return -1;
        }
        if (!m) continue;
        if (!m->stream.payload || m->stream.infoFlag == 1) {
            Release(input, m);
        } else if (dropping) {
            // Only the next unit's first packet ends the dropped one.
            if (m->timestampValid == 1)
                begun = BeginUnit(d, m, copied, size);
            else
                Release(input, m);
        } else if (m->timestampValid == 1 || m->stream.flushFlag == 1) {
            AppLog("SPDecoderGetSPU: Data Discontinuity, Restarting...");
            begun = BeginUnit(d, m, copied, size);
        } else {
            copied += Copy(d->buffer, copied, m->stream.payload, size);
            Release(input, m);
            if (copied >= size) return 0;
        }
    }
}

}  // extern "C"
