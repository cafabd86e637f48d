// What the engine, the reader and the vsync timer tell the navigator. The
// callbacks run on those tasks: they move the position and the few words the
// task reads, and hand everything else to the task as a control.
#include <cstring>

#include "core/stream_video/stream_video_app/media_nav_status.h"
#include "core/stream_video/stream_video_app/stream_video_app.h"
#include "usrapi/usrapi.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/log.h"

namespace {

constexpr u32 kUnhandledEvent = 0x80000001u;
constexpr u32 kEndOfStreamResult = 8;  // the decoders then report decode done
constexpr u32 kVideoUnsupported = 3;   // the video decoder's notice of features it cannot play
constexpr u32 kWatchdogMsec = 5000;
constexpr u32 kWatchdogMaxMsec = 20000;
constexpr _tagZEBU_REPACKAGED_MEDIA_FORMAT kRemainingTimedFormat = ZEBU_REPACKAGED_MEDIA_MP4;
constexpr _tagZEBU_REPACKAGED_MEDIA_FORMAT kSeekableFormat = ZEBU_REPACKAGED_MEDIA_MPEG_9;
constexpr const char* kPostFailed = "StreamVideoApp::peEvent -- OS_MsgQSend FAILED";

}  // namespace

u32 StreamVideoApp::peEvent(u64 event, void* data) {
    switch (event) {
        case PE_EVENT_BEG_OF_STREAM:
        case PE_EVENT_STREAM_HOOK:
            return 0;
        // The end of the stream does not end the item, as pictures may still be waiting to be
        // decoded. The playlist moves on at DECODE_DONE.
        case PE_EVENT_END_OF_STREAM:
            (void)post(END_OF_STREAM, kPostFailed);
            return kEndOfStreamResult;
        case PE_EVENT_ASYNC_PREFILL:
            (void)post(PREFILL_DONE, kPostFailed);
            return 0;
        case PE_EVENT_PTS:
            if (data) timeStamp(static_cast<const tagPE_ISTREAMCTRL_PTS_RECORD*>(data)->pts);
            return 0;
        case PE_EVENT_DECODE_DONE:
            // Before the first picture, as during a restart, the event is dropped. Stopping the
            // timer keeps the watchdog from posting a second DECODE_DONE for the same end.
            if (presentationStarted_.load()) {
                (void)OS_TimerStop(vsyncTimer_);
                (void)post(DECODE_DONE, kPostFailed);
            }
            return 0;
        case PE_EVENT_PRES_START: {
            // The first picture of a playback is reported by the task; a rate
            // change's first picture only ends the change.
            u32 state = 1;
            // A failed exchange loads the actual state into the local variable, which the next
            // test reads. Exchanging rather than storing means that a state of 0, set by a stop on
            // the task, is not overwritten with 2.
            if (playState_.compare_exchange_strong(state, 2))
                (void)post(PRESENTATION_STARTED, kPostFailed);
            else if (state == 3)
                (void)playState_.compare_exchange_strong(state, 2);
            // From here on decode-done events count, and the watchdog expects a time stamp within
            // five seconds.
            presentationStarted_.store(true);
            (void)OS_TimerSetMsec(vsyncTimer_, kWatchdogMsec);
            return 0;
        }
        case PE_EVENT_MEDIA_HEADER:
            if (data) {
                // The record is copied because the event's data belongs to the engine. The lock is
                // released before the semaphore is given, so the woken task does not find it held.
                std::lock_guard<std::mutex> hold(deliveredLock_);
                std::memcpy(&delivered_, data, sizeof delivered_);
                if (delivered_.mediaFormat == kSeekableFormat) {
                    delivered_.randomAccess = 1;
                    delivered_.trickModes = 1;
                }
            }
            (void)OS_SemGive(mediaHeaderSemaphore_);
            return 0;
        case PE_EVENT_STREAM_NOTICE:
            // The notice is only posted: the tear-down stops the engine and so belongs on the
            // task, not in the engine's callback.
            if (data && static_cast<const tagPE_EVENT_STREAM_NOTICE*>(data)->code == kVideoUnsupported &&
                playing())
                (void)post(UNSUPPORTED_VIDEO, kPostFailed);
            return 0;
        default:
            AppLog("*** ERROR (line: %d): Unknown event = %d\n", 2988, static_cast<u32>(event));
            return kUnhandledEvent;
    }
}

void StreamVideoApp::timeStamp(u32 pts) {
    // The position is updated first because the remaining time below is computed from it.
    updateLastVsyncTime(pts);
    (void)OS_TimerStop(vsyncTimer_);
    // The watchdog guards normal play only. At any other rate, or before the first picture, the
    // time stamp leaves the timer stopped.
    if (playRate_.load() != 1000 || !presentationStarted_.load()) return;
    u32 msec = kWatchdogMsec;
    // The container's last pictures may come slowly: wait out what is left.
    if (containerFormat_.load() == kRemainingTimedFormat) {
        // With 540000 ticks left the timer gets 12000 msec; two seconds left are raised to 5000
        // and a minute is cut to 20000. A position slightly past the duration wraps to a huge
        // number and also gets 20000.
        const u32 left = (duration_.load() - currentPosition_.load()) / 45;
        msec = left < kWatchdogMsec ? kWatchdogMsec : left > kWatchdogMaxMsec ? kWatchdogMaxMsec : left;
    }
    (void)OS_TimerSetMsec(vsyncTimer_, msec);
}

void StreamVideoApp::updateLastVsyncTime(u32 timeStamp) {
    // A time stamp of 0 or all ones is not taken as a position.
    if (timeStamp == 0 || timeStamp == 0xFFFFFFFFu) return;
    const u32 position = currentPosition_.load();
    const i32 rate = playRate_.load();
    // The position moves only in the play direction, so a late or reordered stamp cannot make it
    // run back. At rate 0 neither test holds.
    if ((timeStamp < position && rate < 0) || (timeStamp > position && rate > 0)) {
        currentPosition_.store(timeStamp);
        return;
    }
    bool jump = true;
    // One stamp against the direction is accepted after a jump. The exchange clears the flag in
    // the same step, so the next such stamp is ignored again.
    if (positionJump_.compare_exchange_strong(jump, false)) currentPosition_.store(timeStamp);
}

int StreamVideoApp::drEvent(u32 code, void* info) {
    // The known codes are 0 to 5. Of these only the error is logged, and all return 0.
    if (code >= 6) {
        AppLog("%s(%d): Unknown DR event = %d\n", "drEvent", 1218, code);
        return -1;
    }
    if (code == DR_EVENT_ERROR)
        AppLog("%s(%d): DR event = 0x%08x info %d \n", "drEvent", 1235, 2,
               static_cast<int>(reinterpret_cast<intptr_t>(info)));
    return 0;
}

// No time stamp came in time, so the item is treated as finished. The playlist can then move on
// instead of waiting on a stalled decoder.
void StreamVideoApp::vsyncTimerExpired() {
    (void)post(DECODE_DONE, "StreamVideoApp::vsyncTimerExpired -- OS_MsgQSend FAILED");
}

void StreamVideoApp::presentationStarted() {
    AppLog("PeEventCallback(): send status play event");
    status(USR_EVENT_PLAYING, 0, 0, 0);
}

void StreamVideoApp::unsupportedVideo() {
    // The notice may have crossed a stop: only a playing item is torn down.
    if (!playing()) return;
    AppLog(" %s(%d): Video contains unsupport information!\n", "peEvent", 2913);
    (void)PEiConfigureSetVideoPlaneVisible(engine_, 1, 0);
    // The state becomes 0 before the tear-down, so a first-picture event arriving meanwhile
    // matches neither 1 nor 3 and cannot mark the item as playing.
    playState_.store(0);
    (void)stopPlayback();
    sendErrorNotification(UNSUPPORTED_STREAM, 0);
    badStream_.store(true);
    status(USR_EVENT_STOPPED, 2);
}

// Only two controls have a file status for the host. Any other kind is logged and nothing is sent.
void StreamVideoApp::sendErrorNotification(Control kind, u32 value) {
    u32 type = 0;
    if (kind == UNSUPPORTED_STREAM)
        type = USR_EVENT_FILE_UNPLAYABLE;
    else if (kind == AUDIO_NOT_PLAYABLE)
        type = USR_EVENT_FILE_WITHOUT_AUDIO;
    else {
        AppLog("StreamVideoApp::sendErrorNotification -- Unexpected type ");
        return;
    }
    MediaNavStatusName name{};
    (void)mediaNavSendFileStatus(type, value, location_.c_str(), name);
}
