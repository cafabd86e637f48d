// The presentation engine's event callback: refuses what is no event of
// its, hands each event to its handler, and answers the small ones itself:
// prefill done, the presentation-time report, the interactive-audio
// notices, an input held before its next item, and the decoder's condition
// reports (end of decoding, and the stepped skip over undecodable video).
#include <algorithm>
#include <array>

#include "core/bdrom/playctrl/engine/pbc_engine_internal.h"
#include "core/bdrom/playctrl/engine/pbc_engine_pe_internal.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/log.h"

namespace {

constexpr u64 kLargestEvent = 0x80000000;
// Play times here count in 45 kHz ticks, so 90000 is two seconds.
constexpr u32 kTicksPerSecond = 45000;

// Condition-report kinds.
constexpr u32 kDecoderEnded = 1;
constexpr u32 kVideoUndecodable = 4;

// The stepped skip: seconds forward for each step, a step further while the
// reports come less than this far apart.
constexpr std::array<u32, 5> kSkipSeconds = {0, 1, 2, 4, 8};
// 135000 ticks, measured in play time and not by the clock.
constexpr u32 kSkipStepWindow = 3 * kTicksPerSecond;

u32 AsyncPrefill(tagPBC_HANDLE* handle, void* data) {
    if (!data) return kPbcPEInvalidParameter;
    const auto& done = *static_cast<const tagPE_CONSUMER_EVENT_STREAM*>(data);
    return pbcEnginePEPost(PBCENGINE_MSGTYPE_PREFILL_COMPLETE, handle, done.input);
}

// The return value matters to the raiser: for a primary report it is the answer of
// PbcPLCtrlUpdateLocation, and kPbcNoTime tells the raiser to keep its own time.
u32 PresentationTime(tagPBC_HANDLE* handle, void* data) {
    if (!data) return kPbcNoTime;  // the raiser keeps its time
    const auto& report = *static_cast<const tagPE_ISTREAMCTRL_PTS_RECORD*>(data);
    if (report.secondary == 0) return PbcPLCtrlUpdateLocation(handle, report.pts, report.secondaryPip, 0);
    // A secondary time is taken only while playback is not stopped and when it is a real time; 0
    // and kPbcNoTime are dropped, so asyncPipTime keeps the last usable value.
    if (handle->engineState != PBC_STATE_STOPPED && report.pts != 0 && report.pts != kPbcNoTime) {
        handle->asyncPipTime = report.pts;
        (void)PbcPLCtrlUpdatePIP(handle, 0);
    }
    return 0;
}

// An input holds before the item it is to begin next.
u32 ReadyToBegin(tagPBC_HANDLE* handle, void* data) {
    // Without a context there is nothing to post: the message's code word carries that pointer to
    // the engine task, which begins the stream from it.
    const auto* ready = static_cast<const tagPE_CONSUMER_EVENT_STREAM*>(data);
    if (!ready || !ready->context) return kPbcPEFailure;
    // A sub-path item that waits for the main path's decode done is begun from there.
    if (ready->input == PBC_DR_STREAM_SUBPATH && handle->deferredSubPathContext) return 0;
    return pbcEnginePEPost(PBCENGINE_MSGTYPE_BEG_STREAM, handle, reinterpret_cast<uintptr_t>(ready->context),
                           ready->input);
}

u32 RepeatedPresentationStart(tagPBC_HANDLE* handle, void* data) {
    const auto* start = static_cast<const tagPE_CONSUMER_EVENT_PRES_START*>(data);
    if (start && start->secondary) {
        handle->secondaryVideoPresenting = 1;
        // GiveUpWaiting in the reader's event handler reads this flag: while it is 0, a sub-path
        // clip that is not ready is not waited for.
        handle->secondaryDecodeDone = 0;
    }
    return 0;
}

u32 SoundNotice(tagPBC_HANDLE* handle, u64 event, void* data) {
    // With no application callback registered there is no one to relay to, and the notice counts
    // as handled.
    if (!handle->eventCallback) return 0;
    // Gain is the starting value because the dispatcher passes in just four events and the three
    // others are tested below.
    PLAYCTRL_EVENT relayed = PLAYCTRL_EVENT_SOUND_GAIN;
    if (event == PE_EVENT_MIXER_STREAM_PAN) relayed = PLAYCTRL_EVENT_SOUND_PAN;
    if (event == PE_EVENT_SOUND_ENDED) relayed = PLAYCTRL_EVENT_SOUND_START;
    if (event == PE_EVENT_SOUND_CLOSED) relayed = PLAYCTRL_EVENT_SOUND_END;
    (void)PbcRaiseEvent(handle, relayed, data);
    return 0;
}

// Moves playback past video that cannot be decoded, further with each report that follows closely.
// Say the last skip was long ago and a report comes at 450000: step 0 searches to 450000 itself. A
// report at 460000 is 10000 ticks on, so step 1 searches to 505000; one at 510000 gives step 2 and
// 600000. Steps of 4 and then 8 seconds follow, and 8 is kept while reports stay close.
void SkipForward(tagPBC_HANDLE* handle) {
    const u32 now = PlayCtrlGetPlayTime();
    // The distance runs from the last skip's target, not from the report that caused it. The
    // subtraction is unsigned: a play time before that target wraps to a huge distance, which
    // starts again at step 0.
    handle->fastSkipStep = now - handle->fastSkipLastTime < kSkipStepWindow
                               ? std::min<u32>(handle->fastSkipStep + 1, kSkipSeconds.size() - 1)
                               : 0;
    const u32 target = now + kSkipSeconds[handle->fastSkipStep] * kTicksPerSecond;
    (void)PlayCtrlTimeSearchInTicks(target, 0);
    // The target is stored, not the current time, so that the next report is measured from where
    // this skip was to land.
    handle->fastSkipLastTime = target;
}

u32 DecoderCondition(tagPBC_HANDLE* handle, void* data) {
    if (!data) return kPbcPEInvalidParameter;
    // Reports that come in after a stop are ignored, so they can neither end a playlist nor start
    // a search.
    if (handle->engineState == PBC_STATE_STOPPED) return 0;
    const u32 kind = static_cast<const tagPE_EVENT_STREAM_NOTICE*>(data)->code;
    if (kind == kDecoderEnded)
        return pbcEnginePEPost(PBCENGINE_MSGTYPE_PLAYLIST_COMPLETE, handle, PLAYCTRL_EVENT_DECODER_END, 0);
    if (kind == kVideoUndecodable) SkipForward(handle);
    return 0;
}

}  // namespace

// Hands work from the presentation engine's tasks to the engine task and turns the send's result
// into this callback's return codes. It does not wait for room, so a message that cannot be queued
// is logged and its event is lost.
u32 pbcEnginePEPost(PBCENGINE_MSGTYPE type, tagPBC_HANDLE* handle, uintptr_t code, PbcParam p1) {
    if (pbcEngineSendMessage(type, handle, code, p1, 0, 0) == 0) return 0;
    AppLog("%s: Failure sending message!", kPbcPECallback);
    return kPbcPEFailure;
}

u32 pbcEnginePEReadPsr(u32 n) {
    // Starts at 0 because the read's result is ignored.
    u32 value = 0;
    (void)PlayCtrlGetPSR(n, &value);
    return value;
}

// Finds the sub-play-item a context refers to. Indexes count from 0: with 3 items, 2 is the last
// and 3 is logged and gives null, so callers must test the result before using it.
const tagSUBPLAYITEM_db* pbcEnginePEItemOf(const tagSUBPATH_db& path, const tagPBC_STREAM_CONTEXT& context) {
    if (context.subPlayItem < path.number_of_SubPlayItems) return &path.SubPlayItem[context.subPlayItem];
    AppLog("%s: sub-play-item %u is beyond the %u of sub path %u", kPbcPECallback, context.subPlayItem,
           path.number_of_SubPlayItems, context.subPathId);
    return nullptr;
}

u32 PbcEnginePEiStrmCtrlCallback(void* context, u64 event, void* data) {
    auto* handle = static_cast<tagPBC_HANDLE*>(context);
    // The engine is tested as well as the handle, since events can arrive before the record is
    // published or after it is withdrawn.
    if (!handle || !pbcEngineGet()) {
        AppLog("%s: playback control engine not created!", kPbcPECallback);
        return static_cast<u32>(-1);
    }
    // Only the range is checked here. A value within it that matches no single event, such as two
    // event bits set together, falls through to the default case and is refused there.
    if ((event >> 32) != 0 || event > kLargestEvent) {
        AppLog("%s: Invalid PE Event!", kPbcPECallback);
        return kPbcPEFailure;
    }
    switch (event) {
        case PE_EVENT_BEG_OF_STREAM:
            return pbcEnginePEBegOfStream(handle, data);
        case PE_EVENT_END_OF_STREAM:
            return pbcEnginePEEndOfStream(handle, data);
        // Accepted without any action, so that it is not reported as unknown.
        case PE_EVENT_STREAM_HOOK:
            return 0;
        case PE_EVENT_ASYNC_PREFILL:
            return AsyncPrefill(handle, data);
        case PE_EVENT_IG_COMPOSITION_QUERY:
        case PE_EVENT_IG_COMPOSITION_INVALID:
        case PE_EVENT_IG_PAGE_ACTIVATED:
        case PE_EVENT_IG_BUTTON_SELECTED:
        case PE_EVENT_IG_BUTTON_ACTIVATED:
        case PE_EVENT_IG_ACTIVATION_COMPLETE:
        case PE_EVENT_IG_SELECTION_TIMEOUT:
            return pbcEnginePEGraphicsEvent(handle, event, data);
        case PE_EVENT_PTS:
            return PresentationTime(handle, data);
        case PE_EVENT_DECODE_DONE:
            return pbcEnginePEDecodeDone(handle, data);
        case PE_EVENT_PRES_START:
            return pbcEnginePEPresentationStart(handle, data);
        case PE_EVENT_PRES_START_REPEAT:
            return RepeatedPresentationStart(handle, data);
        case PE_EVENT_MIXER_STREAM_GAIN:
        case PE_EVENT_MIXER_STREAM_PAN:
        case PE_EVENT_SOUND_ENDED:
        case PE_EVENT_SOUND_CLOSED:
            return SoundNotice(handle, event, data);
        case PE_EVENT_BOS_HOLD:
            return ReadyToBegin(handle, data);
        case PE_EVENT_STREAM_NOTICE:
            return DecoderCondition(handle, data);
        default:
            AppLog("%s: Unknown event", kPbcPECallback);
            return kPbcPEFailure;
    }
}
