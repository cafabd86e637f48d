// The HTTP data cache: a ring of fixed-size memory objects that one side
// fills in file order (the download task, or the range reader's fill) while
// the other reads by file offset and releases the oldest object.
//
// Who writes what: the filling side hands objects out and advances endByte
// and wrapByte; the reading side advances oldestByte and releases objects.
// The used and free counts live in one atomic word, so that both sides
// change them together; each 64-bit offset is an atomic written by one side,
// so no half-written offset is ever seen. endByte is published after the
// bytes it covers, and a release after the bytes were copied out.
#pragma once

#include <atomic>

#include "os/os_types.h"

class cDataCache {
public:
    // Lays the ring over `memory` (count objects of `size` bytes); 0. The
    // offsets and the done and failed flags start again from 0.
    int initMemObject(void* memory, unsigned int count, unsigned int size);
    // The next object in ring order, or null when the download is done or
    // every object is in use.
    u8* getMemObject();
    void freeOldestMemObject();
    void freeMemObject(void* object);
    // 1 when [offset, offset + size) is held (after the download ended, a
    // request running past endByte is cut to it) and was copied into
    // `buffer`, with the count in *got; 0 otherwise.
    int checkDataCache(unsigned int size, void* buffer, unsigned int* got, long long offset);
    void dumpMemObject();

    u32 usedObjects() const { return static_cast<u32>(counts_.load(std::memory_order_acquire)); }
    u32 freeObjects() const { return static_cast<u32>(counts_.load(std::memory_order_acquire) >> 32); }

    u8* pFirstMemObject = nullptr;
    u8* pLastMemObject = nullptr;
    u8* pNextMemObject = nullptr;  // the filling side's
    u32 MemObjectCnt = 0;
    u32 MemObjectSize = 0;
    u64 TotalMemSize = 0;            // count x size: past 4 GiB for large rings
    std::atomic<i64> oldestByte{0};  // the reading side's
    std::atomic<i64> endByte{0};     // the filling side's
    std::atomic<i64> wrapByte{0};    // the filling side's
    std::atomic<bool> downloadDone{false};
    // Set with downloadDone when the data end where a transfer failed, not
    // at the end of the resource.
    std::atomic<bool> downloadFailed{false};

private:
    // Used objects in the low half, free ones in the high half.
    static u64 Pack(u32 used, u32 free) { return static_cast<u64>(free) << 32 | used; }
    bool Release(const char* name);
    std::atomic<u64> counts_{0};
};
