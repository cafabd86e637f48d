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
}  // namespace

extern "C" {

const u8* MpgReadSeqHdr(tagMPG_SEQ_HDR* record, const u8* p) {
    ByteReader in(std::span(p, kSeqHdrBytes));
    record->startCode = in.be32();
    record->sizeAspectFrameRate = in.be32();
    record->bitRateBufferFlags = in.be32();
    return p + kSeqHdrBytes;
}

const u8* MpgReadExtSeqHdr(tagMPG_SEQ_EXT* record, const u8* p) {
    ByteReader in(std::span(p, kSeqExtBytes));
    record->startCode = in.be32();
    record->profileSizeBitRate = in.be32();
    record->bufferSizeExtension = in.be8();
    record->lowDelayFrameRate = in.be8();
    return p + kSeqExtBytes;
}

const u8* MpgReadGop(tagMPG_GOP* record, const u8* p) {
    ByteReader in(std::span(p, kGopBytes));
    record->startCode = in.be32();
    record->timeCodeFlags = in.be32();
    return p + kGopBytes;
}

const u8* MpgReadAC3Hdrs(tagMPG_AC3_SYNC_INFO* first, tagMPG_AC3_BSI* second, const u8* p) {
    ByteReader in(std::span(p, kAc3Bytes));
    first->syncWord = in.be16();
    first->crc1 = in.be16();
    first->rateAndFrameSize = in.be8();
    second->versionAndMode = in.be8();
    second->codingMode = in.be8();
    return p + kAc3Bytes;
}

}  // extern "C"
