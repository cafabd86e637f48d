// The one-second navigation tick: the timer callback that posts it, and the
// tick itself on the engine task (the navigation timer in PSR 9 and the end
// of a timed still).
#include "core/bdrom/playctrl/engine/pbc_engine_internal.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kNavTimerPsr = 9;
constexpr u32 kNormalRate = 1000;

bool StillRunning(u32 countdown) { return countdown != 0 && countdown != kPbcInfiniteStill; }

}  // namespace

void PbcEngineNavTimerCallback(void* argument) {
    auto* handle = static_cast<tagPBC_HANDLE*>(argument);
    if (!pbcEngineGet() || !handle) {
        AppLog("PbcEngineNavTimerCallback: NULL handle!");
        return;
    }
    // Read without the register lock: one 32-bit word, and the tick on the
    // engine task reads it again under the lock.
    u32 psr = 0;
    (void)PbcRegGetPSR(kNavTimerPsr, &psr);
    if ((psr & 0xFFFF) == 0 && !StillRunning(handle->stillCountdown)) return;
    if (pbcEngineSendMessage(PBCENGINE_MSGTYPE_NAV_TICK, handle, 0, 0, 0, 0) != 0)
        AppLog("PbcEngineNavTimerCallback: Failure sending message!");
}

void pbcEngineNavTick(tagPBC_HANDLE* handle) {
    (void)OS_SemTakeTrack(handle->registerLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    u32 psr = 0;
    (void)PbcRegGetPSR(kNavTimerPsr, &psr);
    const u32 seconds = psr & 0xFFFF;
    if (seconds != 0) (void)PbcRegSetPSR(kNavTimerPsr, seconds - 1);
    (void)OS_SemGive(handle->registerLock);
    // Raised outside the lock, so that a callback reading a register cannot
    // wait on the engine task's own hold of it.
    if (seconds == 1) (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_NAV_TIMER_EXPIRED, nullptr);

    const u32 countdown = handle->stillCountdown;
    if (!StillRunning(countdown)) return;
    handle->stillCountdown = countdown - 1;
    if (countdown - 1 != 0) return;
    if (handle->stillEndsPlaylist == 1) {
        (void)PbcPLCtrlPlaylistComplete(handle, 0, 0, 0);
        return;
    }
    if (PEiStreamCtrlStillOff(handle->peHandle) != 0)
        AppLog("PbcEngineNavTick: PEiStreamCtrlStillOff failed");
    handle->playRate = kNormalRate;
    handle->playBackward = 0;
    u32 rate = kNormalRate;
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_RATE_CHANGE, &rate);
}
