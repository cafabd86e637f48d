// How the facade's getters hand the navigator a directory and playlist
// together, or a record, in NavGet's one parameter word.
#pragma once

#include <cstdint>

#include "util/types.h"

// The directory number (low 8 bits) above the playlist number.
constexpr uintptr_t FacadePacked(u8 directory, u32 playlist) {
    return static_cast<uintptr_t>(static_cast<u32>(directory) << 16 | playlist);
}

// The parameter word is pointer-wide, so a record travels as its address.
template <class Record>
uintptr_t FacadeAddress(const Record& record) {
    return reinterpret_cast<uintptr_t>(&record);
}
