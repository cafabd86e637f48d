// Thumbnail requests of the application interface. The answer comes later
// as a status event carrying the caller's value.
#pragma once

#include <cstdint>

#include "util/types.h"

u32 VrmAppRequestProgramThumbnail(u32 program, uintptr_t cap1, u32 cap2, u32 cap3, u32 cap4,
                                  uintptr_t caller);
u32 VrmAppRequestPlaylistThumbnail(u32 playlist, uintptr_t cap1, u32 cap2, u32 cap3, u32 cap4,
                                   uintptr_t caller);
