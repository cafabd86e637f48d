// Suspend and resume around the PSR backup, and stop. Each clears the engine
// queue before it stops the playlist: the stop posts the abort-complete
// message and sets the guard against stale stream events, and a clear after
// it would drop the one and reset the other.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/scenario/pbc_pbscenario.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "os/os.h"
#include "util/log.h"

namespace {

bool RandomPlaylist() {
    tagAPPINFOPLAYLIST_db* app = nullptr;
    return MPLSGetAppInfo(&app) == 0 && app && pbcScenarioIsRandom(*app);
}

}  // namespace

int PbcPbScenarioSuspend(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("PbcPbScenarioSuspend: NULL handle!");
        return -2;
    }
    if (handle->engineState == PBC_STATE_STOPPED) {
        AppLog("PbcPbScenarioSuspend: PBC Engine is stopped!");
        return -1;
    }
    if (RandomPlaylist()) PbcPLCtrlBackupRandomShuffle();
    (void)PbcEngineClearCmdQueue(handle);
    if (PbcPLCtrlStopPL(handle, 1) != 0) {
        AppLog("PbcPbScenarioSuspend: Failed to stop playlist");
        return -1;
    }
    (void)OS_SemTakeTrack(handle->registerLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    handle->backupValid = 1;
    PbcRegStoreBackup();
    (void)OS_SemGive(handle->registerLock);
    handle->engineState = PBC_STATE_STOPPED;
    return 0;
}

int PbcPbScenarioResume(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("PbcPbScenarioResume: playback control engine not created!");
        return -2;
    }
    if (!handle->backupValid) {
        AppLog("PbcPbScenarioResume: Backup registers not valid!");
        return -1;
    }
    if (handle->engineState != PBC_STATE_STOPPED) {
        (void)PbcEngineClearCmdQueue(handle);
        if (PbcPLCtrlStopPL(handle, 1) != 0) {
            AppLog("PbcPbScenarioResume: Failed to stop playlist");
            return -1;
        }
        handle->engineState = PBC_STATE_STOPPED;
    }
    u32 before = 0;
    (void)PbcRegGetPSR(6, &before);
    u32 playlist = 0;
    u32 psr7 = 0;
    u32 time = 0;
    (void)OS_SemTakeTrack(handle->registerLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    PbcRegLoadBackup();
    handle->backupValid = 0;
    (void)PbcRegGetPSR(6, &playlist);
    (void)PbcRegGetPSR(7, &psr7);
    (void)PbcRegGetPSR(8, &time);
    (void)OS_SemGive(handle->registerLock);

    if (pbcScenarioLoadPlaylist(handle, "PbcPbScenarioResume", playlist) != 0) return -1;
    u8 index = kPbcNotRandom;
    if (RandomPlaylist()) {
        PbcPLCtrlRestoreRandomShuffle();
        index = PbcPLCtrlGetRandomShuffleIndex(handle);
    }
    const int started = PbcPLCtrlStartPL(handle, playlist, static_cast<u16>(psr7 & 0xFFFF), time, index,
                                         pbcScenarioRestartFlag(handle, playlist, before));
    if (started != 0) {
        AppLog("PbcPbScenarioResume: Failed to start playlist");
        return started == -5 ? -5 : -1;
    }
    handle->engineState = PBC_STATE_PLAYING;
    return 0;
}

int PbcPbScenarioStop(tagPBC_HANDLE* handle, PbcParam, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("PbcPbScenarioStop: NULL handle!");
        return -2;
    }
    if (handle->engineState == PBC_STATE_STOPPED) return 0;
    (void)PbcEngineClearCmdQueue(handle);
    if (PbcPLCtrlStopPL(handle, 0) != 0) {
        AppLog("PbcPbScenarioStop: Failed to stop playlist");
        return -1;
    }
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_STOPPED, nullptr);
    handle->engineState = PBC_STATE_STOPPED;
    handle->playRate = 0;
    return 0;
}
