#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "os_handles.h"
#include "os_internal.h"
#include "os_sched.h"

namespace os {
namespace {

// Every block carries a header with its size and a mark, so that the live
// count is exact and a foreign or repeated free is caught.
constexpr u64 kLiveMark = 0x4D4E414C4C4F4321ull;
constexpr u64 kFreedMark = 0x4D4E46524545440Aull;
struct alignas(16) BlockHeader {
    u64 mark;
    u64 size;
};

// Counted without a lock, so that allocations of different tasks never meet.
std::atomic<u32> gLiveBlocks{0};
std::atomic<u64> gLiveBytes{0};

// Marks a block freed; false when it was not a live block (a foreign or
// repeated free), also when two tasks free it at once.
bool MarkFreed(BlockHeader* header) {
    u64 expected = kLiveMark;
    return __atomic_compare_exchange_n(&header->mark, &expected, kFreedMark, false, __ATOMIC_ACQ_REL,
                                       __ATOMIC_ACQUIRE);
}

struct Pool {
    bool gone = false;  // deleted
    std::mutex mutex;
    u32 id = 0;
    u8* memory = nullptr;
    u32 blockSize = 0;
    u32 blocks = 0;
    std::vector<u32> free;     // indices, lowest on top
    std::vector<bool> inUse;
};

HandleTable<Pool>& Pools() {
    static auto* t = new HandleTable<Pool>(Kind::Pool);
    return *t;
}

}  // namespace

u32 LiveAllocations(u64* bytes) {
    if (bytes) *bytes = gLiveBytes.load();
    return gLiveBlocks.load();
}

u32 LivePools() { return Pools().size(); }

}  // namespace os

using namespace os;

extern "C" {

void* OS_MemAlloc(u32 size) {
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!header) return nullptr;
    header->mark = kLiveMark;
    header->size = size;
    Lock lk;
    Enter(lk);
    gLiveBlocks++;
    gLiveBytes += size;
    return header + 1;
}

void OS_MemFree(void* block) {
    if (!block) return;
    auto* header = static_cast<BlockHeader*>(block) - 1;
    Lock lk;
    Enter(lk);
    if (!MarkFreed(header)) {
        Log("OS_MemFree: %p is not a live block of OS_MemAlloc (ignored)", block);
        return;
    }
    gLiveBlocks--;
    gLiveBytes -= header->size;
    if (lk.owns_lock()) lk.unlock();
    std::free(header);
}

u32 OS_CreateMemPool(void* memory, u32 size, u32 blockSize) {
    if (!memory || blockSize == 0 || size < blockSize) return 0;
    Lock lk;
    Enter(lk);
    auto p = std::make_shared<Pool>();
    p->memory = static_cast<u8*>(memory);
    p->blockSize = blockSize;
    p->blocks = size / blockSize;
    p->inUse.assign(p->blocks, false);
    for (u32 i = p->blocks; i-- > 0;) p->free.push_back(i);
    p->id = Pools().add(p);
    return p->id;
}

void* OS_MemPoolAlloc(u32 pool, u32 size) {
    auto [lk, self, p] = EnterObject(Pools(), pool);
    if (!p || size > p->blockSize || p->free.empty()) return nullptr;
    const u32 i = p->free.back();
    p->free.pop_back();
    p->inUse[i] = true;
    return p->memory + static_cast<size_t>(i) * p->blockSize;
}

int OS_MemPoolFree(u32 pool, void* block) {
    auto [lk, self, p] = EnterObject(Pools(), pool);
    if (!p || !block) return -1;
    const auto at = reinterpret_cast<uintptr_t>(block);
    const auto base = reinterpret_cast<uintptr_t>(p->memory);
    const size_t offset = at - base;
    if (at < base || offset % p->blockSize != 0 || offset / p->blockSize >= p->blocks) {
        Log("OS_MemPoolFree: %p is not a block of pool 0x%08x (ignored)", block, pool);
        return -1;
    }
    const u32 i = static_cast<u32>(offset / p->blockSize);
    if (!p->inUse[i]) {
        Log("OS_MemPoolFree: block %p of pool 0x%08x is already free (ignored)", block, pool);
        return -1;
    }
    p->inUse[i] = false;
    p->free.push_back(i);
    return 0;
}

int OS_DeleteMemPool(u32 pool) {
    auto [lk, self, p] = EnterObject(Pools(), pool);
    if (!p) return -1;
    p->gone = true;
    Pools().remove(pool);
    return 0;
}

}  // extern "C"
