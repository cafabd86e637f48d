/* Decoder chip platform memory heaps: the board memory configuration and the
 * heaps the firmware update borrows memory from.
 *
 * Heaps 5 and 8 lie in one physical memory: a block's physical address is its
 * offset there, and Base.memFd is the physical-memory device, so that
 * mmap(..., MAP_SHARED, Base.memFd, physical) maps a block a second time.
 * Blocks are aligned to at least 4 KiB. Heap 8 also backs the video-memory-
 * only surfaces of the graphics stand-in (DSCAPS_VIDEOONLY): their pixels are
 * heap 8 blocks, whose addresses BMEM_Heap_ConvertVirtualToPhysical takes. */
#ifndef METANAV_DECODER_BMEM_H
#define METANAV_DECODER_BMEM_H

#include <stddef.h>

#include "os/os_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct BMEM_Heap BMEM_Heap;
typedef BMEM_Heap* BMEM_Heap_Handle;

/* Board memory: 1 512 MB, 2 384 MB, 3 256 MB; anything else unknown. */
u32 bdvd_bmem_get_boardram_mode(void);

/* Heap numbers. */
enum {
    bdvd_bmem_heap_sub = 5,     /* the "SUB" heap */
    bdvd_bmem_heap_graphics = 8 /* the heap that covers graphics memory */
};
/* The heap, or null for any other index. */
BMEM_Heap_Handle bdvd_bmem_get_heap_handle(u32 index);

size_t BMEM_Heap_GetLargestAvailableBlockSize(BMEM_Heap_Handle heap);
/* A block aligned to 2^align_bits bytes, or null; file and line tag the block. */
void* BMEM_P_Heap_TagAllocAligned(BMEM_Heap_Handle heap, size_t size, unsigned align_bits, unsigned boundary,
                                  const char* file, int line);
/* 0 and the physical address; 2 when the address is not in the heap. */
int BMEM_Heap_ConvertVirtualToPhysical(BMEM_Heap_Handle heap, void* address, u32* physical);
void BMEM_Heap_Free(BMEM_Heap_Handle heap, void* block);

/* The physical-memory device: valid (not -1) once bdvd_bmem_get_heap_handle
 * answered a heap, and for the life of the process. */
typedef struct bdvd_bmem_base {
    int memFd;
} bdvd_bmem_base;
extern bdvd_bmem_base Base;

#ifdef __cplusplus
}
#endif

#endif
