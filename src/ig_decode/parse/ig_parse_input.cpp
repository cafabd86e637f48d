// PES input of a view: finds the packets in pieces of any size, assembles
// their headers, copies their payloads into the ring and posts one parse
// message per unit. A segment too large for one packet (an object or a
// composition) is joined from its parts into one unit.
//
// Every write stays inside the room reserved for its unit and inside the
// ring; input that would pass it, and a continuation without its first part,
// is refused with a log line and the view looks for the next start code.
#include <algorithm>
#include <cstring>

#include "ig_decode/api/ig_info.h"
#include "os/os.h"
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

u32 Be24(const u8* p) { return static_cast<u32>(p[0]) << 16 | static_cast<u32>(p[1]) << 8 | p[2]; }

struct Cursor {
    const u8* data;
    u32 left;
    void advance(u32 n) {
        data += n;
        left -= n;
    }
};

enum class Step { Continue, NeedMore, Done };

class Feeder {
public:
    Feeder(tag_IGInfo* info, bool dependent, Cursor c)
        : info_(info),
          dependent_(dependent),
          parser_(info->parsers[dependent ? 1 : 0]),
          in_(parser_->input),
          c_(c) {}

    u32 run() {
        if (stopped()) return IG_STATUS_FAILURE;
        while (true) {
            Step step = Step::Continue;
            if (!in_.inPes) {
                step = scan();
            } else if (!in_.pes.headerDone) {
                step = assembleHeader();
            } else if (!in_.pes.payloadStarted) {
                step = firstData();
            } else if (in_.lookAheadNeeded) {
                step = collectLookAhead();
            } else {
                step = copyPayload();
            }
            if (step == Step::NeedMore) return IG_STATUS_OK;
            if (step == Step::Done) return result_;
        }
    }

private:
    bool stopped() {
        if (info_->taskControl != IG_TASKS_STOPPED && info_->taskControl != IG_TASKS_END) return false;
        AppLog("IGAddData(): Called while in Stop State!");
        return true;
    }

    Step finish(u32 result) {
        result_ = result;
        return Step::Done;
    }

    // Resynchronises the view and fails the call.
    Step error() {
        info_->currentTime = 0;
        if (in_.startRecorded) in_.writeOffset = in_.segmentStart;
        const u32 w = in_.writeOffset;
        const PesStartCodeCarry carry = in_.carry;
        in_ = IGInputState{};
        in_.writeOffset = w;
        in_.segmentStart = 1;
        in_.carry = carry;
        return finish(IG_STATUS_FAILURE);
    }

    Step refuse(const char* why) {
        AppLog("IGAddData(): %s, dropped", why);
        return error();
    }

    // Room made for a unit: the decoder has to be running still.
    Step room(u32 bytes) {
        switch (IGWaitForBufferSpace(info_, parser_, bytes)) {
            case IGRoom::Stopped:
                return finish(IG_STATUS_OK);
            case IGRoom::TooLarge:
                return refuse("segment larger than the parse buffer");
            case IGRoom::Ready:
                break;
        }
        in_.segmentLimit = in_.writeOffset + bytes;
        return Step::Continue;
    }

    Step scan() {
        if (c_.left == 0) return Step::NeedMore;
        if (!PesScanForStartCode(in_.carry, c_.data, c_.left)) return Step::NeedMore;
        if (stopped()) return finish(IG_STATUS_FAILURE);
        in_.pes = IGPesState{};
        in_.pes.header.needed = kPesFixedHeaderBytes;
        in_.inPes = 1;
        return Step::Continue;
    }

    Step assembleHeader() {
        switch (PesAssembleHeader(in_.pes.header, c_.data, c_.left)) {
            case PesHeaderStep::NeedMore:
                return Step::NeedMore;
            case PesHeaderStep::Broken:
                AppLog("IGAssemblePesHeader(): Exited Assemble PES header incorrectly");
                AppLog("IGAddData(): IG error adddata");
                return error();
            case PesHeaderStep::Complete:
                break;
        }
        return readHeader();
    }

    Step readHeader() {
        IGPesState& pes = in_.pes;
        pes.headerDone = 1;
        const bool fits = PesReadHeader(pes.header, &pes.fields);
        if (!(pes.fields.flags & kDataAligned)) {
            AppLog("IGReadPESHeader(): IG Segment not aligned");
            AppLog("IGAddData(): Error in pes header");
            return error();
        }
        if (!fits) return refuse("PES header longer than its packet");
        pes.payloadLeft = pes.fields.payloadLeft;
        return Step::Continue;
    }

    Step firstData() {
        IGPesState& pes = in_.pes;
        pes.payloadStarted = 1;
        if (in_.pending) {
            if (in_.segmentType == kIgSegmentObject) {
                in_.lookAheadNeeded = kObjectLookAhead;
            } else if (in_.segmentType == kIgSegmentComposition) {
                in_.lookAheadNeeded = kCompositionLookAhead;
            } else {
                AppLog("IGAddData(): Illegal segment type on rest of MultiPES packet");
                return error();
            }
        } else if (pes.fields.packetLength != kUnboundedPacket) {
            return room(pes.fields.packetLength);
        } else {
            in_.lookAheadNeeded = kIgLookAheadBytes;
        }
        in_.lookAheadCount = 0;
        if (in_.lookAheadNeeded > pes.payloadLeft) return refuse("segment header longer than its packet");
        return Step::Continue;
    }

    Step collectLookAhead() {
        if (c_.left == 0) return Step::NeedMore;
        const u32 n = std::min(in_.lookAheadNeeded, c_.left);
        std::memcpy(in_.lookAhead + in_.lookAheadCount, c_.data, n);
        c_.advance(n);
        in_.lookAheadCount += n;
        in_.lookAheadNeeded -= n;
        in_.pes.payloadLeft -= n;
        if (in_.lookAheadNeeded) return Step::NeedMore;
        return lookAheadComplete();
    }

    Step lookAheadComplete() {
        const u8* h = in_.lookAhead;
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
        if (!object && in_.lookAheadCount != kIgLookAheadBytes) {
            AppLog("IGAddData(): Error with data size of first ICS in Segment Data");
            return error();
        }
        const u32 declared = object ? Be24(h + 7) : Be24(h + 12);
        const u32 extra = object ? kObjectRoomExtra : kCompositionRoomExtra;
        // The object length is 24 bits: up to 16 MiB against a 6 MiB ring.
        if (declared + extra >= kIgRingBytes - 1) {
            AppLog("IGAddData(): Segment of %u bytes does not fit the parse buffer, dropped", declared);
            return error();
        }
        if (declared + extra < in_.lookAheadCount) return refuse("segment shorter than its header");
        const Step made = room(declared + extra);
        if (made != Step::Continue) return made;
        in_.segmentType = type;
        in_.sequenceFlags = sequence;
        in_.pending = 1;
        recordStart();
        return writeLookAhead(0);
    }

    void recordStart() {
        in_.segmentStart = in_.writeOffset;
        in_.startRecorded = 1;
        in_.unitPts = in_.pes.fields.pts;
        in_.unitDts = in_.pes.fields.dts;
        in_.unitPtsDtsFlags = in_.pes.fields.ptsDtsFlags;
    }

    Step writeLookAhead(u32 skip) {
        const u32 n = in_.lookAheadCount - skip;
        if (n > in_.segmentLimit - in_.writeOffset)
            return refuse("segment larger than the room reserved for it");
        IGRingWrite(parser_, in_.lookAhead + skip, n);
        return Step::Continue;
    }

    Step copyPayload() {
        IGPesState& pes = in_.pes;
        const u32 n = std::min(pes.payloadLeft, c_.left);
        if (n) {
            if (n > in_.segmentLimit - in_.writeOffset)
                return refuse("segment larger than the room reserved for it");
            if (!in_.startRecorded) recordStart();
            IGRingWrite(parser_, c_.data, n);
            c_.advance(n);
            pes.payloadLeft -= n;
        }
        if (pes.payloadLeft) return Step::NeedMore;
        endOfPayload();
        return Step::Continue;
    }

    void endOfPayload() {
        in_.inPes = 0;
        if (in_.pending && !(in_.sequenceFlags & kLastInSequence)) return;  // joined with the next packet
        if (in_.startRecorded)
            (void)IGAddParseMessage(info_, in_.segmentStart, in_.writeOffset - in_.segmentStart, in_.unitDts,
                                    in_.unitPts, in_.unitPtsDtsFlags, in_.pending, dependent_);
        in_.pending = 0;
        in_.startRecorded = 0;
        in_.segmentLimit = 0;
    }

    tag_IGInfo* info_;
    bool dependent_;
    tag_IGPARSE* parser_;
    IGInputState& in_;
    Cursor c_;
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
        result = Feeder(info, dependent, Cursor{data, length}).run();
    }
    if (info->profile.enabled) info->profile.addDataTicks += OS_TickDiff(OS_GetTicks(), start);
    OS_SemGive(info->stateLock);
    return result;
}
