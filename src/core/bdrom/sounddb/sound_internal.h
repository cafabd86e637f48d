// Inside the sound database: the handle and the index reader that the load
// and the parse share.
#pragma once

#include <span>

#include "bdmv/bdmv_common/bdmv_common.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "util/types.h"

extern tagSOUNDDB_db* hSoundDB;

inline constexpr std::size_t kSoundHeaderBytes = 16;  // type, version, two start addresses
inline constexpr std::size_t kSoundIndexLengthAt = 40;
inline constexpr std::size_t kSoundCountAt = 45;
inline constexpr std::size_t kSoundEntriesAt = 46;
inline constexpr std::size_t kSoundEntryBytes = 10;

// Whose lines a reading logs: the load's or the parse's.
enum class SoundReader { Load, Parse };
const char* soundReaderName(SoundReader who);

// The sound index read from a file or image.
struct SoundIndex {
    tagSOUNDDB_db record{};  // tables allocated (null for no sounds), sound_data null
    u32 data_size = 0;       // the end of the last entry's samples
};

// Reads the header and the sound index into `out`, checking that every
// entry's samples lie inside the sound data. The type indicator and version
// are copied into `seen` as soon as they are read, also when the check then
// refuses them. On failure nothing stays allocated.
[[nodiscard]] DbResult soundReadIndex(std::span<const u8> file, SoundReader who, tagSOUNDDB_db& seen,
                                      SoundIndex& out);
// Frees the two tables and forgets the sounds.
void soundFreeTables(tagSOUNDDB_db& record);
