// The host's index-style settings turned into the codes the player status
// registers hold: languages (three lower-case letters), countries (two
// upper-case letters) and parental levels.
#pragma once

#include "util/types.h"

namespace bdromapp {

// The "no language" code.
inline constexpr u32 kNoLanguage = 0xFFFFFF;

// First letter in bits 16-23; kNoLanguage for an empty entry and for every
// index past the table.
u32 LanguageCode(u8 index);
// First letter in bits 8-15; an index no entry holds gives the first entry's
// two blanks.
u32 CountryCode(u8 index);
u32 ParentalLevel(u8 index);

}  // namespace bdromapp
