// PES input of a view: finds the packets in pieces of any size, assembles
// their headers, copies their payloads into the ring as units and posts one
// parse message per unit. An object too large for one packet is joined from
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
#include "util/log.h"

namespace {

constexpr u32 kFullPacketLength = 0xFFFF;
constexpr u8 kFirstFragment = 0x80;
constexpr u8 kLastFragment = 0x40;
// An object's unit holds its 14 header bytes and data length - 4 bytes of code.
constexpr u32 kObjectUnitExtra = 10;

// Where the feeder is in the data of one call.
struct Cursor {
    const u8* data;
    u32 left;
    void advance(u32 n) {
        data += n;
        left -= n;
    }
};

enum class Step { Continue, NeedMore, Done };

void Reset(tag_PGInfo* info, PGInputState& in) {
    info->currentTime = 0;
    in.inPes = 0;
    in.objectContinuation = 0;
    in.sequenceFlags = 0;
    if (in.unitStartRecorded) in.writeOffset = in.unitStart;
    in.unitStartRecorded = 0;
    in.unitStart = 1;
    in.unitLimit = 0;
    in.pes = PGPesState{};
}

class Feeder {
public:
    Feeder(tag_PGInfo* info, u32 view, Cursor c)
        : info_(info), view_(view), parser_(info->parsers[view]), in_(parser_->input), c_(c) {}

    u32 run() {
        while (true) {
            Step step = Step::Continue;
            if (!in_.inPes) {
                step = scan();
            } else if (!in_.pes.headerAssembled) {
                step = assembleHeader();
            } else if (in_.pes.segmentHeaderToCollect) {
                step = collectSegmentHeader();
            } else {
                step = copyPayload();
            }
            if (step == Step::NeedMore) return PG_STATUS_OK;
            if (step == Step::Done) return result_;
        }
    }

private:
    Step finish(u32 result) {
        result_ = result;
        return Step::Done;
    }

    // Drops the open unit and goes on at the next start code in the data.
    Step refuse(const char* why) {
        AppLog("PGAddData: %s, dropped", why);
        Reset(info_, in_);
        return Step::Continue;
    }

    Step scan() {
        if (c_.left == 0) return Step::NeedMore;
        if (!PesScanForStartCode(in_.pes.carry, c_.data, c_.left)) return Step::NeedMore;
        in_.pes = PGPesState{};
        in_.inPes = 1;
        in_.pes.header.needed = kPesFixedHeaderBytes;
        return Step::Continue;
    }

    Step assembleHeader() {
        switch (PesAssembleHeader(in_.pes.header, c_.data, c_.left)) {
            case PesHeaderStep::NeedMore:
                return Step::NeedMore;
            case PesHeaderStep::Broken:
                AppLog("\nExited Assemble PES header incorrectly");
                AppLog("pg error adddata");
                Reset(info_, in_);
                return finish(PG_STATUS_FAILURE);
            case PesHeaderStep::Complete:
                break;
        }
        return headerComplete();
    }

    Step headerComplete() {
        PGPesState& pes = in_.pes;
        pes.headerAssembled = 1;
        if (!PesReadHeader(pes.header, &pes.fields)) return refuse("PES header longer than its packet");
        pes.payloadLeft = pes.fields.payloadLeft;
        if (in_.objectContinuation) {
            pes.segmentHeaderToCollect = kPgFragmentHeaderBytes;
        } else if (pes.fields.packetLength == kFullPacketLength) {
            pes.segmentHeaderToCollect = kPgObjectHeaderBytes;
        } else {
            switch (PGWaitForBufferSpace(info_, pes.fields.packetLength, view_)) {
                case PGRoom::Stopped:
                    return finish(PG_STATUS_FAILURE);
                case PGRoom::TooLarge:
                    return refuse("PES packet larger than the parse buffer");
                case PGRoom::Ready:
                    break;
            }
            in_.unitLimit = in_.writeOffset + pes.fields.packetLength;
        }
        if (pes.segmentHeaderToCollect > pes.payloadLeft)
            return refuse("object fragment shorter than its header");
        return Step::Continue;
    }

    Step collectSegmentHeader() {
        PGPesState& pes = in_.pes;
        if (c_.left == 0) return Step::NeedMore;
        const u32 n = std::min(pes.segmentHeaderToCollect, c_.left);
        std::memcpy(pes.segmentHeader + pes.segmentHeaderCount, c_.data, n);
        c_.advance(n);
        pes.segmentHeaderCount += n;
        pes.segmentHeaderToCollect -= n;
        pes.payloadLeft -= n;
        if (pes.segmentHeaderToCollect) return Step::NeedMore;
        const u8* h = pes.segmentHeader;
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
        if (!first) return Step::Continue;
        const u32 dataLength = static_cast<u32>(h[7]) << 16 | PGBe16(h + 8);
        const u32 reserve = dataLength + kObjectUnitExtra;
        if (reserve < kPgObjectHeaderBytes) return refuse("object shorter than its header");
        switch (PGWaitForBufferSpace(info_, reserve, view_)) {
            case PGRoom::Stopped:
                return finish(PG_STATUS_FAILURE);
            case PGRoom::TooLarge:
                return refuse("object larger than the parse buffer");
            case PGRoom::Ready:
                break;
        }
        in_.unitStart = in_.writeOffset;
        in_.unitStartRecorded = 1;
        in_.unitLimit = in_.writeOffset + reserve;
        PGRingWrite(info_, parser_, h, kPgObjectHeaderBytes);
        in_.objectContinuation = 1;
        return Step::Continue;
    }

    Step copyPayload() {
        PGPesState& pes = in_.pes;
        const u32 n = std::min(pes.payloadLeft, c_.left);
        if (n) {
            if (n > in_.unitLimit - in_.writeOffset)
                return refuse("unit larger than the room reserved for it");
            if (!in_.unitStartRecorded) {
                in_.unitStart = in_.writeOffset;
                in_.unitStartRecorded = 1;
            }
            PGRingWrite(info_, parser_, c_.data, n);
            c_.advance(n);
            pes.payloadLeft -= n;
        }
        if (pes.payloadLeft) return Step::NeedMore;
        endOfPayload();
        return Step::Continue;
    }

    void endOfPayload() {
        const PGPesState& pes = in_.pes;
        const bool object = in_.objectContinuation;
        in_.inPes = 0;
        if (object && !(in_.sequenceFlags & kLastFragment)) return;  // the unit stays open
        // A packet without payload leaves no unit to post.
        if (in_.unitStartRecorded)
            (void)PGAddToParseQ(info_, in_.unitStart, in_.writeOffset - in_.unitStart, pes.fields.dts,
                                pes.fields.pts, pes.fields.ptsDtsFlags, object ? 1 : 0, view_);
        in_.objectContinuation = 0;
        in_.unitStartRecorded = 0;
        in_.unitLimit = 0;
    }

    tag_PGInfo* info_;
    u32 view_;
    tag_PGPARSE* parser_;
    PGInputState& in_;
    Cursor c_;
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
        result = Feeder(info, view ? 1 : 0, Cursor{data, length}).run();
    }
    if (info->profile.enabled) info->profile.addDataTicks += OS_TickDiff(OS_GetTicks(), start);
    OS_SemGive(info->stateLock);
    return result;
}
