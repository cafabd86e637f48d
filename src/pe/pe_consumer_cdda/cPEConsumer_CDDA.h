// The CD audio consumer (stream type 2, main input). It sends the 16-bit
// stereo samples of each payload to a platform sound of its own, started
// once two payloads are queued, and reports each payload's CD position. The
// first second of every stream (176,400 bytes) is scanned for DTS frame
// headers: a DTS-CD track switches the audio decoder to DTS on a CD (audio
// type 15, platform format 139) and feeds it the data byte-swapped through
// the playback instead, until a stream that holds no DTS switches back.
//
// While paused the data task waits in processData, polling the play rate
// and the flush and abort words that the stream-control task writes; a
// flush drops the waiting payload.
//
// Decisions recorded here:
// - A 14-bit DTS header whose following word is the next payload's first
//   waits for that word (pe_dts_sync_scan.h); a begin of stream drops it.
// - Run forgets the sound number once CloseAllSounds has closed it, so that
//   OpenSound opens a sound again.
// - A stop that comes after an end of stream, before any later payload,
//   first lets the buffers in flight play out (at most two seconds; an abort
//   ends the wait): they are the stream's last samples, and the navigator
//   stops at the end of the disc. The end of stream itself is reported after
//   the base's short wait, so that the next track follows without a gap.
#pragma once

#include <atomic>

#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_consumer_cdda/pe_dts_sync_scan.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"

class cPEConsumer_CDDA : public cPEConsumer {
public:
    cPEConsumer_CDDA() = default;
    ~cPEConsumer_CDDA() override = default;

    u32 Stop() override;
    u32 SetRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) override;
    u32 Run() override;
    u32 processData(cPEStreamMessage* message) override;
    u32 processInfo(cPEStreamMessage* message) override;
    u32 ProcessEndOfStream(void* context) override;

    // 1 when the scan found two frame headers of one packing; *frameSamples
    // then holds the samples per frame.
    int checkForDtsSyncWord(cPayload* payload, int* frameSamples);

    // ---- fields (after the base's) ------------------------------------------------
    // Data-task state; only the data task reads and writes them while running.
    i32 m_DtsScanBudget = 0;         // bytes still to scan for DTS headers; 0: the scan is over
    DtsSyncScan m_DtsScan;           // the scanner's counts (m_Dts14Count, m_Dts16Count) and state
    i32 m_DtsFrameSamples = 0;       // samples per DTS frame as configured; 0 in PCM mode
    std::atomic<u32> m_bDtsMode{0};  // 1 while decoded as DTS; read by Run
    i32 m_SoundStartCount = 0;       // payloads sent to the sound since it was opened
    // Set at an end of stream, cleared by the next payload; read by Stop on
    // the stream-control task.
    std::atomic<u32> m_bStreamEnded{0};

    // Set by every Stop, consumed by the next PCM Run: a start after a stop
    // (and the process's first) waits 1200 ms. Process-wide.
    static std::atomic<u8> s_bCddaRestartDelay;

private:
    void AwaitPlayOut_();
    void SwitchToDts_(int frameSamples);
    void SwitchToPcm_();
    void SendPcm_(cPayload* payload);
    void SendDts_(cPayload* payload);
};

// The defaults with CD audio's 44.1 kHz, the given channel layout and no
// bit rates: the audio CD navigator's selection and the consumer's switches.
_tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES peCdAudioAttributes(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels);

// The sound both CD consumers open: streamed 16-bit samples, 44,100 Hz, stereo.
_tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG peCdSoundConfig();

cPEConsumer* peMakeConsumerCDDA(_tagPE_ISTREAMCTRL_STREAM_TYPE type, _tagPE_ISTREAMCTRL_INPUT input);
