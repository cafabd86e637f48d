// Creation and deletion of the handle, the drive, the disk type, the reset and
// the event handler.
#include <array>
#include <cstring>
#include <new>

#include "dr/dr_base/dr_handle.h"
#include "drive/loader.h"
#include "util/log.h"

namespace {

// The identified state of each disk type.
constexpr std::array<u32, 12> kIdentifiedState{
    0x1010,  // 0 audio CD
    0x2010,  // 1 Video CD
    0x1010,  // 2 (as an audio CD)
    0x3010,  // 3 DVD-Video
    0xA020,  // 4 DVD-VR, two streams
    0x5010,  // 5 HD DVD standard content: no prefetcher class
    0x6030,  // 6 HD DVD advanced content: no prefetcher class
    0x4040,  // 7 BD-ROM, four streams
    0x7010,  // 8 media file
    0xC030,  // 9 BDAV, three streams
    0x8010,  // 10 DivX file
    0x9010,  // 11 ASF file
};

bool IdentifiedWithoutStreams(u32 state) {
    for (u32 s : kIdentifiedState)
        if (s == state) return true;
    return false;
}

}  // namespace

extern "C" {

i32 DRCreate(void** handle) {
    if (!handle) return -1;
    void* memory = OS_MemAlloc(sizeof(tDRHandle));
    if (!memory) {
        *handle = nullptr;
        return -1;
    }
    std::memset(memory, 0, sizeof(tDRHandle));
    auto* h = new (memory) tDRHandle;
    h->mutex = OS_SemBCreate(0, 1);
    if (!h->mutex) {
        AppLog("DRCreate: Unable to create DR mutex semaphore!");
        h->~tDRHandle();
        OS_MemFree(memory);
        *handle = nullptr;
        return -1;
    }
    *handle = h;
    return 0;
}

i32 DRDelete(void* handle) {
    if (!handle) {
        AppLog("%s: NULL DR_HANDLE\n", "DRDelete");
        return -1;
    }
    tDRHandle* h = AsHandle(handle);
    if (h->mutex) OS_SemDelete(h->mutex);
    h->~tDRHandle();
    OS_MemFree(h);
    return 0;
}

i32 DRAttach(void* handle, void* loader) {
    if (!handle) {
        AppLog("%s: NULL DR_HANDLE\n", "DRAttach");
        return -1;
    }
    tDRHandle& h = *AsHandle(handle);
    DrMutex lock(h);
    const u32 state = h.state.load();
    if (state != kStateCreated && state != kStateDriveAttached) {
        AppLog("%s: attach loader: Invalid State\n", "DRAttach");
        CommandError(handle, DR_ATTACH_LOADER);
        return -3;
    }
    h.state = kStateDriveAttached;
    h.loader = loader;
    std::memset(h.capabilities, 0, sizeof h.capabilities);
    if (loader && LoaderGetCapabilities(static_cast<LOADER_HANDLE>(loader), h.capabilities) != LOADER_SUCCESS)
        AppLog("%s: could not read the drive capabilities\n", "DRAttach");
    return 0;
}

i32 DRIdentifyType(void* handle, _tagDR_DISK_TYPE type) {
    if (!handle) {
        AppLog("%s: NULL DR_HANDLE\n", "DRIdentifyType");
        return -1;
    }
    tDRHandle& h = *AsHandle(handle);
    DrMutex lock(h);
    const u32 state = h.state.load();
    const u32 kind = static_cast<u32>(type);
    if (!(state == kStateDriveAttached || (state == kStateCreated && type == DR_DISK_TYPE_MEDIA_FILE))) {
        AppLog("%s: DR_IDENTIFY_TYPE:  could not complete.  Invalid State %d, %d, \n", "DRIdentifyType",
               static_cast<int>(state), static_cast<int>(kind));
        CommandError(handle, DR_IDENTIFY_TYPE);
        return -3;
    }
    if (kind >= kIdentifiedState.size()) {
        AppLog("Error in drIdentifyDiscType");
        CommandError(handle, DR_IDENTIFY_TYPE);
        return -1;
    }
    h.state = kIdentifiedState[kind];
    if (drSetLoaderDiscType(h, kind) != 0) AppLog("drIdentifyDiscType(): ERROR from drSetLoaderDiscType");
    return 0;
}

i32 DRReset(void* handle) {
    if (!handle) {
        AppLog("%s: NULL DR_HANDLE\n", "DRReset");
        return -1;
    }
    tDRHandle& h = *AsHandle(handle);
    DrMutex lock(h);
    if (!IdentifiedWithoutStreams(h.state.load())) {
        AppLog("%s: DR_RESET: Invalid State\n", "DRReset");
        CommandError(handle, DR_RESET);
        return -3;
    }
    h.state = kStateDriveAttached;
    return 0;
}

i32 DRAttachEventHandler(void* handle, DR_EVENT_HANDLER handler, void* context) {
    if (!handle) {
        AppLog("%s: NULL DR_HANDLE\n", "DRAttachEventHandler");
        return -1;
    }
    if (!handler) {
        AppLog("%s: NULL DR_EVENT\n", "DRAttachEventHandler");
        return -1;
    }
    tDRHandle& h = *AsHandle(handle);
    DrMutex lock(h);
    h.context.store(context, std::memory_order_release);
    h.handler.store(handler, std::memory_order_release);
    return 0;
}

i32 DRDetachEventHandler(void* handle) {
    if (!handle) {
        AppLog("%s: NULL DR_HANDLE\n", "DRDetachEventHandler");
        return -1;
    }
    tDRHandle& h = *AsHandle(handle);
    {
        DrMutex lock(h);
        h.handler.store(nullptr);  // the context stays
    }
    // The owner frees the context once this returns.
    h.handlerCalls.WaitUntilIdle();
    return 0;
}

u32 drNotifyEvent(void* handle, _tagDR_EVENT_CODE code, void* data) {
    if (!handle) return static_cast<u32>(-1);
    tDRHandle& h = *AsHandle(handle);
    h.handlerCalls.Enter();
    const DR_EVENT_HANDLER handler = h.handler.load();
    const u32 result = handler ? handler(h.context.load(std::memory_order_acquire), code, data) : static_cast<u32>(-1);
    h.handlerCalls.Leave();
    return result;
}

}  // extern "C"
