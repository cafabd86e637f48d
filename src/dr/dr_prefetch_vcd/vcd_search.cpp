// The start-code and I-frame searches of Video CD trick play: the two state
// tables and their entries.
#include "dr/dr_prefetch_vcd/vcd_search.h"

namespace {

// Byte classes of the start-code search.
constexpr int kByte00 = 0;
constexpr int kByte01 = 1;
constexpr int kByteOther = 2;

// Start-code classes of the I-frame search.
constexpr int kCodePack = 0;
constexpr int kCodeSequence = 1;
constexpr int kCodePicture = 2;
constexpr int kCodeOther = 3;
constexpr int kBufferEnd = 4;

int ByteClass(u8 b) { return b == 0x00 ? kByte00 : b == 0x01 ? kByte01 : kByteOther; }

int CodeClass(u8 code) {
    switch (code) {
        case kPackStartCode:
            return kCodePack;
        case kSequenceHeaderCode:
            return kCodeSequence;
        case kPictureStartCode:
            return kCodePicture;
        default:
            return kCodeOther;
    }
}

}  // namespace

// Rows by state: nothing, one 00, two or more 00, 00 00 01.
const VcdSearch::StartCodeEntry VcdSearch::SCSSem[4][3] = {
    {&VcdSearch::Goto00, &VcdSearch::SCSNop, &VcdSearch::SCSNop},
    {&VcdSearch::Goto0000, &VcdSearch::SCSReset, &VcdSearch::SCSReset},
    {&VcdSearch::SCSNop, &VcdSearch::Goto000001, &VcdSearch::SCSReset},
    {&VcdSearch::FoundSC, &VcdSearch::FoundSC, &VcdSearch::FoundSC},
};

// Rows by state; columns pack start, sequence header, picture start, other
// start code, buffer end.
const VcdSearch::IFrameEntry VcdSearch::IFSSem[5][5] = {
    {&VcdSearch::FindSeqHdr, &VcdSearch::IFSNop, &VcdSearch::IFSNop, &VcdSearch::IFSNop,
     &VcdSearch::NextPayload},
    {&VcdSearch::FindSeqHdr, &VcdSearch::FindIStart, &VcdSearch::IFSNop, &VcdSearch::IFSNop,
     &VcdSearch::NextPayload},
    {&VcdSearch::IFSNop, &VcdSearch::IFSReset, &VcdSearch::FindIEnd, &VcdSearch::IFSNop,
     &VcdSearch::NextPayload},
    {&VcdSearch::IFSNop, &VcdSearch::IFSReset, &VcdSearch::FindEndPack, &VcdSearch::IFSNop,
     &VcdSearch::NextPayload},
    {&VcdSearch::NextIFrame, &VcdSearch::IFSReset, &VcdSearch::IFSNop, &VcdSearch::IFSNop,
     &VcdSearch::NextPayload},
};

int VcdSearch::FindStartCode(cPayload* payload, unsigned char* code) {
    u8* at = payload->rd_ptr();
    u8* const end = payload->wr_ptr();
    while (at < end) {
        byte_ = *at++;
        if ((this->*SCSSem[startCode_][ByteClass(byte_)])()) {
            *code = byte_;
            (void)payload->set_rd_ptr(at);
            return 1;
        }
    }
    (void)payload->set_rd_ptr(end);
    return 0;
}

int VcdSearch::SCSNop() { return 0; }
int VcdSearch::Goto00() {
    startCode_ = kOneZero;
    return 0;
}
int VcdSearch::Goto0000() {
    startCode_ = kZeros;
    return 0;
}
int VcdSearch::Goto000001() {
    startCode_ = kPrefix;
    return 0;
}
int VcdSearch::FoundSC() {
    startCode_ = kNothing;
    return 1;
}
int VcdSearch::SCSReset() {
    startCode_ = kNothing;
    return 0;
}

u32 VcdSearch::FindIFrame(cPayload* payload, const tagPlayCmd* command, u32 sectors, i64* position) {
    if (iframe_ < kIFrame) {
        bufferStart_ = *position - sectors;
        found_ = 0;
    }
    u8* const start = payload->rd_ptr();
    for (;;) {
        unsigned char code = 0;
        const int kind = FindStartCode(payload, &code) ? CodeClass(code) : kBufferEnd;
        if (!(this->*IFSSem[iframe_][kind])(payload, command, bufferStart_, position, 0, &found_)) break;
    }
    (void)payload->set_rd_ptr(start);
    if (!found_ && command->cd.speed < 0) *position = bufferStart_ - sectors;
    return found_;
}

int VcdSearch::IFSNop(cPayload*, const tagPlayCmd*, i64, i64*, u32, u32*) { return 1; }
int VcdSearch::FindSeqHdr(cPayload*, const tagPlayCmd*, i64, i64*, u32, u32*) {
    iframe_ = kPackSeen;
    return 1;
}
int VcdSearch::FindIStart(cPayload*, const tagPlayCmd*, i64, i64*, u32, u32* found) {
    iframe_ = kIFrame;
    *found = 1;
    return 1;
}
int VcdSearch::FindIEnd(cPayload*, const tagPlayCmd*, i64, i64*, u32, u32*) {
    iframe_ = kFirstPicture;
    return 1;
}
int VcdSearch::FindEndPack(cPayload*, const tagPlayCmd*, i64, i64*, u32, u32*) {
    iframe_ = kSecondPicture;
    return 1;
}
int VcdSearch::NextIFrame(cPayload* payload, const tagPlayCmd* command, i64 bufferStart, i64* position, u32,
                          u32*) {
    (void)payload->set_wr_ptr(payload->rd_ptr());
    *position = bufferStart + static_cast<i64>(command->cd.speed) * kTrickSectorsPerSpeed;
    iframe_ = kSearchPack;
    return 0;
}
int VcdSearch::NextPayload(cPayload*, const tagPlayCmd*, i64, i64*, u32, u32*) { return 0; }
int VcdSearch::IFSReset(cPayload*, const tagPlayCmd*, i64, i64*, u32, u32*) {
    iframe_ = kSearchPack;
    return 1;
}
