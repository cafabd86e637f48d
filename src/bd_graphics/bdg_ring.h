// The ring between a graphics decoder's input and its parse task: room for
// the next unit, and the copies into it. Offset 0 is never written: a wrap
// goes back to offset 1. The feeder alone moves the write offset, the parse
// task alone the read offset.
#pragma once

#include <atomic>

#include "util/types.h"

enum class BdgRoom { Ready, Stopped, TooLarge };

struct BdgRing {
    u8* bytes;
    u32 size;
    u32& writeOffset;
    const std::atomic<u32>& readOffset;
};

// Waits until `bytes` fit at the write offset or, past the end, from offset
// 1 (moving the write offset there). `running()` tells whether the decoder
// still runs; `poll()` sleeps between looks. Each decoder keeps its own
// sleep, as its timing on the virtual clock is what its tests know.
template <class Running, class Poll>
BdgRoom BdgWaitForRoom(BdgRing ring, u32 bytes, Running running, Poll poll) {
    const auto until = [&](auto ready) {
        while (!ready()) {
            if (!running()) return false;
            poll();
        }
        return running();
    };
    // A unit has to fit between offset 1 and the end, or it would wait for ever.
    if (bytes >= ring.size - 1) return BdgRoom::TooLarge;
    const u32 w = ring.writeOffset;
    const auto& r = ring.readOffset;
    if (w + bytes < ring.size) {
        if (r <= w) return running() ? BdgRoom::Ready : BdgRoom::Stopped;
        // The parser is still on the previous lap. It may also catch up with
        // the writer (r == w) after the last unit before the end: waiting for
        // r < w alone would then wait for ever.
        return until([&] { return r > w + bytes || r <= w; }) ? BdgRoom::Ready : BdgRoom::Stopped;
    }
    if (r > w) {
        const u32 atEntry = r;
        if (!until([&] { return r < atEntry; })) return BdgRoom::Stopped;
    }
    if (!until([&] { return r > bytes + 1 || r == w; })) return BdgRoom::Stopped;
    ring.writeOffset = 1;
    return BdgRoom::Ready;
}

// Copies `count` bytes at the write offset and moves it; through the
// platform's copy (the ring is in video memory) or the CPU's. False when the
// platform's copy failed (the offset moves all the same); the caller logs it
// in its own words.
[[nodiscard]] bool BdgRingWrite(BdgRing ring, const u8* data, u32 count, bool throughPlatform);
