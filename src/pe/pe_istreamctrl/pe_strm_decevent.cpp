// The decoder-event relay. The platform calls peDecodeNotify_cb on its own
// threads; the callback only packs the event into a "PE_CALLBACK" message
// (the primary decoder's presentation start goes by way of the output
// configuration's display task). The task "PEDecEvnt" turns the messages into
// consumer event-sorter calls, PE events, time stamps for the graphics and
// subtitle decoders and a few platform calls.
//
// Message words: 0 the event code. Events 2, 3, 5-9: 3 the secondary flag,
// 4 and 5 the decoder's two data words. Event 4 (PTS): 3-5 the PTS report,
// 6 the tick count of the callback, 7 the secondary flag, 8 the first data
// word. Events 11 and 12: the code only.
#include <array>
#include <cstring>
#include <mutex>

#include "cStream.h"
#include "decoder/bdvd_graphics.h"
#include "ig_decode/api/ig_decode.h"
#include "mst/mst.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_flags.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe/pe_istreamctrl/pe_strm_handlers_internal.h"
#include "pg_decode/pg_decode.h"
#include "textst/textst.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

std::atomic<u32> fMainStarted{0};

namespace {

using pe_strm::PlatformLock;

constexpr u32 kNoValue = 0xFFFFFFFF;
constexpr const char* kTask = "peiStrmDecoderEventTask";

enum : u32 {
    kWordCode = 0,
    kWordSecondary = 3,
    kWordData1 = 4,
    kWordData2 = 5,
    kWordPts = 3,
    kWordPts2 = 4,
    kWordStc = 5,
    kWordTicks = 6,
    kWordPtsSecondary = 7,
    kWordPtsData1 = 8,
};

bool KnownEvent(u32 code) { return (code >= 2 && code <= 9) || code == 11 || code == 12; }

u32 PtsSemaphore(const tagISTREAMCTRLHANDLE* h, bool secondary) {
    return secondary ? h->semPtsEventSecondary : h->semPtsEventPrimary;
}

tagPE_DECODER_EVENT_MSG* AsMessage(u8* raw) { return reinterpret_cast<tagPE_DECODER_EVENT_MSG*>(raw); }

// How far each running relay has got, so that the command task can tell when
// a consumer it took out of its slot is no longer in the relay's hands (the
// handle has no field for it). One entry per running "PEDecEvnt", keyed by
// its handle.
struct RelayProgress {
    std::atomic<const tagISTREAMCTRLHANDLE*> owner{nullptr};
    std::atomic<u32> task{0};
    std::atomic<u64> begun{0};  // number of the message whose handling began last
    std::atomic<u64> ended{0};  // number of the message whose handling ended last
};
std::array<RelayProgress, 8> g_relays;

constexpr u32 kRelayWaitMsec = 2000;
constexpr u32 kRelayPollMsec = 5;

RelayProgress* FindRelay(const tagISTREAMCTRLHANDLE* h) {
    for (RelayProgress& p : g_relays)
        if (p.owner.load() == h) return &p;
    return nullptr;
}

RelayProgress* ClaimRelay(const tagISTREAMCTRLHANDLE* h) {
    for (RelayProgress& p : g_relays) {
        const tagISTREAMCTRLHANDLE* none = nullptr;
        if (p.owner.compare_exchange_strong(none, h)) {
            p.task = OS_TaskIdSelf();
            return &p;
        }
    }
    AppLog("%s: no room to publish the relay's progress; consumers may be deleted under it\n", kTask);
    return nullptr;
}

// The relay's own state; lives on the task's stack.
struct Relay {
    tagISTREAMCTRLHANDLE* h;
    bool presentationStarted = false;

    void* Pe() const { return h->hPE; }
    u32 Mutex() const { return pe_strm::MutexOf(h); }

    // Each slot is read once per use: the command task may empty it at any
    // time, and keeps what it took alive until this message is handled.
    cPEConsumer* Consumer(u32 input) const { return pe_strm::LoadConsumer(h, input); }

    template <class F>
    void EachConsumer(F f) const {
        for (u32 input = 0; input < PE_ISTREAMCTRL_INPUT_COUNT; ++input)
            if (cPEConsumer* consumer = Consumer(input)) f(consumer);
    }

    void SetCurrentPts(u32 pts) const {
        PlatformLock lock(Mutex());
        if (bdvd_dfb_ext_set_current_pts(pts) != bdvd_ok)
            AppLog("%s: Failed call to bdvd_dfb_ext_set_current_pts\n", kTask);
    }

    void ClipComplete(const u32* w) const {
        for (u32 input : {0u, 1u})
            if (cPEConsumer* c = Consumer(input))
                (void)c->ClipPlaybackComplete(w[kWordData2], static_cast<int>(w[kWordSecondary]));
        const auto type = h->StreamType.load();
        if (type == PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR || type == PE_ISTREAMCTRL_STREAM_TYPE_BDAV)
            for (u32 input : {0u, 1u})
                if (cPEConsumer* c = Consumer(input))
                    (void)c->EventSort_DecodeDone(0, w[kWordSecondary], w[kWordData1]);
    }

    void DecodeDone(const u32* w) {
        const u32 code = w[kWordCode];
        const auto type = h->StreamType.load();
        if (code == bdvd_decode_event_decode_done &&
            (type == PE_ISTREAMCTRL_STREAM_TYPE_DVD || type == PE_ISTREAMCTRL_STREAM_TYPE_RECONFIGURE))
            return;
        if (code == bdvd_decode_event_marker &&
            (type == PE_ISTREAMCTRL_STREAM_TYPE_BDROM || type == PE_ISTREAMCTRL_STREAM_TYPE_BDAV) &&
            fTBSS == 1)
            return;
        const bool secondary = w[kWordSecondary] != 0;
        std::atomic<u32>& last = secondary ? h->LastDecodeDoneSecondary : h->LastDecodeDonePrimary;
        if (w[kWordData2] == last) return;  // the same decode done reported again
        last = w[kWordData2];
        if (!secondary) {
            PlatformLock lock(Mutex());
            if (bdvd_dfb_ext_set_video_status(0) != bdvd_ok)
                AppLog("peDecodeNotify_cb:  -- failed to set video status!");
            if (bdvd_dfb_ext_set_current_pts(0) != bdvd_ok)
                AppLog("%s: Failed call to bdvd_dfb_ext_set_current_pts\n", kTask);
        }
        EachConsumer(
            [&](cPEConsumer* c) { (void)c->EventSort_DecodeDone(1, w[kWordSecondary], w[kWordData1]); });
        if (!secondary) presentationStarted = false;
    }

    void Pts(const u32* w) {
        const bool secondary = w[kWordPtsSecondary] != 0;
        if (h->StreamType == PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR && fStreamFlushed == 1) {
            presentationStarted = false;
        } else if (presentationStarted && h->EngineState == PE_ENGINE_STATE_RUNNING) {
            tagPE_ISTREAMCTRL_PTS_RECORD record{};
            record.pts = w[kWordPts];
            record.pts2 = w[kWordPts2];
            record.stc = w[kWordStc];
            record.ticks = w[kWordTicks];
            record.data1 = w[kWordPtsData1];
            const cPEConsumer* pg = Consumer(PE_ISTREAMCTRL_INPUT_PG);
            record.secondaryPip = secondary && pg && pg->m_hSecondaryVideoDecoder.load() ? 1 : 0;
            record.secondary = w[kWordPtsSecondary];
            if (cPEConsumer* main = Consumer(PE_ISTREAMCTRL_INPUT_MAIN)) record.context = main->PresentingClipContext();
            const u32 current = peSendEvent(Pe(), PE_EVENT_PTS, &record);
            if (current != kNoValue) SetCurrentPts(current);
            if (!secondary) {
                const u32 pgPts = fTBSS == 1 && w[kWordPts2] != kNoValue ? w[kWordPts2] : w[kWordPts];
                StampGraphics(w[kWordPts], pgPts, current, w[kWordPts]);
            }
        }
        // The callback passes no further PTS event of this decoder until now.
        (void)OS_SemGive(PtsSemaphore(h, secondary));
    }

    void PresentationStart(const u32* w) {
        const bool secondary = w[kWordSecondary] != 0;
        {
            PlatformLock lock(Mutex());
            if (bdvd_dfb_ext_set_video_status(1) != bdvd_ok)
                AppLog("peiStrmDecoderEventTask -- failed to set video status!");
            bdvd_decode_window* pip = WexaDecodeWindowScnd;
            if (!secondary && pip) {
                bdvd_decode_window_settings main{};
                bdvd_decode_window_settings second{};
                (void)bdvd_decode_window_get(WexaDecodeWindow, &main);
                (void)bdvd_decode_window_get(pip, &second);
                if (main.visible && second.layer == 0 && !second.visible) {
                    second.visible = 1;
                    (void)bdvd_decode_window_set(pip, &second);
                }
            }
        }
        fMainStarted = 1;
        EachConsumer([&](cPEConsumer* c) {
            (void)c->EventSort_PresentationStart(1, w[kWordSecondary], w[kWordData1]);
        });
        if (!secondary) {
            const bool splash6 = fMemoryMode256MB == 1 && h->StreamType == PE_ISTREAMCTRL_STREAM_TYPE_BDROM;
            (void)UsrSendSplashScreenEvent(splash6 ? 6 : 0);
            if (h->EngineState == PE_ENGINE_STATE_RUNNING) ReportFirstPts(w);
        }
        fStreamFlushed = 0;
        presentationStarted = true;
    }

    void ReportFirstPts(const u32* w) const {
        bdvd_decode_status status{};
        bdvd_result got;
        {
            PlatformLock lock(Mutex());
            got = bdvd_decode_get_status(WexaDecode, &status);
        }
        if (got != bdvd_ok) {
            AppLog("%s -- event=video_presentation_start, bdvd_decode_get_status failed!\n", kTask);
            return;
        }
        tagPE_ISTREAMCTRL_PTS_RECORD record{};
        record.pts = status.video_pts;
        record.pts2 = status.video_pts_2;
        record.stc = status.video_stc;
        record.ticks = OS_GetTicks();
        record.data1 = w[kWordData1];
        if (cPEConsumer* main = Consumer(PE_ISTREAMCTRL_INPUT_MAIN)) record.context = main->PresentingClipContext();
        const u32 current = peSendEvent(Pe(), PE_EVENT_PTS, &record);
        StampGraphics(status.video_pts, status.video_pts, current, current);
    }

    // The command task deletes graphics decoders meanwhile: none goes while
    // it is being stamped.
    void StampGraphics(u32 igPts, u32 pgPts, u32 textStPts, u32 mstPts) const {
        std::lock_guard<std::mutex> lock(h->graphicsDecoderLock);
        if (h->hIGDecoder) (void)IGUpdateTimeStamp(h->hIGDecoder, igPts);
        if (h->hPGDecoder) (void)PGUpdateTimeStamp(h->hPGDecoder, pgPts, 0);
        if (h->hTextSTDecoder) (void)TextSTUpdateTimeStamp(h->hTextSTDecoder, textStPts);
        if (h->hMSTDecoder) (void)MSTUpdateTimeStamp(h->hMSTDecoder, mstPts);
    }

    void StreamNotice(u32 code) const {
        tagPE_EVENT_STREAM_NOTICE notice{code, nullptr};
        (void)peSendEvent(Pe(), PE_EVENT_STREAM_NOTICE, &notice);
    }

    void Handle(const u32* w) {
        switch (w[kWordCode]) {
            case bdvd_decode_event_clip_complete:
                ClipComplete(w);
                break;
            case bdvd_decode_event_decode_done:
            case bdvd_decode_event_marker:
                DecodeDone(w);
                break;
            case bdvd_decode_event_pts:
                Pts(w);
                break;
            case bdvd_decode_event_audio_presentation_start:
                if (h->StreamType == PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR)
                    for (u32 input : {0u, 1u})
                        if (cPEConsumer* c = Consumer(input))
                            (void)c->EventSort_PresentationStart(0, w[kWordSecondary], w[kWordData1]);
                break;
            case bdvd_decode_event_video_presentation_start:
                PresentationStart(w);
                break;
            case bdvd_decode_event_reserved_7:
                break;
            case bdvd_decode_event_rate_reset: {
                _tagPE_ISTREAMCTRL_PLAYRATE normal{};
                cPEConsumer* consumers[PE_ISTREAMCTRL_INPUT_COUNT];
                for (u32 input = 0; input < PE_ISTREAMCTRL_INPUT_COUNT; ++input)
                    consumers[input] = Consumer(input);
                (void)peiStrmSetRate(h->EngineState, h->StreamType, &normal, consumers,
                                     PE_ISTREAMCTRL_INPUT_MAIN);
                (void)OS_TaskDelayMsec(50);
                (void)peSendEvent(Pe(), PE_EVENT_RATE_RESET, nullptr);
                break;
            }
            case bdvd_decode_event_video_decode_error:
                // One notice per flush: the flush command clears the flag.
                if (!h->fEvent11Once) {
                    StreamNotice(4);
                    h->fEvent11Once = 1;
                }
                break;
            case bdvd_decode_event_media_notice:
                StreamNotice(3);
                break;
            default:
                AppLog("%s: Unknown decode event (%d) received\n", kTask, static_cast<int>(w[kWordCode]));
                break;
        }
    }
};

}  // namespace

int peDecodeNotify_cb(bdvd_decode* decoder, bdvd_decode_event_e event, u32 data1, u32 data2, u32, u32, u32,
                      u32, const bdvd_decode_pts_report* pts, void* context) {
    auto* h = static_cast<tagISTREAMCTRLHANDLE*>(context);
    cStream* stream = h ? h->pCallbackStream.load() : nullptr;
    if (!stream) return 0;
    const u32 code = static_cast<u32>(event);
    const bool secondary = decoder != nullptr && decoder == WexaDecodeScnd.load();
    bool tookPtsSemaphore = false;
    if (code == bdvd_decode_event_pts) {
        // At most one PTS event per decoder in flight: drop this one while the
        // task still has the previous.
        if (OS_SemTakeTrack(PtsSemaphore(h, secondary), OS_NO_WAIT, __FILE__, __LINE__) != 0) return 0;
        tookPtsSemaphore = true;
    }
    auto giveBack = [&] {
        if (tookPtsSemaphore) (void)OS_SemGive(PtsSemaphore(h, secondary));
    };
    u8* raw = stream->GetMsg(OS_NO_WAIT);
    if (!raw) {
        AppLog("\n>>> peDecodeNotify_cb: Null message, dropping event %d<<<\n\n", static_cast<int>(code));
        giveBack();
        return 0;
    }
    std::memset(raw, 0, stream->msgSize_);
    u32* w = AsMessage(raw)->word;
    w[kWordCode] = code;
    if (code == bdvd_decode_event_pts) {
        if (pts) {
            w[kWordPts] = pts->pts;
            w[kWordPts2] = pts->pts_2;
            w[kWordStc] = pts->stc;
        }
        w[kWordTicks] = OS_GetTicks();
        w[kWordPtsSecondary] = secondary ? 1 : 0;
        w[kWordPtsData1] = data1;
    } else if (code != bdvd_decode_event_video_decode_error && code != bdvd_decode_event_media_notice) {
        w[kWordSecondary] = secondary ? 1 : 0;
        w[kWordData1] = data1;
        w[kWordData2] = data2;
    }
    if (!KnownEvent(code)) {
        AppLog("\n*** peDecodeNotify_cb: UNKNOWN EVENT\n");
        stream->ReleaseMsg(raw);
        return 0;
    }
    if (code == bdvd_decode_event_video_presentation_start && !secondary) {
        // The display task checks the new source format, then posts the
        // message to "PE_CALLBACK" itself. When it cannot take it, the message
        // must come back here, or the eleven messages run out. Counted as
        // lent before the post: the display task may be done with it before
        // the post returns, and the deletion of this handle waits for it.
        tagICONFIGUREHANDLE* config = h->hPE ? h->hPE->hIConfigure : nullptr;
        h->presentationStartsLent.fetch_add(1, std::memory_order_relaxed);
        if (peSendDisplayMsg(PE_DISPMSG_PRESENTATION_START, config, reinterpret_cast<uintptr_t>(h),
                             reinterpret_cast<uintptr_t>(raw)) != PE_SUCCESS) {
            AppLog(
                "peDecodeNotify_cb: the display task did not take the presentation start, dropping event "
                "%d\n",
                static_cast<int>(code));
            stream->ReleaseMsg(raw);
            peiStrmPresentationStartReturned(h);
        }
        return 0;
    }
    if (stream->SendMsg(raw, OS_NO_WAIT) != 0) {
        AppLog("peDecodeNotify_cb: failed to write message");
        giveBack();
        stream->ReleaseMsg(raw);
    }
    return 0;
}

u32 peiStrmDecoderEventTask(void* argument) {
    auto* h = static_cast<tagISTREAMCTRLHANDLE*>(argument);
    h->LastDecodeDonePrimary = kNoValue;
    h->LastDecodeDoneSecondary = kNoValue;
    Relay relay{h};
    cStream* stream = h->pCallbackStream;
    RelayProgress* progress = stream ? ClaimRelay(h) : nullptr;
    while (!h->fExit && stream) {
        u8* raw = stream->ReceiveMsg(OS_WAIT_FOREVER);
        if (!raw) {
            AppLog("%s: receive from the callback queue failed, ending\n", kTask);
            break;
        }
        if (h->fExit) {
            stream->ReleaseMsg(raw);
            break;
        }
        // Published before the first consumer slot is read, so a slot emptied
        // after this cannot be missed by RelayMark.
        const u64 number = progress ? progress->begun.fetch_add(1) + 1 : 0;
        relay.Handle(AsMessage(raw)->word);
        if (progress) progress->ended = number;
        stream->ReleaseMsg(raw);
    }
    if (progress) {
        progress->task = 0;
        progress->owner = nullptr;
    }
    return 0;
}

namespace pe_strm {

u64 RelayMark(const tagISTREAMCTRLHANDLE* h) {
    const RelayProgress* progress = FindRelay(h);
    return progress ? progress->begun.load() : 0;
}

void RelayWaitPast(const tagISTREAMCTRLHANDLE* h, u64 mark) {
    const RelayProgress* progress = FindRelay(h);
    if (!progress || progress->task == OS_TaskIdSelf()) return;
    const u64 start = OS_GetTicks64();
    while (progress->ended.load() < mark) {
        // Bounded: the relay may be inside a listener that waits for a
        // stream-control command, which only this task can carry out.
        if (OS_GetTicks64() - start >= u64{kRelayWaitMsec} * OS_GetTickRate() / 1000) {
            AppLog("%s: still handling an event after %u ms; its consumers are deleted anyway\n", kTask,
                   kRelayWaitMsec);
            return;
        }
        (void)OS_TaskDelayMsec(kRelayPollMsec);
    }
}

}  // namespace pe_strm
