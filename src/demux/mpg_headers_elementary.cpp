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

ByteReader Over(const u8* p, u32 length) { return ByteReader(std::span(p, p ? length : 0)); }
}  // namespace

extern "C" {

const u8* MpgReadSeqHdr(tagMPG_SEQ_HDR* record, const u8* p, u32 length) {
    ByteReader in = Over(p, length);
    tagMPG_SEQ_HDR fresh{};
    fresh.startCode = in.be32();
    fresh.sizeAspectFrameRate = in.be32();
    fresh.bitRateBufferFlags = in.be32();
    *record = in.ok() ? fresh : tagMPG_SEQ_HDR{};
    return in.ok() ? p + kSeqHdrBytes : nullptr;
}

const u8* MpgReadExtSeqHdr(tagMPG_SEQ_EXT* record, const u8* p, u32 length) {
    ByteReader in = Over(p, length);
    tagMPG_SEQ_EXT fresh{};
    fresh.startCode = in.be32();
    fresh.profileSizeBitRate = in.be32();
    fresh.bufferSizeExtension = in.be8();
    fresh.lowDelayFrameRate = in.be8();
    *record = in.ok() ? fresh : tagMPG_SEQ_EXT{};
    return in.ok() ? p + kSeqExtBytes : nullptr;
}

const u8* MpgReadGop(tagMPG_GOP* record, const u8* p, u32 length) {
    ByteReader in = Over(p, length);
    tagMPG_GOP fresh{};
    fresh.startCode = in.be32();
    fresh.timeCodeFlags = in.be32();
    *record = in.ok() ? fresh : tagMPG_GOP{};
    return in.ok() ? p + kGopBytes : nullptr;
}

const u8* MpgReadAC3Hdrs(tagMPG_AC3_SYNC_INFO* first, tagMPG_AC3_BSI* second, const u8* p, u32 length) {
    ByteReader in = Over(p, length);
    tagMPG_AC3_SYNC_INFO sync{};
    tagMPG_AC3_BSI bsi{};
    sync.syncWord = in.be16();
    sync.crc1 = in.be16();
    sync.rateAndFrameSize = in.be8();
    bsi.versionAndMode = in.be8();
    bsi.codingMode = in.be8();
    *first = in.ok() ? sync : tagMPG_AC3_SYNC_INFO{};
    *second = in.ok() ? bsi : tagMPG_AC3_BSI{};
    return in.ok() ? p + kAc3Bytes : nullptr;
}

}  // extern "C"
