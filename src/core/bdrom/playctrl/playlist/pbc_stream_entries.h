// The stream entry behind a stream number of a play item: the one lookup
// that the reader-stream answer, the same-clip test and sub-play-item start
// share, so that every stream number from a register or a command is
// checked against its table in one place.
#pragma once

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"

// Where a stream entry's stream is (stream_type).
inline constexpr u8 kPbcEntryOnPlayItem = 1;    // the play item's clip
inline constexpr u8 kPbcEntryOnSubPath = 2;     // a sub path's own clip
inline constexpr u8 kPbcEntryInMuxSubPath = 3;  // a sub path muxed into the play item's clip

// Sub-path types.
inline constexpr u8 kPbcSubPathSlideshowAudio = 2;
inline constexpr u8 kPbcSubPathIgAsync = 3;
inline constexpr u8 kPbcSubPathTextSubtitle = 4;
inline constexpr u8 kPbcSubPathPipSync = 5;
inline constexpr u8 kPbcSubPathDependentView = 8;
inline constexpr u8 kPbcSubPathIgAsyncSS = 9;

// kind 0 to 5 (PBC_KIND_*): video, audio, PG/TextST (the PG and then the PiP
// PG entries), IG, secondary video, secondary audio. Null for stream 0, a
// number beyond the item's entries of the kind, or another kind.
const tagSTREAM_ENTRY_db* PbcStreamEntry(const tagPLAYITEM_db& item, u32 kind, u32 stream);

// The dependent-view video entry `stream` of a play item in the stereoscopic
// STN table; null when the table has no entry for the item or the stream is
// beyond it.
const tagSTREAM_ENTRY_db* PbcDependentViewEntry(const tagSTN_TABLE_SS_db& table, u16 playItem, u32 stream);
