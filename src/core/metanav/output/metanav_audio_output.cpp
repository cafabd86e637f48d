// The digital audio outputs (mode and PCM down-sampling of SPDIF and HDMI),
// the re-encoder that feeds them, the Neo:6 mode and what the outputs can
// carry. The digital modes and the Neo:6 mode are stored as the host asked
// for them, so that every start and stop of navigation can apply them again.
#include "core/metanav/engine/metanav.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_out.h"
#include "pe/pe_iconfig/audio/pe_iconfig_capability.h"
#include "util/log.h"

namespace {

using DigitalConfig = _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG;

// One digital output: its configuration calls and the names its log lines use.
struct DigitalOutput {
    u32 (*read)(void*, DigitalConfig*);
    u32 (*write)(void*, const DigitalConfig*);
    const char* modeGetter;
    const char* pcmGetterFailed;
};
constexpr DigitalOutput kSpdif{PEiConfigureAMGetSPDIFOutputConfig, PEiConfigureAMSetSPDIFOutputConfig,
                               "GetDigitalAudioOutputSPDIF", "cMetaNav::GetPCMDownSampleSPDIF failed"};
constexpr DigitalOutput kHdmi{PEiConfigureAMGetHDMIOutputConfig, PEiConfigureAMSetHDMIOutputConfig,
                              "GetDigitalAudioOutputHDMI", "cMetaNav::GetPCMDownSampleHDMI failed"};

u32 ConfigDigitalMode(ZEBU_DIGITAL_AUDIO_MODE mode) {
    switch (mode) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 4:
            return 3;
        case 5:
            return 4;
        case 6:
            return 5;
        default:
            return 2;  // 2, 3 and anything unknown
    }
}

ZEBU_DIGITAL_AUDIO_MODE HostDigitalMode(u32 configured) {
    switch (configured) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 3:
            return 4;
        case 4:
            return 5;
        case 5:
            return 6;
        default:
            return 2;
    }
}

// Formats other than BD-ROM cannot carry what modes 2 and 3 ask for; while
// one plays those modes fall back to 1, for the output and the navigator.
u32 SetDigitalOutput(cMetaNav& engine, ZEBU_DIGITAL_AUDIO_MODE mode, const DigitalOutput& output) {
    cMetaNav::AdapterUse nav(engine);
    const u32 active = engine.m_ActiveFormat.load();
    ZEBU_DIGITAL_AUDIO_MODE told = mode;
    u32 configured = ConfigDigitalMode(mode);
    if (active != MEDIA_FORMAT_NONE && active != MEDIA_FORMAT_BDROM && (mode == 2 || mode == 3)) {
        told = 1;
        configured = 1;
    }
    u32 result = 0;
    DigitalConfig record{};
    if (output.read(cMetaNav::m_PE, &record) != PE_SUCCESS) result = 1;  // the write goes ahead
    record.mode = configured;
    if (output.write(cMetaNav::m_PE, &record) != PE_SUCCESS) result = 1;
    if (nav) (void)nav->NavSet(NAVSET_DIGITAL_AUDIO_OUTPUT, told, nullptr);
    return result;
}

ZEBU_DIGITAL_AUDIO_MODE GetDigitalOutput(const DigitalOutput& output) {
    DigitalConfig record{};
    if (output.read(cMetaNav::m_PE, &record) != PE_SUCCESS) {
        AppLog("%s() failed!\n", output.modeGetter);
        return 3;
    }
    return HostDigitalMode(record.mode);
}

u32 SetPcmDownSample(tag_ZEBU_PCM_DOWNSAMPLE value, const DigitalOutput& output) {
    DigitalConfig record{};
    if (output.read(cMetaNav::m_PE, &record) != PE_SUCCESS) return 1;
    record.pcmRate = value;
    return output.write(cMetaNav::m_PE, &record) != PE_SUCCESS ? 1 : 0;
}

tag_ZEBU_PCM_DOWNSAMPLE GetPcmDownSample(const DigitalOutput& output) {
    DigitalConfig record{};
    if (output.read(cMetaNav::m_PE, &record) != PE_SUCCESS) {
        AppLog("%s", output.pcmGetterFailed);
        return 0;
    }
    return record.pcmRate;
}

// The capability bits the host is told about.
constexpr u32 kHostAudioCapabilities = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x100 | 0x200;

}  // namespace

u32 cMetaNav::SetDigitalAudioOutputSPDIF(ZEBU_DIGITAL_AUDIO_MODE mode) {
    m_SpdifAudioMode = mode;
    return SetDigitalOutput(*this, mode, kSpdif);
}

u32 cMetaNav::SetDigitalAudioOutputHDMI(ZEBU_DIGITAL_AUDIO_MODE mode) {
    m_HdmiAudioMode = mode;
    return SetDigitalOutput(*this, mode, kHdmi);
}

ZEBU_DIGITAL_AUDIO_MODE cMetaNav::GetDigitalAudioOutputSPDIF() { return GetDigitalOutput(kSpdif); }

ZEBU_DIGITAL_AUDIO_MODE cMetaNav::GetDigitalAudioOutputHDMI() { return GetDigitalOutput(kHdmi); }

u32 cMetaNav::SetPCMDownSampleSPDIF(tag_ZEBU_PCM_DOWNSAMPLE value) { return SetPcmDownSample(value, kSpdif); }

u32 cMetaNav::SetPCMDownSampleHDMI(tag_ZEBU_PCM_DOWNSAMPLE value) { return SetPcmDownSample(value, kHdmi); }

tag_ZEBU_PCM_DOWNSAMPLE cMetaNav::GetPCMDownSampleSPDIF() { return GetPcmDownSample(kSpdif); }

tag_ZEBU_PCM_DOWNSAMPLE cMetaNav::GetPCMDownSampleHDMI() { return GetPcmDownSample(kHdmi); }

// The re-encoder record is {format, channel mode, bit depth, switch}: the
// host's three settings are matched by meaning, and the switch is the word
// that is never changed here.
u32 cMetaNav::GetAudioEncoderSettings(tag_ZEBU_AUDIO_ENCODER_SETTINGS* out) {
    if (!out) {
        AppLog("%s: Invalid parameter(s)\n", "GetAudioEncoderSettings");
        return 1;
    }
    _tagPE_ICONFIGURE_AUDIO_ENCODER_CONFIG record{};
    if (PEiConfigureAMGetEncoderConfig(m_PE, &record) != PE_SUCCESS) {
        AppLog("cMetaNav::GetAudioEncoderSettings() failed");
        return 1;
    }
    out->format = record.format;
    out->channelMode = record.channelMode;
    out->bitDepth = record.bitDepth;
    return 0;
}

u32 cMetaNav::SetAudioEncoderSettings(tag_ZEBU_AUDIO_ENCODER_SETTINGS* in) {
    if (!in) {
        AppLog("%s: Invalid parameter(s)\n", "SetAudioEncoderSettings");
        return 1;
    }
    _tagPE_ICONFIGURE_AUDIO_ENCODER_CONFIG record{};
    if (PEiConfigureAMGetEncoderConfig(m_PE, &record) != PE_SUCCESS) return 1;
    record.format = in->format;
    record.channelMode = in->channelMode;
    record.bitDepth = in->bitDepth;
    return PEiConfigureAMSetEncoderConfig(m_PE, &record) != PE_SUCCESS ? 1 : 0;
}

u32 cMetaNav::SetAudioNeo6Mode(tag_ZEBU_AUDIO_NEO6_MODE mode) {
    m_Neo6Mode = mode;
    const u32 active = m_ActiveFormat.load();
    u32 neo = 0;
    if (mode == 2)
        neo = 2;
    else if (mode == 3)
        neo = (active == MEDIA_FORMAT_CDDA || active == MEDIA_FORMAT_MUSIC) ? 2 : 1;
    else if (mode == 1)
        neo = 1;
    return PEiConfigureAMSetNeoMode(m_PE, neo) != PE_SUCCESS ? 1 : 0;
}

u32 cMetaNav::GetAudioCapability(u32* out) {
    if (!out) {
        AppLog("%s: Invalid parameter(s)\n", "GetAudioCapability");
        return 1;
    }
    *out = 0;
    u32 capability = 0;
    if (PEiConfigureGetAudioCapability(m_PE, &capability) != PE_SUCCESS) {
        AppLog("bdromappLoadPlayerCapabilities: failed to get audio capabilites!");
        return 1;
    }
    *out = capability & kHostAudioCapabilities;
    return 0;
}
