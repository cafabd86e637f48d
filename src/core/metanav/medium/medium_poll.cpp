// The tray and drive poll (every 100 ms while armed) and the start-up
// watchdog (every 30 s from the first power-up until the drive is made).
#include "core/metanav/medium/medium.h"
#include "core/metanav/medium/medium_internal.h"
#include "core/metanav/engine/metanav.h"
#include "os/os.h"
#include "sys/sys_reboot.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

// Ticks the poll lets pass in a state before it acts on what the drive says.
constexpr u32 kOpeningTicks = 150;
constexpr u32 kOpenTicks = 50;
constexpr u32 kClosingTicks = 50;
constexpr u32 kLoadingTicks = 10;
// A drive that never reports ready is taken as ready after this many ticks,
// so that detection runs and reports what it finds.
constexpr u32 kReadyAfterTicks = 451;

}  // namespace

i32 cMedium::LoaderReadyTimer() {
    LOADER_HANDLE drive = owner->Loader();
    u32 status[2] = {1, 5};
    if (LoaderGetStatus(drive, status) != LOADER_SUCCESS) {
        AppLog("%s() -- LoaderGetStatus Failed!\n", "LoaderReadyTimer");
        tickCounter++;
        return 0;
    }
    const u32 s = status[1];
    const bool closed = s == LOADER_TRAY_CLOSED || s == LOADER_TRAY_MOVING;
    const u32 ticks = tickCounter.load();
    const u32 state = discState.load();
    switch (state) {
        case DISC_STATE_TRAY_OPENING:
            if (s == LOADER_TRAY_OPEN) {
                // Only from the state this tick read: a close the disc task
                // carried out meanwhile stands.
                u32 expected = DISC_STATE_TRAY_OPENING;
                if (discState.compare_exchange_strong(expected, DISC_STATE_TRAY_OPEN)) tickCounter = 1;
                return 0;
            }
            // In state 2 the eject message closes the tray: it was pushed in.
            if (ticks > kOpeningTicks && closed) SendCommand(DISCMSG_EJECT);
            break;
        case DISC_STATE_TRAY_OPEN:
            if (ticks > kOpenTicks && closed) SendCommand(DISCMSG_EJECT);
            break;
        case DISC_STATE_TRAY_CLOSING:
            if (s == LOADER_TRAY_CLOSED) {
                // The state first, then the event: an eject the disc task
                // carried out meanwhile (or one a listener of the event asks
                // for) is not undone, and a tray that is opening again is not
                // reported closed.
                u32 expected = DISC_STATE_TRAY_CLOSING;
                if (discState.compare_exchange_strong(expected, DISC_STATE_LOADING)) {
                    tickCounter = 1;
                    UsrSendStatusEvent(USR_EVENT_DISC_LOADING, 0, 0);
                }
                return 0;
            }
            // Still moving: keep waiting. Otherwise the tray did not close, and
            // in state 4 the eject message opens it again.
            if (ticks > kClosingTicks && s != LOADER_TRAY_MOVING) SendCommand(DISCMSG_EJECT);
            break;
        case DISC_STATE_LOADING:
            if (ticks <= kLoadingTicks) break;
            if (s != LOADER_TRAY_CLOSED) {
                SendCommand(DISCMSG_EJECT);  // the tray was opened from the drive
                break;
            }
            {
                u32 ready = 0;
                if (LoaderTestUnitReady(drive, &ready) != LOADER_SUCCESS || ticks >= kReadyAfterTicks ||
                    ready)
                    SendCommand(DISCMSG_DISC_READY);
            }
            break;
        default:
            AppLog("%s() -- Running in invalid state %d\n", "LoaderReadyTimer", static_cast<int>(state));
            tickCounter++;
            return -1;
    }
    tickCounter++;
    return 0;
}

i32 cMedium::StartLoaderReadyTimer() {
    const u32 state = discState.load();
    if (state == DISC_STATE_INITIAL) {
        AppLog(
            "%s() -- Running in invalid state %d, DiscTask does not Initialized!!! <<<<<Start Rebooting "
            "System>>>>>\n",
            "StartLoaderReadyTimer", static_cast<int>(state));
        if (SysReboot("reboot -f") != 0)
            AppLog("%s: system call for reboot failed\n", "StartLoaderReadyTimer");
        OS_TaskDelayMsec(100);
        return -1;
    }
    AppLog("%s() -- Running in normal state %d, Do nothing\n", "StartLoaderReadyTimer",
           static_cast<int>(state));
    return 0;
}
