// The BD-ROM consumer at clip boundaries: the pre-clip record's time-stamp
// switches and clip announcements, the text-subtitle fonts, the restart of
// the preloaded IG and text-subtitle decoders at begin of stream, the
// completion of their preloads at end of stream, the stereoscopic rendezvous
// of inputs 0 and 1, and the IG resynchronisation during a still.
//
// Decisions recorded here:
// - A pre-clip record too short for its fields changes and announces
//   nothing, but still meets the other view at the rendezvous: skipping it
//   would leave the other view's consumer waiting for a clip that this one
//   never starts.
// - The waits (rendezvous, main presentation) also end when the consumer's
//   tasks are told to exit, so that a Reset never waits on them.
// - A read error followed by end of stream with no data between (a read
//   that is not resumed) leaves the clip that the error handling announced
//   again without data to start on: end of stream resets the clip sorting,
//   or the next clip's pre-clip record would wait for that clip to start.
#include "ig_decode/api/ig_decode.h"
#include "pe/pe_consumer_bdrom/cPEConsumer_BDROM.h"
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_flags.h"
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_records.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pg_decode/pg_decode.h"
#include "textst/textst.h"
#include "util/log.h"

namespace {

constexpr u32 kPollMsec = 10;
constexpr u32 kIGPreloadSettleMsec = 100;

struct TsmMode {
    bool enable;
    bool flag;
    u32 mode;
    u32 value;
};
constexpr TsmMode kTsmLocked{true, true, 1, 1};
constexpr TsmMode kTsmFollow{true, true, 2, 1};
constexpr TsmMode kTsmUnflagged{true, false, 1, 1};

void SetTsm(bdvd_decode* decoder, const TsmMode& m) {
    if (decoder) (void)bdvd_decode_set_tsm_mode(decoder, m.enable, m.flag, m.mode, m.value);
}

bool NormalPlay(const _tagPE_ISTREAMCTRL_PLAYRATE& rate) { return rate.direction == 0 && rate.rate == 1000; }

}  // namespace

void cPEConsumer_BDROM::syncSS(std::atomic<bool>& flag) {
    if (!fSyncSSOn.load() || m_Input == PE_ISTREAMCTRL_INPUT_IG || m_Input == PE_ISTREAMCTRL_INPUT_TS) return;
    // One atomic toggle: two consumers arriving together cannot both find
    // the flag clear and wait for each other.
    bool before = flag.load();
    while (!flag.compare_exchange_weak(before, !before)) {
    }
    if (before) return;  // the other view was waiting: the toggle released it
    while (flag.load()) {
        if (m_bFlushing.load() || m_bAbortSend.load() || m_bExitTasks.load()) {
            flag.store(false);
            return;
        }
        OS_TaskDelayMsec(kPollMsec);
    }
}

u32 cPEConsumer_BDROM::processInfo(cPEStreamMessage* message) {
    cPayload* payload = message ? message->payload : nullptr;
    u32 type = 0;
    if (!PeBdromInfoType(payload, type)) {
        AppLog("cPEConsumer_BDROM::processInfo() - information record without its type, dropped\n");
        return PE_SUCCESS;
    }
    if (type == kBdromInfoFonts) {
        const u8* fonts = PeBdromFontList(payload);
        if (!fonts) {
            AppLog(
                "cPEConsumer_BDROM::processInfo() - font list does not fit its record or names no font "
                "file, refused\n");
            return PE_FAILURE;
        }
        if (TextSTLoadFonts(m_hTextSTDecoder.load(), fonts) != 0) {
            AppLog("cPEConsumer_BDROM::processInfo() - Failed to load textst fonts!");
            return PE_FAILURE;
        }
        return PE_SUCCESS;
    }
    if (type != kBdromInfoPreClip) return PE_SUCCESS;

    tagPE_BDROM_PRECLIP clip{};
    if (!PeBdromReadPreClip(payload, clip)) {
        AppLog("cPEConsumer_BDROM::processInfo() - pre-clip record shorter than its fields, refused\n");
        syncSS(fSyncSSPreclip);
        return PE_FAILURE;
    }

    const u8 k = clip.transition;
    const bool switches =
        clip.connection < 2 && NormalPlay(PlayRate()) && (k == 1 || k == 2 || k == 3 || k == 4 || k == 7);
    if (switches && k == 4) {
        fTBSS = 0;
        while (!fMainStarted.load() && !m_bFlushing.load() && !m_bAbortSend.load() && !m_bExitTasks.load())
            OS_TaskDelayMsec(kPollMsec);
    } else if (switches) {
        OS_SemTakeTrack(m_bdvdMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        bdvd_decode* const video = m_hVideoDecoder.load();
        bdvd_decode* const secondaryVideo = m_hSecondaryVideoDecoder.load();
        bdvd_decode* const secondaryAudio = secondaryVideo ? nullptr : m_hSecondaryAudioDecoder.load();
        fTBSS = k == 2 ? 1 : 0;
        if (k == 1) {
            SetTsm(video, kTsmLocked);
            SetTsm(secondaryVideo, kTsmLocked);
            SetTsm(secondaryAudio, kTsmFollow);
        } else if (k == 2) {
            SetTsm(video, kTsmFollow);
            SetTsm(secondaryVideo, kTsmLocked);
            SetTsm(secondaryAudio, kTsmLocked);
        } else if (k == 3) {
            SetTsm(video, kTsmUnflagged);
        } else {
            SetTsm(secondaryVideo, kTsmLocked);
            SetTsm(secondaryAudio, kTsmLocked);
        }
        OS_SemGive(m_bdvdMutex);
    }

    u32 result = PE_SUCCESS;
    const bool dependentWaitOnly = switches && k == 4 && m_Input == PE_ISTREAMCTRL_INPUT_PG;
    if (k != 8 && !dependentWaitOnly) {
        SendPreClipInfo(clip.inTime, clip.outTime, message->context);
        if (tag_PGInfo* pg = m_hPGDecoder.load())
            (void)PGNotifyConnection(pg, clip.connection, clip.inTime, clip.outTime);
        if (void* textst = m_hTextSTDecoder.load()) {
            if (TextSTSetClipTime(textst, clip.inTime, clip.outTime) != 0) {
                AppLog("cPEConsumer_BDROM::processInfo() - Failed to set textst clip time!");
                result = PE_FAILURE;
            }
        }
    }
    syncSS(fSyncSSPreclip);
    return result;
}

u32 cPEConsumer_BDROM::ProcessBegOfStream(void* context) {
    if (m_Input == PE_ISTREAMCTRL_INPUT_TS) {
        if (void* textst = m_hTextSTDecoder.load()) {
            if (TextSTGetState(textst) != TEXTST_STATE_STOPPED) (void)TextSTStop(textst);
            (void)TextSTFlush(textst);
        }
    }
    if (tag_IGInfo* ig = m_hIGDecoder.load()) {
        if (m_Input == PE_ISTREAMCTRL_INPUT_IG) {
            (void)IGStop(ig);
            (void)IGRun(ig, m_bIGStereo != 0);
        } else if (m_Input == PE_ISTREAMCTRL_INPUT_MAIN) {
            // Set again by the first primary decode done of a still.
            (void)IGSynchronize(ig, 0);
        }
    }
    return cPEConsumer::ProcessBegOfStream(context);
}

u32 cPEConsumer_BDROM::ProcessEndOfStream(void* context) {
    const bool preload = m_Input == PE_ISTREAMCTRL_INPUT_IG || m_Input == PE_ISTREAMCTRL_INPUT_TS;
    if (m_Input == PE_ISTREAMCTRL_INPUT_IG) OS_TaskDelayMsec(kIGPreloadSettleMsec);
    if (m_Input == PE_ISTREAMCTRL_INPUT_TS) {
        if (void* textst = m_hTextSTDecoder.load()) {
            if (TextSTLoad(textst) != 0)
                AppLog("cPEConsumer_BDROM::ProcessEndOfStream() - TextSTLoad() Failed!");
            if (m_ConsumerState.load() == 4 && TextSTRun(textst) != 0)
                AppLog("cPEConsumer_BDROM::ProcessEndOfStream() - Failed to start textst decoder!");
        }
    }
    if (preload && m_bPrefilling.load() == 1) {
        if (m_bPrefillWaiting.load() != 1) {
            tagPE_CONSUMER_EVENT_STREAM prefill{nullptr, static_cast<u32>(m_Input)};
            SendEvent(PE_EVENT_ASYNC_PREFILL, &prefill);
        }
        // Also releases a Prefill that waits.
        m_bPrefilling = 0;
    }
    // A read error that ended the command: the clip announced again after
    // it never starts, and the next clip's pre-clip record would wait for
    // it for ever.
    if (m_bNoDataSinceError.exchange(false)) (void)EventSort_Reset();
    syncSS(fSyncSSPostclip);
    return cPEConsumer::ProcessEndOfStream(context);
}

u32 cPEConsumer_BDROM::ProcessErrorDiscontinuity(cPEStreamMessage* message) {
    const u32 result = cPEConsumer::ProcessErrorDiscontinuity(message);
    m_bNoDataSinceError = true;
    return result;
}

u32 cPEConsumer_BDROM::EventSort_DecodeDone(int kind, unsigned index, unsigned value) {
    if (kind == 1 && index == 0 && m_bHoldInput.load() == 1) {
        if (tag_IGInfo* ig = m_hIGDecoder.load()) (void)IGSynchronize(ig, 1);
    }
    return cPEConsumer::EventSort_DecodeDone(kind, index, value);
}
