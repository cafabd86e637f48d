// The play and link commands: start a playlist from a movie program, or move
// the playing one on, or stop it, from a button program. Each hands the
// processor to waiting once playback control has taken the request.
#include "core/bdrom/hdmvmod/navcmd_handlers.h"
#include "core/bdrom/hdmvmod/navcmd_program_kind.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "util/log.h"

namespace {

using navcmd::UnderPlayCtrlSemaphore;

// The common road of the five commands that take numbers: checks, then the
// one call under the semaphore. `Start` gets the destination value and, when
// the command takes two values, the source value. The playlist number is not
// checked here: playback control refuses one above its range itself.
template <typename Start>
i32 PlayOrLink(const char* name, tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32 state,
               bool twoValues, const char* failure, i32 result, Start start) {
    if (const int r = navcmd::CheckRunsIn(name, h, cmd, state); r != 0) return r;
    if (!(twoValues ? navcmd::TwoValues(*cmd) : navcmd::OneTarget(*cmd))) return navcmd::InvalidOperand(name);
    const u32 first = navcmd::DstValue(*cmd);
    const u32 second = twoValues ? navcmd::SrcValue(*cmd) : 0;
    if (UnderPlayCtrlSemaphore([&] { return start(first, second); }) != 0) {
        AppLog("%s: %s\n", name, failure);
        return -1;
    }
    navcmd::WaitForPlayback(*h);
    return result;
}

constexpr const char* kPlayFailed = "Failed to play playlist!";

}  // namespace

i32 NavCmdPlayPL(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return PlayOrLink(__func__, h, cmd, CMDPROC_STATE_MOVIE, false, kPlayFailed, CMDPROC_STATUS_PLAYING,
                      [](u32 playlist, u32) { return PlayCtrlPlayPLPlayItem(playlist, 0); });
}

i32 NavCmdPlayPLatPI(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return PlayOrLink(__func__, h, cmd, CMDPROC_STATE_MOVIE, true, kPlayFailed, CMDPROC_STATUS_PLAYING,
                      [](u32 playlist, u32 playItem) { return PlayCtrlPlayPLPlayItem(playlist, playItem); });
}

i32 NavCmdPlayPLatMK(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    // Mark-numbering mode 0: the mark number indexes the playlist's mark list.
    return PlayOrLink(__func__, h, cmd, CMDPROC_STATE_MOVIE, true, kPlayFailed, CMDPROC_STATUS_PLAYING,
                      [](u32 playlist, u32 mark) { return PlayCtrlPlayPLMark(playlist, mark, 0); });
}

i32 NavCmdLinkPI(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return PlayOrLink(__func__, h, cmd, CMDPROC_STATE_BUTTON, false, "Failed to link playitem!", CMDPROC_STATUS_END,
                      [](u32 playItem, u32) { return PlayCtrlLinkPlayItem(playItem); });
}

i32 NavCmdLinkMK(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return PlayOrLink(__func__, h, cmd, CMDPROC_STATE_BUTTON, false, "Failed to link playmark!", CMDPROC_STATUS_END,
                      [](u32 mark, u32) { return PlayCtrlLinkMark(mark, 0); });
}

i32 NavCmdTerminatePL(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND*, u32*) {
    if (const int r = navcmd::CheckRunsIn(__func__, h, CMDPROC_STATE_BUTTON); r != 0) return r;
    if (UnderPlayCtrlSemaphore([] { return PlayCtrlStop(); }) != 0) {
        AppLog("%s: Failed to terminate playlist!\n", __func__);
        return -1;
    }
    navcmd::WaitForPlayback(*h);
    return CMDPROC_STATUS_PL_TERMINATED;
}
