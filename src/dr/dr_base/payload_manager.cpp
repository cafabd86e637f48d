/*
 * Shares a fixed set of equal-sized buffers by reference count. A manager cuts the caller's memory
 * into buffers, keeps one record per buffer, and takes the small cPayload handles from a single
 * pool. GetPayload gives the first handle on a free buffer, REF_PAYLOAD adds further handles on
 * the same buffer, and each ReleasePayload drops one. A buffer is free again when its count
 * returns to 0.
 */
#include <cstring>
#include <new>

#include "cPayload.h"
#include "os/os.h"

cPayloadManager* globalPayloadManager = nullptr;

namespace {

// An average, not a limit per buffer: 4 buffers give one pool of 128 handles, and a single buffer
// may use more than 32 of them.
constexpr u32 kHandlesPerBuffer = 32;

// Host memory is sized in u32: a request that does not fit is a failed one.
void* AllocBytes(u64 bytes) { return bytes <= 0xFFFFFFFFu ? OS_MemAlloc(static_cast<u32>(bytes)) : nullptr; }

}  // namespace

// The data memory stays the caller's and must hold `buffers` times `bytesPerBuffer` bytes. What is
// allocated here is the records and the handle pool, and a failure gives both back.
i32 cPayloadManager::Initialize(void* memory, u32 buffers, u32 bytesPerBuffer, const char* poolName) {
    if (!memory || bytesPerBuffer == 0) {
        AppLog("%s invalid parameters \n", "Initialize");
        return -1;
    }
    size = bytesPerBuffer;
    block = static_cast<u8*>(memory);
    count = buffers;
    bases = static_cast<tPayloadBases*>(AllocBytes(static_cast<u64>(count) * sizeof(tPayloadBases)));
    if (!bases) {
        AppLog("%s tPayloadBases allocation failed \n\n\n\n", "Initialize");
        return -1;
    }
    // Computed in 64 bits so that a large count cannot wrap to a small size; AllocBytes then
    // refuses what exceeds 32 bits.
    const u64 handleBytes = static_cast<u64>(count) * kHandlesPerBuffer * sizeof(cPayload);
    handleMemory = static_cast<u8*>(AllocBytes(handleBytes));
    if (handleMemory)
        handlePool = OS_CreateMemPool(handleMemory, static_cast<u32>(handleBytes), sizeof(cPayload));
    // One test covers both failures, since without handle memory the pool is never created.
    if (!handlePool) {
        AppLog("%s memPool creation failed \n\n\n\n", "Initialize");
        OS_MemFree(handleMemory);
        handleMemory = nullptr;
        OS_MemFree(bases);
        bases = nullptr;
        return -1;
    }
    for (u32 i = 0; i < count; ++i) {
        tPayloadBases* record = new (&bases[i]) tPayloadBases;
        record->tag = 0;
        record->owner = owner;
        record->handlePool = handlePool;
        record->refCount.store(0, std::memory_order_relaxed);
        // With a size of 0x1000, buffer 3 starts at block + 0x3000.
        record->data = block + static_cast<std::size_t>(i) * size;
        record->size = size;
    }
    if (poolName) {
        const std::size_t length = strnlen(poolName, sizeof name - 1);
        std::memcpy(name, poolName, length);
        name[length] = '\0';
    }
    return 0;
}

// Takes the lowest-numbered free buffer; null means that no buffer is free or no handle is left.
cPayload* cPayloadManager::GetPayload() {
    for (u32 i = 0; i < count; ++i) {
        tPayloadBases& record = bases[i];
        if (record.refCount.load(std::memory_order_relaxed) != 0) continue;
        void* memory = OS_MemPoolAlloc(handlePool, sizeof(cPayload));
        // The buffers share one handle pool, so trying the next buffer would not help. The count
        // has not been raised yet, and the buffer stays free.
        if (!memory) return nullptr;
        auto* handle = new (memory) cPayload;
        handle->rd_ = record.data;
        handle->wr_ = record.data;
        handle->buffer_ = &record;
        record.refCount.fetch_add(1, std::memory_order_relaxed);
        return handle;
    }
    return nullptr;
}

// No data is copied: the new handle has its own read and write pointers, set to the source's
// current places, over the same buffer.
cPayload* REF_PAYLOAD(cPayload* source) {
    if (!source) return nullptr;
    tPayloadBases* record = source->buffer_;
    void* memory = OS_MemPoolAlloc(record->handlePool, sizeof(cPayload));
    if (!memory) return nullptr;
    record->refCount.fetch_add(1, std::memory_order_relaxed);
    auto* handle = new (memory) cPayload;
    handle->buffer_ = record;
    handle->rd_ = record->data;
    handle->wr_ = record->data;
    (void)handle->set_wr_ptr(source->wr_);
    (void)handle->set_rd_ptr(source->rd_);
    return handle;
}

void cPayloadManager::ReleasePayload(cPayload* handle) {
    if (!handle) return;
    // Fetched before the handle goes back to the pool, because the handle must not be read after
    // that.
    tPayloadBases* record = handle->buffer_;
    // A handle the pool does not take back (released twice, or not one of
    // its own) leaves the count alone: the buffer's other holders keep it.
    if (OS_MemPoolFree(record->handlePool, handle) != 0) return;
    // When this reaches 0, GetPayload may hand the buffer out again.
    record->refCount.fetch_sub(1, std::memory_order_relaxed);
}

// Percentage of buffers in use, rounded down: 3 of 8 gives 300 / 8 = 37.
u32 cPayloadManager::GetPayloadStatus() const {
    if (count == 0) return 0;
    u64 busy = 0;
    for (u32 i = 0; i < count; ++i)
        if (bases[i].refCount.load(std::memory_order_relaxed) != 0) ++busy;
    return static_cast<u32>(busy * 100 / count);
}

cPayloadManager* CreatePayloadMgr(void* block, u32 count, u32 size) {
    void* memory = OS_MemAlloc(sizeof(cPayloadManager));
    if (!memory) return nullptr;
    auto* manager = new (memory) cPayloadManager;
    // Set before Initialize, which copies the owner into each buffer's record.
    manager->owner = manager;
    if (manager->Initialize(block, count, size, nullptr) != 0) {
        // Initialize has already given back what it made.
        manager->~cPayloadManager();
        OS_MemFree(memory);
        return nullptr;
    }
    return manager;
}

// Release all handles first: their memory and the buffer records go away here whatever the counts
// say. The data block is not freed and remains the caller's.
void DeletePayloadMgr(cPayloadManager* manager) {
    if (!manager) return;
    AppLog("DeletePayloadMgr: Payloads active at deletion: %u%%\n", manager->GetPayloadStatus());
    OS_MemFree(manager->handleMemory);
    if (manager->handlePool) OS_DeleteMemPool(manager->handlePool);
    OS_MemFree(manager->bases);
    manager->~cPayloadManager();
    OS_MemFree(manager);
}

extern "C" {

int CreateStream(void) { return 0; }

void DeleteStream(void) {}

}  // extern "C"
