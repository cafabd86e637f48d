// Inside the index database: the handle and the section readers. Each reader
// parses from the file's bytes, fills its result aside and stores it only on
// success, so a failed attempt leaves its output as it was and the retry from
// the twin starts clean.
#pragma once

#include <span>

#include "bdmv/bdmv_common/bdmv_common.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "util/types.h"

// What the Indexes section holds.
struct IndexIndexes {
    tagINDEX_OBJECT_db FirstPlayback{};
    tagINDEX_OBJECT_db TopMenu{};
    u16 number_of_Titles = 0;
    tagINDEX_OBJECT_db Title[INDEX_MAX_TITLES]{};
};

struct tagINDEX_HANDLE {
    IndexIndexes indexes{};
    tagAPPINFOBDMV_db AppInfoBDMV{};
};

extern tagINDEX_HANDLE* hIndex;

inline constexpr std::size_t kIndexObjectBytes = 12;
inline constexpr std::size_t kIndexAppInfoAt = 44;  // past the AppInfoBDMV length field

[[nodiscard]] DbResult indexLoadIndicator(std::span<const u8> file);
// The Indexes start address after the header; the twin's copy is sought first.
[[nodiscard]] DbResult indexLoadIndexesStart(std::span<const u8> file, BdmvCopy copy, u32& out);
[[nodiscard]] DbResult indexLoadAppInfoBDMV(std::span<const u8> file, tagAPPINFOBDMV_db& out);
[[nodiscard]] DbResult indexLoadIndexes(std::span<const u8> file, u32 start, IndexIndexes& out);
// The whole load over a file pair, into hIndex (which exists).
[[nodiscard]] DbResult indexLoadFiles(BdmvFilePair& files);
