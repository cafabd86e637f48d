// The digital audio output modes and the Neo:6 mode: stored as the host asked
// for them, so that every start and stop of navigation can apply them again.
#include "core/metanav/metanav.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/pe_iconfig.h"
#include "pe/pe_iconfig/pe_iconfig_audio_out.h"

namespace {

using ReadOutput = u32 (*)(void*, _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG*);
using WriteOutput = u32 (*)(void*, const _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG*);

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

// Formats other than BD-ROM cannot carry what modes 2 and 3 ask for; while
// one plays those modes fall back to 1, for the output and the navigator.
u32 SetDigitalOutput(cMetaNav& engine, ZEBU_DIGITAL_AUDIO_MODE mode, ReadOutput read, WriteOutput write) {
    const u32 active = engine.m_ActiveFormat.load();
    ZEBU_DIGITAL_AUDIO_MODE told = mode;
    u32 configured = ConfigDigitalMode(mode);
    if (active != MEDIA_FORMAT_NONE && active != MEDIA_FORMAT_BDROM && (mode == 2 || mode == 3)) {
        told = 1;
        configured = 1;
    }
    u32 result = 0;
    _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG record{};
    if (read(cMetaNav::m_PE, &record) != PE_SUCCESS) result = 1;  // the write goes ahead
    record.mode = configured;
    if (write(cMetaNav::m_PE, &record) != PE_SUCCESS) result = 1;
    if (cMediaNav* nav = engine.m_MediaNav.load())
        (void)nav->NavSet(NAVSET_DIGITAL_AUDIO_OUTPUT, told, nullptr);
    return result;
}

}  // namespace

u32 cMetaNav::SetDigitalAudioOutputSPDIF(ZEBU_DIGITAL_AUDIO_MODE mode) {
    m_SpdifAudioMode = mode;
    return SetDigitalOutput(*this, mode, PEiConfigureAMGetSPDIFOutputConfig,
                            PEiConfigureAMSetSPDIFOutputConfig);
}

u32 cMetaNav::SetDigitalAudioOutputHDMI(ZEBU_DIGITAL_AUDIO_MODE mode) {
    m_HdmiAudioMode = mode;
    return SetDigitalOutput(*this, mode, PEiConfigureAMGetHDMIOutputConfig,
                            PEiConfigureAMSetHDMIOutputConfig);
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
