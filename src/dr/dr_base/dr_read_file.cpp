// DRReadFile: a byte range of a file, taken in turn with the prefetchers'
// drive reads.
#include "dr/dr_base/dr_handle.h"
#include "util/log.h"

extern "C" i32 DRReadFile(void* handle, const char* path, void* buffer, u32 bufferSize, u32 first, u32 last) {
    if (!handle || !path || !buffer) {
        AppLog("DRReadFile: NULL pointer");
        return -1;
    }
    // A range that ends before it starts has no size that fits.
    if (last < first || bufferSize < static_cast<u64>(last) - first + 1) {
        AppLog("DRReadFile: invalid buffer size");
        return -1;
    }
    const u32 count = last - first + 1;
    tDRHandle& h = *AsHandle(handle);
    DrMutex lock(h);
    DeviceLock device;
    u32 file = 0;
    if (OS_FileOpen(path, &file) != 0) {
        AppLog("DRReadFile: Failed to open file");
        return -1;
    }
    i32 result = 0;
    u32 got = 0;
    if (OS_FileSeek(file, OS_SEEK_SET, first) != 0) {
        AppLog("DRReadFile: Failure seeking in file");
        result = -1;
    } else if (OS_FileRead(file, buffer, count, &got) != 0 || got != count) {
        // A file that ends inside the range leaves part of the buffer unread.
        AppLog("DRReadFile: Failure reading file");
        result = -1;
    }
    OS_FileClose(file);
    return result;
}
