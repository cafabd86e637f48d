// Stop, queue control, status, the DVD speed and angle, the BD-ROM change
// point and the time-stamp conversion.
#include "dr/dr_base/dr_handle.h"
#include "dr/dr_base/dr_prefetch_factory.h"
#include "util/log.h"

namespace {

bool NullHandle(void* handle, const char* call) {
    if (handle) return false;
    AppLog("%s: NULL DR_HANDLE\n", call);
    return true;
}

}  // namespace

extern "C" {

i32 DRStop(void* handle) {
    if (NullHandle(handle, "DRStop")) return -1;
    tDRHandle& h = *AsHandle(handle);
    if (h.state.load() == kStateDriveAttached) return 0;
    DrMutex lock(h);
    if (StateAttached(h.state.load()) == 0) {
        CommandError(handle, DR_STOP);
        return -3;
    }
    for (u32 stream = 0; stream < DR_STREAMS; ++stream)
        if (DRPrefetch* prefetch = SlotOf(h, stream)) prefetch->Stop(1);
    return 0;
}

i32 DRStopStream(void* handle, _tagDR_STREAM stream) {
    if (NullHandle(handle, "DRStopStream")) return -1;
    tDRHandle& h = *AsHandle(handle);
    DrMutex lock(h);
    if (StateAttached(h.state.load()) == 0) {
        CommandError(handle, DR_STOP_STREAM);
        return -3;
    }
    DRPrefetch* prefetch = SlotOf(h, static_cast<u32>(stream));
    if (!prefetch) {
        CommandError(handle, DR_STOP_STREAM);
        return -4;
    }
    prefetch->Stop(1);
    return 0;
}

i32 DRQueueControl(void* handle, _tagDR_STREAM stream, tagDR_QUEUE_CMD command) {
    if (NullHandle(handle, "DRQueueControl")) return -1;
    if (stream == DR_STREAM_NONE) {
        AppLog("%s: INCORRECT STREAM\n", "DRQueueControl");
        return -1;
    }
    tDRHandle& h = *AsHandle(handle);
    DrMutex lock(h);
    if (StateAttached(h.state.load()) == 0) return -3;
    DRPrefetch* prefetch = SlotOf(h, static_cast<u32>(stream));
    if (!prefetch) {
        AppLog("%s: queue control: specified prefetch doesn't exist\n", "DRQueueControl");
        return -4;
    }
    return prefetch->QueueControl(command);
}

i32 DRGetStatus(void* handle, _tagDR_STREAM stream, _tagDR_STATCMD command, uintptr_t* out) {
    if (!handle || !out) return -1;
    *out = 0;
    if (stream == DR_STREAM_NONE) return 0;
    DRPrefetch* prefetch = SlotOf(*AsHandle(handle), static_cast<u32>(stream));
    if (!prefetch) return -4;
    return prefetch->GetStatus(command, out);
}

i32 DRSetDVDSpeed(void* handle, u32 skip_vobu, u32 read_until_ref) {
    if (!handle) {
        AppLog("DRSetDVDSpeed: NULL DR_HANDLE");
        return -1;
    }
    if (skip_vobu >= 42) {
        AppLog("DRSetDVDSpeed: INVALID skip_vobu request");
        return -1;
    }
    if (read_until_ref >= 4) {
        AppLog("DRSetDVDSpeed: INVALID read_until_ref request");
        return -1;
    }
    tDRHandle& h = *AsHandle(handle);
    DrMutex lock(h);
    const u32 state = h.state.load();
    if (StateAttached(state) == 0 || StatePrefetchClass(state) != kPrefetchClassDVD) {
        CommandError(handle, DR_SET_DVD_SPEED);
        return -3;
    }
    tagSpeedCmd speed{skip_vobu, read_until_ref};
    for (u32 stream = 0; stream < DR_STREAMS; ++stream)
        if (DRPrefetch* prefetch = SlotOf(h, stream)) (void)prefetch->SetSpeed(&speed);
    return 0;
}

i32 DRSetDVDAngle(void* handle, u32 angle, u32 first, u32 second) {
    if (!handle) {
        AppLog("DRSetDVDAngle: NULL DR_HANDLE");
        return -1;
    }
    if (angle < 1 || angle > 9) {
        AppLog("DRSetDVDAngle: Invalid angle number");
        return -1;
    }
    tDRHandle& h = *AsHandle(handle);
    DrMutex lock(h);
    const u32 state = h.state.load();
    if (StateAttached(state) == 0 || StatePrefetchClass(state) != kPrefetchClassDVD) {
        CommandError(handle, DR_SET_DVD_ANGLE);
        return -3;
    }
    DRPrefetch* prefetch = SlotOf(h, 0);
    if (!prefetch) return 0;
    tagAngleCmd command{angle, first, second};
    const i32 result = prefetch->AngleChange(&command);
    if (result != 0) CommandError(handle, DR_SET_DVD_ANGLE);
    return result;
}

i32 DRStopAtPoint(void* handle, int mode, u32* point, void** context) {
    if (NullHandle(handle, "DRStopAtPoint")) return -1;
    tDRHandle& h = *AsHandle(handle);
    DrMutex lock(h);
    const u32 state = h.state.load();
    if (StateAttached(state) == 0 || StatePrefetchClass(state) != kPrefetchClassBDROM) return -3;
    DRPrefetch* prefetch = SlotOf(h, 0);
    return prefetch ? prefetch->StopAtChangePoint(mode, point, context) : 0;
}

u32 DRGetTimestamp(void* handle, u32 time, int kind) {
    DRPrefetch* prefetch = handle ? SlotOf(*AsHandle(handle), 0) : nullptr;
    if (!prefetch) {
        // Answered as the base converts: unchanged.
        AppLog("DRGetTimestamp: no prefetcher on stream 0");
        return time;
    }
    return prefetch->getTimestamp(time, kind);
}

}  // extern "C"
