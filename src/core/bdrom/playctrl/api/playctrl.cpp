// Creation and deletion of the playback-control engine instance, and the
// semaphore its callers hold around check-then-command sequences.
#include "core/bdrom/playctrl/api/playctrl.h"

#include <cstdlib>
#include <mutex>
#include <new>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/env.h"
#include "util/log.h"

namespace {

// Create and delete are serialised, so that two creates at once cannot both
// pass the "already created" check.
std::mutex g_lifecycleLock;

// Discs whose presentation-start event must wait for the first picture
// shown rather than come with the main stream's begin.
bool StartEventAtFirstPicture() {
    const auto value = EnvGet("MISAUTHORED");
    if (!value) return false;
    switch (std::atoi(value->c_str())) {
        case 22:
        case 24:
        case 27:
        case 41:
        case 43:
            return true;
        default:
            return false;
    }
}

void DeleteSemaphore(u32& semaphore) {
    if (!semaphore) return;
    (void)OS_SemDelete(semaphore);
    semaphore = 0;
}

// Releases everything `handle` holds, in any state of construction, and
// clears the global.
void DeleteLocked(tagPBC_HANDLE* handle) {
    (void)PbcEngineDelete(handle);
    if (handle->engineState.load() != PBC_STATE_STOPPED) {
        (void)DRStop(handle->drHandle);
        (void)PEiStreamCtrlStop(handle->peHandle, 0);
    }
    handle->playlistLoaded = 0;
    handle->engineState.store(PBC_STATE_STOPPED);
    (void)ClpInfoMgrUnload();
    if (handle->clipInfo) {
        handle->clipInfo->~ClpInfo();
        OS_MemFree(handle->clipInfo);
        handle->clipInfo = nullptr;
    }
    DeleteSemaphore(handle->abortSafe);
    DeleteSemaphore(handle->clipInfoMutex);
    DeleteSemaphore(handle->registerLock);
    DeleteSemaphore(handle->syncSemaphore);
    PbcSetHandle(nullptr);
    handle->~tagPBC_HANDLE();
    OS_MemFree(handle);
}

// Logs a failed creation step and undoes what was made.
int CreateFailed(tagPBC_HANDLE* handle, const char* message) {
    AppLog("PlayCtrlCreate: %s", message);
    DeleteLocked(handle);
    return -1;
}

}  // namespace

extern "C" {

int PlayCtrlCreate(void* drHandle, void* peHandle, PBC_EVENT_CALLBACK eventCallback, void* eventContext) {
    std::lock_guard lock(g_lifecycleLock);
    if (PbcGetHandle()) {
        AppLog("PlayCtrlCreate: playback control engine already created!");
        return -1;
    }
    void* memory = OS_MemAlloc(sizeof(tagPBC_HANDLE));
    if (!memory) {
        AppLog("PlayCtrlCreate: failed to create handle!");
        return -1;
    }
    // Published at once: the engine's task and the unwinding below find it
    // through the global.
    auto* handle = new (memory) tagPBC_HANDLE{};
    PbcSetHandle(handle);

    handle->currentPlayItem = kPbcNoPlayItem;
    handle->peHandle = peHandle;
    handle->drHandle = drHandle;
    handle->eventCallback = eventCallback;
    handle->eventContext = eventContext;
    handle->fullScreenMode = 1;
    handle->buttonSoundHandle.store(-1);

    if (!(handle->syncSemaphore = OS_SemBCreate(0, 1)))
        return CreateFailed(handle, "Failure creating synchronization semaphore!");
    if (!(handle->registerLock = OS_SemBCreate(0, 1)))
        return CreateFailed(handle, "Failure creating register mutex semaphore!");
    if (!(handle->clipInfoMutex = OS_SemBCreate(0, 1)))
        return CreateFailed(handle, "Failure creating clipinfo mutex semaphore!");
    if (!(handle->abortSafe = OS_SemBCreateNamed(0, 1, "AbortSafe")))
        return CreateFailed(handle, "Failure creating semaphore AbortSafe!");

    void* clipInfo = OS_MemAlloc(sizeof(ClpInfo));
    if (!clipInfo) return CreateFailed(handle, "Failure creating clip info class!");
    handle->clipInfo = new (clipInfo) ClpInfo{};

    PbcRegInitialize();
    handle->activeSubtitleStream = kPbcNoSubtitleStream;

    if (PbcEngineCreate(handle) != 0) return CreateFailed(handle, "Failure creating pbc engine core module!");

    handle->playlistLoaded = 0;
    handle->startEventAtBegOfStream = StartEventAtFirstPicture() ? 0 : 1;
    handle->fastSkipLastTime = 0;
    handle->fastSkipStep = 0;
    return 0;
}

int PlayCtrlDelete() {
    std::lock_guard lock(g_lifecycleLock);
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    DeleteLocked(handle);
    return 0;
}

int PlayCtrlTakeSemaphore() {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    if (OS_SemTakeTrack(handle->syncSemaphore, OS_WAIT_FOREVER, __FILE__, __LINE__) != OS_OK) {
        AppLog("PlayCtrlTakeSemaphore: failed to take the semaphore!");
        return -1;
    }
    return 0;
}

int PlayCtrlGiveSemaphore() {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    if (OS_SemGive(handle->syncSemaphore) != OS_OK) {
        AppLog("PlayCtrlGiveSemaphore: failed to give the semaphore!");
        return -1;
    }
    return 0;
}
}
