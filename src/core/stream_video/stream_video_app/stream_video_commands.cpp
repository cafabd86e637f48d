// The host's commands as the navigator task carries them out, each reported
// with its status event.
#include "core/stream_video/stream_video_app/stream_video_app.h"
#include "core/stream_video/stream_video_app/stream_video_resume.h"
#include "os/os.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

constexpr u32 kTrickWatchdogMsec = 25000;
constexpr u32 kRepeatAll = 1;
constexpr u32 kRepeatItem = 4;
constexpr u32 kRepeatOff = 0;
constexpr uintptr_t kNormalSpeed = 1000;
constexpr u32 kSingleStep = 14;
constexpr u32 kAudioStream = 23;
constexpr u32 kGoToItem = 30;
constexpr u32 kSubtitleDisplay = 40;
constexpr u32 kSubtitleStream = 41;

// Trick capabilities of a file's header: 2 and 3 fast forward, 3 also backward.
bool FastForwardAllowed(u32 trick, i32 rate) {
    return trick == 2 || trick == 3 || (trick != 0 && trick != 4 && rate <= 1000);
}

}  // namespace

using stream_video::last_ended_time;
using stream_video::last_uri;
using stream_video::resume_condition;

void StreamVideoApp::status(u32 type, uintptr_t p1, uintptr_t p2, uintptr_t p3) {
    (void)UsrSendStatusEvent(type, p1, p2, p3);
}

void StreamVideoApp::normalSpeed() {
    playRate_.store(1000);
    (void)changePlayRate();
}

bool StreamVideoApp::backToNormalSpeed() {
    if (playRate_.load() == 1000) return false;
    normalSpeed();
    return true;
}

void StreamVideoApp::rateReport() {
    const i32 rate = playRate_.load();
    if (rate == 1000)
        status(USR_EVENT_PLAYING);
    else if (rate == 0)
        status(USR_EVENT_PAUSED);
    else if (rate > 1000)
        status(USR_EVENT_FAST_FORWARD, static_cast<uintptr_t>(rate));
    else if (rate >= 2 && rate <= 999)
        status(USR_EVENT_SLOW_FORWARD, static_cast<uintptr_t>(rate));
    else if (rate >= -999 && rate <= -1)
        status(USR_EVENT_SLOW_BACKWARD, static_cast<uintptr_t>(-rate));
    else if (rate <= -1000)
        status(USR_EVENT_FAST_BACKWARD, static_cast<uintptr_t>(-static_cast<i64>(rate)));
    if (rate == 0 || rate == 1)
        (void)OS_TimerStop(vsyncTimer_);
    else
        (void)OS_TimerSetMsec(vsyncTimer_, kTrickWatchdogMsec);
}

void StreamVideoApp::hostCommand(u32 code, uintptr_t parameter) {
    switch (code) {
        case ZEBU_COMMAND_PLAY:
            playProcedure();
            return;
        case ZEBU_COMMAND_STOP:
            stopProcedure();
            return;
        case ZEBU_COMMAND_GOTO_CHAPTER:
        case kGoToItem:
            goToItem(parameter);
            return;
        case ZEBU_COMMAND_MEDIA_DIALOG_ACK:
            mediaDialogAck();
            return;
        case kMediaDialogRefusal:
            status(USR_EVENT_STOPPED);
            return;
        default:
            break;
    }
    if (!playing()) return;
    switch (code) {
        case ZEBU_COMMAND_PAUSE_ON:
        case ZEBU_COMMAND_PAUSE_OFF:
            playRate_.store(code == ZEBU_COMMAND_PAUSE_ON ? 0 : 1000);
            (void)changePlayRate();
            rateReport();
            break;
        case ZEBU_COMMAND_NEXT_CHAPTER:
        case ZEBU_COMMAND_PREV_CHAPTER: {
            const bool next = code == ZEBU_COMMAND_NEXT_CHAPTER;
            if ((next ? jumpToNextChapter() : jumpToPrevChapter()) == 0) {
                status(USR_EVENT_STOPPED);
                break;
            }
            const bool changed = backToNormalSpeed();
            status(USR_EVENT_CHAPTER_CHANGE, next ? 0 : 1, static_cast<uintptr_t>(playlist_->currItem() + 1));
            if (changed) rateReport();
            break;
        }
        case ZEBU_COMMAND_RESTART_CHAPTER:
            if (mediaHeader_.randomAccess == 1 || mediaHeader_.randomAccess == 2) {
                AppLog("StreamVideoApp::JumpToTime 0");
                jumpTarget_ = 0;
                normalSpeed();
                rateReport();
            } else if (restartChapter() == 0) {
                status(USR_EVENT_STOPPED);
            } else if (backToNormalSpeed()) {
                rateReport();
            }
            break;
        case ZEBU_COMMAND_FWD_PLAY:
            forwardPlay(parameter);
            break;
        case ZEBU_COMMAND_BWD_PLAY:
            backwardPlay(parameter);
            break;
        case kSingleStep:
            stepFwd();
            status(USR_EVENT_STEP_FORWARD, 1);
            playRate_.store(1);
            rateReport();
            break;
        case ZEBU_COMMAND_REPEAT:
            repeat(parameter);
            break;
        case kAudioStream:
            selectAudioStream(static_cast<int>(parameter) - 1);
            break;
        case ZEBU_COMMAND_GOTO_TIME:
            goToTime(parameter);
            break;
        case kSubtitleDisplay:
            status(toggleSubtitleDisplay());
            break;
        case kSubtitleStream:
            subtitleDisplay_ = false;
            selectSubtitleStream(static_cast<int>(parameter) - 1, currentPosition_.load());
            status(USR_EVENT_SUBPICTURE_ON);
            break;
        case ZEBU_COMMAND_RANDOM:
            playlist_->toggleRandomPlayMode();
            status(USR_EVENT_RANDOM, playlist_->getShuffle() ? 1 : 0);
            break;
        default:
            break;
    }
}

void StreamVideoApp::forwardPlay(uintptr_t speed) {
    if (!presentationStarted_.load()) return;
    if (speed <= kNormalSpeed) {
        slowFwd(static_cast<u32>(speed));
        rateReport();
    } else if (FastForwardAllowed(mediaHeader_.trickModes, playRate_.load())) {
        SharpFastFwd(static_cast<int>(std::min<uintptr_t>(speed, 0x7FFFFFFF)));
        rateReport();
    } else {
        status(USR_EVENT_PROHIBITED);
    }
}

void StreamVideoApp::backwardPlay(uintptr_t speed) {
    if (!presentationStarted_.load()) return;
    if (speed <= kNormalSpeed) {
        slowRew();
        rateReport();
    } else if (mediaHeader_.trickModes == 3) {
        SharpFastRew(static_cast<int>(std::min<uintptr_t>(speed, 0x7FFFFFFF)));
        rateReport();
    } else {
        status(USR_EVENT_PROHIBITED);
    }
}

void StreamVideoApp::playProcedure() {
    if (!playing()) {
        if (!startPlayback()) {
            status(USR_EVENT_STOPPED);
            return;
        }
        playState_.store(1);
        resume_condition = 1;
    } else {
        resume_condition = 0;
    }
    if (playState_.load() == 3) {
        AppLog("StreamVideoApp::streamTask: Ignoring play command during trickplay transition");
        return;
    }
    const bool report = !badStream_.load();
    if (report) {
        normalSpeed();
    }
    resumeCheck();
    if (report) rateReport();
}

void StreamVideoApp::goToItem(uintptr_t item) {
    const int before = playlist_ ? playlist_->currItem() : 0;
    if (!playing()) {
        if (!startPlayback()) {
            status(USR_EVENT_STOPPED);
            return;
        }
        resume_condition = 1;
        playState_.store(1);
    } else {
        resume_condition = 0;
    }
    if (item == 0 || item > static_cast<uintptr_t>(playlist_->numItems())) {
        status(USR_EVENT_PROHIBITED);
        return;
    }
    const bool report = backToNormalSpeed();
    (void)jumpToChapter(static_cast<int>(item) - 1);
    const int now = playlist_->currItem();
    status(USR_EVENT_CHAPTER_CHANGE, now < before ? 1 : 0, static_cast<uintptr_t>(now + 1));
    resumeCheck();
    if (report) rateReport();
}

void StreamVideoApp::goToTime(uintptr_t seconds) {
    // In 64 bits: seconds from the host times 1000 pass 32 bits from 2^32/1000 on.
    const u64 target = static_cast<u64>(seconds) * 1000;
    if (target < duration_.load() / 45 && mediaHeader_.randomAccess == 2) {
        jumpTarget_ = static_cast<i32>(target);
        normalSpeed();
        status(USR_EVENT_TIME_SEARCH);
    } else {
        jumpTarget_ = -1;
        status(USR_EVENT_PROHIBITED);
    }
}

void StreamVideoApp::repeat(uintptr_t mode) {
    if (mode == kRepeatAll) {
        if (playlist_->getItemLoop()) playlist_->toggleItemLoop();
        if (playlist_->getLoop()) return;
        playlist_->toggleLoopPlayMode();
        status(USR_EVENT_REPEAT, kRepeatAll);
    } else if (mode == kRepeatItem) {
        if (playlist_->getLoop()) playlist_->toggleLoopPlayMode();
        if (playlist_->getItemLoop()) return;
        playlist_->toggleItemLoop();
        status(USR_EVENT_REPEAT, kRepeatItem);
    } else if (mode == kRepeatOff) {
        if (playlist_->getItemLoop())
            playlist_->toggleItemLoop();
        else if (playlist_->getLoop())
            playlist_->toggleLoopPlayMode();
        else
            return;
        status(USR_EVENT_REPEAT, kRepeatOff);
    }
}

void StreamVideoApp::mediaDialogAck() {
    AppLog("StreamVideoApp::streamTask: ZEBU_COMMAND_MEDIA_DIALOG_ACK");
    if (!badStream_.load()) return;
    AppLog("StreamVideoApp::streamTask: badStream==TRUE");
    badStream_.store(false);
    if (!startPlayback()) {
        status(USR_EVENT_STOPPED);
        return;
    }
    playState_.store(1);
    if (badStream_.load()) return;
    normalSpeed();
    rateReport();
}
