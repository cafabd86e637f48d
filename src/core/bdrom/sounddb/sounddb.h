// The sound database: the LPCM button and menu sounds of the disc's
// sound.bdmv, its index as two small tables and its samples as one block. The
// same parser reads a sound image in the caller's memory (a BD-J
// application's own sound).
//
// A load or parse is read aside and stored only once it is whole: a failure
// leaves no sounds (never a count without its tables and samples). Every
// sound's samples must lie inside the sound data the file describes (the
// block up to the end of the last entry's samples); a file whose entries
// reach beyond it, or whose sizes overflow 32 bits, is refused, so no query
// can give out memory outside the block.
//
// Results: 0; -1 database not created or already created, no file, memory
// exhausted, or a sound number not below the count; -2 a null output pointer;
// -3 I/O failure or data missing from the file; -4 a wrong type indicator, a
// version below the rule, or entries that do not fit the sound data.
#pragma once

#include "util/types.h"

#ifdef __cplusplus
#include <optional>
#include <span>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    u8 channel_configuration;  // 1 one channel, any other two
    u8 sampling_frequency;
    u8 bits_per_sample;
} tagSOUND_ATTRIBUTES_db;

typedef struct {
    u32 start;   // from the sound data start
    u32 length;  // bytes
} tagSOUND_ADDRESS_db;

// The database's handle, and the caller's record of a parsed image.
typedef struct {
    char type_indicator[4];
    char version_number[4];
    u32 sound_data_start_address;  // file offset of the sound data
    u32 extension_data_start_address;
    u32 sound_index_length;
    u8 number_of_sound_entries;
    tagSOUND_ATTRIBUTES_db* attributes;  // number_of_sound_entries records
    tagSOUND_ADDRESS_db* addresses;      // number_of_sound_entries records
    // Loaded: a block holding the sound data; parsed: into the caller's image.
    u8* sound_data;
} tagSOUNDDB_db;

[[nodiscard]] int SOUNDDBCreate(void);
// Reads "/mnt/cdrom/BDMV/AUXDATA/sound.bdmv" (no BACKUP twin).
[[nodiscard]] int SOUNDDBLoad(void);
[[nodiscard]] int SOUNDDBDelete(void);

[[nodiscard]] int SOUNDDBGetSoundInfo(u8 n, u8 attributes[3]);
[[nodiscard]] int SOUNDDBGetSoundData(u8 n, u8** address, u32* length);

// The caller vouches that `image` holds the header, the index and the samples
// its fields describe; use SOUNDDBParseFromBytes when the length is known.
// The caller frees the record's tables with SOUNDDBParsedFree.
[[nodiscard]] int SOUNDDBParse(u8* image, tagSOUNDDB_db* record);
[[nodiscard]] int SOUNDDBGetParsedSoundInfo(tagSOUNDDB_db* record, u8 n, u8 attributes[3]);
[[nodiscard]] int SOUNDDBGetParsedSoundData(tagSOUNDDB_db* record, u8 n, u8** address, u32* length);
void SOUNDDBParsedFree(tagSOUNDDB_db* record);

#ifdef __cplusplus
}

static_assert(sizeof(tagSOUND_ATTRIBUTES_db) == 3);
static_assert(sizeof(tagSOUND_ADDRESS_db) == 8);

// SOUNDDBParse with the image's length: the index and every sound's samples
// must lie inside it.
[[nodiscard]] int SOUNDDBParseFromBytes(std::span<u8> image, tagSOUNDDB_db* record);
// The load of SOUNDDBLoad over the file's bytes already in memory: nullopt
// stands for a file that does not open. What the fuzz target drives.
[[nodiscard]] int SOUNDDBLoadFromBytes(std::optional<std::span<const u8>> file);
#endif
