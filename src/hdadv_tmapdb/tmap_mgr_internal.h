// Inside the time-map store: the manager record, its arena and the file
// loader it calls.
#pragma once

#include <array>
#include <type_traits>

#include "hdadv_tmapdb/hdadv_tmapdb.h"

inline constexpr std::size_t kTmapAlign = 8;

struct tagTMAP_MGR {
    std::array<tagTMAP_DATABASE*, kTmapMaxEntries> entries;
    u32 count;
    u8* arena;
    std::size_t fill;
    u32 generation;  // moves on at each unload, so that a bound TmapDb sees its map is gone
};

extern tagTMAP_MGR* hTmapMgr;

// Bytes the arena can still hand out in one block.
std::size_t tmapinfoRoom();
// n bytes from the arena, aligned and cleared; null (logged) when the block
// would reach the arena's end.
void* tmapinfoGetBuffer(std::size_t n);

template <class T>
T* tmapinfoGetTable(std::size_t count) {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= kTmapAlign);
    return static_cast<T*>(tmapinfoGetBuffer(sizeof(T) * count));
}

// Fills `entry` (cut and named already) from the file or its .BUP twin: 0, -1
// arena full, -3 file errors.
[[nodiscard]] int tmapLoadFile(tagTMAP_DATABASE& entry);
