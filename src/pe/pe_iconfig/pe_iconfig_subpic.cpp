/*
 * Shows or hides subtitles and reports their state for the stream being played. Show and hide
 * share one path: the stream type held by the stream control picks a decoder, the request goes to
 * it, and its result is turned into a PE status. The state query skips that choice and translates
 * the status bits of the SPU alone. Nothing is stored here; each call starts again from the PE
 * handle.
 */
#include "pe/pe_iconfig/pe_iconfig_subpic.h"

#include "mst/mst.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pg_decode/pg_decode.h"
#include "spu/spu.h"
#include "textst/textst.h"
#include "util/log.h"

namespace {

enum class SubtitleDecoder { None, Spu, Mst, BdGraphics, BdavGraphics };

// Stream types not listed get None, which ShowOrHide turns into PE_INVALID_STATE, so a new type
// has to be added here before its subtitles can be switched.
SubtitleDecoder DecoderFor(_tagPE_ISTREAMCTRL_STREAM_TYPE type) {
    switch (type) {
        case PE_ISTREAMCTRL_STREAM_TYPE_DVD:
        case PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR:
        case PE_ISTREAMCTRL_STREAM_TYPE_RECONFIGURE:
        case PE_ISTREAMCTRL_STREAM_TYPE_8:
            return SubtitleDecoder::Spu;
        case PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS:
        case PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS:
        case PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_SP:
        case PE_ISTREAMCTRL_STREAM_TYPE_DIVX:
        case PE_ISTREAMCTRL_STREAM_TYPE_ASF:
            return SubtitleDecoder::Mst;
        case PE_ISTREAMCTRL_STREAM_TYPE_BDROM:
            return SubtitleDecoder::BdGraphics;
        case PE_ISTREAMCTRL_STREAM_TYPE_BDAV:
            return SubtitleDecoder::BdavGraphics;
        default:
            return SubtitleDecoder::None;
    }
}

// The decoders speak two result conventions: 0 (SPU, text subtitles) and
// 0x70000 (file subtitles, presentation graphics).
u32 FromZero(int result) { return result == 0 ? PE_SUCCESS : PE_FAILURE; }
// FromStatusWord compares with the MST constant even for results of the graphics decoder; this
// stops the build if the two success values ever differ.
static_assert(u32{MST_STATUS_OK} == u32{PG_STATUS_OK});
u32 FromStatusWord(u32 result) { return result == MST_STATUS_OK ? PE_SUCCESS : PE_FAILURE; }

u32 ShowOrHide(void* handle, bool show) {
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    if (!pe) return PE_INVALID_HANDLE;
    const tagISTREAMCTRLHANDLE* s = pe->hIStreamCtrl;
    if (!s) return PE_INVALID_STATE;
    // The type is loaded once, so the later BdGraphics test agrees with the case taken even if the
    // type changes during the call.
    const SubtitleDecoder decoder = DecoderFor(s->StreamType.load());
    switch (decoder) {
        case SubtitleDecoder::Spu:
            return FromZero(show ? SPUShow(s->hSPUDecoder) : SPUHide(s->hSPUDecoder));
        case SubtitleDecoder::Mst:
            // The flag is inverted for this decoder: show passes 0 and hide passes 1.
            return FromStatusWord(MSTShowHide(s->hMSTDecoder, show ? 0 : 1));
        case SubtitleDecoder::BdGraphics:
        case SubtitleDecoder::BdavGraphics:
            if (PGGetState(s->hPGDecoder) == PG_STATE_RUNNING)
                return FromStatusWord(PGShowHide(s->hPGDecoder, show ? PG_SHOW : PG_HIDE));
            // A BD-ROM title without running graphics subtitles carries text ones.
            if (decoder == SubtitleDecoder::BdGraphics)
                return FromZero(show ? TextSTShow(s->hTextSTDecoder) : TextSTHide(s->hTextSTDecoder));
            // Only BDAV gets here, when its graphics decoder is not running; it has no text
            // subtitles to fall back on.
            return PE_INVALID_STATE;
        case SubtitleDecoder::None:
            break;
    }
    return PE_INVALID_STATE;
}

}  // namespace

extern "C" u32 PEiConfigureShowSubPic(void* pe) { return ShowOrHide(pe, true); }

extern "C" u32 PEiConfigureHideSubPic(void* pe) { return ShowOrHide(pe, false); }

extern "C" u32 PEiConfigureGetSubPicState(void* handle, u32* state) {
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    if (!pe) {
        AppLog("PEiConfigureGetSubPicState: Invalid PE handle!");
        return PE_INVALID_HANDLE;
    }
    if (!state) {
        AppLog("PEiConfigureGetSubPicState: NULL pointer!");
        return PE_NULL_POINTER;
    }
    const tagISTREAMCTRLHANDLE* streamCtrl = pe->hIStreamCtrl;
    // Without stream control the call still succeeds, but with state 0. The missing
    // PE_SUBPIC_STATE_VALID bit tells this apart from a real answer with nothing shown, which is
    // that bit alone.
    if (!streamCtrl) {
        *state = 0;
        return PE_SUCCESS;
    }
    // Asked whatever the stream type: only the sub-picture decoder knows of highlights.
    unsigned int status = 0;
    // On failure *state is not written, so the caller must check the status first.
    if (SPUGetStatus(streamCtrl->hSPUDecoder, &status) != 0) {
        AppLog("PEiConfigureGetSubPicState: Unable to get status from the SPU!");
        return PE_FAILURE;
    }
    // The bits add up independently: a shown picture with a visible highlight gives VALID, SHOWN
    // and HIGHLIGHT together.
    u32 word = PE_SUBPIC_STATE_VALID;
    if (status & SPU_STATUS_SHOWN) word |= PE_SUBPIC_STATE_SHOWN;
    if (status & SPU_STATUS_HIGHLIGHT_SHOWN) word |= PE_SUBPIC_STATE_HIGHLIGHT;
    if (status & SPU_STATUS_FORCED_OFF) word |= PE_SUBPIC_STATE_FORCED_OFF;
    *state = word;
    return PE_SUCCESS;
}
