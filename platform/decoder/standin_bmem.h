// Inspection and control of the stand-in's board memory configuration and
// heaps, for tests and the host. Not part of the platform contract.
//
// Behaviour the engine sees:
// - bdvd_bmem_get_boardram_mode answers the mode last set (default 1, 512 MB);
//   it needs no bdvd_init, and the setting stays until ResetControls.
// - Heaps 5 and 8 share one memory file (memfd): heap 5 at physical 0, heap 8
//   right after it (at a 1 MiB boundary). Default sizes: kDefaultSubHeap and
//   kDefaultGraphicsHeap. The file's pages take memory only when touched.
// - A heap allocates first fit at the requested alignment (at least 4 KiB);
//   a block reads as zeros when allocated (a freed block's memory is given
//   back to the system);
//   BMEM_Heap_GetLargestAvailableBlockSize is the largest free run, whatever
//   its alignment.
#pragma once

#include <cstddef>

#include "os/os_types.h"

namespace standin::bmem {

constexpr std::size_t kDefaultSubHeap = 16u << 20;
constexpr std::size_t kDefaultGraphicsHeap = 256u << 20;

// Mode 1, no failures planned, and the default heap sizes; false when a heap
// block is still allocated (the sizes then stay).
bool ResetControls();
// Any value, also one outside 1 to 3, which a platform may report.
void SetBoardRamMode(u32 mode);

// New sizes (multiples of 4 KiB, rounded up) for heaps 5 and 8; the memory
// is laid out afresh, so false (nothing changed) while a block is allocated.
bool SetHeapSizes(std::size_t subBytes, std::size_t graphicsBytes);
// The next `count` allocations from the heap fail (return null).
void FailNextAllocations(u32 heapIndex, u32 count);

// Blocks allocated and not freed, in the heap (5 or 8); 0 otherwise.
u32 LiveBlocks(u32 heapIndex);
// Bytes free in the heap in all.
std::size_t FreeBytes(u32 heapIndex);
// The heap's memory as the process sees it, and its physical start.
unsigned char* HeapStart(u32 heapIndex);
u32 HeapPhysical(u32 heapIndex);

}  // namespace standin::bmem
