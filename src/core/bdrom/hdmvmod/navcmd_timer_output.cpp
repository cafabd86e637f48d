// SetNVTimer and SetOutputMode: the navigation timer with the movie object
// it jumps to when it runs out, and the output mode requested for later.
#include "core/bdrom/hdmvmod/navcmd_fields.h"
#include "core/bdrom/hdmvmod/navcmd_handlers.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "util/log.h"

namespace {

// PSR 9: the navigation timer, counted down once a second by the engine.
constexpr u32 kNavTimerPsr = 9;
// PlayCtrlSetOutputMode's second argument: record the mode, reconfigure nothing.
constexpr u32 kRecordOnly = 1;

}  // namespace

i32 NavCmdSetNVTimer(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    const char* name = __func__;
    u32 object = 0;
    if (const int r = navcmd::OneTargetField(name, h, cmd, navcmd::kLow16, &object); r != 0) return r;
    // Stored before the timer value is checked: a command without one keeps it.
    h->nvTimerJumpObject = object;
    if (!navcmd::TwoValues(*cmd)) return navcmd::InvalidOperand(name);
    u32 seconds = 0;
    if (navcmd::TakeField(name, navcmd::SrcMode(*cmd), cmd->source, navcmd::kLow16, &seconds) != 0) return -1;
    if (PlayCtrlSetPSR(kNavTimerPsr, seconds) != 0) {
        AppLog("%s: Failed to set nav timer!\n", name);
        return -1;
    }
    return 0;
}

i32 NavCmdSetOutputMode(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    const char* name = __func__;
    u32 value = 0;
    if (const int r = navcmd::OneTargetField(name, h, cmd, navcmd::kWholeWord, &value); r != 0) return r;
    const u32 stereoscopic = value % 2;
    // Playback control refuses the change while a playlist plays.
    if (navcmd::UnderPlayCtrlSemaphore([&] { return PlayCtrlSetOutputMode(stereoscopic, kRecordOnly); }) != 0) {
        AppLog("%s: Failed to set output mode!\n", name);
        return -1;
    }
    return 0;
}
