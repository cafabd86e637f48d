// The stream-control slot of the engine object: the real stream control with
// its payload pool and loader mode, the placeholder block between two
// navigations, and the drive loader's capabilities.
#include <cstring>

#include "cPayload.h"
#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_playback.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_app_internal.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "util/log.h"

namespace {

// The placeholder in the slot, so that it is never taken for a real handle.
tagISTREAMCTRLHANDLE* s_placeholder = nullptr;

void FreePlaceholder(tagPEHANDLE* pe) {
    OS_MemFree(pe->hIStreamCtrl);
    pe->hIStreamCtrl = nullptr;
    s_placeholder = nullptr;
}

}  // namespace

void PeForgetPlaceholder(tagPEHANDLE* pe) {
    if (pe && pe->hIStreamCtrl == s_placeholder) s_placeholder = nullptr;
}

extern "C" u32 PECreatePayload(void) {
    OS_TaskLock();
    const bool exists = globalPayloadManager != nullptr;
    OS_TaskUnlock();
    if (exists || pvPayloadBuffer) {
        AppLog("PECreatePayload: PE_FAILURE, the payload pool already exists");
        return PE_FAILURE;
    }
    const bool large = bdvd_decode_get_video_mem_mode() == 5;
    const u32 count = large ? PE_PAYLOAD_COUNT_MODE5 : PE_PAYLOAD_COUNT;
    pvPayloadBuffer = bdvd_playback_alloc_buffer(count * PE_PAYLOAD_SIZE, PE_PAYLOAD_BUFFER_KIND);
    if (!pvPayloadBuffer) {
        AppLog("PECreateiStreamCtrl() -- Could not allocate payload buffer!");
        return PE_OBJECT_MISSING;
    }
    cPayloadManager* manager = CreatePayloadMgr(pvPayloadBuffer, count, PE_PAYLOAD_SIZE);
    if (!manager) {
        AppLog("PECreateiStreamCtrl() -- Failed to create Payload Manager!");
        return PE_FAILURE;
    }
    OS_TaskLock();
    globalPayloadManager = manager;
    OS_TaskUnlock();
    return PE_SUCCESS;
}

extern "C" void PEDeletePayload(void) {
    OS_TaskLock();
    cPayloadManager* manager = globalPayloadManager;
    globalPayloadManager = nullptr;
    OS_TaskUnlock();
    if (manager) DeletePayloadMgr(manager);
    if (pvPayloadBuffer) {
        bdvd_playback_free_buffer(pvPayloadBuffer);
        pvPayloadBuffer = nullptr;
    }
}

extern "C" u32 PECreateiStreamCtrl(void* handle) {
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    if (!pe) return PE_INVALID_HANDLE;
    if (pe->hIStreamCtrl) {
        // Overwriting the slot would lose the handle (or placeholder) in it.
        AppLog("PECreateiStreamCtrl: PE_FAILURE, the stream-control slot is not empty");
        return PE_FAILURE;
    }
    // A pool that is already there is not this call's to take down.
    OS_TaskLock();
    const bool poolExisted = globalPayloadManager != nullptr || pvPayloadBuffer != nullptr;
    OS_TaskUnlock();
    if (PECreatePayload() == PE_SUCCESS) {
        if (pe->pLoaderCaps && pe->pLoaderCaps[PE_LOADER_CAPS_FAST_START]) {
            AppLog(
                "%s: Loader is capable of fast playback start, calling "
                "bdvd_decode_set_loader_mode(bdvd_loader_fast)\n",
                "PECreateiStreamCtrl");
            (void)bdvd_decode_set_loader_mode(bdvd_loader_fast);
        } else {
            (void)bdvd_decode_set_loader_mode(bdvd_loader_normal);
        }
        pe->hIStreamCtrl = localPECreateiStreamCtrl(pe);
        if (pe->hIStreamCtrl) {
            (void)PECreatePtsMonTaskThread(pe);
            return PE_SUCCESS;
        }
    }
    (void)PEKillPtsMonTaskThread(pe);
    if (pe->hIStreamCtrl) {
        (void)localPEDeleteiStreamCtrl(pe->hIStreamCtrl);
        pe->hIStreamCtrl = nullptr;
    }
    if (!poolExisted) PEDeletePayload();
    return PE_FAILURE;
}

extern "C" u32 PEDeleteiStreamCtrl(void* handle) {
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    if (!pe) return PE_INVALID_HANDLE;
    // The monitor reads the stream-control handle: stopped before it goes.
    const bool monitorWasRunning = PeStopPtsMonitor();
    if (pe->hIStreamCtrl && pe->hIStreamCtrl == s_placeholder) {
        // Taken down between two navigations: there is no stream control to delete.
        FreePlaceholder(pe);
    } else if (pe->hIStreamCtrl) {
        const u32 result = localPEDeleteiStreamCtrl(pe->hIStreamCtrl);
        if (result != PE_SUCCESS) {
            // Stream control stays, and so do the pool its consumers read
            // from and the monitor that watches it.
            AppLog("PEDeleteiStreamCtrl: stream control refused its deletion (0x%x)", result);
            if (monitorWasRunning) (void)PECreatePtsMonTaskThread(pe);
            return result;
        }
        pe->hIStreamCtrl = nullptr;
    }
    PEDeletePayload();
    return PE_SUCCESS;
}

extern "C" u32 PECreateFakeiStreamCtrl(void* handle) {
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    if (!pe) return PE_INVALID_HANDLE;
    if (pe->hIStreamCtrl) {
        AppLog("PECreateFakeiStreamCtrl: PE_FAILURE, the stream-control slot is not empty");
        return PE_FAILURE;
    }
    void* block = OS_MemAlloc(sizeof(tagISTREAMCTRLHANDLE));
    if (!block) return PE_FAILURE;
    // Zeroed, so that a reader of the placeholder sees an engine in state 0
    // rather than whatever the memory held.
    std::memset(block, 0, sizeof(tagISTREAMCTRLHANDLE));
    pe->hIStreamCtrl = static_cast<tagISTREAMCTRLHANDLE*>(block);
    s_placeholder = pe->hIStreamCtrl;
    return PE_SUCCESS;
}

extern "C" u32 PEDeleteFakeiStreamCtrl(void* handle) {
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    if (!pe) return PE_INVALID_HANDLE;
    if (!pe->hIStreamCtrl) return PE_SUCCESS;
    if (pe->hIStreamCtrl != s_placeholder) {
        AppLog("PEDeleteFakeiStreamCtrl: PE_FAILURE, the slot holds a real stream control");
        return PE_FAILURE;
    }
    if (WexaDecodeWindow) AppLog("WexaDecodeWindow should be null -- line %i\n", __LINE__);
    if (WexaDecode) AppLog("WexaDecode should be null -- line %i\n", __LINE__);
    FreePlaceholder(pe);
    return PE_SUCCESS;
}

extern "C" u32 PESetLoaderCapabilities(void* handle, const u32* pLoaderCaps) {
    auto* pe = static_cast<tagPEHANDLE*>(handle);
    if (!pe || !pLoaderCaps) {
        AppLog("%s: PE_FAILURE, null parameter given, handle=%p, pLoaderCaps=%p\n", "PESetLoaderCapabilities",
               handle, static_cast<const void*>(pLoaderCaps));
        return PE_FAILURE;
    }
    auto* copy = static_cast<u32*>(OS_MemAlloc(PE_LOADER_CAPS_WORDS * sizeof(u32)));
    if (!copy) {
        AppLog("%s: PE_FAILURE, failed to allocate memory for loader capabilities\n",
               "PESetLoaderCapabilities");
        return PE_FAILURE;
    }
    std::memcpy(copy, pLoaderCaps, PE_LOADER_CAPS_WORDS * sizeof(u32));
    if (pe->pLoaderCaps) OS_MemFree(pe->pLoaderCaps);
    pe->pLoaderCaps = copy;
    return PE_SUCCESS;
}
