// The CD audio consumer: run, stop and rate, the data path into the sound or,
// for a DTS-CD, into the decoder, and its maker for the factory.
#include <utility>

#include "pe/pe_consumer_cdda/cPEConsumer_CDDA.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

constexpr i32 kDtsScanBytes = 44100 * 4;  // one second of CD audio
constexpr u32 kRestartDelayMsec = 1200;
constexpr u32 kDtsDropMsec = 200;
constexpr u32 kNormalRate = 1000;

// Divides the tick rate, so 10 gives the ticks of a tenth of a second: at 1000 ticks per second,
// 100.
u32 Ticks(u32 fraction) { return OS_GetTickRate() / fraction; }

}  // namespace

std::atomic<u8> cPEConsumer_CDDA::s_bCddaRestartDelay{1};

// The defaults fill the whole structure first, so the CD values must be set after that call or
// they would be overwritten.
_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES peCdAudioAttributes(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{};
    PEiStreamCtrlGetDefaultAudioAttributes(nullptr, &attributes);
    attributes.samplingFrequency = PE_ISTREAMCTRL_AUDIO_FS_44100;
    attributes.channels = static_cast<u32>(channels);
    attributes.rateA = 0;
    attributes.rateB = 0;
    return attributes;
}

_tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG peCdSoundConfig() { return {nullptr, 0, 16, 44100, 2, 1, 0}; }

// A rate for an input other than main is accepted but not stored.
u32 cPEConsumer_CDDA::SetRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    if (!rate) return PE_NULL_POINTER;
    if (m_Input == PE_ISTREAMCTRL_INPUT_MAIN) SetPlayRate(*rate);
    return PE_SUCCESS;
}

u32 cPEConsumer_CDDA::Run() {
    const i32 state = m_ConsumerState.load();
    // In states 3 and 4 the open sound and its count are kept. From any other state the sound is
    // new, so the count restarts and SendPcm_ starts it again.
    if (state != 3 && state != 4) {
        CloseAllSounds();
        m_SoundId = 0;
        _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG sound = peCdSoundConfig();
        (void)OpenSound(&sound);
        m_SoundStartCount = 0;
    }
    // In DTS mode the delay is skipped and its flag stays set, for the next PCM Run to consume.
    if (!m_bDtsMode.load() && s_bCddaRestartDelay.load()) {
        OS_TaskDelayMsec(kRestartDelayMsec);
        const u32 result = cPEConsumer::Run();
        s_bCddaRestartDelay = 0;
        return result;
    }
    return cPEConsumer::Run();
}

u32 cPEConsumer_CDDA::Stop() {
    // The exchange consumes the mark, so a second Stop with no payload in between does not wait
    // again.
    if (m_bStreamEnded.exchange(0)) AwaitPlayOut_();
    s_bCddaRestartDelay = 1;
    cPEConsumer::Stop();
    return PE_SUCCESS;
}

u32 cPEConsumer_CDDA::processInfo(cPEStreamMessage*) { return PE_SUCCESS; }

// *frameSamples may be written after a single header, so it counts only when the result is 1.
int cPEConsumer_CDDA::checkForDtsSyncWord(cPayload* payload, int* frameSamples) {
    const u8* data = payload->rd_ptr();
    const u32 size = static_cast<u32>(payload->wr_ptr() - data);
    return m_DtsScan.Scan(data, size, frameSamples) ? 1 : 0;
}

// Also runs when already in DTS mode, if the frame size changed.
void cPEConsumer_CDDA::SwitchToDts_(int frameSamples) {
    m_bDtsMode = 1;
    CloseSound();
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes = peCdAudioAttributes(PE_ISTREAMCTRL_AUDIO_CHANNELS_6);
    (void)DemuxAddAudioPS(0, 0, PE_ISTREAMCTRL_AUDIO_TYPE_DTS_CD, &attributes, m_hAudioDecoder.load(),
                          PE_ISTREAMCTRL_SYNC_MODE_1, 0);
    m_DtsFrameSamples = frameSamples;
}

void cPEConsumer_CDDA::SwitchToPcm_() {
    _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG sound = peCdSoundConfig();
    (void)OpenSound(&sound);
    m_bDtsMode = 0;
    m_DtsFrameSamples = 0;
    m_SoundStartCount = 0;
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes =
        peCdAudioAttributes(PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO);
    (void)DemuxAddAudioPS(0, 0, PE_ISTREAMCTRL_AUDIO_TYPE_LPCM_DVD, &attributes, m_hAudioDecoder.load(),
                          PE_ISTREAMCTRL_SYNC_MODE_1, 0);
}

// The count stops at 2, so StartSound is called once per opened sound: the second payload raises
// it from 1 to 2, and the third fails the first test.
void cPEConsumer_CDDA::SendPcm_(cPayload* payload) {
    (void)SendPayloadToPlayback(payload, 1);
    // The sound starts once two payloads are queued.
    if (m_SoundStartCount < 2 && ++m_SoundStartCount == 2) (void)StartSound();
}

// Swaps in place, FE 7F becoming 7F FE, so the scan, which reads little-endian words, has to see
// the payload before this. An odd last byte stays as it is.
void cPEConsumer_CDDA::SendDts_(cPayload* payload) {
    if (PlayRate().rate != kNormalRate) {
        // The decoder cannot play DTS fast: the payload goes back unsent.
        OS_TaskDelayMsec(kDtsDropMsec);
        return;
    }
    // The disc holds the DTS words little-endian; the decoder reads them big-endian.
    for (u8 *at = payload->rd_ptr(), *end = payload->wr_ptr(); end - at >= 2; at += 2)
        std::swap(at[0], at[1]);
    (void)SendPayloadToPlayback(payload, 0);
}

u32 cPEConsumer_CDDA::processData(cPEStreamMessage* message) {
    if (!message || !message->payload) return PE_SUCCESS;
    while (PlayRate().rate == 0 && !m_bFlushing.load() && !m_bAbortSend.load()) OS_TaskDelay(Ticks(10));
    // An abort also ends the pause above, but only a flush drops the payload. The pointer is
    // cleared so that the released payload is not reached through the message again.
    if (m_bFlushing.load() == 1) {
        OS_TaskLock();
        if (globalPayloadManager) globalPayloadManager->ReleasePayload(message->payload);
        OS_TaskUnlock();
        message->payload = nullptr;
        return PE_SUCCESS;
    }
    cPayload* payload = message->payload;
    m_bStreamEnded = 0;
    u32 position = payload->buffer()->tag;
    SendEvent(PE_EVENT_POSITION, &position);

    if (message->beginOfStream == 1) {
        m_DtsScanBudget = kDtsScanBytes;
        m_DtsScan.Reset();
    }
    // With payloads of 18,816 bytes, nine leave 7,056 of the budget and the tenth takes it below
    // zero, which ends the scan.
    if (m_DtsScanBudget > 0) {
        int frameSamples = 0;
        if (checkForDtsSyncWord(payload, &frameSamples)) {
            m_DtsScanBudget = 0;
            m_DtsScan.Reset();
            if (!m_bDtsMode.load() || frameSamples != m_DtsFrameSamples) SwitchToDts_(frameSamples);
        } else {
            m_DtsScanBudget -= static_cast<i32>(payload->wr_ptr() - payload->rd_ptr());
            // The first scanned payload that does not complete the scan already returns to PCM.
            if (m_bDtsMode.load()) SwitchToPcm_();
        }
    }
    // Read after the scan, so the payload that caused a switch already takes the new path.
    if (m_bDtsMode.load())
        SendDts_(payload);
    else
        SendPcm_(payload);
    return PE_SUCCESS;
}

cPEConsumer* peMakeConsumerCDDA(_tagPE_ISTREAMCTRL_STREAM_TYPE, _tagPE_ISTREAMCTRL_INPUT) {
    return new cPEConsumer_CDDA;
}
