// Headers inside elementary streams: the MPEG video sequence header, its
// extension and the GOP header, and the start of an AC-3 frame.
#include <span>

#include "mpg_headers.h"
#include "util/byte_reader.h"

namespace {
constexpr std::size_t kSeqHdrBytes = 12;
constexpr std::size_t kSeqExtBytes = 10;
constexpr std::size_t kGopBytes = 8;
constexpr std::size_t kAc3Bytes = 7;

// Fills `record` from the bytes at p by `fill`, or zeroes it when they are
// fewer than the header's: p + bytes, or null.
template <class Record, class Fill>
const u8* ReadRecord(Record* record, const u8* p, u32 length, std::size_t bytes, Fill fill) {
    ByteReader in(std::span(p, p ? length : 0));
    Record fresh{};
    fill(in, fresh);
    *record = in.ok() ? fresh : Record{};
    return in.ok() ? p + bytes : nullptr;
}
}  // namespace

extern "C" {

const u8* MpgReadSeqHdr(tagMPG_SEQ_HDR* record, const u8* p, u32 length) {
    return ReadRecord(record, p, length, kSeqHdrBytes, [](ByteReader& in, tagMPG_SEQ_HDR& r) {
        r.startCode = in.be32();
        r.sizeAspectFrameRate = in.be32();
        r.bitRateBufferFlags = in.be32();
    });
}

const u8* MpgReadExtSeqHdr(tagMPG_SEQ_EXT* record, const u8* p, u32 length) {
    return ReadRecord(record, p, length, kSeqExtBytes, [](ByteReader& in, tagMPG_SEQ_EXT& r) {
        r.startCode = in.be32();
        r.profileSizeBitRate = in.be32();
        r.bufferSizeExtension = in.be8();
        r.lowDelayFrameRate = in.be8();
    });
}

const u8* MpgReadGop(tagMPG_GOP* record, const u8* p, u32 length) {
    return ReadRecord(record, p, length, kGopBytes, [](ByteReader& in, tagMPG_GOP& r) {
        r.startCode = in.be32();
        r.timeCodeFlags = in.be32();
    });
}

const u8* MpgReadAC3Hdrs(tagMPG_AC3_SYNC_INFO* first, tagMPG_AC3_BSI* second, const u8* p, u32 length) {
    struct Both {
        tagMPG_AC3_SYNC_INFO sync;
        tagMPG_AC3_BSI bsi;
    } both;
    const u8* after = ReadRecord(&both, p, length, kAc3Bytes, [](ByteReader& in, Both& r) {
        r.sync.syncWord = in.be16();
        r.sync.crc1 = in.be16();
        r.sync.rateAndFrameSize = in.be8();
        r.bsi.versionAndMode = in.be8();
        r.bsi.codingMode = in.be8();
    });
    *first = both.sync;
    *second = both.bsi;
    return after;
}

}  // extern "C"
