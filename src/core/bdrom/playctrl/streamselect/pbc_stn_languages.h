// The text-subtitle language capability table of PSR 48 to 61: which bit of
// which register says that the player can render subtitles in a language.
//
// Bit order: position k (0 to 31) within a register is the mask 1 << (31 - k),
// counted from the top. The reason: the application's capability load writes
// 0x20000 into PSR 51 to announce English, and "eng" is position 14 of PSR 51;
// only the count from the top makes that value mean "eng". The alternative,
// counting from the bottom as PSR 30's character-code bits are (position 14 =
// 0x4000), would turn 0x20000 into the code at table index 113, and English
// subtitles would never be renderable on the default capabilities.
#pragma once

#include "util/types.h"

inline constexpr u32 kPbcStnLanguageCount = 430;
inline constexpr u32 kPbcStnFirstLanguagePsr = 48;
inline constexpr u32 kPbcStnLanguagePsrCount = 14;  // PSR 48 to 61

// The table's index of a three-letter code, or -1 when the table lacks it.
int PbcStnLanguageIndex(const char code[3]);

// The register of table index `index` and its mask there.
inline u32 PbcStnLanguagePsr(u32 index) { return kPbcStnFirstLanguagePsr + index / 32; }
inline u32 PbcStnLanguageMask(u32 index) { return 1u << (31 - index % 32); }
