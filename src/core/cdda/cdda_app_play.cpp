// The task's commands: each message moves the reader (DRPlay of a sector
// range), the engine's rate and run state, and the play state, repeat, A-B
// and random settings, and tells the host what changed.
#include "core/cdda/cdda_app_nav.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

constexpr const char* kTask = "cddaAppTask";

tagCDDAAPPCONTROL& C() { return CddaAppControl; }
void* Reader() { return CddaAppControl.reader.load(); }
void* Engine() { return CddaAppControl.engine.load(); }

// Turns the engine's zero-for-success into a bool and logs a failure; each caller decides whether
// that failure ends its command.
bool Checked(const char* call, i32 result) {
    if (result != 0) AppLog("%s(): ERROR (0x%X): Call to %s failed.\n", kTask, unsigned(result), call);
    return result == 0;
}

// Direction is 0 forward and 1 backward, and trick is 1 for fast play. The rate is in thousandths
// of normal speed, always positive: 1000 is normal, 2000 double.
bool SetRate(u32 direction, u32 trick, u32 rate) {
    _tagPE_ISTREAMCTRL_PLAYRATE block{};
    block.direction = direction;
    block.trickFlag = trick;
    block.rate = rate;
    return Checked("PEiStreamCtrlSetRate", PEiStreamCtrlSetRate(Engine(), &block));
}
bool NormalRate() { return SetRate(0, 0, 1000); }
bool Run() { return Checked("PEiStreamCtrlRun", PEiStreamCtrlRun(Engine())); }

// The reader stops first; the engine's stop decides.
bool StopBoth() {
    (void)DRStop(Reader());
    return Checked("PEiStreamCtrlStop", PEiStreamCtrlStop(Engine(), 0));
}

// Start may lie above end: fast backward passes the current position first and the track's first
// sector second. The speed comes from the record, so a caller must set it before this call.
bool ReaderPlay(u32 start, u32 end, u8 queued) {
    _tagDR_PARAMS_CD params{};
    params.addressFormat = 1;  // sector numbers
    params.mode = queued ? 1 : 0;
    params.start = start;
    params.end = end;
    params.sectorKind = 1;
    params.speed = C().speed;
    const i32 result = DRPlay(Reader(), &params, nullptr);
    if (result != 0) AppLog("%s(): ERROR (0x%X): Call to DRPlay failed.\n", kTask, unsigned(result));
    return result == 0;
}

// Resuming starts where the engine last was, but never before the track:
// the first position after a track change is still 0.
u32 ResumeSector() {
    // With a track starting at sector 15000, position 0 resumes at 15000 and position 16200 at
    // 16200.
    const u32 position = C().ulCurrentPETime;
    const u32 start = C().trackStart;
    return position < start ? start : position;
}

// Normal rate, run, then the whole current track.
bool PlayCurrentTrack(u8 queued) {
    // The callers may just have changed currentTrack, so the sector range has to be reloaded
    // before it is played.
    cddaLoadTrackSectors();
    NormalRate();
    if (!Run()) return false;
    return ReaderPlay(C().trackStart, C().trackEnd, queued);
}

// A command that moved to another track but could not play it: nothing
// plays, so the navigator says it stopped.
void FailedToPlay(u32 stateBefore) {
    // From here on cddaRunMessage drops everything but PLAY. The current track stays on the one
    // that failed, so the next PLAY tries it again.
    C().playState = CDDA_STATE_STOPPED;
    if (stateBefore != CDDA_STATE_STOPPED) cddaSendStatus(USR_EVENT_STOPPED, 1);
}

// The track comes from the record, not from the message; the play state decides between a fresh
// start and a resume.
void Play(const tagCDDAAPPMESSAGE& m) {
    tagCDDAAPPCONTROL& c = C();
    c.speed = 1;
    switch (c.playState.load()) {
        case CDDA_STATE_STOPPED:
            c.abState = 0;
            c.ulCurrentPETime = 0;
            // On failure the state is still stopped, which is the truth, so no event is needed.
            if (!PlayCurrentTrack(m.queued)) return;
            c.playState = CDDA_STATE_PLAYING;
            cddaSendStatus(USR_EVENT_PLAYING);
            cddaSendStatus(USR_EVENT_TRACK_STARTED);
            return;
        case CDDA_STATE_PAUSED:
        case CDDA_STATE_FAST_FORWARD:
        case CDDA_STATE_FAST_BACKWARD: {
            StopBoth();
            const u32 end = c.repeatMode == CDDA_REPEAT_AB ? c.repeatBTime.load() : c.trackEnd.load();
            ReaderPlay(ResumeSector(), end, m.queued);
            NormalRate();
            if (!Run()) return;
            c.playState = CDDA_STATE_PLAYING;
            cddaSendStatus(USR_EVENT_PLAYING);
            return;
        }
        default:
            return;
    }
}

// The play state changes only once the engine has accepted the call, so after a failure the next
// toggle tries the same step again. The reader is not touched.
void PauseToggle() {
    tagCDDAAPPCONTROL& c = C();
    c.speed = 1;
    const u32 state = c.playState;
    if (state == CDDA_STATE_PAUSED) {
        if (!Checked("PEiStreamCtrlResume", PEiStreamCtrlResume(Engine()))) return;
        c.playState = CDDA_STATE_PLAYING;
        cddaSendStatus(USR_EVENT_PLAYING);
    } else if (state == CDDA_STATE_PLAYING || state == CDDA_STATE_FAST_FORWARD ||
               state == CDDA_STATE_FAST_BACKWARD) {
        if (!Checked("PEiStreamCtrlPause", PEiStreamCtrlPause(Engine()))) return;
        c.playState = CDDA_STATE_PAUSED;
        cddaSendStatus(USR_EVENT_PAUSED);
    }
}

// Random order survives a stop, whereas repeat and A-B are cleared.
void Stop() {
    tagCDDAAPPCONTROL& c = C();
    c.speed = 1;
    c.abState = 0;
    c.repeatMode = CDDA_REPEAT_OFF;
    // If the engine refuses, state and track stay as they were. The end-of-stream handler posts
    // STOP twice: after a success the second is dropped as already stopped, after a failure it is
    // a second try.
    if (!StopBoth()) return;
    c.currentTrack = c.toc.firstTrack;
    cddaLoadTrackSectors();
    c.playState = CDDA_STATE_STOPPED;
    cddaSendStatus(USR_EVENT_STOPPED, 1);
}

// Next and previous end alike: the new track plays, or the navigator stops.
void PlayChangedTrack(const tagCDDAAPPMESSAGE& m, u32 stateBefore, u32 direction) {
    tagCDDAAPPCONTROL& c = C();
    if (!PlayCurrentTrack(m.queued)) {
        FailedToPlay(stateBefore);
        return;
    }
    c.playState = CDDA_STATE_PLAYING;
    cddaSendStatus(USR_EVENT_CHAPTER_CHANGE, direction, c.currentTrack);
}

void Next(const tagCDDAAPPMESSAGE& m) {
    tagCDDAAPPCONTROL& c = C();
    const u32 stateBefore = c.playState;
    // A track that simply ended skips this stop, so the sound still queued plays out while the
    // next range is added.
    if (stateBefore == CDDA_STATE_PAUSED || m.stopFirst) StopBoth();
    // Zero means no position is known in the new track yet; ResumeSector then falls back to the
    // track's start.
    c.ulCurrentPETime = 0;
    // When a track ends with only point A set, the event handler asks to keep it, so that point B
    // can be set in a later track.
    if (!m.keepAB) c.abState = 0;
    c.speed = 1;
    // Random order comes first because the shuffle table wraps by itself; the last-track and
    // repeat-all checks apply to disc order only.
    if (c.randomFlag) {
        c.currentTrack = cddaShuffleNext();
    } else if (c.currentTrack < c.toc.lastTrack) {
        c.currentTrack = u8(c.currentTrack + 1);
    } else if (c.repeatMode == CDDA_REPEAT_ALL) {
        c.currentTrack = c.toc.firstTrack;
    } else {
        AppLog("%s(): LastTrack rollover only allowed in CDDA_REPEAT_ALL\n", kTask);
        UsrSendProhibitedEvent(0, 0);
        return;
    }
    PlayChangedTrack(m, stateBefore, 0);
}

void Previous(const tagCDDAAPPMESSAGE& m) {
    tagCDDAAPPCONTROL& c = C();
    const u32 stateBefore = c.playState;
    StopBoth();
    c.speed = 1;
    c.ulCurrentPETime = 0;
    c.abState = 0;
    if (c.randomFlag) {
        c.currentTrack = cddaShufflePrevious();
    } else if (c.currentTrack <= c.toc.firstTrack) {
        // On a disc with tracks 1 to 12, going back from 1 gives 12 under repeat all and otherwise
        // plays 1 again.
        c.currentTrack = c.repeatMode == CDDA_REPEAT_ALL ? c.toc.lastTrack : c.toc.firstTrack;
    } else {
        c.currentTrack = u8(c.currentTrack - 1);
    }
    PlayChangedTrack(m, stateBefore, 1);
}

void FastPlay(const tagCDDAAPPMESSAGE& m, bool backward) {
    tagCDDAAPPCONTROL& c = C();
    StopBoth();
    // Continuing into a neighbouring track is posted with speed 0, so a wind at speed 4 goes on at
    // 4.
    if (m.speed != 0) c.speed = m.speed;
    // The end of a stream resets the position to 0, so a continued wind fails this test and enters
    // the track at its edge: the first sector going forward, the last going backward.
    const bool withinTrack = m.track == c.currentTrack && c.ulCurrentPETime > c.trackStart;
    if (!withinTrack) {
        c.currentTrack = m.track;
        cddaLoadTrackSectors();
    }
    const i32 speed = c.speed;
    if (backward) {
        const u32 from = withinTrack ? c.ulCurrentPETime.load() : c.trackEnd.load();
        ReaderPlay(from, c.trackStart, m.queued);
        // Backward speeds are negative, so -2 becomes a rate of 2000; direction 1 tells the engine
        // which way.
        SetRate(1, 1, u32(speed * -1000));
    } else {
        const u32 from = withinTrack ? c.ulCurrentPETime.load() : c.trackStart.load();
        ReaderPlay(from, c.trackEnd, m.queued);
        SetRate(0, 1, u32(speed * 1000));
    }
    Run();
    c.playState = backward ? CDDA_STATE_FAST_BACKWARD : CDDA_STATE_FAST_FORWARD;
    cddaSendStatus(backward ? USR_EVENT_FAST_BACKWARD : USR_EVENT_FAST_FORWARD,
                   u32(backward ? speed * -1000 : speed * 1000));
}

void PlayTrack(const tagCDDAAPPMESSAGE& m) {
    tagCDDAAPPCONTROL& c = C();
    // Refused before anything is stopped, so whatever is playing goes on undisturbed.
    if (m.track == 0 || m.track > c.toc.lastTrack) {
        UsrSendProhibitedEvent(0, 0);
        return;
    }
    const u32 stateBefore = c.playState;
    StopBoth();
    c.speed = 1;
    c.ulCurrentPETime = 0;
    // The repeat mode is deliberately left alone: under track repeat, each end of the track comes
    // back here with the same number.
    c.abState = 0;
    c.currentTrack = m.track;
    if (!PlayCurrentTrack(m.queued)) {
        FailedToPlay(stateBefore);
        return;
    }
    c.playState = CDDA_STATE_PLAYING;
    cddaSendStatus(USR_EVENT_PLAYING);
    cddaSendStatus(USR_EVENT_TRACK_STARTED);
}

// Handles three cases by abState: 0 marks point A while playback goes on, 1 marks point B and
// starts the loop, 2 plays the loop again with the points it has. The end-of-stream handler posts
// the last case for each new round.
void AB(const tagCDDAAPPMESSAGE& m) {
    tagCDDAAPPCONTROL& c = C();
    if (c.abState == 0) {
        c.ulRepeatATime = c.ulCurrentPETime.load();
        c.aTrack = c.currentTrack.load();
        c.abState = 1;
        c.repeatMode = CDDA_REPEAT_AB;
        cddaSendStatus(USR_EVENT_REPEAT_AB, 1);
        return;
    }
    // The reader's range must run from A up to B. A new round passes because the end-of-stream
    // handler has already set the position to A, and equal is accepted.
    if (c.ulCurrentPETime < c.ulRepeatATime) {
        AppLog("%s(): CddaAppControl.ulCurrentPETime < CddaAppControl.ulRepeatATime!\n", kTask);
        UsrSendProhibitedEvent(2, 0);
        return;
    }
    const bool settingB = c.abState == 1;
    // Fixed only when B is first set; later rounds must not move it. With A at sector 20000 and B
    // at 23000, every round plays 20000 to 23000.
    if (settingB) c.repeatBTime = c.ulCurrentPETime.load();
    c.speed = 1;
    c.repeatMode = CDDA_REPEAT_AB;
    StopBoth();
    ReaderPlay(c.ulRepeatATime, c.repeatBTime, m.queued);
    NormalRate();
    Run();
    if (settingB) cddaSendStatus(USR_EVENT_REPEAT_AB, 2);
    c.ulCurrentPETime = c.ulRepeatATime.load();
    // Playback may have crossed into the following track before B, so the track shown and its
    // sectors go back to those of point A.
    c.currentTrack = c.aTrack.load();
    cddaLoadTrackSectors();
    c.abState = 2;
}

// The host's numbers differ from the record's modes: track repeat is 2 here and 4 for the host,
// repeat all is 3 here and 1 for the host.
void Repeat(u32 mode, u32 hostValue) {
    C().repeatMode = mode;
    C().abState = 0;
    cddaSendStatus(USR_EVENT_REPEAT, hostValue);
}

void RepeatOff(const tagCDDAAPPMESSAGE& m) {
    tagCDDAAPPCONTROL& c = C();
    if (c.repeatMode == CDDA_REPEAT_AB) {
        StopBoth();
        // The reader's range still ends at point B, so it is replaced by one from the current
        // position to the end of the track.
        ReaderPlay(ResumeSector(), c.trackEnd, m.queued);
        NormalRate();
        Run();
    }
    Repeat(CDDA_REPEAT_OFF, 0);
}

void RandomToggle() {
    tagCDDAAPPCONTROL& c = C();
    if (c.randomFlag) {
        c.randomFlag = 0;
        cddaSendStatus(USR_EVENT_RANDOM, 0);
        return;
    }
    // The table must be filled before randomFlag is set: the end of a track, handled on the
    // engine's thread, draws from it as soon as the flag is on.
    cddaShuffleFill(c.toc.firstTrack, c.toc.lastTrack, cddaShuffleSeed());
    c.abState = 0;
    c.randomFlag = 1;
    cddaSendStatus(USR_EVENT_RANDOM, 1);
}

// The engine finished a prefill: playback goes on at normal rate. Skipped
// while the teardown holds the mutex (it joins this task).
void PrefillDone() {
    const u32 mutex = C().mutex;
    // Must not wait: the teardown keeps the mutex while it joins this task, so waiting here would
    // leave each blocked on the other.
    if (!mutex || OS_SemTakeTrack(mutex, OS_NO_WAIT, __FILE__, __LINE__) != 0) return;
    Checked("PEiStreamCtrlResume", PEiStreamCtrlResume(Engine()));
    NormalRate();
    Run();
    OS_SemGive(mutex);
}

}  // namespace

void cddaRunMessage(const tagCDDAAPPMESSAGE& m) {
    // Skips, winds, repeat and random settings sent while stopped vanish without an event to the
    // host; only PLAY leaves the stopped state.
    if (C().playState == CDDA_STATE_STOPPED && m.command != CDDA_CMD_PLAY) return;
    switch (m.command) {
        case CDDA_CMD_PLAY:
            return Play(m);
        case CDDA_CMD_PAUSE_TOGGLE:
            return PauseToggle();
        case CDDA_CMD_STOP:
            return Stop();
        case CDDA_CMD_NEXT:
            return Next(m);
        case CDDA_CMD_PREVIOUS:
            return Previous(m);
        case CDDA_CMD_FAST_FORWARD:
            return FastPlay(m, false);
        case CDDA_CMD_FAST_BACKWARD:
            return FastPlay(m, true);
        case CDDA_CMD_PLAY_TRACK:
            return PlayTrack(m);
        case CDDA_CMD_AB:
            return AB(m);
        case CDDA_CMD_REPEAT_TRACK:
            return Repeat(CDDA_REPEAT_TRACK, 4);
        case CDDA_CMD_REPEAT_ALL:
            return Repeat(CDDA_REPEAT_ALL, 1);
        case CDDA_CMD_REPEAT_OFF:
            return RepeatOff(m);
        case CDDA_CMD_RANDOM_TOGGLE:
            return RandomToggle();
        case CDDA_CMD_PREFILL_DONE:
            return PrefillDone();
        default:
            UsrSendProhibitedEvent(0, 0);
            return;
    }
}
