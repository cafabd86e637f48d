// The picture settings of the video outputs: TV system, aspect ratio,
// sharpness and post-processing, HDMI colour, film mode, the analog outputs,
// video mute and the decoder's diagnostic monitor. Invalid host values are
// refused without a call, or mapped to the configuration's default.
#include "core/metanav/engine/metanav.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"
#include "pe/pe_iconfig/windows/pe_iconfig_picture.h"
#include "pe/pe_iconfig/display/pe_iconfig_reconfig.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "util/log.h"

namespace {

constexpr tag_ZEBU_TV_TYPE kTvTypeLast = 5;  // PAL-Nc
constexpr ZEBU_ASPECT_RATIO kAspectRatioLast = 4;
// A host code, compared with the ratio as the host passed it; the two constants below it are
// presentation-engine values and belong only in the engine call.
constexpr ZEBU_ASPECT_RATIO kAspect4x3PanScan = 0;
constexpr _tagPE_ICONFIGURE_ASPECT_RATIO kAspect4x3Letterbox = PE_ICONFIGURE_ASPECT_RATIO_4X3_LETTERBOX;
constexpr _tagPE_ICONFIGURE_ASPECT_RATIO kAspect16x9 = PE_ICONFIGURE_ASPECT_RATIO_16X9;
constexpr _tagZEBU_POSTPROC_MODE kPostProcModeLast = 3;
// One past the last valid mode: GetPostProcMode hands it out for a mode it can't place, and
// SetPostProcMode refuses it.
constexpr _tagZEBU_POSTPROC_MODE kPostProcModeInvalid = 4;
constexpr _tag_ZEBU_FILM_MODE kFilmModeLast = 1;
// The bounds are those of a signed 16-bit number, though the value travels as long and i32.
constexpr long kSharpnessMin = -32768;
constexpr long kSharpnessMax = 32767;

// Unlisted codes, 0 included, fall back to 24 bits, so SetColorDepth has no input it refuses and
// fails only when the engine does.
_tagPE_ICONFIGURE_COLOR_DEPTH ColorDepthOf(_tagZEBU_COLOR_DEPTH depth) {
    switch (depth) {
        case 1:
            return PE_ICONFIGURE_COLOR_DEPTH_30BIT;
        case 2:
            return PE_ICONFIGURE_COLOR_DEPTH_36BIT;
        default:
            return PE_ICONFIGURE_COLOR_DEPTH_24BIT;
    }
}

// Works like ColorDepthOf, but the fallback is xvYCC: 0, 3 or anything higher selects it.
_tagPE_ICONFIGURE_COLOR_SPACE ColorSpaceOf(_tag_ZEBU_COLOR_SPACE space) {
    switch (space) {
        case 1:
            return PE_ICONFIGURE_COLOR_SPACE_YCC;
        case 2:
            return PE_ICONFIGURE_COLOR_SPACE_RGB;
        default:
            return PE_ICONFIGURE_COLOR_SPACE_XVYCC;
    }
}

}  // namespace

// The engine is set first, and a refusal there returns before the navigator hears of the new type,
// so the two don't diverge on a failed call.
u32 cMetaNav::SetTVType(tag_ZEBU_TV_TYPE type) {
    if (type > kTvTypeLast) {
        AppLog("cMetaNav::SetTVType() - Invalid TV type!");
        return 1;
    }
    if (PEiConfigureSetTVType(m_PE, type) != PE_SUCCESS) {
        AppLog("cMetaNav::SetTVType() - PEiConfigureSetTVType failed!");
        return 1;
    }
    // The navigator is optional: without one the engine's setting alone counts, and its own answer
    // to NavSet doesn't change the result.
    AdapterUse nav(*this);
    if (nav) (void)nav->NavSet(NAVSET_TV_TYPE, type, nullptr);
    return 0;
}

// Reports success whatever the engine or navigator answers. An out-of-range ratio such as 7 is not
// refused: the engine gets 16:9 instead.
u32 cMetaNav::SetAspectRatio(ZEBU_ASPECT_RATIO ratio) {
    _tagPE_ICONFIGURE_ASPECT_RATIO aspect = ratio;
    if (ratio > kAspectRatioLast) {
        AppLog("Metanav::SetAspectRatio default 16x9");
        aspect = kAspect16x9;
    }
    // BD-ROM has no pan-and-scan information: 4:3 pan-and-scan becomes letterbox.
    if (m_ActiveFormat.load() == MEDIA_FORMAT_BDROM && ratio == kAspect4x3PanScan)
        aspect = kAspect4x3Letterbox;
    (void)PEiConfigureSetAspectRatio(m_PE, aspect, 0);
    // The navigator is given the host's ratio, not the engine's substitute: on BD-ROM a 0 reaches
    // it as 0 while the engine is set to letterbox.
    AdapterUse nav(*this);
    if (nav) (void)nav->NavSet(NAVSET_ASPECT_RATIO, ratio, nullptr);
    return 0;
}

// BD-ROM titles are authored for a softer picture: while one plays, a
// negative setting is moved by the host's BD offset (and moved back on read).
u32 cMetaNav::SetPostProcSharpness(long value) {
    if (m_ActiveFormat.load() == MEDIA_FORMAT_BDROM && value < 0) value += m_SharpnessOffset;
    // The check comes after the BD shift, so the shifted value is what must fit: with an offset of
    // -10, -32760 becomes -32770 and is refused. It also keeps the cast to i32 below lossless.
    if (value < kSharpnessMin || value > kSharpnessMax) {
        AppLog("Metanav::SetPostProcSharpness postProcSharpness out of bounds!");
        return 1;
    }
    if (PEiConfigureSetVideoQualitySharpness(m_PE, static_cast<i32>(value)) != PE_SUCCESS) {
        AppLog("Metanav::SetPostProcSharpness PEiConfigureSetPostProcSharpness Failed!");
        return 1;
    }
    return 0;
}

// The caller's variable is written only once the engine has answered; on failure it keeps its old
// value.
u32 cMetaNav::GetPostProcSharpness(long* out) {
    if (!out) {
        AppLog("cMetaNav::GetPostProcSharpness - PostProcSharpness pointer is null!");
        return 1;
    }
    i32 value = 0;
    if (PEiConfigureGetVideoQualitySharpness(m_PE, &value) != PE_SUCCESS) return 1;
    long shown = value;
    if (m_ActiveFormat.load() == MEDIA_FORMAT_BDROM && shown != 0) shown -= m_SharpnessOffset;
    *out = shown;
    return 0;
}

u32 cMetaNav::SetPostProcMode(_tagZEBU_POSTPROC_MODE mode) {
    if (mode > kPostProcModeLast) return 1;
    return PEiConfigureSetVideoQualityPostProcMode(m_PE, static_cast<i32>(mode)) != PE_SUCCESS ? 1 : 0;
}

// The two failures differ for the caller: a failed read leaves the output untouched, an unknown
// mode stores 4 in it, and both return 1.
u32 cMetaNav::GetPostProcMode(_tagZEBU_POSTPROC_MODE* out) {
    if (!out) {
        AppLog("cMetaNav::GetPostProcMode - PostProcMode pointer is null!");
        return 1;
    }
    i32 mode = 0;
    if (PEiConfigureGetVideoQualityPostProcMode(m_PE, &mode) != PE_SUCCESS) return 1;
    // The engine reports a signed mode, so negatives are ruled out before the value is compared
    // and stored as unsigned.
    if (mode < 0 || static_cast<u32>(mode) > kPostProcModeLast) {
        *out = kPostProcModeInvalid;
        return 1;
    }
    *out = static_cast<_tagZEBU_POSTPROC_MODE>(mode);
    return 0;
}

u32 cMetaNav::SetColorDepth(_tagZEBU_COLOR_DEPTH depth) {
    return PEiConfigureSetColorDepth(m_PE, ColorDepthOf(depth)) != PE_SUCCESS ? 1 : 0;
}

u32 cMetaNav::SetColorSpace(_tag_ZEBU_COLOR_SPACE space) {
    return PEiConfigureSetColorSpace(m_PE, ColorSpaceOf(space)) != PE_SUCCESS ? 1 : 0;
}

// Only 0 and 1 pass; they go to the engine unchanged.
u32 cMetaNav::SetFilmMode(_tag_ZEBU_FILM_MODE mode) {
    if (mode > kFilmModeLast) return 1;
    return PEiConfigureSetFilmMode(m_PE, mode) != PE_SUCCESS ? 1 : 0;
}

u32 cMetaNav::SetAnalogVideoOutput(int on) {
    if (PEiConfigureEnableAnalogVideo(m_PE, on) != PE_SUCCESS) {
        AppLog("cMetaNav::%s failed\n", "SetAnalogVideoOutput");
        return 1;
    }
    return 0;
}

// Muting blanks the output. The flag isn't reduced to 0 or 1 on the way: -1 would arrive as
// 0xFFFFFFFF.
u32 cMetaNav::SetVideoMute(int on) {
    if (PEiConfigureBlankVideoOutput(m_PE, static_cast<u32>(on)) != PE_SUCCESS) {
        AppLog("cMetaNav::SetVideoMute failed");
        return 1;
    }
    return 0;
}

// The resulting on or off state is neither kept nor returned here; the caller learns only whether
// the switch worked.
u32 cMetaNav::ToggleDiagnosticMonitor() {
    return PEiConfigureToggleDiagnosticMonitor(m_PE) != PE_SUCCESS ? 1 : 0;
}
