// Stream numbers of a play item's STN tables to their stream entries.
#include "core/bdrom/playctrl/playlist/pbc_stream_entries.h"

#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"

namespace {

// Entry n (1-based) of an array of STN records of `count` entries.
template <class Entry>
const tagSTREAM_ENTRY_db* Nth(const Entry* entries, u32 count, u32 n) {
    if (!entries || n == 0 || n > count) return nullptr;
    return &entries[n - 1].stream_entry;
}

}  // namespace

const tagSTREAM_ENTRY_db* PbcStreamEntry(const tagPLAYITEM_db& item, u32 kind, u32 stream) {
    const tagSTN_TABLE_db& t = item.STN_table;
    switch (kind) {
        case PBC_KIND_VIDEO:
            return Nth(t.primary_video, t.number_of_primary_video_stream_entries, stream);
        case PBC_KIND_AUDIO:
            return Nth(t.primary_audio, t.number_of_primary_audio_stream_entries, stream);
        case PBC_KIND_PG_TEXTST:
            return Nth(t.PG_textST,
                       u32{t.number_of_PG_textST_stream_entries} + t.number_of_PiP_PG_textST_stream_entries,
                       stream);
        case PBC_KIND_IG:
            return Nth(t.IG, t.number_of_IG_stream_entries, stream);
        case PBC_KIND_SECONDARY_VIDEO:
            return Nth(t.secondary_video, t.number_of_secondary_video_stream_entries, stream);
        case PBC_KIND_SECONDARY_AUDIO:
            return Nth(t.secondary_audio, t.number_of_secondary_audio_stream_entries, stream);
        default:
            return nullptr;
    }
}

const tagSTREAM_ENTRY_db* PbcDependentViewEntry(const tagSTN_TABLE_SS_db& table, u16 playItem, u32 stream) {
    if (!table.entry || playItem >= table.number_of_entries) return nullptr;
    const tagSTN_TABLE_SS_ENTRY_db& e = table.entry[playItem];
    return Nth(e.dependent_view_video, e.number_of_primary_video_stream_entries, stream);
}
