// The BD-ROM consumer's life cycle: configuration, run, reset, the play rate
// of the text-subtitle input and the restart of the borrowed graphics
// decoders; its maker for the factory.
#include "decoder/bdvd_playback.h"
#include "ig_decode/api/ig_decode.h"
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pg_decode/pg_decode.h"
#include "textst/textst.h"

namespace {

constexpr u32 kRateNormal = 1000;

bool Running(i32 state) { return state == 3 || state == 4; }

}  // namespace

u32 cPEConsumer_BDROM::Configure(_tagPE_CONSUMER_CONFIG_INFO* config) {
    m_hPGDecoder = nullptr;
    m_hIGDecoder = nullptr;
    m_hTextSTDecoder = nullptr;
    m_pPGPacket = nullptr;
    m_pPGDependentPacket = nullptr;
    m_pIGPacket = nullptr;
    m_pIGDependentPacket = nullptr;
    return cPEConsumer::Configure(config);
}

u32 cPEConsumer_BDROM::Run() {
    if (!Running(m_ConsumerState.load())) {
        // The decoders were stopped by the last stop or flush; results do not change the run.
        if (tag_PGInfo* pg = m_hPGDecoder.load()) (void)PGRun(pg, m_bPGStereo);
        if (tag_IGInfo* ig = m_hIGDecoder.load()) (void)IGRun(ig, m_bIGStereo != 0);
        if (void* text = m_hTextSTDecoder.load()) (void)TextSTRun(text);
    }
    return cPEConsumer::Run();
}

u32 cPEConsumer_BDROM::Reset() {
    if (fEnableStreamDeselect.load() != 1) {
        if (m_hVideoDecoder.load()) (void)DemuxRemoveVideoTS();
        if (m_hAudioDecoder.load()) (void)DemuxRemoveAudioTS();
        if (m_hSecondaryVideoDecoder.load()) (void)DemuxRemoveSecondaryVideoTS();
        if (m_hSecondaryAudioDecoder.load()) (void)DemuxRemoveSecondaryAudioTS();
    }
    const u32 result = cPEConsumer::Reset();

    if (tag_PGInfo* pg = m_hPGDecoder.load()) (void)PGStop(pg);
    if (tag_IGInfo* ig = m_hIGDecoder.load()) (void)IGStop(ig);
    if (void* text = m_hTextSTDecoder.load()) (void)TextSTStop(text);
    // The event task that read the channels has ended with the base Reset.
    for (std::atomic<bdvd_packet*>* channel :
         {&m_pPGPacket, &m_pPGDependentPacket, &m_pIGPacket, &m_pIGDependentPacket}) {
        if (bdvd_packet* packet = channel->exchange(nullptr)) (void)bdvd_packet_close(packet);
    }
    m_PGPid = -1;
    m_IGPid = -1;
    m_TextSTPid = -1;
    m_hPGDecoder = nullptr;
    m_hIGDecoder = nullptr;
    m_hTextSTDecoder = nullptr;
    m_bNoDataSinceError = false;
    return result;
}

u32 cPEConsumer_BDROM::SetRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    if (m_Input != PE_ISTREAMCTRL_INPUT_TS) return cPEConsumer::SetRate(rate);
    if (!rate) return PE_SUCCESS;
    void* text = m_hTextSTDecoder.load();
    if (rate->rate == kRateNormal && rate->direction == 0) {
        if (text && m_ConsumerState.load() != 2 && TextSTGetState(text) != TEXTST_STATE_RUNNING)
            (void)TextSTRun(text);
    } else if (rate->rate != 0 && rate->rate != 1) {
        // Subtitles follow normal forward play only.
        if (text && TextSTGetState(text) != TEXTST_STATE_STOPPED) (void)TextSTStop(text);
    }
    return PE_SUCCESS;
}

u32 cPEConsumer_BDROM::Flush_Graphics(int all) {
    if (void* text = m_hTextSTDecoder.load()) {
        (void)TextSTStop(text);
        (void)TextSTRun(text);
    }
    if (tag_PGInfo* pg = m_hPGDecoder.load()) {
        (void)PGStop(pg);
        (void)PGRun(pg, m_bPGStereo);
    }
    // The preloaded menu of input 2 survives everything but a full flush.
    if (tag_IGInfo* ig = m_hIGDecoder.load(); ig && (m_Input != PE_ISTREAMCTRL_INPUT_IG || all != 0)) {
        (void)IGStop(ig);
        (void)IGRun(ig, m_bIGStereo != 0);
    }
    return PE_SUCCESS;
}

cPEConsumer* peMakeConsumerBDROM(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return new cPEConsumer_BDROM;
}
