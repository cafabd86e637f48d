// The host's commands on "MusicNavTask": one row per command the navigator
// takes, each with its line and its action; codes without a row are logged
// and ignored. Most act only while a file is loaded and then send the
// status event of what they did.
#include "core/metanav/command_map/nav_command_map.h"
#include "core/music/music_app.h"
#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

// Turns a host command code into a call: hostCommand logs the code, looks up its row through kMap
// and runs the row's action on the MusicApp. The actions run on the task with musicSem held, so
// they change currPlaySpeed and the playlist directly. sendStatus and sendErrorStatus carry
// results back to the host, and resumeSequence is the common way back to normal play.
constexpr i32 kNormalSpeed = 1000;
constexpr u32 kRepeatAll = 1;
constexpr u32 kRepeatItem = 4;
constexpr u32 kRepeatOff = 0;
constexpr u64 kMsPerSecond = 1000;

using Action = void (*)(MusicApp&, uintptr_t);
using Row = navcmd::NavCommand<Action>;

// What "while playing" guards: the command does nothing more and sends nothing.
template <void (*Run)(MusicApp&, uintptr_t)>
void WhilePlaying(MusicApp& app, uintptr_t parameter) {
    if (app.playing) Run(app, parameter);
}

void PauseOn(MusicApp& app, uintptr_t) {
    (void)PEiStreamCtrlPause(app.peHandle);
    app.sendStatus(USR_EVENT_PAUSED);
    // Speed 0 makes timerCycle return at once, so currTime stands still during the pause.
    // clockMode is left alone: it still tells resumeSequence whether trick play came before the
    // pause.
    app.currPlaySpeed = 0;
}

void PauseOff(MusicApp& app, uintptr_t) {
    // Ends a pause and trick play alike; at 1000 the timer goes back to following the decoder's
    // time.
    app.currPlaySpeed = kNormalSpeed;
    app.resumeSequence();
}

void Play(MusicApp& app, uintptr_t) {
    if (app.playing) {
        app.currPlaySpeed = kNormalSpeed;
        app.resumeSequence();
        return;
    }
    // Starts the item the playlist hands out next, from its beginning; PLAYING is sent only once
    // the resume below has succeeded too.
    if (const MUSIC_STATUS status = app.startPlayback(0); status != MUSIC_STATUS_OK) {
        app.sendErrorStatus(status);
        return;
    }
    if (PEiStreamCtrlResume(app.peHandle) == 0) {
        app.sendStatus(USR_EVENT_PLAYING);
        return;
    }
    AppLog("%s: PEiStreamCtrlResume FAILED\n", "musicTask");
    app.sendErrorStatus(MUSIC_STATUS_FAILED);
}

void Stop(MusicApp& app, uintptr_t) {
    if (app.playing) {
        app.stopPlayback();
        // Puts the playlist back on its first item for a later play. The STOPPED event below goes
        // out even when nothing was playing.
        app.playlist->jumpToItem(0);
    }
    app.sendStatus(USR_EVENT_STOPPED, 2);
}

// Next and previous: 1 (the end of the list in that direction) is only logged.
template <MUSIC_STATUS (MusicApp::*Step)(), uintptr_t kBackwards>
void Neighbour(MusicApp& app, uintptr_t) {
    // The step runs before the event is built, so currItem() + 1 is the new item's number counted
    // from 1: index 4 is sent as 5.
    const MUSIC_STATUS status = (app.*Step)();
    if (status == MUSIC_STATUS_OK)
        app.sendStatus(USR_EVENT_CHAPTER_CHANGE, kBackwards, static_cast<uintptr_t>(app.playlist->currItem() + 1));
    else if (status == MUSIC_STATUS_END_OF_PLAYLIST)
        AppLog(kBackwards ? "%s: Start of Playlist Ignore command!\n" : "%s: End of Playlist Ignore command!\n",
               "musicTask");
    else
        app.sendErrorStatus(status);
}

void Restart(MusicApp& app, uintptr_t) { (void)app.restartFile(); }

template <bool kForward>
void Trick(MusicApp& app, uintptr_t speed) {
    if (!app.trickPlayAllowed()) {
        AppLog(kForward ? "MusicApp:: FF Not supported for this file!!" : "MusicApp:: RW Not supported for this file!!");
        app.sendStatus(USR_EVENT_PROHIBITED);
        return;
    }
    // The host's speed only decides whether the command is taken. The real step comes from fastFwd
    // or fastRew, so a request of 8000 during normal play still gives 2000. At 1000 or less the
    // command is logged and no event is sent.
    if (speed <= static_cast<uintptr_t>(kNormalSpeed)) {
        AppLog(kForward ? "MusicApp::musicTask: Slow Forward NOT supported!!"
                        : "MusicApp::musicTask: Slow Rewind NOT supported!!");
        return;
    }
    if (kForward) {
        (void)app.fastFwd();
        app.sendStatus(USR_EVENT_FAST_FORWARD, static_cast<uintptr_t>(app.currPlaySpeed));
    } else {
        (void)app.fastRew();
        // currPlaySpeed is negative in a rewind and the event carries its size: -4000 is sent as
        // 4000.
        app.sendStatus(USR_EVENT_FAST_BACKWARD, static_cast<uintptr_t>(-app.currPlaySpeed));
    }
}

// The playlist's flags are toggles: each is flipped only when it differs, the loop first.
void SetPlayModes(StreamingPlaylist& list, bool loop, bool itemLoop) {
    // Going from repeat all to repeat item flips both: loop from true to false, then item loop
    // from false to true. A flag that already has the wanted value must be left alone, or the
    // toggle would undo it.
    if (list.getLoop() != loop) list.toggleLoopPlayMode();
    if (list.getItemLoop() != itemLoop) list.toggleItemLoop();
}

// The mode numbers are the ones GET_REPEAT_MODE answers with: 1 for all, 4 for the item, 0 for
// off. Another mode leaves the playlist's flags untouched.
void Repeat(MusicApp& app, uintptr_t mode) {
    if (mode == kRepeatAll) {
        AppLog("MusicApp::musicTask: ZEBU_INFO_REPEAT_ALL");
        SetPlayModes(*app.playlist, true, false);
    } else if (mode == kRepeatItem) {
        AppLog("MusicApp::musicTask: ZEBU_INFO_REPEAT_CHAPTER");
        SetPlayModes(*app.playlist, false, true);
    } else if (mode == kRepeatOff) {
        AppLog("MusicApp::musicTask: ZEBU_INFO_REPEAT_OFF");
        SetPlayModes(*app.playlist, false, false);
    } else {
        AppLog("MusicApp::musicTask: ZEBU_COMMAND_REPEAT unknown option>%d<\n", static_cast<int>(mode));
        app.sendStatus(USR_EVENT_PROHIBITED);
        return;
    }
    app.sendStatus(USR_EVENT_REPEAT, mode);
}

void GoToItem(MusicApp& app, uintptr_t item) {
    const uintptr_t count = app.playlist ? static_cast<uintptr_t>(app.playlist->numItems()) : 0;
    // Items count from 1 here and from 0 in the playlist. A null playlist gives a count of 0, so
    // every item is refused before the pointer is used below.
    if (item == 0 || item > count) {
        app.sendStatus(USR_EVENT_PROHIBITED);
        return;
    }
    // Taken before the jump, which stops and starts playback itself; a successful jump is
    // announced only if a file was playing beforehand.
    const bool wasPlaying = app.playing;
    const int before = app.playlist->currItem();
    if (const MUSIC_STATUS status = app.jumpToFile(static_cast<int>(item - 1)); status != MUSIC_STATUS_OK) {
        app.sendErrorStatus(status);
        return;
    }
    if (!wasPlaying) return;
    const int now = app.playlist->currItem();
    // The first value is 1 for a move backwards or onto the same item, 0 for forwards. From index
    // 4, a request for item 3 lands on index 2 and sends 1 and 3.
    app.sendStatus(USR_EVENT_CHAPTER_CHANGE, now <= before ? 1 : 0, static_cast<uintptr_t>(now + 1));
}

void GoToTime(MusicApp& app, uintptr_t seconds) {
    if (!app.trickPlayAllowed()) {
        AppLog("MusicApp:: time jump NOT supported for this file!!");
        app.sendStatus(USR_EVENT_PROHIBITED);
        return;
    }
    // In 64 bits: seconds past 4294967 would wrap to a time inside the file.
    const u64 target = static_cast<u64>(seconds) * kMsPerSecond;
    // A duration of 180000 accepts 179 seconds and refuses 180; an unknown duration of 0 refuses
    // every time, even 0.
    if (target >= app.mediaHeader.duration) {
        app.sendStatus(USR_EVENT_PROHIBITED);
        return;
    }
    (void)app.jumpToTime(static_cast<u32>(target));
    app.sendStatus(USR_EVENT_TIME_SEARCH);
}

void Random(MusicApp& app, uintptr_t) {
    app.playlist->toggleRandomPlayMode();
    app.sendStatus(USR_EVENT_RANDOM, app.playlist->getShuffle() ? 1 : 0);
}

void Ignored(MusicApp&, uintptr_t) {}

struct Logged {
    u32 command;
    const char* line;
};

// Actions that need a loaded file are wrapped in WhilePlaying; Play, Stop and GoToItem handle the
// idle case themselves. A new row wants an entry in kLines too, or its command runs without a log
// line of its own.
constexpr Row kRows[] = {
    {ZEBU_COMMAND_PAUSE_ON, WhilePlaying<PauseOn>},
    {ZEBU_COMMAND_PAUSE_OFF, WhilePlaying<PauseOff>},
    {ZEBU_COMMAND_PLAY, Play},
    {ZEBU_COMMAND_MEDIA_DIALOG_ACK, Play},
    {ZEBU_COMMAND_STOP, Stop},
    {ZEBU_COMMAND_NEXT_CHAPTER, WhilePlaying<Neighbour<&MusicApp::jumpToNextFile, 0>>},
    {ZEBU_COMMAND_PREV_CHAPTER, WhilePlaying<Neighbour<&MusicApp::jumpToPrevFile, 1>>},
    {ZEBU_COMMAND_RESTART_CHAPTER, WhilePlaying<Restart>},
    {ZEBU_COMMAND_FWD_PLAY, WhilePlaying<Trick<true>>},
    {ZEBU_COMMAND_BWD_PLAY, WhilePlaying<Trick<false>>},
    {ZEBU_COMMAND_REPEAT, WhilePlaying<Repeat>},
    {ZEBU_COMMAND_GOTO_CHAPTER, GoToItem},
    {ZEBU_COMMAND_GOTO_TITLE, GoToItem},
    {ZEBU_COMMAND_GOTO_TIME, WhilePlaying<GoToTime>},
    {ZEBU_COMMAND_RANDOM, WhilePlaying<Random>},
    // The slow speeds' codes: taken without a word.
    {ZEBU_COMMAND_LEFT_RELEASE, Ignored},
    {ZEBU_COMMAND_RIGHT_RELEASE, Ignored},
};
static_assert(navcmd::EachCommandOnce<Action>(kRows));

// The line each handled command logs first.
constexpr Logged kLines[] = {
    {ZEBU_COMMAND_PAUSE_ON, "MusicApp::musicTask: ZEBU_COMMAND_PAUSE_ON"},
    {ZEBU_COMMAND_PAUSE_OFF, "MusicApp::musicTask: ZEBU_COMMAND_PAUSE_OFF"},
    {ZEBU_COMMAND_PLAY, "MusicApp::musicTask: ZEBU_COMMAND_PLAY"},
    {ZEBU_COMMAND_MEDIA_DIALOG_ACK, "MusicApp::musicTask: ZEBU_COMMAND_PLAY"},
    {ZEBU_COMMAND_STOP, "MusicApp::musicTask: ZEBU_COMMAND_STOP"},
    {ZEBU_COMMAND_NEXT_CHAPTER, "MusicApp::musicTask: ZEBU_COMMAND_NEXT_CHAPTER"},
    {ZEBU_COMMAND_PREV_CHAPTER, "MusicApp::musicTask: ZEBU_COMMAND_PREV_CHAPTER"},
    {ZEBU_COMMAND_RESTART_CHAPTER, "%s: ZEBU_COMMAND_RESTART_CHAPTER\n"},
    {ZEBU_COMMAND_FWD_PLAY, "MusicApp::musicTask: ZEBU_COMMAND_FWD_PLAY %d\n"},
    {ZEBU_COMMAND_BWD_PLAY, "MusicApp::musicTask: ZEBU_COMMAND_BWD_PLAY"},
    {ZEBU_COMMAND_REPEAT, "MusicApp::musicTask: ZEBU_COMMAND_REPEAT"},
    {ZEBU_COMMAND_GOTO_CHAPTER, "MusicApp::musicTask: ZEBU_COMMAND_GOTO_CHAPTER"},
    {ZEBU_COMMAND_GOTO_TITLE, "MusicApp::musicTask: ZEBU_COMMAND_GOTO_CHAPTER"},
    {ZEBU_COMMAND_GOTO_TIME, "MusicApp::musicTask: ZEBU_COMMAND_GOTO_TIME"},
    {ZEBU_COMMAND_RANDOM, "MusicApp::musicTask: ZEBU_COMMAND_RANDOM"},
};

void LogCommand(u32 command, uintptr_t parameter) {
    for (const Logged& l : kLines) {
        if (l.command != command) continue;
        // Two commands have lines with a format specifier and get the matching argument here. The
        // rest are printed as plain text, so a new line with a specifier needs its own branch.
        if (command == ZEBU_COMMAND_RESTART_CHAPTER)
            AppLog(l.line, "musicTask");
        else if (command == ZEBU_COMMAND_FWD_PLAY)
            AppLog(l.line, static_cast<int>(parameter));
        else
            AppLog("%s", l.line);
        return;
    }
}

constexpr i32 kUnmapped = -1;
constexpr navcmd::NavCommandMap<Action> kMap{kRows, {false, 0, kUnmapped}};

}  // namespace

void MusicApp::hostCommand(u32 command, uintptr_t parameter) {
    LogCommand(command, parameter);
    // The lambda returns 0 for each action it runs, which keeps that result apart from kUnmapped
    // (-1), tested below.
    const i32 result = navcmd::NavCommandDispatch(kMap, command, parameter, [this](const Action& run, uintptr_t p) {
        run(*this, p);
        return 0;
    });
    if (result == kUnmapped) AppLog("MusicApp::musicTask: UNSUPPORT command=%d\n", static_cast<int>(command));
}

bool MusicApp::trickPlayAllowed() const {
    // GoToTime asks this too, so it decides about time jumps as well as fast forward and rewind.
    // Both halves must hold.
    return (mediaHeader.randomAccess == 1 || mediaHeader.randomAccess == 2) && !mediaNavGetHttpDisableTrickPlay();
}

void MusicApp::sendStatus(u32 type, uintptr_t p1, uintptr_t p2) {
    if (UsrSendStatusEvent(type, p1, p2, 0) != 0) AppLog("%s: UsrSendStatusEvent %u FAILED\n", "musicTask", type);
}

void MusicApp::resumeSequence() {
    // fastFwd and fastRew set clockMode to 0: the timer has then moved currTime while the decoder
    // stood paused, so a bare resume would go on from the old place. The file is stopped and
    // started again at currTime instead. In the other modes a resume is enough.
    if (clockMode == 0) {
        if (const MUSIC_STATUS status = jumpToTime(static_cast<u32>(currTime)); status != MUSIC_STATUS_OK) {
            sendErrorStatus(status);
            return;
        }
    }
    if (PEiStreamCtrlResume(peHandle) == 0) {
        sendStatus(USR_EVENT_PLAYING);
        return;
    }
    AppLog("%s: PEiStreamCtrlResume FAILED\n", "musicTask");
    sendErrorStatus(MUSIC_STATUS_FAILED);
}
