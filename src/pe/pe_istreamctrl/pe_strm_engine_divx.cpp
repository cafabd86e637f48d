// The DivX subtitle commands: they reach the main consumer, which is the
// DivX consumer whenever the stream type is DivX.
#include "pe/pe_consumer_divx/cPEConsumer_DIVX.h"
#include "pe/pe_istreamctrl/pe_strm_engine.h"
#include "util/log.h"

namespace strm_engine {
namespace {

// The main consumer as the DivX consumer; null when there is none, or when
// it is of another class (another stream type, or a stand-in of a test).
cPEConsumer_DIVX* Divx(const Handle& h) {
    return dynamic_cast<cPEConsumer_DIVX*>(h.consumer[PE_ISTREAMCTRL_INPUT_MAIN]);
}

// Without a consumer the engine is not configured; one of another class
// has no DivX subtitles.
u32 NoDivx(const Handle& h) {
    return h.consumer[PE_ISTREAMCTRL_INPUT_MAIN] ? PE_NOT_SUPPORTED : PE_INVALID_STATE;
}

bool IsDivx(const Handle& h) { return h.StreamType.load() == PE_ISTREAMCTRL_STREAM_TYPE_DIVX; }

}  // namespace

u32 DivxSubtitle(Handle& h, const Command& c) {
    u32 result = PE_NOT_SUPPORTED;
    if (!IsDivx(h)) {
        AppLog("peiStrmDivxSubtitle-- PE_NOT_SUPPORTED");
    } else if (cPEConsumer_DIVX* divx = Divx(h)) {
        result = divx->SetDivxSubtitle(U(c.a1), P<divx_vids_bitmapinfo>(c.a2));
    } else {
        result = NoDivx(h);
    }
    AppLog("peiStrmDivxSubtitle -- exit");
    return result;
}

u32 DivxSubtitleCntl(Handle& h, const Command& c) {
    u32 result = PE_NOT_SUPPORTED;
    if (!IsDivx(h)) {
        AppLog("peiStrmDivxSubtitleCntl-- PE_NOT_SUPPORTED");
    } else if (cPEConsumer_DIVX* divx = Divx(h)) {
        result = divx->SetDivxSubtitleCntl(U(c.a1), I(c.a2));
    } else {
        result = NoDivx(h);
    }
    AppLog("peiStrmDivxSubtitleCntl -- exit");
    return result;
}

u32 OpenDivxSubtitle(Handle& h, const Command& c) {
    cPEConsumer_DIVX* divx = Divx(h);
    if (!divx) return NoDivx(h);
    return divx->OpenSubtitleDecoder(h.hDSTDecoder, P<divx_subtitle_open_settings>(c.a1));
}

u32 CloseDivxSubtitle(Handle& h, const Command&) {
    cPEConsumer_DIVX* divx = Divx(h);
    if (!divx) return NoDivx(h);
    return divx->CloseSubtitleDecoder();
}

}  // namespace strm_engine
