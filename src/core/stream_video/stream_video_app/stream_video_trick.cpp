// Speed and direction of the playing file: one play rate, applied by
// changePlayRate in place when the engine's rate class allows it, otherwise
// by restarting the reader from the current position; and the tear-down of
// one file's playback.
#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "core/stream_video/stream_video_app/stream_video_app.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

// Play rates are thousandths of normal speed and negative when playing backward. Both 0 and 1
// pause the engine; 1 is the rate that stepFwd uses.
constexpr i32 kNormal = 1000;
constexpr i32 kFirstFast = 2000;
// Six doublings lead from kFirstFast to this limit: 2000, 4000, 8000, 16000, 32000, 64000, 128000.
constexpr i32 kFastest = 128000;

// Logs the failing step's line; true when it failed.
bool Failed(i32 result, const char* line) {
    if (result == 0) return false;
    AppLog("%s", line);
    return true;
}

// The reader's speed for a play rate: 0 for slow, pause and the first fast
// step, else whole times normal speed.
i32 ReaderSpeed(i32 rate) { return rate >= 1 && rate <= kFirstFast ? 0 : rate / 1000; }

}  // namespace

// Callers store the wanted rate in playRate_ first; this method reads it from there and brings the
// engine into line. It returns 0 on success, -1 when an engine call fails, or the result of a
// failed restart.
int StreamVideoApp::changePlayRate() {
    _tagPE_ISTREAMCTRL_PLAYRATE current{};
    if (Failed(PEiStreamCtrlGetRate(engine_, &current), "*** StreamVideoApp::changePlayRate: PEiStreamCtrlGetRate failed!"))
        return -1;
    // Positions count 45 kHz ticks, so 45 ticks make a millisecond: 90000 ticks become 2000.
    u32 startMsec = currentPosition_.load() / 45;
    const i32 rate = playRate_.load();
    // Negating in 64 bits keeps the most negative i32 from overflowing.
    const u32 magnitude = rate < 0 ? static_cast<u32>(-static_cast<i64>(rate)) : static_cast<u32>(rate);
    _tagPE_ISTREAMCTRL_PLAYRATE next{};
    if (Failed(static_cast<i32>(PEiStreamCtrlConfigPlayRateParam(engine_, magnitude, rate < 0 ? 1 : 0, &next)),
               "*** StreamVideoApp::changePlayRate: PEiStreamCtrlConfigPlayRateParam failed!"))
        return -1;
    // The skip count matters only when the trick flag is set; with the flag clear, a different
    // count does not force a restart.
    const bool sameClass = next.direction == current.direction && next.trickFlag == current.trickFlag &&
                           (next.trickFlag == 0 || next.skipCount == current.skipCount);
    // A jumpTarget_ of -1 means no jump is waiting. A waiting jump needs the restart even if the
    // rate class is unchanged, since only restartReader moves the reader.
    if (sameClass && jumpTarget_ == -1) {
        if (rate == 0 || rate == 1) {
            if (Failed(PEiStreamCtrlPause(engine_), "*** StreamVideoApp::changePlayRate: PEiStreamCtrlPause failed!"))
                return -1;
        } else if (rate == kNormal) {
            if (Failed(PEiStreamCtrlResume(engine_), "*** StreamVideoApp::changePlayRate: PEiStreamCtrlResume failed!"))
                return -1;
        } else if (Failed(PEiStreamCtrlSetRate(engine_, &next),
                          "*** StreamVideoApp::changePlayRate: PEiStreamCtrlSetRate failed!")) {
            return -1;
        }
    } else {
        const int restarted = restartReader(next, startMsec);
        // A restart at rate 0 ends here, leaving the play state, presentationStarted_ and the
        // subtitles as they are.
        if (restarted != 0 || rate == 0) return restarted;
        // State 3 marks a rate change waiting for its first picture. PE_EVENT_PRES_START turns it
        // into 2 without reporting a new playback. Until then the cleared presentationStarted_
        // makes peEvent ignore a decode-done event and keeps timeStamp from arming the watchdog.
        playState_.store(3);
        presentationStarted_.store(false);
    }
    restoreSubtitles(startMsec);
    return 0;
}

// The reader stopped and started again at the new rate, from the jump
// target or from the picture on screen; `startMsec` becomes that start.
int StreamVideoApp::restartReader(const _tagPE_ISTREAMCTRL_PLAYRATE& next, u32& startMsec) {
    const i32 rate = playRate_.load();
    if (Failed(DRQueueControl(reader_, DR_STREAM_0, DR_QUEUE_DISABLE),
               "*** StreamVideoApp::changePlayRate: DRQueueControl failed!"))
        return -1;
    bool jump = false;
    if (jumpTarget_ != -1) {
        // The target is already in milliseconds. It is cleared as soon as it is read, so one
        // request causes one jump.
        startMsec = static_cast<u32>(jumpTarget_);
        jumpTarget_ = -1;
        jump = true;
    } else {
        // The picture's time is read before the engine is stopped below. It replaces the caller's
        // startMsec, so the subtitles resume from the same point as the reader.
        u32 pts = 0, stc = 0;
        if (Failed(static_cast<i32>(PEiStreamCtrlGetVidPTS(engine_, &pts, &stc, nullptr)),
                   "*** StreamVideoApp::changePlayRate: PEiStreamCtrlGetVidPTS failed!"))
            return -1;
        startMsec = pts / 45;
    }
    if (Failed(DRStop(reader_), "*** StreamVideoApp::changePlayRate: DRStop failed!")) return -1;
    if (Failed(PEiStreamCtrlStop(engine_, 1), "*** StreamVideoApp::changePlayRate: PEiStreamCtrlStop failed!"))
        return -1;
    if (http_) {
        // The unsigned comparison sends backward rates to the other branch: -500 becomes
        // 4294966796, far above 2000. Only pause, slow forward, normal speed and the first fast
        // step keep the HTTP cache.
        if (static_cast<u32>(rate) <= static_cast<u32>(kFirstFast)) {
            AppLog("%s: enable http cache\n", "changePlayRate");
            mediaNavSetHttpNormalPlay(true);
            mediaNavSetHttpInitCache(true);
        } else {
            AppLog("%s: disable http cache\n", "changePlayRate");
            mediaNavSetHttpNormalPlay(false);
        }
    }
    // After a jump the first time stamps may lie against the play direction. This flag lets
    // updateLastVsyncTime accept one of them; without it a backward jump during forward play would
    // leave the position at its old value.
    positionJump_.store(jump);
    if (Failed(PEiStreamCtrlSetRate(engine_, &next), "*** StreamVideoApp::changePlayRate: PEiStreamCtrlSetRate failed!"))
        return -1;
    // Prefill finishes asynchronously: its event posts PREFILL_DONE, and handleControl then runs
    // the engine. The new rate is set before that, and the reader's queue is enabled again before
    // DRPlay.
    if (Failed(PEiStreamCtrlPrefill(engine_, 0, 0), "*** StreamVideoApp::changePlayRate: PEiStreamCtrlPrefill failed!"))
        return -1;
    if (Failed(DRQueueControl(reader_, DR_STREAM_0, DR_QUEUE_ENABLE),
               "*** StreamVideoApp::changePlayRate: DRQueueControl Enable failed!"))
        return -1;
    _tagDR_PARAMS_REPACKAGED_PES request = playRequest();
    AppLog("%s: BlockSize suggested=%d used=%d \n", "changePlayRate", mediaHeader_.platformWordB,
           mediaHeader_.platformWordB);
    request.startPosition = startMsec;
    // Rate 4000 gives reader speed 4 and -2000 gives -2, while 500 and -500 both give 0.
    request.readInterval = ReaderSpeed(rate);
    return DRPlay(reader_, &request, this);
}

// Subtitles are selected only at normal speed. A rate of 0 leaves the selection alone, so a pause
// keeps it, while every other rate, including the stepping rate 1, deselects it.
void StreamVideoApp::restoreSubtitles(u32 startMsec) {
    const i32 rate = playRate_.load();
    if (rate == kNormal) {
        if (subtitleDisplay_) {
            // The stream selection takes ticks, so the milliseconds are multiplied back by 45.
            selectSubtitleStream(tracks_.selectedSubtitle, startMsec * 45);
            subtitleDisplay_ = false;
            (void)toggleSubtitleDisplay();
        }
    } else if (rate != 0) {
        deselectSubtitleStream();
    }
}

void StreamVideoApp::SharpFastFwd(int speed) {
    // A speed above kFastest is not cut to the limit but replaced by the first fast step: 200000
    // plays at 2000.
    playRate_.store(speed <= kFastest ? speed : kFirstFast);
    (void)changePlayRate();
}

void StreamVideoApp::SharpFastRew(int speed) {
    // The caller passes the speed as a positive number; the sign that means backward is added
    // here.
    playRate_.store(speed <= kFastest ? -speed : -kFirstFast);
    (void)changePlayRate();
}

void StreamVideoApp::fastFwd() {
    const i32 rate = playRate_.load();
    // Each call doubles a fast rate. At 128000 the range test fails and the cycle starts again at
    // 2000, as it does from normal, slow or backward play.
    playRate_.store(rate >= 1001 && rate <= kFastest - 1 ? rate * 2 : kFirstFast);
    (void)changePlayRate();
}

void StreamVideoApp::fastRew() {
    const i32 rate = playRate_.load();
    // The mirror of fastFwd: -2000 doubles down to -128000 and then returns to -2000. Any rate
    // from -1000 upward also starts at -2000.
    playRate_.store(rate < -kNormal && rate != -kFastest ? rate * 2 : -kFirstFast);
    (void)changePlayRate();
}

void StreamVideoApp::slowFwd(u32 speed) {
    // The limits keep out 0 and 1, which pause, and 1000, which is normal speed.
    if (speed < 2 || speed > 999) {
        AppLog("*** StreamVideoApp::slowFwd TargetSpeed %d is invalid\n", speed);
        return;
    }
    playRate_.store(static_cast<i32>(speed));
    (void)changePlayRate();
}

void StreamVideoApp::slowRew() {
    const i32 rate = playRate_.load();
    // Backward slow motion halves from -500 to -250, -125 and -62, since integer division drops
    // the fraction. From there a further call changes nothing.
    if (rate >= -62 && rate <= -1) return;
    if (rate >= -999 && rate <= -63)
        playRate_.store(rate / 2);
    else if (rate >= 2 && rate <= 999)
        playRate_.store(rate * 2);
    else if (rate != 1)
        playRate_.store(-500);
    (void)changePlayRate();
}

void StreamVideoApp::stepFwd() {
    // Rate 1 pauses the engine through changePlayRate before the single step is asked for, and the
    // state query can tell it from an ordinary pause at 0.
    playRate_.store(1);
    (void)changePlayRate();
    (void)PEiStreamCtrlStep(engine_);
    if (subtitleDisplay_) deselectSubtitleStream();
}

// Every step runs even if an earlier one failed; failures are only logged. The result is that of
// ending the HTTP reader task alone.
int StreamVideoApp::stopPlayback() {
    auto logged = [](i32 result, const char* line) { (void)Failed(result, line); };
    (void)OS_TimerStop(vsyncTimer_);
    // With this flag cleared, a late decode-done event is not posted as the end of the item.
    presentationStarted_.store(false);
    (void)muteAudio();
    if (containerFormat_.load() == ZEBU_REPACKAGED_MEDIA_AVI) ext_.freeDivX_ExtSubtitle();
    // The reader is stopped and detached before the engine it feeds, and the engine's streams are
    // removed before its reset.
    logged(DRStop(reader_), "*** StreamVideoApp::stopPlayback: DRStop failed!");
    logged(DRDetachStream(reader_, DR_STREAM_0), "*** StreamVideoApp::stopPlayback: DRDetachStream failed!");
    logged(DRReset(reader_), "*** StreamVideoApp::stopPlayback: DRReset failed!");
    logged(PEiStreamCtrlStop(engine_, 0), "*** StreamVideoApp::stopPlayback: PEiStreamCtrlStop failed!");
    logged(PEiStreamCtrlDemuxRemoveAudio(engine_), "*** StreamVideoApp::stopPlayback: PEiStreamCtrlDemuxRemoveAudio failed!");
    logged(PEiStreamCtrlDemuxRemoveVideo(engine_), "*** StreamVideoApp::stopPlayback: PEiStreamCtrlDemuxRemoveVideo failed!");
    logged(PEiStreamCtrlDemuxRemoveSubtext(engine_),
           "*** StreamVideoApp::stopPlayback: PEiStreamCtrlDemuxRemoveSubtext failed!");
    logged(PEiStreamCtrlDemuxRemoveSubpic(engine_), "*** StreamVideoApp::stopPlayback: PEiStreamCtrlDemuxRemoveSubpic failed!");
    logged(PEiStreamCtrlSetGraphicsMode(engine_, 10), " *** StreamVideoApp::stopPlayback: PEiStreamCtrlSetGraphicsMode failed");
    logged(PEiStreamCtrlReset(engine_), "*** StreamVideoApp::stopPlayback: PEiStreamCtrlReset failed!");
    fonts_.releaseSubtitleFonts();
    return mediaNavDestroyHttpReaderTask();
}
