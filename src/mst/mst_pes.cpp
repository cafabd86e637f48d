// The task's PES framing: the accumulated input cut into PES packets, each
// payload of a registered stream made a frame atom over the input atoms (no
// copy) and queued on its channel. The state survives between passes, so a
// packet may arrive in any number of pieces.
#include <span>

#include "mst/mst_app.h"
#include "util/log.h"
#include "util/pes.h"

namespace mst {

namespace {

enum : u8 { kReset = 0, kScan = 1, kPayload = 2, kLengths = 3, kHeader = 4 };
constexpr size_t kPrefixBytes = sizeof(MST_DECODE_MANAGER::pesPrefix);
// A start code split between two deliveries is found when they are joined.
constexpr size_t kScanKeep = 3;

void NoopAtomFree(batom_t, void*) {}
const batom_user kFrameUser{&NoopAtomFree, sizeof(MST_FRAME_RECORD)};

void ResetFrameRecord(MST_FRAME_RECORD& r) {
    r = {};
    r.start = MST_NO_TIME;
    r.end = MST_NO_TIME;
}

void TrimTo(batom_accum* accum, size_t position) {
    batom_cursor at;
    batom_cursor_from_accum(&at, accum);
    (void)batom_cursor_skip(&at, position);
    batom_accum_trim(accum, &at);
}

// Scans for 00 00 01 and a non-zero id; false when the bytes ran out.
bool ScanStartCode(MST_DECODE_MANAGER* m, batom_cursor& in, size_t& keepFrom) {
    u32 window = 0xFFFFFFFF;
    size_t scanned = 0;
    for (int byte; (byte = batom_cursor_next(&in)) != BATOM_EOF;) {
        window = window << 8 | static_cast<u32>(byte);
        ++scanned;
        if ((window & 0xFFFFFF00) == 0x100 && (window & 0xFF) != 0) {
            m->frameRecord.startCode = window;
            m->frameRecord.channel = GetChannel(m, window & 0xFF);
            return true;
        }
    }
    m->frameRecord.startCode = 0;
    keepFrom = batom_cursor_pos(&in) - (scanned < kScanKeep ? scanned : kScanKeep);
    return false;
}

// False when the packet's lengths cannot be: it is dropped.
bool ReadLengths(MST_DECODE_MANAGER* m, batom_cursor& in) {
    (void)batom_cursor_copy(&in, m->pesPrefix, kPrefixBytes);
    MST_FRAME_RECORD& r = m->frameRecord;
    ByteReader prefix(std::span<const u8>(m->pesPrefix, kPrefixBytes));
    r.packetLength = prefix.be16();
    prefix.skip(1);
    const u8 flags = prefix.be8();
    r.headerLength = prefix.be8();
    r.ptsFlag = flags >> 7 & 1;
    r.dtsFlag = flags >> 6 & 1;
    // A length from the file that cannot hold the header would wrap, and the
    // parser would wait for bytes that never come while holding the input.
    if (u32{r.packetLength} < u32{r.headerLength} + 3) {
        AppLog("%s[%u]: PES packet of stream 0x%02X: length %u cannot hold a header of %u bytes; dropped\n",
               "SubtitleTask", __LINE__, r.startCode & 0xFF, r.packetLength, r.headerLength);
        return false;
    }
    r.payloadLength = static_cast<u16>(r.packetLength - r.headerLength - 3);
    return true;
}

void ReadHeader(MST_DECODE_MANAGER* m, batom_cursor& in) {
    MST_FRAME_RECORD& r = m->frameRecord;
    u8 bytes[kPrefixBytes + 255];
    std::copy(m->pesPrefix, m->pesPrefix + kPrefixBytes, bytes);
    const size_t header = batom_cursor_copy(&in, bytes + kPrefixBytes, r.headerLength);
    const PesView view(static_cast<u8>(r.startCode), std::span<const u8>(bytes, kPrefixBytes + header));
    // A header too short for the stamp its flag announces gives none.
    if (r.ptsFlag && view.hasPts()) r.start = Pts45kHz(view.pts());
}

void QueuePayload(MST_DECODE_MANAGER* m, batom_cursor& in) {
    MST_FRAME_RECORD& r = m->frameRecord;
    const batom_cursor first = in;
    (void)batom_cursor_skip(&in, r.payloadLength);
    MST_DECODE_CHANNEL* channel = r.channel;
    if (!channel) return;
    batom_t frame = batom_accum_extract(m->accumulator, &first, &in, &kFrameUser, &r);
    if (!frame) {
        AppLog("%s[%u]: ERROR: no atom for a frame of stream 0x%02X; dropped\n", "SubtitleTask", __LINE__,
               channel->streamId);
        return;
    }
    ++m->liveFrameAtoms;
    batom_pipe_push(channel->framePipe, frame);
}

}  // namespace

void ResetParser(MST_DECODE_MANAGER* m) {
    m->parseState = kReset;
    ResetFrameRecord(m->frameRecord);
}

void ParseAccumulated(MST_DECODE_MANAGER* m) {
    batom_cursor in;
    batom_cursor_from_accum(&in, m->accumulator);
    size_t keepFrom = 0;
    bool scanEnded = false;
    for (bool more = true; more;) {
        switch (m->parseState) {
            case kReset:
                ResetFrameRecord(m->frameRecord);
                m->parseState = kScan;
                break;
            case kScan:
                if (ScanStartCode(m, in, keepFrom))
                    m->parseState = kLengths;
                else
                    more = false, scanEnded = true;
                break;
            case kLengths:
                if (batom_cursor_size(&in) < kPrefixBytes)
                    more = false;
                else
                    m->parseState = ReadLengths(m, in) ? kHeader : kReset;
                break;
            case kHeader:
                if (batom_cursor_size(&in) < m->frameRecord.headerLength) {
                    more = false;
                } else {
                    ReadHeader(m, in);
                    m->parseState = kPayload;
                }
                break;
            default:  // kPayload
                if (batom_cursor_size(&in) < m->frameRecord.payloadLength) {
                    more = false;
                } else {
                    QueuePayload(m, in);
                    m->parseState = kReset;
                }
                break;
        }
    }
    TrimTo(m->accumulator, scanEnded ? keepFrom : batom_cursor_pos(&in));
}

}  // namespace mst
