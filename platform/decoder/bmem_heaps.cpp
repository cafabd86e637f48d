// Heaps 5 and 8 over one memory file that stands for the board's physical
// memory: a block's physical address is its offset in the file, and the file
// is mapped once at an address aligned like the largest alignment asked for,
// so that virtual and physical alignments agree. Base.memFd lets a caller map
// a block a second time, as the physical-memory device does on the board.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

#include "decoder/bmem.h"
#include "decoder/standin_bmem.h"
#include "sys/sys.h"

extern "C" {
// The descriptor is -1 until the first layout creates the file, so a caller can map a block a
// second time only after that.
bdvd_bmem_base Base = {-1};
}

// The handle given to callers. It sits inside its Heap and is recognised by its address alone, so
// it stays the same when the heaps are laid out again.
struct BMEM_Heap {
    u32 index;
};

namespace standin::bmem {
namespace {

constexpr const char* kTag = "bmem";
constexpr std::size_t kPage = 4096;
// The mapping's own alignment: every block alignment up to this holds for
// the physical address and the virtual one alike.
constexpr std::size_t kMapAlign = 1u << 20;

// Rounds up to a multiple of `to`: 5000 to 4096 gives 8192, while 8192 and 0 stay as they are.
std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Free and used runs are keyed by their offset from the heap's start, not from the file's. The two
// maps don't overlap, and free runs that touch are merged when a block is freed.
struct Heap {
    explicit Heap(u32 index) : handle{index} {}
    BMEM_Heap handle;
    std::size_t offset = 0;  // physical start
    std::size_t size = 0;
    std::map<std::size_t, std::size_t> free;  // offset in the heap -> length
    std::map<std::size_t, std::size_t> used;
    // How many coming allocations are still to be refused on purpose.
    u32 failNext = 0;
};

// The mutex guards both heaps and the layout; the helpers that take a Memory& expect it to be
// held. While laidOut is false, base is null and the free maps don't describe usable memory.
struct Memory {
    std::mutex m;
    bool laidOut = false;
    std::size_t subSize = kDefaultSubHeap;
    std::size_t graphicsSize = kDefaultGraphicsHeap;
    unsigned char* base = nullptr;  // the file's mapping
    std::size_t total = 0;
    Heap sub{bdvd_bmem_heap_sub};
    Heap graphics{bdvd_bmem_heap_graphics};
};

Memory& M() {
    // Created on first use and never deleted, so it can still be used while static objects are
    // being destroyed.
    static auto* m = new Memory;
    return *m;
}

Heap* ByIndex(Memory& m, u32 index) {
    if (index == bdvd_bmem_heap_sub) return &m.sub;
    if (index == bdvd_bmem_heap_graphics) return &m.graphics;
    return nullptr;
}

Heap* ByHandle(Memory& m, BMEM_Heap_Handle h) {
    if (h == &m.sub.handle) return &m.sub;
    if (h == &m.graphics.handle) return &m.graphics;
    return nullptr;
}

// A block in use in either heap blocks a change of sizes, because both share one mapping.
bool Busy(Memory& m) { return !m.sub.used.empty() || !m.graphics.used.empty(); }

// Drops the mapping but not the descriptor; the next LayOut sizes the same file again. Until then
// the allocator's calls see laidOut false and refuse.
void Unmap(Memory& m) {
    if (m.base) ::munmap(m.base, m.total);
    m.base = nullptr;
    m.total = 0;
    m.laidOut = false;
}

// Sizes the file for both heaps and maps it aligned; the descriptor stays
// for the life of the process.
bool LayOut(Memory& m) {
    if (m.laidOut) return true;
    if (Base.memFd < 0) {
        Base.memFd = ::memfd_create("metanav-physical-memory", MFD_CLOEXEC);
        if (Base.memFd < 0) {
            SysLogf(kTag, "memfd_create failed: %s", std::strerror(errno));
            return false;
        }
    }
    m.sub.offset = 0;
    m.sub.size = m.subSize;
    // The graphics heap starts on a 1 MiB boundary so that its offsets align like its addresses. A
    // sub heap of 1.5 MiB puts it at 2 MiB, and the half between belongs to neither heap.
    m.graphics.offset = RoundUp(m.subSize, kMapAlign);
    m.graphics.size = m.graphicsSize;
    const std::size_t total = RoundUp(m.graphics.offset + m.graphicsSize, kPage);
    // Zeroed afresh: a new layout is new memory.
    if (::ftruncate(Base.memFd, 0) != 0 || ::ftruncate(Base.memFd, static_cast<off_t>(total)) != 0) {
        SysLogf(kTag, "sizing the physical memory to %zu bytes failed: %s", total, std::strerror(errno));
        return false;
    }
    // Reserves 1 MiB more address space than needed, so that an aligned start must lie inside it.
    // If the room starts at 0x12345000, the mapping goes to 0x12400000; 0xBB000 bytes before it
    // and 0x45000 after it are given back.
    void* room = ::mmap(nullptr, total + kMapAlign, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) return false;
    auto at = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t aligned = (at + kMapAlign - 1) / kMapAlign * kMapAlign;
    if (aligned > at) ::munmap(room, aligned - at);
    const std::uintptr_t end = at + total + kMapAlign;
    if (end > aligned + total) ::munmap(reinterpret_cast<void*>(aligned + total), end - (aligned + total));
    // MAP_FIXED replaces the reservation in place, which keeps the aligned address. MAP_SHARED
    // lets a second mapping of the descriptor see the same bytes.
    void* mapped = ::mmap(reinterpret_cast<void*>(aligned), total, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED,
                          Base.memFd, 0);
    if (mapped == MAP_FAILED) {
        ::munmap(reinterpret_cast<void*>(aligned), total);
        return false;
    }
    m.base = static_cast<unsigned char*>(mapped);
    m.total = total;
    // Each heap begins as a single free run. A heap of size 0 gets none, so every allocation from
    // it fails.
    for (Heap* h : {&m.sub, &m.graphics}) {
        h->free.clear();
        h->used.clear();
        if (h->size) h->free[0] = h->size;
    }
    m.laidOut = true;
    return true;
}

// Joins a newly freed run with the neighbours it touches. With 0..4096 and 8192..12288 free,
// freeing 4096..8192 leaves the single run 0..12288.
void Coalesce(Heap& h, std::map<std::size_t, std::size_t>::iterator it) {
    if (it != h.free.begin()) {
        auto before = std::prev(it);
        if (before->first + before->second == it->first) {
            // The earlier run absorbs the later one because the map key is the start offset.
            // Erasing makes `it` invalid, so it must move to `before` ahead of the check on the
            // other side.
            before->second += it->second;
            h.free.erase(it);
            it = before;
        }
    }
    auto after = std::next(it);
    if (after != h.free.end() && it->first + it->second == after->first) {
        it->second += after->second;
        h.free.erase(after);
    }
}

}  // namespace

// The board memory mode lives in bmem_board.cpp; its reset is part of ours.
void ResetBoardRamMode();

// The board mode and the refusal counts are reset even when this returns false; the heap sizes go
// back only if no block is in use.
bool ResetControls() {
    ResetBoardRamMode();
    Memory& m = M();
    std::lock_guard lock(m.m);
    m.sub.failNext = m.graphics.failNext = 0;
    if (Busy(m)) return false;
    // With the default sizes already set, the mapping and its contents are left alone.
    if (m.subSize != kDefaultSubHeap || m.graphicsSize != kDefaultGraphicsHeap) {
        m.subSize = kDefaultSubHeap;
        m.graphicsSize = kDefaultGraphicsHeap;
        Unmap(m);
    }
    return true;
}

// Refuses while a block is in use, since unmapping would leave its pointer dangling. The new
// sizes, rounded up to pages, take effect at the next layout, and earlier HeapStart pointers are
// no longer valid.
bool SetHeapSizes(std::size_t subBytes, std::size_t graphicsBytes) {
    Memory& m = M();
    std::lock_guard lock(m.m);
    if (Busy(m)) return false;
    m.subSize = RoundUp(subBytes, kPage);
    m.graphicsSize = RoundUp(graphicsBytes, kPage);
    Unmap(m);
    return true;
}

void FailNextAllocations(u32 heapIndex, u32 count) {
    Memory& m = M();
    std::lock_guard lock(m.m);
    // Replaces any count still pending instead of adding to it; an unknown heap index is ignored.
    if (Heap* h = ByIndex(m, heapIndex)) h->failNext = count;
}

u32 LiveBlocks(u32 heapIndex) {
    Memory& m = M();
    std::lock_guard lock(m.m);
    Heap* h = ByIndex(m, heapIndex);
    return h ? static_cast<u32>(h->used.size()) : 0;
}

// The sum of all free runs, which may be more than any single allocation can get. Asking lays the
// heaps out if needed.
std::size_t FreeBytes(u32 heapIndex) {
    Memory& m = M();
    std::lock_guard lock(m.m);
    Heap* h = ByIndex(m, heapIndex);
    if (!h || !LayOut(m)) return 0;
    std::size_t n = 0;
    for (const auto& [at, length] : h->free) n += length;
    return n;
}

unsigned char* HeapStart(u32 heapIndex) {
    Memory& m = M();
    std::lock_guard lock(m.m);
    Heap* h = ByIndex(m, heapIndex);
    if (!h || !LayOut(m)) return nullptr;
    return m.base + h->offset;
}

// A result of 0 is ambiguous: it means failure, but it is also the real start of the sub heap.
u32 HeapPhysical(u32 heapIndex) {
    Memory& m = M();
    std::lock_guard lock(m.m);
    Heap* h = ByIndex(m, heapIndex);
    if (!h || !LayOut(m)) return 0;
    return static_cast<u32>(h->offset);
}

}  // namespace standin::bmem

using standin::bmem::M;

// This is the call that lays the heaps out for the allocator, whose own functions refuse until
// that is done. After SetHeapSizes it must be called again, though it returns the same handle.
extern "C" BMEM_Heap_Handle bdvd_bmem_get_heap_handle(u32 index) {
    auto& m = M();
    std::lock_guard lock(m.m);
    auto* h = standin::bmem::ByIndex(m, index);
    if (!h || !standin::bmem::LayOut(m)) return nullptr;
    return &h->handle;
}

// The longest run in bytes, without regard to alignment: a request of that size with a stricter
// alignment than a page can still fail.
extern "C" size_t BMEM_Heap_GetLargestAvailableBlockSize(BMEM_Heap_Handle heap) {
    auto& m = M();
    std::lock_guard lock(m.m);
    auto* h = standin::bmem::ByHandle(m, heap);
    if (!h || !m.laidOut) return 0;
    std::size_t largest = 0;
    for (const auto& [at, length] : h->free) largest = std::max(largest, length);
    return largest;
}

extern "C" void* BMEM_P_Heap_TagAllocAligned(BMEM_Heap_Handle heap, size_t size, unsigned align_bits,
                                             unsigned boundary, const char* file, int line) {
    (void)boundary;
    auto& m = M();
    std::lock_guard lock(m.m);
    auto* h = standin::bmem::ByHandle(m, heap);
    // Alignments above 2^20 are refused because the mapping itself is aligned no further than
    // that.
    if (!h || !m.laidOut || size == 0 || align_bits > 20) return nullptr;
    // Checked after the arguments, so a bad call doesn't use up one of the planned refusals.
    if (h->failNext > 0) {
        --h->failNext;
        return nullptr;
    }
    const std::size_t align = std::max<std::size_t>(standin::bmem::kPage, std::size_t{1} << align_bits);
    const std::size_t length = standin::bmem::RoundUp(size, standin::bmem::kPage);
    // First fit, from the lowest offset. In a heap at offset 0 with 0x1000..0x10000 free, 0x2000
    // bytes aligned to 0x4000 go to 0x4000, leaving 0x1000..0x4000 and 0x6000..0x10000 free.
    for (auto it = h->free.begin(); it != h->free.end(); ++it) {
        const std::size_t start = it->first, runEnd = it->first + it->second;
        // Aligned in physical terms; the mapping keeps virtual ones the same.
        const std::size_t at = standin::bmem::RoundUp(h->offset + start, align) - h->offset;
        if (at + length > runEnd || at + length < at) continue;
        // The old run must go before the pieces are added, because the piece in front reuses its
        // key.
        h->free.erase(it);
        if (at > start) h->free[start] = at - start;
        if (runEnd > at + length) h->free[at + length] = runEnd - (at + length);
        h->used[at] = length;
        return m.base + h->offset + at;
    }
    SysLogf("bmem", "heap %u: no block of %zu bytes at 2^%u (%s:%d)", h->handle.index, size, align_bits,
            file ? file : "?", line);
    return nullptr;
}

// Takes any address inside the heap, not only the start of a block. Returns 0 on success and 2 on
// failure, when *physical is left unwritten.
extern "C" int BMEM_Heap_ConvertVirtualToPhysical(BMEM_Heap_Handle heap, void* address, u32* physical) {
    auto& m = M();
    std::lock_guard lock(m.m);
    auto* h = standin::bmem::ByHandle(m, heap);
    if (!h || !m.laidOut || !physical) return 2;
    const auto* p = static_cast<unsigned char*>(address);
    const unsigned char* first = m.base + h->offset;
    if (p < first || p >= first + h->size) return 2;
    *physical = static_cast<u32>(p - m.base);
    return 0;
}

extern "C" void BMEM_Heap_Free(BMEM_Heap_Handle heap, void* block) {
    auto& m = M();
    std::lock_guard lock(m.m);
    auto* h = standin::bmem::ByHandle(m, heap);
    if (!h || !m.laidOut || !block) return;
    const auto* p = static_cast<unsigned char*>(block);
    const unsigned char* first = m.base + h->offset;
    if (p < first || p >= first + h->size) {
        SysLogf("bmem", "BMEM_Heap_Free: %p is not in heap %u", block, h->handle.index);
        return;
    }
    const std::size_t at = static_cast<std::size_t>(p - first);
    // Only the exact address an allocation returned is found here. A pointer into the middle of a
    // block, or one already freed, is logged and changes nothing.
    auto used = h->used.find(at);
    if (used == h->used.end()) {
        SysLogf("bmem", "BMEM_Heap_Free: %p is no block of heap %u", block, h->handle.index);
        return;
    }
    const std::size_t length = used->second;
    h->used.erase(used);
    auto [it, inserted] = h->free.emplace(at, length);
    (void)inserted;
    standin::bmem::Coalesce(*h, it);
}
