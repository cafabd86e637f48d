#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"

#include <cstring>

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
static_assert(u32{MST_STATUS_OK} == u32{PG_STATUS_OK});
u32 FromStatusWord(u32 result) { return result == MST_STATUS_OK ? PE_SUCCESS : PE_FAILURE; }

// The stream-control handle of a PE handle, or null (also for a null PE).
const tagISTREAMCTRLHANDLE* StreamCtrlOf(void* pe) {
    return pe ? static_cast<tagPEHANDLE*>(pe)->hIStreamCtrl.load() : nullptr;
}

// The three visibility requests; the value is the file-subtitle manager's
// visibility and the presentation-graphics decoder's mode alike.
enum class Visibility : u32 { Shown = 0, Hidden = 1, ForcedOff = 2 };
static_assert(u32{PG_SHOW} == 0 && u32{PG_HIDE} == 1 && u32{PG_HIDE_FORCED} == 2);

int SpuRequest(void* spu, Visibility v) {
    switch (v) {
        case Visibility::Shown:
            return SPUShow(spu);
        case Visibility::Hidden:
            return SPUHide(spu);
        default:
            return SPUDisableForced(spu);
    }
}

int TextStRequest(void* textst, Visibility v) {
    switch (v) {
        case Visibility::Shown:
            return TextSTShow(textst);
        case Visibility::Hidden:
            return TextSTHide(textst);
        default:
            return TextSTForceHide(textst);
    }
}

u32 ChangeVisibility(void* pe, Visibility v) {
    if (!pe) return PE_INVALID_HANDLE;
    const tagISTREAMCTRLHANDLE* s = StreamCtrlOf(pe);
    if (!s) return PE_INVALID_STATE;
    const SubtitleDecoder decoder = DecoderFor(s->StreamType.load());
    switch (decoder) {
        case SubtitleDecoder::Spu:
            return FromZero(SpuRequest(s->hSPUDecoder.load(), v));
        case SubtitleDecoder::Mst:
            return FromStatusWord(MSTShowHide(s->hMSTDecoder, static_cast<u32>(v)));
        case SubtitleDecoder::BdavGraphics:
            // BDAV has no forced subtitles to switch off.
            if (v == Visibility::ForcedOff) return PE_INVALID_STATE;
            [[fallthrough]];
        case SubtitleDecoder::BdGraphics:
            if (PGGetState(s->hPGDecoder) == PG_STATE_RUNNING)
                return FromStatusWord(PGShowHide(s->hPGDecoder, static_cast<u32>(v)));
            // A BD-ROM title without running graphics subtitles carries text ones.
            if (decoder == SubtitleDecoder::BdGraphics) return FromZero(TextStRequest(s->hTextSTDecoder, v));
            return PE_INVALID_STATE;
        case SubtitleDecoder::None:
            break;
    }
    return PE_INVALID_STATE;
}

// The sub-picture decoder of a sub-picture stream type; PE_INVALID_HANDLE or
// PE_INVALID_STATE when there is none to ask.
u32 SubPictureStream(void* pe, void** spu) {
    if (!pe) return PE_INVALID_HANDLE;
    const tagISTREAMCTRLHANDLE* s = StreamCtrlOf(pe);
    if (!s || DecoderFor(s->StreamType.load()) != SubtitleDecoder::Spu) return PE_INVALID_STATE;
    *spu = s->hSPUDecoder.load();
    return PE_SUCCESS;
}

// The text-subtitle decoder of a BD-ROM title; PE_INVALID_HANDLE, or
// PE_FAILURE for another stream type or no decoder.
u32 TextStStream(void* pe, void** textst) {
    if (!pe) return PE_INVALID_HANDLE;
    const tagISTREAMCTRLHANDLE* s = StreamCtrlOf(pe);
    if (!s) return PE_INVALID_STATE;
    if (s->StreamType.load() != PE_ISTREAMCTRL_STREAM_TYPE_BDROM || !s->hTextSTDecoder) return PE_FAILURE;
    *textst = s->hTextSTDecoder;
    return PE_SUCCESS;
}

}  // namespace

extern "C" {

u32 PEiConfigureShowSubPic(void* pe) { return ChangeVisibility(pe, Visibility::Shown); }

u32 PEiConfigureHideSubPic(void* pe) { return ChangeVisibility(pe, Visibility::Hidden); }

u32 PEiConfigureDisableForcedSubPics(void* pe) { return ChangeVisibility(pe, Visibility::ForcedOff); }

u32 PEiConfigureEnableForcedSubPics(void* pe) {
    void* spu = nullptr;
    if (const u32 rc = SubPictureStream(pe, &spu); rc != PE_SUCCESS) return rc;
    return FromZero(SPUEnableForced(spu));
}

u32 PEiConfigureSetSubPicPalette(void* pe, const u8* palette, u32 count) {
    void* spu = nullptr;
    if (const u32 rc = SubPictureStream(pe, &spu); rc != PE_SUCCESS) return rc;
    return FromZero(SPUSetPalette(spu, palette, count));
}

u32 PEiConfigureGetSubPicState(void* pe, u32* state) {
    if (!pe) {
        AppLog("PEiConfigureGetSubPicState: Invalid PE handle!");
        return PE_INVALID_HANDLE;
    }
    if (!state) {
        AppLog("PEiConfigureGetSubPicState: NULL pointer!");
        return PE_NULL_POINTER;
    }
    const tagISTREAMCTRLHANDLE* streamCtrl = StreamCtrlOf(pe);
    if (!streamCtrl) {
        *state = 0;
        return PE_SUCCESS;
    }
    // Asked whatever the stream type: only the sub-picture decoder knows of highlights.
    unsigned int status = 0;
    if (SPUGetStatus(streamCtrl->hSPUDecoder.load(), &status) != 0) {
        AppLog("PEiConfigureGetSubPicState: Unable to get status from the SPU!");
        return PE_FAILURE;
    }
    u32 word = PE_SUBPIC_STATE_VALID;
    if (status & SPU_STATUS_SHOWN) word |= PE_SUBPIC_STATE_SHOWN;
    if (status & SPU_STATUS_HIGHLIGHT_SHOWN) word |= PE_SUBPIC_STATE_HIGHLIGHT;
    if (status & SPU_STATUS_FORCED_OFF) word |= PE_SUBPIC_STATE_FORCED_OFF;
    *state = word;
    return PE_SUCCESS;
}

u32 PEiConfigureSetSubtitleRenderAttributes(void* pe,
                                            const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* attributes) {
    if (!pe) return PE_INVALID_HANDLE;
    const tagISTREAMCTRLHANDLE* s = StreamCtrlOf(pe);
    if (!s || DecoderFor(s->StreamType.load()) != SubtitleDecoder::Mst) return PE_INVALID_STATE;
    if (!attributes) return PE_NULL_POINTER;
    return FromStatusWord(MSTSetSubtitleRenderAttributes(s->hMSTDecoder, attributes));
}

u32 PEiConfigureGetDefaultSubtitleRenderAttributes(PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* attributes) {
    if (!attributes) return PE_INVALID_HANDLE;
    std::memset(attributes, 0, sizeof *attributes);
    return PE_SUCCESS;
}

u32 PEiConfigureSetTextSTUserStyle(void* pe, u32 style) {
    void* textst = nullptr;
    if (const u32 rc = TextStStream(pe, &textst); rc != PE_SUCCESS) return rc;
    return FromZero(TextSTStyleChange(textst, style));
}

u32 PEiConfigureGetTextSTUserStyle(void* pe, u32* style) {
    if (pe && !style) return PE_NULL_POINTER;
    void* textst = nullptr;
    if (const u32 rc = TextStStream(pe, &textst); rc != PE_SUCCESS) return rc;
    *style = TextSTGetCurrentUserStyle(textst);
    return PE_SUCCESS;
}

u32 PEiConfigureGetTextSTNumberOfUserStyles(void* pe, u32* count) {
    if (pe && !count) return PE_NULL_POINTER;
    void* textst = nullptr;
    if (const u32 rc = TextStStream(pe, &textst); rc != PE_SUCCESS) return rc;
    *count = TextSTGetNumberOfUserStyles(textst);
    return PE_SUCCESS;
}

}  // extern "C"
