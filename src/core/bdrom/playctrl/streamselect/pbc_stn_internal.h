// What the stream selections share: the entry counts of an STN table, checked
// against its arrays, and the reference lists of the secondary entries,
// checked against the room they have.
#pragma once

#include <algorithm>
#include <cstring>

#include "core/bdrom/playctrl/streamselect/pbc_stn_select.h"

namespace pbcstn {

// An array the table does not hold has no entries, whatever its count says.
inline u32 entries(u8 count, const void* array) { return array ? count : 0; }

inline u32 audioCount(const tagSTN_TABLE_db& t) {
    return entries(t.number_of_primary_audio_stream_entries, t.primary_audio);
}
inline u32 mainSubtitleCount(const tagSTN_TABLE_db& t) {
    return entries(t.number_of_PG_textST_stream_entries, t.PG_textST);
}
inline u32 subtitleCount(const tagSTN_TABLE_db& t) {
    return t.PG_textST ? t.number_of_PG_textST_stream_entries + t.number_of_PiP_PG_textST_stream_entries : 0;
}
inline u32 igCount(const tagSTN_TABLE_db& t) { return entries(t.number_of_IG_stream_entries, t.IG); }
inline u32 secondaryAudioCount(const tagSTN_TABLE_db& t) {
    return entries(t.number_of_secondary_audio_stream_entries, t.secondary_audio);
}
inline u32 secondaryVideoCount(const tagSTN_TABLE_db& t) {
    return entries(t.number_of_secondary_video_stream_entries, t.secondary_video);
}

inline bool inRange(u32 number, u32 count) { return number >= 1 && number <= count; }

// Whether 0-based id is among the first `count` references; a count beyond
// the room of the list reads only the room.
inline bool listed(u32 id, u8 count, const u8 (&refs)[MPLS_MAX_STREAM_REFS]) {
    const u32 n = std::min<u32>(count, MPLS_MAX_STREAM_REFS);
    return std::find(refs, refs + n, id) != refs + n;
}

// A three-byte language code against the low 24 bits of a preference PSR.
inline bool sameLanguage(const char code[3], u32 psr) {
    return static_cast<u8>(code[0]) == (psr >> 16 & 0xFF) && static_cast<u8>(code[1]) == (psr >> 8 & 0xFF) &&
           static_cast<u8>(code[2]) == (psr & 0xFF);
}

inline bool playerHasSecondaryStreams(const tagPBC_STN_PSRS& psrs) {
    const u32 profile = psrs.profile >> 16 & 0xF;
    return profile == 1 || profile == 3;
}

}  // namespace pbcstn
