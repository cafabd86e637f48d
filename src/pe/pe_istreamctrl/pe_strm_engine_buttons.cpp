// The DVD and HD DVD button commands of the command task: menu highlights
// through the sub-picture decoder. Both are asynchronous, so their results
// reach nobody; a missing decoder answers each call with its own refusal.
#include "pe/pe_istreamctrl/pe_strm_engine.h"
#include "spu/spu.h"
#include "util/log.h"

namespace strm_engine {

namespace {

enum : u32 { kHighlightOff = 0, kHighlightArea = 1, kHighlightRestore = 2 };
constexpr u16 kLastArea = 0xFFFF;

// a1 the form, a2 the colour and contrast word (DVD only), a3 and a4 the
// area's coordinates, two to a word with the first in the high half.
u32 Button(Handle& h, const Command& c, bool colours, const char* name) {
    void* spu = h.hSPUDecoder;
    switch (U(c.a1)) {
        case kHighlightArea: {
            if (colours) (void)SPUHighlightColorContrastInfo(spu, U(c.a2), 0);
            const u32 first = U(c.a3), second = U(c.a4);
            if (SPUHighlightAreaInfo(spu, static_cast<u16>(first >> 16), static_cast<u16>(first),
                                     static_cast<u16>(second >> 16), static_cast<u16>(second)) == 0)
                (void)SPUHighlightEnable(spu);
            return PE_SUCCESS;
        }
        case kHighlightRestore: {
            if (colours) (void)SPUHighlightColorContrastInfo(spu, 0, 1);
            (void)SPUHighlightAreaInfo(spu, kLastArea, kLastArea, kLastArea, kLastArea);
            unsigned int status = 0;
            if (SPUGetStatus(spu, &status) == 0 && (status & SPU_STATUS_HIGHLIGHT_SHOWN))
                (void)SPUHighlightEnable(spu);
            return PE_SUCCESS;
        }
        case kHighlightOff:
            return SPUHighlightDisable(spu) == 0 ? PE_SUCCESS : PE_FAILURE;
        default:
            AppLog("%s -- PE_INVALID_PARAM", name);
            return PE_INVALID_PARAM;
    }
}

}  // namespace

u32 DvdButton(Handle& h, const Command& c) { return Button(h, c, true, "peiStrmSendDVDButtonCmd"); }

u32 HdDvdButton(Handle& h, const Command& c) { return Button(h, c, false, "peiStrmSendHDDVDButtonCmd"); }

}  // namespace strm_engine
