/*
 * Copies bytes into the ring without a bounds check, after BdgWaitForRoom has made room.
 */
#include "bd_graphics/bdg_ring.h"

#include <cstring>

#include "decoder/bdvd_graphics.h"

bool BdgRingWrite(BdgRing ring, const u8* data, u32 count, bool throughPlatform) {
    u8* to = ring.bytes + ring.writeOffset;
    bool copied = true;
    if (throughPlatform)
        copied = bdvd_graphics_memcpy(to, data, count) == 0;
    else
        std::memcpy(to, data, count);
    // A reference: the caller's offset moves although the ring is passed by value.
    ring.writeOffset += count;
    return copied;
}
