// LPCM sound buffers for the BD-J runtime: memory for a sound's samples,
// taken from the graphics memory as a DirectFB surface, or from ordinary
// memory when no surface can be made. The callers write the samples through
// the data address and play it as a memory sound. The calls keep no state of
// their own and take no lock.
//
// Decisions recorded here:
// - The surface's rows are counted in 64 bits: a size up to 4 GiB - 1 asks
//   for the rows it needs (262144 at most) instead of wrapping to none.
// - PEiUnlockLPCMBuffer answers DFB_INVARG (2) for a null buffer and DFB_OK
//   for a buffer in ordinary memory, which needs no unlocking.
#pragma once

#include "util/types.h"

struct _IDirectFBSurface;

struct tagLPCM_BUFFER {
    _IDirectFBSurface* surface;  // null: the buffer is ordinary memory
    void* address;               // the surface's first address, or the block
    void* dataAddress;           // where the samples go, or the block
};

// The surface: ARGB rows of 4096 pixels, so 16 KiB a row.
inline constexpr u32 kPeLpcmRowBytes = 16384;

extern "C" {

// Null for a null PE handle, a size of 0 or a failed allocation. Without a
// surface, a failed block allocation gives a record whose addresses are null.
tagLPCM_BUFFER* PEiAllocateLPCMBuffer(void* pe, u32 size);
void PEiFreeLPCMBuffer(void* pe, tagLPCM_BUFFER* buffer);  // null ignored
// Locks the surface and takes its addresses again; it stays locked until
// PEiUnlockLPCMBuffer. Nothing for a buffer without a surface.
void PEiLockRefreshLPCMBuffer(void* pe, tagLPCM_BUFFER* buffer);
// The surface's Unlock result.
int PEiUnlockLPCMBuffer(void* pe, tagLPCM_BUFFER* buffer);

}  // extern "C"

// Rows of the surface for a size in bytes.
constexpr u32 PeLpcmRows(u32 size) {
    return static_cast<u32>((u64{size} + kPeLpcmRowBytes - 1) / kPeLpcmRowBytes);
}
