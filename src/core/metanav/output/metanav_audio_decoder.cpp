// How the decoder renders the programme audio: downmix mode and
// coefficients, dynamic range control, dialogue normalisation, and what the
// decoder is currently decoding.
#include <cstring>

#include "core/metanav/engine/metanav.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

using Coefficients = _tagPE_ICONFIGURE_AUDIO_DOWNMIX_COEFFICIENTS;
using Drc = _tagPE_ICONFIGURE_AUDIO_DRC_SETTINGS;

// The host's fifteen downmix words follow the configuration's record word
// for word: the mode, switch A, the 32 bytes of coefficients A, switch B and
// the 16 bytes of coefficients B.
constexpr u32 kWordSwitchA = 1;
constexpr u32 kWordCoefficientsA = 2;
constexpr u32 kWordSwitchB = 10;
constexpr u32 kWordCoefficientsB = 11;
static_assert(kWordCoefficientsA + sizeof(Coefficients::coefficientsA) / 4 == kWordSwitchB);
static_assert(kWordCoefficientsB + sizeof(Coefficients::coefficientsB) / 4 ==
              sizeof(tag_ZEBU_DOWNMIX_SETTINGS) / 4);

void WordsOfRecord(const Coefficients& record, tag_ZEBU_DOWNMIX_SETTINGS& host) {
    host.words[kWordSwitchA] = record.switchA;
    std::memcpy(&host.words[kWordCoefficientsA], record.coefficientsA, sizeof record.coefficientsA);
    host.words[kWordSwitchB] = record.switchB;
    std::memcpy(&host.words[kWordCoefficientsB], record.coefficientsB, sizeof record.coefficientsB);
}

Coefficients RecordOfWords(const tag_ZEBU_DOWNMIX_SETTINGS& host) {
    Coefficients record{};
    record.mode = host.words[0];
    record.switchA = host.words[kWordSwitchA];
    std::memcpy(record.coefficientsA, &host.words[kWordCoefficientsA], sizeof record.coefficientsA);
    record.switchB = host.words[kWordSwitchB];
    std::memcpy(record.coefficientsB, &host.words[kWordCoefficientsB], sizeof record.coefficientsB);
    return record;
}

// Modes 1 and 2 are the two downmixes; anything else is none.
u32 KnownDownmixMode(u32 mode) { return mode == 1 || mode == 2 ? mode : 0; }

constexpr u8 kFullScale = 100;

}  // namespace

u32 cMetaNav::GetDownmixMode(tag_ZEBU_DOWNMIX_MODE* out) {
    if (!out) {
        AppLog("%s: Invalid parameter(s)\n", "GetDownmixMode");
        return 1;
    }
    u32 mode = 0;
    if (PEiConfigureAMGetDownmixMode(m_PE, &mode) != PE_SUCCESS) {
        AppLog("cMetaNav::GetDownmixSettings() failed");
        return 1;
    }
    *out = KnownDownmixMode(mode);
    return 0;
}

u32 cMetaNav::SetDownmixMode(tag_ZEBU_DOWNMIX_MODE mode) {
    if (PEiConfigureAMSetDownmixMode(m_PE, KnownDownmixMode(mode)) != PE_SUCCESS) {
        AppLog("cMetaNav::SetDownmixSettings failed");
        return 1;
    }
    return 0;
}

// Word 0 of the host's record (the mode) is not touched: the host reads the
// mode through GetDownmixMode.
u32 cMetaNav::GetDownmixSettings(tag_ZEBU_DOWNMIX_SETTINGS* out) {
    if (!out) {
        AppLog("%s: Invalid parameter(s)\n", "GetDownmixSettings");
        return 1;
    }
    Coefficients record{};
    if (PEiConfigureAMGetDownmixCoefficients(m_PE, &record) != PE_SUCCESS) {
        AppLog("cMetaNav::GetDownmixSettings() failed");
        return 1;
    }
    WordsOfRecord(record, *out);
    return 0;
}

u32 cMetaNav::SetDownmixSettings(tag_ZEBU_DOWNMIX_SETTINGS* in) {
    if (!in) {
        AppLog("%s: Invalid parameter(s)\n", "SetDownmixSettings");
        return 1;
    }
    const Coefficients record = RecordOfWords(*in);
    if (PEiConfigureAMSetDownmixCoefficients(m_PE, &record) != PE_SUCCESS) {
        AppLog("cMetaNav::SetDownmixSettings failed");
        return 1;
    }
    return 0;
}

u32 cMetaNav::GetDynamicRangeControl(tag_ZEBU_DRC_SETTINGS* out) {
    if (!out) {
        AppLog("%s: Invalid parameter(s)\n", "GetDynamicRangeControl");
        return 1;
    }
    Drc record{};
    if (PEiConfigureAMGetDynamicRangeControlSettings(m_PE, &record) != PE_SUCCESS) {
        AppLog("cMetaNav::GetDynamicRangeControl failed");
        return 1;
    }
    out->mode = record.enable_mode;
    out->scale1 = record.drc_byte[0];
    out->scale2 = record.drc_byte[1];
    return 0;
}

// Scaling both ways at full scale is no scaling at all: it is switched off
// rather than applied at 100 %. Mode 0 scales to nothing.
u32 cMetaNav::SetDynamicRangeControl(tag_ZEBU_DRC_SETTINGS* in) {
    if (!in) {
        AppLog("cMetaNav::SetDynamicRangeControl() - NULL POINTER!");
        return 1;
    }
    Drc record{};
    record.enable_mode = in->mode;
    record.op_mode = 0;
    if (in->mode != 0) {
        record.drc_switch = in->scale1 == kFullScale && in->scale2 == kFullScale ? 0 : 1;
        record.drc_byte[0] = in->scale1;
        record.drc_byte[1] = in->scale2;
    } else {
        record.drc_switch = 1;
    }
    if (PEiConfigureAMSetDynamicRangeControlSettings(m_PE, &record) != PE_SUCCESS) {
        AppLog("cMetaNav::SetDynamicRangeControl() - FAILED!");
        return 1;
    }
    return 0;
}

u32 cMetaNav::GetDialogNormalization(tag_ZEBU_DIALOG_NORM_SETTINGS* out) {
    if (!out) return 1;
    if (PEiConfigureAMGetDialogueNormalization(m_PE, &out->mode, &out->value) != PE_SUCCESS) {
        AppLog("cMetaNav::GetDialogNormalization Failed!");
        return 1;
    }
    return 0;
}

u32 cMetaNav::SetDialogNormalization(tag_ZEBU_DIALOG_NORM_SETTINGS* in) {
    if (!in) return 1;
    return PEiConfigureAMSetDialogueNormalization(m_PE, in->mode, in->value) != PE_SUCCESS ? 1 : 0;
}

u32 cMetaNav::GetDecodeStatus(tagZEBU_AUDIO_DECODE_STATUS* out) {
    return PEiConfigureGetDecodeStatus(out) != PE_SUCCESS ? 1 : 0;
}

u32 cMetaNav::GetCurrentAudioFormat(_tagPE_ISTREAMCTRL_AUDIO_TYPE* type,
                                    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes) {
    if (!m_PE || !type || !attributes) return 1;
    *type = PEiStreamCtrlGetAudioType(m_PE, attributes);
    return 0;
}
