// The header parser's view of the push device's ring: the pushed chunks in
// slot order as one run of bytes, read, sought and bounded from a read
// position. Every offset is checked against the sum of the slot sizes, in 64
// bits, so no read leaves the slots whatever the parser asks for. A slot
// with a size but no data (never one of the device's) ends a read there.
#pragma once

#include <cstring>

#include "util/types.h"

namespace playback_ring {

struct View {
    void* const* data;  // `slots` pointers
    const u32* sizes;   // `slots` sizes, 0 a free slot
    u32 slots;
    u64* position;  // the read position
};

inline u64 Total(const View& v) {
    u64 sum = 0;
    for (u32 i = 0; i < v.slots; ++i) sum += v.sizes[i];
    return sum;
}

// first = the read position, last = the sum of the sizes. Answers 0.
inline int Bounds(const View& v, i64* first, i64* last) {
    *first = static_cast<i64>(*v.position);
    *last = static_cast<i64>(Total(v));
    return 0;
}

// The new position, or -1 (the position unchanged) for one outside the run.
inline i64 Seek(const View& v, i64 offset) {
    if (offset < 0 || static_cast<u64>(offset) > Total(v)) return -1;
    *v.position = static_cast<u64>(offset);
    return offset;
}

// Bytes read, at most `size` and what is left after the position; *short
// tells whether fewer than asked were left.
inline u32 Read(const View& v, void* buffer, u32 size, bool* shortRead = nullptr) {
    const u64 total = Total(v);
    const u64 available = *v.position < total ? total - *v.position : 0;
    u64 want = size;
    if (shortRead) *shortRead = want > available;
    if (want > available) want = available;
    u8* to = static_cast<u8*>(buffer);
    u64 read = 0;
    u64 end = 0;  // the running end of the slots seen so far
    for (u32 i = 0; i < v.slots && read < want; ++i) {
        const u64 start = end;
        end += v.sizes[i];
        if (*v.position >= end) continue;
        if (!v.data[i]) break;  // a hole: nothing after it follows on
        const u64 from = *v.position - start;
        u64 n = end - *v.position;
        if (n > want - read) n = want - read;
        std::memcpy(to + read, static_cast<const u8*>(v.data[i]) + from, static_cast<size_t>(n));
        read += n;
        *v.position += n;
    }
    return static_cast<u32>(read);
}

}  // namespace playback_ring
