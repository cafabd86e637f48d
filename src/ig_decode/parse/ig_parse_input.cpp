// PES input of a view: the shared assembler finds the packets in pieces of
// any size and reads their headers; here their payloads go into the ring,
// one parse message per unit. A segment too large for one packet (an object or a
// composition) is joined from its parts into one unit.
//
// Every write stays inside the room reserved for its unit and inside the
// ring; input that would pass it, and a continuation without its first part,
// is refused with a log line and the view looks for the next start code.
#include <algorithm>
#include <cstring>

#include "ig_decode/api/ig_info.h"
#include "os/os.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

constexpr u32 kUnboundedPacket = 0xFFFF;
constexpr u8 kFirstInSequence = 0x80;
constexpr u8 kLastInSequence = 0x40;
constexpr u8 kDataAligned = 0x04;
constexpr u32 kObjectLookAhead = 7;
constexpr u32 kCompositionLookAhead = 12;
// The bytes of a unit before the data its 24-bit length counts: an object's
// length is at offset 7, a composition's at offset 12.
constexpr u32 kObjectRoomExtra = 10;
constexpr u32 kCompositionRoomExtra = 15;

// The decoder's meaning of the packets the shared assembler finds: a bounded
// packet is one unit of segments; an unbounded one, or one continuing a
// segment, carries part of an object or a composition whose header is looked
// at first.
class Feeder {
public:
    Feeder(tag_IGInfo* info, bool dependent)
        : info_(info),
          dependent_(dependent),
          parser_(info->parsers[dependent ? 1 : 0]),
          in_(parser_->input) {}

    u32 run(BdgCursor c) {
        if (stopped()) return IG_STATUS_FAILURE;
        (void)BdgFeed(in_.pes, c, *this);
        return result_;
    }

    BdgStep onStartCode() { return stopped() ? finish(IG_STATUS_FAILURE) : BdgStep::Continue; }

    BdgStep onHeaderBroken() {
        AppLog("IGAssemblePesHeader(): Exited Assemble PES header incorrectly");
        AppLog("IGAddData(): IG error adddata");
        return error();
    }

    BdgStep onHeader(bool fits) {
        BdgPesInput& pes = in_.pes;
        if (!(pes.fields.flags & kDataAligned)) {
            AppLog("IGReadPESHeader(): IG Segment not aligned");
            AppLog("IGAddData(): Error in pes header");
            return error();
        }
        if (!fits) return refuse("PES header longer than its packet");
        u32 lookAhead = 0;
        if (in_.pending) {
            if (in_.segmentType == kIgSegmentObject) {
                lookAhead = kObjectLookAhead;
            } else if (in_.segmentType == kIgSegmentComposition) {
                lookAhead = kCompositionLookAhead;
            } else {
                AppLog("IGAddData(): Illegal segment type on rest of MultiPES packet");
                return error();
            }
        } else if (pes.fields.packetLength != kUnboundedPacket) {
            return room(pes.fields.packetLength);
        } else {
            lookAhead = kIgLookAheadBytes;
        }
        pes.expectLookAhead(lookAhead);
        if (lookAhead > pes.payloadLeft) return refuse("segment header longer than its packet");
        return BdgStep::Continue;
    }

    BdgStep onLookAhead() {
        const BdgPesInput& pes = in_.pes;
        const u8* h = pes.lookAhead;
        const u8 type = h[0];
        if (type != kIgSegmentObject && type != kIgSegmentComposition) {
            AppLog(
                "IGAddData(): This data is incorrect, the data must be a Object Definition Segment, skip "
                "data to "
                "sync");
            return error();
        }
        const bool object = type == kIgSegmentObject;
        const u32 header = object ? kObjectLookAhead : kCompositionLookAhead;
        const u8 sequence = h[header - 1];
        const bool first = sequence & kFirstInSequence;
        if (!first) {
            if (!in_.pending || in_.segmentType != type) return refuse("continuation without its first part");
            in_.sequenceFlags = sequence;
            // Its header is left out so that its data joins the first part;
            // the rest of the look-ahead is data.
            return writeLookAhead(header);
        }
        if (in_.pending) return refuse("first part of a segment while one is open");
        if (!object && pes.lookAheadCount != kIgLookAheadBytes) {
            AppLog("IGAddData(): Error with data size of first ICS in Segment Data");
            return error();
        }
        const ByteReader look({h, pes.lookAheadCount});
        const u32 declared = (object ? look.sub(7, 3) : look.sub(12, 3)).be24();
        const u32 extra = object ? kObjectRoomExtra : kCompositionRoomExtra;
        // The object length is 24 bits: up to 16 MiB against a 6 MiB ring.
        if (declared + extra >= kIgRingBytes - 1) {
            AppLog("IGAddData(): Segment of %u bytes does not fit the parse buffer, dropped", declared);
            return error();
        }
        if (declared + extra < pes.lookAheadCount) return refuse("segment shorter than its header");
        const BdgStep made = room(declared + extra);
        if (made != BdgStep::Continue) return made;
        in_.segmentType = type;
        in_.sequenceFlags = sequence;
        in_.pending = 1;
        recordStart();
        return writeLookAhead(0);
    }

    BdgStep onData(const u8* data, u32 n) {
        if (n > in_.segmentLimit - in_.writeOffset)
            return refuse("segment larger than the room reserved for it");
        if (!in_.startRecorded) recordStart();
        IGRingWrite(parser_, data, n);
        return BdgStep::Continue;
    }

    void onPacketEnd() {
        if (in_.pending && !(in_.sequenceFlags & kLastInSequence)) return;  // joined with the next packet
        if (in_.startRecorded)
            (void)IGAddParseMessage(info_, in_.segmentStart, in_.writeOffset - in_.segmentStart, in_.unitDts,
                                    in_.unitPts, in_.unitPtsDtsFlags, in_.pending, dependent_);
        in_.pending = 0;
        in_.startRecorded = 0;
        in_.segmentLimit = 0;
    }

private:
    bool stopped() {
        if (info_->taskControl != IG_TASKS_STOPPED && info_->taskControl != IG_TASKS_END) return false;
        AppLog("IGAddData(): Called while in Stop State!");
        return true;
    }

    BdgStep finish(u32 result) {
        result_ = result;
        return BdgStep::Done;
    }

    // Resynchronises the view and fails the call.
    BdgStep error() {
        info_->currentTime = 0;
        if (in_.startRecorded) in_.writeOffset = in_.segmentStart;
        const u32 w = in_.writeOffset;
        const PesStartCodeCarry carry = in_.pes.carry;
        in_ = IGInputState{};
        in_.writeOffset = w;
        in_.segmentStart = 1;
        in_.pes.carry = carry;
        return finish(IG_STATUS_FAILURE);
    }

    BdgStep refuse(const char* why) {
        AppLog("IGAddData(): %s, dropped", why);
        return error();
    }

    // Room made for a unit: the decoder has to be running still.
    BdgStep room(u32 bytes) {
        switch (IGWaitForBufferSpace(info_, parser_, bytes)) {
            case BdgRoom::Stopped:
                return finish(IG_STATUS_OK);
            case BdgRoom::TooLarge:
                return refuse("segment larger than the parse buffer");
            case BdgRoom::Ready:
                break;
        }
        in_.segmentLimit = in_.writeOffset + bytes;
        return BdgStep::Continue;
    }

    void recordStart() {
        in_.segmentStart = in_.writeOffset;
        in_.startRecorded = 1;
        in_.unitPts = in_.pes.fields.pts;
        in_.unitDts = in_.pes.fields.dts;
        in_.unitPtsDtsFlags = in_.pes.fields.ptsDtsFlags;
    }

    BdgStep writeLookAhead(u32 skip) {
        const u32 n = in_.pes.lookAheadCount - skip;
        if (n > in_.segmentLimit - in_.writeOffset)
            return refuse("segment larger than the room reserved for it");
        IGRingWrite(parser_, in_.pes.lookAhead + skip, n);
        return BdgStep::Continue;
    }

    tag_IGInfo* info_;
    bool dependent_;
    tag_IGPARSE* parser_;
    IGInputState& in_;
    u32 result_ = IG_STATUS_OK;
};

}  // namespace

extern "C" u32 IGAddData(tag_IGInfo* info, const u8* data, u32 length, bool dependent) {
    if (IGInvalidHandle(info, "IGAddData")) return IG_STATUS_INVALID_HANDLE;
    if (dependent && !info->stereoscopic) {
        AppLog("IGAddData: Cannot add dependent data while in 1-plane mode");
        return IG_STATUS_FAILURE;
    }
    IGTakeLock(info->stateLock);
    const u32 start = OS_GetTicks();
    u32 result = IG_STATUS_OK;
    if (info->state != IG_STATE_RUNNING) {
        AppLog("IGAddData(): IG_STATUS_NOT_RUNNING");
        result = IG_STATUS_NOT_RUNNING;
    } else if (length != 0 && data) {
        result = Feeder(info, dependent).run(BdgCursor{data, length});
    }
    if (info->profile.enabled) info->profile.addDataTicks += OS_TickDiff(OS_GetTicks(), start);
    OS_SemGive(info->stateLock);
    return result;
}
