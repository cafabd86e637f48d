// PES input of a view: the shared assembler finds the packets in pieces of
// any size and reads their headers; here their payloads go into the ring as
// units, one parse message per unit. An object too large for one packet is joined from
// its fragments into one unit.
//
// Every write stays inside the room reserved for its unit. Input that would
// pass it (an object longer than the ring, fragments carrying more than their
// object declared, fragments out of order, a header longer than its packet)
// is refused with a log line; the input then looks for the next start code.
#include <algorithm>
#include <cstring>

#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

constexpr u32 kFullPacketLength = 0xFFFF;
constexpr u8 kFirstFragment = 0x80;
constexpr u8 kLastFragment = 0x40;
// An object's unit holds its 14 header bytes and data length - 4 bytes of code.
constexpr u32 kObjectUnitExtra = 10;

void Reset(tag_PGInfo* info, PGInputState& in) {
    info->currentTime = 0;
    in.objectContinuation = 0;
    in.sequenceFlags = 0;
    if (in.unitStartRecorded) in.writeOffset = in.unitStart;
    in.unitStartRecorded = 0;
    in.unitStart = 1;
    in.unitLimit = 0;
    in.pes = BdgPesInput{};
}

// The decoder's meaning of the packets the shared assembler finds: a bounded
// packet is one unit of segments; a full-length one, or one continuing an
// object, carries an object fragment whose header is looked at first.
class Feeder {
public:
    Feeder(tag_PGInfo* info, u32 view)
        : info_(info), view_(view), parser_(info->parsers[view]), in_(parser_->input) {}

    u32 run(BdgCursor c) {
        (void)BdgFeed(in_.pes, c, *this);
        return result_;
    }

    BdgStep onStartCode() { return BdgStep::Continue; }

    BdgStep onHeaderBroken() {
        AppLog("\nExited Assemble PES header incorrectly");
        AppLog("pg error adddata");
        Reset(info_, in_);
        return finish(PG_STATUS_FAILURE);
    }

    BdgStep onHeader(bool fits) {
        BdgPesInput& pes = in_.pes;
        if (!fits) return refuse("PES header longer than its packet");
        u32 lookAhead = 0;
        if (in_.objectContinuation) {
            lookAhead = kPgFragmentHeaderBytes;
        } else if (pes.fields.packetLength == kFullPacketLength) {
            lookAhead = kPgObjectHeaderBytes;
        } else {
            switch (PGWaitForBufferSpace(info_, pes.fields.packetLength, view_)) {
                case BdgRoom::Stopped:
                    return finish(PG_STATUS_FAILURE);
                case BdgRoom::TooLarge:
                    return refuse("PES packet larger than the parse buffer");
                case BdgRoom::Ready:
                    break;
            }
            in_.unitLimit = in_.writeOffset + pes.fields.packetLength;
        }
        if (lookAhead > pes.payloadLeft) return refuse("object fragment shorter than its header");
        pes.expectLookAhead(lookAhead);
        return BdgStep::Continue;
    }

    BdgStep onLookAhead() {
        const u8* h = in_.pes.lookAhead;
        if (h[0] != kPgSegmentObject) {
            AppLog("PGAddData: segment 0x%x in a full or continued packet, rest of the data dropped", h[0]);
            Reset(info_, in_);
            return finish(PG_STATUS_OK);
        }
        const u8 flags = h[6];
        const bool first = flags & kFirstFragment;
        if (first && in_.objectContinuation) return refuse("first fragment of an object while one is open");
        if (!first && !in_.objectContinuation) return refuse("object fragment without its first fragment");
        in_.sequenceFlags = flags;
        if (!first) return BdgStep::Continue;
        const u32 dataLength = ByteReader({h, kPgObjectHeaderBytes}).sub(7, 3).be24();
        const u32 reserve = dataLength + kObjectUnitExtra;
        if (reserve < kPgObjectHeaderBytes) return refuse("object shorter than its header");
        switch (PGWaitForBufferSpace(info_, reserve, view_)) {
            case BdgRoom::Stopped:
                return finish(PG_STATUS_FAILURE);
            case BdgRoom::TooLarge:
                return refuse("object larger than the parse buffer");
            case BdgRoom::Ready:
                break;
        }
        in_.unitStart = in_.writeOffset;
        in_.unitStartRecorded = 1;
        in_.unitLimit = in_.writeOffset + reserve;
        PGRingWrite(info_, parser_, h, kPgObjectHeaderBytes);
        in_.objectContinuation = 1;
        return BdgStep::Continue;
    }

    BdgStep onData(const u8* data, u32 n) {
        if (n > in_.unitLimit - in_.writeOffset) return refuse("unit larger than the room reserved for it");
        if (!in_.unitStartRecorded) {
            in_.unitStart = in_.writeOffset;
            in_.unitStartRecorded = 1;
        }
        PGRingWrite(info_, parser_, data, n);
        return BdgStep::Continue;
    }

    void onPacketEnd() {
        const BdgPesInput& pes = in_.pes;
        const bool object = in_.objectContinuation;
        if (object && !(in_.sequenceFlags & kLastFragment)) return;  // the unit stays open
        // A packet without payload leaves no unit to post.
        if (in_.unitStartRecorded)
            (void)PGAddToParseQ(info_, in_.unitStart, in_.writeOffset - in_.unitStart, pes.fields.dts,
                                pes.fields.pts, pes.fields.ptsDtsFlags, object ? 1 : 0, view_);
        in_.objectContinuation = 0;
        in_.unitStartRecorded = 0;
        in_.unitLimit = 0;
    }

private:
    BdgStep finish(u32 result) {
        result_ = result;
        return BdgStep::Done;
    }

    // Drops the open unit and goes on at the next start code in the data.
    BdgStep refuse(const char* why) {
        AppLog("PGAddData: %s, dropped", why);
        Reset(info_, in_);
        return BdgStep::Continue;
    }

    tag_PGInfo* info_;
    u32 view_;
    tag_PGPARSE* parser_;
    PGInputState& in_;
    u32 result_ = PG_STATUS_OK;
};

}  // namespace

extern "C" u32 PGAddData(tag_PGInfo* info, const u8* data, u32 length, u32 view) {
    if (!info) return PG_STATUS_INVALID_HANDLE;
    if (view != 0 && !info->twoPlane) {
        AppLog("PGAddData: Cannot add dependent data while in 1-plane mode");
        return PG_STATUS_FAILURE;
    }
    OS_SemTakeTrack(info->stateLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const u32 start = OS_GetTicks();
    u32 result = PG_STATUS_OK;
    if (info->state != PG_STATE_RUNNING) {
        result = PG_STATUS_NOT_RUNNING;
    } else if (length != 0 && data) {
        result = Feeder(info, view ? 1 : 0).run(BdgCursor{data, length});
    }
    if (info->profile.enabled) info->profile.addDataTicks += OS_TickDiff(OS_GetTicks(), start);
    OS_SemGive(info->stateLock);
    return result;
}
