// The button, menu and still commands: button and page selection, enabling
// and disabling a button, closing the pop-up menu, and holding or releasing
// the presentation from a button program. Each playback-control call is made
// under the playback-control semaphore.
#include "core/bdrom/hdmvmod/navcmd_fields.h"
#include "core/bdrom/hdmvmod/navcmd_handlers.h"
#include "core/bdrom/hdmvmod/navcmd_program_kind.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "util/log.h"

namespace {

using navcmd::Bit;
using navcmd::UnderPlayCtrlSemaphore;

// PlayCtrlSelectButtonPage's flags: which of its values to apply.
constexpr u32 kPageGiven = 1;
constexpr u32 kButtonGiven = 2;
// Set in the page value: show the page without the old page's out effect.
constexpr u32 kOutEffectOff = 0x80000000;

// One call under the semaphore; a refusal is "<name>: <failure>" and -1.
template <typename Call>
i32 Command(const char* name, const char* failure, Call call) {
    if (UnderPlayCtrlSemaphore(call) == 0) return 0;
    AppLog("%s: %s\n", name, failure);
    return -1;
}

// EnableButton and DisableButton: the button id from the destination.
i32 ButtonCommand(const char* name, tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, const char* failure,
                  int (*call)(u32)) {
    u32 button = 0;
    if (const int r = navcmd::OneTargetField(name, h, cmd, navcmd::kLow16, &button); r != 0) return r;
    return Command(name, failure, [&] { return call(button); });
}

// StillOn and StillOff: button programs only; the command is not looked at.
i32 StillCommand(const char* name, tagCMDPROC_HANDLE* h, const char* failure, int (*call)()) {
    if (const int r = navcmd::CheckRunsIn(name, h, CMDPROC_STATE_BUTTON); r != 0) return r;
    return Command(name, failure, call);
}

}  // namespace

i32 NavCmdSetButtonPage(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    const char* name = __func__;
    if (const int r = navcmd::CheckHandleAndCommand(name, h, cmd); r != 0) return r;
    // A value whose flag is clear goes as 0; playback control applies only
    // the flagged ones.
    u32 button = 0;
    u32 page = 0;
    u32 flags = 0;
    if (Bit(cmd->source, 31)) {
        if (navcmd::TakeField(name, navcmd::SrcMode(*cmd), cmd->source, navcmd::kLow8, &page) != 0) return -1;
        if (Bit(cmd->source, 30)) page |= kOutEffectOff;
        flags |= kPageGiven;
    }
    if (Bit(cmd->destination, 31)) {
        if (navcmd::TakeField(name, navcmd::DstMode(*cmd), cmd->destination, navcmd::kLow16, &button) != 0)
            return -1;
        flags |= kButtonGiven;
    }
    if (flags == 0) return 0;
    return Command(name, "Failed to set button ID!", [&] { return PlayCtrlSelectButtonPage(button, page, flags); });
}

i32 NavCmdEnableButton(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return ButtonCommand(__func__, h, cmd, "Failed to enable button!", PlayCtrlEnableButton);
}

i32 NavCmdDisableButton(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return ButtonCommand(__func__, h, cmd, "Failed to disable button!", PlayCtrlDisableButton);
}

i32 NavCmdPopupMenuOff(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    if (const int r = navcmd::CheckHandleAndCommand(__func__, h, cmd); r != 0) return r;
    return Command(__func__, "Failed to turn popup menu off!", PlayCtrlPopUpOff);
}

i32 NavCmdStillOn(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND*, u32*) {
    return StillCommand(__func__, h, "Failed to freeze playback!", PlayCtrlStillOn);
}

i32 NavCmdStillOff(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND*, u32*) {
    return StillCommand(__func__, h, "Failed to unfreeze playback!", PlayCtrlStillOff);
}
