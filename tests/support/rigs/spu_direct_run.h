// The sub-picture decoder driven from the calling thread, for the fuzz target
// and the benchmark: DirectFB's dummy system with the sub-picture layer, a
// decoder whose input stream is bound by hand (SPUAttachInputStream would
// start its task), and a payload pool; the caller posts packets and then runs
// assembly and the display-control walk over everything queued, as the
// decoder's task would. The calling thread must be attached to the OS layer
// on the real clock. One per process: the renderer is module-wide.
// No gtest here, so that the benchmarks can use it too.
#pragma once

#include <cstring>
#include <string>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "decoder/bdvd_graphics.h"
#include "demux/demux_output_message.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "spu/spu.h"
#include "spu/spu_decoder.h"
#include "fixtures/spu_packet.h"

namespace spudirect {

struct Packet {
    const u8* bytes = nullptr;
    u32 size = 0;
    bool payload = true;  // false: a message without data
    bool timestamped = false;
    u32 pts = 0;
    bool flushed = false;  // the event flag that restarts assembly
    bool info = false;     // not sub-picture data
};

struct Counts {
    u32 units = 0;   // executed to their end
    u32 failed = 0;  // malformed or not decoded (-7)
    u32 other = 0;   // any other result of the walk
};

class Rig {
public:
    // `depth` messages and payload buffers of `packetBytes` each.
    Rig(u32 depth, u32 packetBytes) : depth_{depth}, packetBytes_{packetBytes} {}

    // Empty when the decoder is up and running (state 6, shown), else why not.
    // The callback gets the rig as its context.
    std::string Open(SPU_SYNC_CALLBACK sync) {
        pDfb = bdvd_dfb_ext_open(256);
        if (!pDfb) return "bdvd_dfb_ext_open failed";
        dfb_spu_graphics_layer = bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_subpicture);
        if (!dfb_spu_graphics_layer) return "bdvd_dfb_ext_layer_open(subpicture) failed";
        poolBlock_ = static_cast<u8*>(OS_MemAlloc(depth_ * packetBytes_));
        globalPayloadManager = poolBlock_ ? CreatePayloadMgr(poolBlock_, depth_, packetBytes_) : nullptr;
        if (!globalPayloadManager) return "no payload pool";
        streamBlock_ = static_cast<u8*>(OS_MemAlloc(kDemuxOutputMessageSize * depth_));
        stream_ = new cStream;
        if (!streamBlock_ || !stream_ ||
            stream_->Initialize(streamBlock_, kDemuxOutputMessageSize, static_cast<i32>(depth_),
                                "spu direct") != 0)
            return "no stream";
        void* handle = nullptr;
        if (SPUCreate(&handle, SPU_MODE_0) != 0) return "SPUCreate failed";
        spu_ = static_cast<_tagSPU_DECODER*>(handle);
        if (SPUAttachSyncCallback(handle, sync, this) != 0) return "SPUAttachSyncCallback failed";
        spu_->input = stream_;
        u8 palette[16 * 3];
        for (u32 i = 0; i < 16; ++i) {
            palette[3 * i] = static_cast<u8>(16 + i * 14);
            palette[3 * i + 1] = static_cast<u8>(128 + i);
            palette[3 * i + 2] = static_cast<u8>(128 - i);
        }
        if (SPUSetPalette(handle, palette, sizeof palette) != 0) return "SPUSetPalette failed";
        if (SPUStart(handle) != 0 || SPUShow(handle) != 0) return "SPUStart or SPUShow failed";
        return "";
    }

    _tagSPU_DECODER* decoder() const { return spu_; }
    cStream* stream() const { return stream_; }
    u32 packetBytes() const { return packetBytes_; }

    // False when no message or buffer is free or the packet is too large.
    bool Post(const Packet& p) {
        return spupacket::Post(*stream_, *globalPayloadManager, packetBytes_, {p.bytes, p.size},
                               {.withPayload = p.payload,
                                .timestamped = p.timestamped,
                                .pts = p.pts,
                                .eventFlag = p.flushed ? 1u : 0u,
                                .infoFlag = p.info ? 1u : 0u},
                               0);
    }

    // Posts a unit cut into packets of `piece` bytes, the first time-stamped.
    bool PostUnit(const u8* unit, u32 size, u32 piece, u32 pts) {
        for (u32 at = 0; at < size; at += piece) {
            const u32 n = size - at < piece ? size - at : piece;
            if (!Post({unit + at, n, true, at == 0, pts, false, false})) return false;
        }
        return true;
    }

    // Assembles and runs units while messages are queued. Every call of the
    // assembly takes at least one message, so this ends once the last
    // queued unit is complete: a caller whose input may end inside a unit
    // posts a complete one after it. `afterEach` sees the record after each
    // unit's walk.
    Counts RunQueued(void (*afterEach)(const _tagSPU_DECODER&) = nullptr) {
        Counts c;
        while (stream_->NumFull() > 0) {
            if (SPUDecoderGetNextSPU(spu_) != 0) continue;
            const int r = SPUDecoderDecodeSPU(spu_);
            ++(r == 0 ? c.units : r == -7 ? c.failed : c.other);
            if (afterEach) afterEach(*spu_);
        }
        return c;
    }

    // Payload buffers still taken (0 when every packet was given back).
    u32 PoolBusyPercent() const { return globalPayloadManager->GetPayloadStatus(); }

private:
    u32 depth_;
    u32 packetBytes_;
    u8* poolBlock_ = nullptr;
    u8* streamBlock_ = nullptr;
    cStream* stream_ = nullptr;
    _tagSPU_DECODER* spu_ = nullptr;
};

}  // namespace spudirect
