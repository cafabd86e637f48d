/*
 * Maps file offsets onto a ring of equal objects through wrapByte, the file offset that falls on
 * the first byte of the memory. getMemObject moves an object from the free count to the used
 * count, and the release calls move it back. checkDataCache copies by offset and changes neither
 * the counts nor the window. Apart from the reset in initMemObject, advancing oldestByte and
 * endByte is left to the callers.
 */
#include "dr/readers/data_cache.h"

#include <algorithm>
#include <cstring>

#include "util/log.h"

// Resets the fields one by one, so neither side may be using the ring meanwhile. The memory stays
// the caller's.
int cDataCache::initMemObject(void* memory, unsigned int count, unsigned int size) {
    pFirstMemObject = static_cast<u8*>(memory);
    pNextMemObject = pFirstMemObject;
    MemObjectCnt = count;
    MemObjectSize = size;
    TotalMemSize = static_cast<u64>(count) * size;
    pLastMemObject = pFirstMemObject ? pFirstMemObject + TotalMemSize : nullptr;
    counts_.store(Pack(0, count), std::memory_order_release);
    oldestByte.store(0);
    endByte.store(0);
    wrapByte.store(0);
    downloadDone.store(false);
    downloadFailed.store(false);
    return 0;
}

// The compare-exchange reserves an object before the ring pointer moves. That pointer is not
// atomic, so just one thread may call this.
u8* cDataCache::getMemObject() {
    if (downloadDone.load(std::memory_order_acquire) || !pFirstMemObject || MemObjectSize == 0)
        return nullptr;
    u64 seen = counts_.load(std::memory_order_acquire);
    do {
        if ((seen >> 32) == 0) return nullptr;
    } while (!counts_.compare_exchange_weak(
        seen, Pack(static_cast<u32>(seen) + 1, static_cast<u32>(seen >> 32) - 1), std::memory_order_acq_rel,
        std::memory_order_acquire));
    u8* object = pNextMemObject;
    pNextMemObject += MemObjectSize;
    if (pNextMemObject >= pLastMemObject) {
        pNextMemObject = pFirstMemObject;
        // Handing out the last object fixes where the next lap starts. This needs endByte to cover
        // all earlier objects, each filled completely: with 4 objects of 1000 bytes, endByte is
        // 3000 and wrapByte becomes 4000.
        const i64 wrap = endByte.load(std::memory_order_relaxed) + static_cast<i64>(MemObjectSize);
        wrapByte.store(wrap, std::memory_order_release);
        AppLog("%s: MemObject Looped - wrapByte=%lld!!\n", "getMemObject", static_cast<long long>(wrap));
    }
    return object;
}

bool cDataCache::Release(const char* name) {
    u64 seen = counts_.load(std::memory_order_acquire);
    do {
        // Stopping at 0 keeps the subtraction from borrowing out of the free half of the word.
        if (static_cast<u32>(seen) == 0) {
            AppLog("%s: usedCnt = 0!", name);
            return false;
        }
    } while (!counts_.compare_exchange_weak(
        seen, Pack(static_cast<u32>(seen) - 1, static_cast<u32>(seen >> 32) + 1), std::memory_order_acq_rel,
        std::memory_order_acquire));
    return true;
}

void cDataCache::freeOldestMemObject() { Release("freeOldestMemObject"); }

// The pointer is only checked against the ring's bounds; the release is a count, so it does not
// matter which object is passed.
void cDataCache::freeMemObject(void* object) {
    const auto* p = static_cast<const u8*>(object);
    if (!p || p < pFirstMemObject || p >= pLastMemObject) {
        AppLog("Hosed! invalid memObject=%p (first=%p last=%p)\n", object,
               static_cast<void*>(pFirstMemObject), static_cast<void*>(pLastMemObject));
        return;
    }
    Release("freeMemObject");
}

int cDataCache::checkDataCache(unsigned int size, void* buffer, unsigned int* got, long long offset) {
    if (!pFirstMemObject || !buffer) return 0;
    const i64 oldest = oldestByte.load(std::memory_order_acquire);
    const i64 end = endByte.load(std::memory_order_acquire);
    const i64 wrap = wrapByte.load(std::memory_order_acquire);
    i64 want = size;
    if (offset < oldest || offset > end) return 0;
    // With endByte 5000, 500 bytes at 4800 are refused during the download and cut to 200 once it
    // is done. At endByte itself a finished download yields success with 0 bytes.
    if (end - offset < want) {
        if (!downloadDone.load(std::memory_order_acquire)) return 0;
        want = end - offset;
    }
    // The window can never span more than the ring; offsets that say
    // otherwise (a window moved by hand past its data) are refused rather
    // than mapped outside the memory.
    const i64 total = static_cast<i64>(TotalMemSize);
    if (offset < wrap - total || offset + want > wrap + total) return 0;
    u8* out = static_cast<u8*>(buffer);
    i64 at = offset;
    i64 left = want;
    // Bytes before wrapByte lie at the end of the memory. With a 4000-byte ring and wrapByte 4000,
    // 500 bytes at 3800 copy 200 from position 3800 and then 300 from position 0.
    if (at < wrap && left > 0) {
        const i64 piece = std::min(left, wrap - at);
        std::memcpy(out, pFirstMemObject + (total - (wrap - at)), static_cast<std::size_t>(piece));
        out += piece;
        at += piece;
        left -= piece;
    }
    if (left > 0) std::memcpy(out, pFirstMemObject + (at - wrap), static_cast<std::size_t>(left));
    if (got) *got = static_cast<unsigned int>(want);
    return 1;
}

void cDataCache::dumpMemObject() {
    AppLogBare(" pFirstMemObject=%p \n", static_cast<void*>(pFirstMemObject));
    AppLogBare(" pNextMemObject =%p \n", static_cast<void*>(pNextMemObject));
    AppLogBare(" pLastMemObject =%p \n", static_cast<void*>(pLastMemObject));
    AppLogBare(" MemObjectSize  =%u \n", MemObjectSize);
    AppLogBare(" MemObjectCnt   =%u \n", MemObjectCnt);
    AppLogBare(" UsedObjectCnt  =%u \n", usedObjects());
    AppLogBare(" FreeObjectCnt  =%u \n", freeObjects());
}
