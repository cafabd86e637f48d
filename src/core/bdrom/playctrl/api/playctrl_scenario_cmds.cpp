// The PlayCtrl wrappers of the playback-scenario commands (codes 0 to 15):
// playlist starts, links, time search, suspend and resume, skips, repeat and
// stop.
#include <limits>

#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_command.h"
#include "util/log.h"

namespace {

// Turns playback-scenario calls into engine commands, all of them waited for except
// PlayCtrlSetRepeat. Playlist starts and PlayCtrlResume go through PlaylistStart and can return -5
// besides 0 and -1; the others report every failure as -1. Times given in seconds are first
// converted to ticks by SecondsToTicks, after which they use the same commands as the tick
// variants.
constexpr u64 kTicksPerSecond = 45000;

// Seconds as 45 kHz ticks; false (logged) when the time does not fit in the
// 32-bit presentation time every handler works in.
bool SecondsToTicks(const char* name, u32 seconds, u32* ticks) {
    // The u64 constant makes the multiplication 64 bits wide, so an overflow is seen rather than
    // wrapped. 95443 seconds give 4294935000 ticks and still fit; 95444 give 4294980000 and are
    // refused.
    const u64 wide = seconds * kTicksPerSecond;
    if (wide > std::numeric_limits<u32>::max()) {
        AppLog("%s: time of %u seconds is beyond the presentation timeline!", name, seconds);
        return false;
    }
    *ticks = static_cast<u32>(wide);
    return true;
}

// The commands that start a playlist pass playlist control's -5 on.
int PlaylistStart(const char* name, PBC_COMMAND code, PbcParam p1 = 0, PbcParam p2 = 0, PbcParam p3 = 0) {
    // kPassOn is the one difference from PlayCtrlWaited, which would log the -5 and turn it into
    // -1.
    return PlayCtrlPostCommand(name, code, p1, p2, p3, PlayCtrlWait::kYes, PlayCtrlRefusal::kPassOn);
}

}  // namespace

extern "C" {

int PlayCtrlPlayPLPlayItem(u32 playlist, u32 playItem) {
    return PlaylistStart(__func__, PBC_CMD_PLAY_PL_PLAYITEM, playlist, playItem);
}

int PlayCtrlLinkPlayItem(u32 playItem) { return PlayCtrlWaited(__func__, PBC_CMD_LINK_PLAYITEM, playItem); }

int PlayCtrlPlayPLMark(u32 playlist, u32 mark, u32 markKind) {
    return PlaylistStart(__func__, PBC_CMD_PLAY_PL_MARK, playlist, mark, markKind);
}

int PlayCtrlLinkMark(u32 mark, u32 markKind) {
    return PlayCtrlWaited(__func__, PBC_CMD_LINK_MARK, mark, markKind, 0);
}

int PlayCtrlPlayPLTimeInTicks(u32 playlist, u32 ticks, u32 timeSearch) {
    return PlaylistStart(__func__, PBC_CMD_PLAY_PL_TIME, playlist, ticks, timeSearch);
}

int PlayCtrlPlayPLTime(u32 playlist, u32 seconds, u32 timeSearch) {
    // With the engine checked first, a missing engine is what gets logged even when the time is
    // out of range too.
    if (!PlayCtrlEngineFor(__func__)) return -1;
    u32 ticks = 0;
    if (!SecondsToTicks(__func__, seconds, &ticks)) return -1;
    return PlaylistStart(__func__, PBC_CMD_PLAY_PL_TIME, playlist, ticks, timeSearch);
}

int PlayCtrlTimeSearchInTicks(u32 ticks, u32 timeSearch) {
    return PlayCtrlWaited(__func__, PBC_CMD_TIME_SEARCH, ticks, timeSearch);
}

int PlayCtrlTimeSearch(u32 seconds, u32 timeSearch) {
    if (!PlayCtrlEngineFor(__func__)) return -1;
    u32 ticks = 0;
    // A time that does not fit ends here, before anything is posted, so playback is left as it
    // was.
    if (!SecondsToTicks(__func__, seconds, &ticks)) return -1;
    return PlayCtrlWaited(__func__, PBC_CMD_TIME_SEARCH, ticks, timeSearch);
}

int PlayCtrlSuspend() { return PlayCtrlWaited(__func__, PBC_CMD_SUSPEND); }
int PlayCtrlResume() { return PlaylistStart(__func__, PBC_CMD_RESUME); }
int PlayCtrlHold() { return PlayCtrlWaited(__func__, PBC_CMD_HOLD); }
int PlayCtrlContinue() { return PlayCtrlWaited(__func__, PBC_CMD_CONTINUE); }

int PlayCtrlSkipToNextPoint(u32* result, u32 markTypes) {
    // The result's address goes to the engine as a number, and the wait keeps the caller's
    // variable alive until the handler is done. Only the low byte of markTypes is sent.
    return PlayCtrlWaited(__func__, PBC_CMD_SKIP_NEXT, PlayCtrlPointerParam(result), markTypes & 0xFF);
}

int PlayCtrlSkipToPrevPoint(u32* result, u32 markTypes) {
    return PlayCtrlWaited(__func__, PBC_CMD_SKIP_PREV, PlayCtrlPointerParam(result), markTypes & 0xFF);
}

int PlayCtrlRestartPoint(u32* result, u32 markTypes) {
    return PlayCtrlWaited(__func__, PBC_CMD_RESTART_POINT, PlayCtrlPointerParam(result), markTypes & 0xFF);
}

// Queued, so 0 can come back before the new mode is in force.
int PlayCtrlSetRepeat(u32 mode) { return PlayCtrlQueued(__func__, PBC_CMD_SET_REPEAT, mode & 0xFF); }

int PlayCtrlStop() { return PlayCtrlWaited(__func__, PBC_CMD_STOP); }
}
