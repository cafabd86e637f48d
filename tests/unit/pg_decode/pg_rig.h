// DirectFB with the PG layer brought up as stream control does it, a decoder
// made on it, and PES packets built from PG segments, for the decoder's
// tests. Taking the rig down checks that nothing of the OS layer or the
// graphics is left.
#pragma once

#include <directfb.h>
#include <gtest/gtest.h>

#include <vector>

#include "fixtures/bd_pes_writer.h"
#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "recorders/log_capture.h"
#include "rigs/graphics_layer_rig.h"

class PgRig : public GraphicsLayerRig {
public:
    PgRig() : GraphicsLayerRig(bdvd_dfb_ext_layer_pg, standin::graphics::kPgLayerId) {}

    u32 create(tag_PGInfo** out, u8 twoPlane = 0, u32 directFlip = 0) {
        return PGCreate(out, 1920, 1080, dfb, layer, directFlip, extLayer, twoPlane);
    }
};

// The parse task of a view ended, so that the test takes the units off the
// queue itself and decides when the parser has read them.
inline void EndParseTask(tag_PGPARSE* parser) {
    tag_PGInfo* info = parser->info;
    const u32 control = info->parserControl;
    info->parserControl = PG_PARSER_END;
    u8* message = parser->queue->GetMsg(OS_WAIT_FOREVER);
    std::memset(message, 0, sizeof(PGParseMessage));
    ASSERT_EQ(parser->queue->SendMsg(message, OS_WAIT_FOREVER), 0);
    OS_TaskJoin(parser->task);
    OS_TaskDelete(parser->task);
    parser->task = 0;
    parser->waitingOnQueue = 1;
    info->parserControl = control;
}

// One unit as the parse task received it.
struct Unit {
    u32 pts = 0;
    u32 dts = 0;
    u8 flags = 0;
    u8 assembled = 0;
    u32 offset = 0;  // in the ring
    std::vector<u8> bytes;
    bool operator==(const Unit& o) const {
        return pts == o.pts && dts == o.dts && flags == o.flags && assembled == o.assembled &&
               bytes == o.bytes;
    }
};

// Takes every queued unit; `read` moves the read offset past each, as the
// parse task does.
inline std::vector<Unit> TakeUnits(tag_PGPARSE* parser, bool read = true) {
    std::vector<Unit> units;
    while (u8* raw = parser->queue->ReceiveMsg(OS_NO_WAIT)) {
        const auto* m = reinterpret_cast<const PGParseMessage*>(raw);
        Unit u;
        u.pts = m->pts;
        u.dts = m->dts;
        u.flags = m->ptsDtsFlags;
        u.assembled = m->assembled;
        u.offset = static_cast<u32>(m->data - parser->parseBuffer);
        u.bytes.assign(m->data, m->data + m->length);
        if (read) parser->readOffset = u.offset + m->length;
        parser->queue->ReleaseMsg(raw);
        units.push_back(std::move(u));
    }
    return units;
}

// PES packets of stream 0xBD built from PG segments.
namespace pes {

using bdpes::Append;
using bdpes::Bytes;
using bdpes::Segment;
using bdpes::Stamp;

struct Header {
    int pts = -1;  // 45 kHz; -1 none
    int dts = -1;
    u32 stuffing = 0;         // extra header data bytes
    int lengthOverride = -1;  // PES packet length as written
};

inline Bytes Packet(const Bytes& payload, const Header& h = {}) {
    return bdpes::Packet(
        payload, {.pts = h.pts, .dts = h.dts, .stuffing = h.stuffing, .packetLength = h.lengthOverride});
}

// The 14 header bytes of an object and its fragments' 7.
inline Bytes ObjectHeader(u16 id, u8 flags, u32 dataLength, u16 width, u16 height) {
    return {kPgSegmentObject,
            0,
            0,
            static_cast<u8>(id >> 8),
            static_cast<u8>(id),
            0,
            flags,
            static_cast<u8>(dataLength >> 16),
            static_cast<u8>(dataLength >> 8),
            static_cast<u8>(dataLength),
            static_cast<u8>(width >> 8),
            static_cast<u8>(width),
            static_cast<u8>(height >> 8),
            static_cast<u8>(height)};
}
inline Bytes FragmentHeader(u16 id, u8 flags) {
    return {kPgSegmentObject, 0, 0, static_cast<u8>(id >> 8), static_cast<u8>(id), 0, flags};
}

// A full-length packet (PES packet length 0xFFFF): the payload is padded with
// `fill` to the length the header claims.
inline Bytes FullPacket(const Bytes& payloadStart, u8 fill, int pts = -1) {
    Header h;
    h.pts = pts;
    h.stuffing = pts >= 0 ? 0 : 1;  // a header data length of 0 is malformed
    h.lengthOverride = 0xFFFF;
    const u32 headerData = pts >= 0 ? 5 : 1;
    Bytes payload = payloadStart;
    payload.resize(0xFFFF - 3 - headerData, fill);
    return Packet(payload, h);
}

}  // namespace pes
