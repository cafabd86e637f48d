// A playlist file and its BACKUP twin. Byte 0 picks the disc switches the
// reader honours (bit 0 panasonic_3d_workaround, bit 1 disney_3d_workaround,
// bit 2 SPOOF_SUBPATH_5, bit 3 SPOOF_SUBPATH_6, bits 4-7 the MISAUTHORED
// number's choice); bytes 1-2 say where the rest is split between the main
// file and the twin (0xFFFF: no twin). The PlayItem count that the titles'
// chapter queries read without a load must be the one a load of the same
// pair keeps: the count's own header reader takes the twin exactly where the
// load does.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "quiet_log.h"
#include "util/env.h"

namespace {

// Every touch function folds the fields it reads into this one variable. Because it is volatile,
// the compiler has to keep those reads, so a count that runs past its array or a bad pointer shows
// up as a faulting read.
volatile u32 sink = 0;

void touch(const tagSTREAM_ENTRY_db& e) { sink = sink + e.stream_type + e.ref_to_SubPath_id + e.stream_PID; }
void touch(const tagSTREAM_ATTRIBUTES_db& a) { sink = sink + a.stream_coding_type + a.attr.bytes[4]; }

// Walks each stream list up to the table's own count, so a count larger than what the loader
// stored makes the walk leave the array.
void touchStn(const tagSTN_TABLE_db& t) {
    const auto plain = [](const tagSTN_ENTRY_db* e, unsigned n) {
        for (unsigned k = 0; k < n; ++k) touch(e[k].stream_entry), touch(e[k].stream_attributes);
    };
    plain(t.primary_video, t.number_of_primary_video_stream_entries);
    plain(t.primary_audio, t.number_of_primary_audio_stream_entries);
    // The PiP entries lie directly behind the ordinary ones in the same array, so the bound is the
    // sum of both counts: 2 ordinary and 1 PiP read indexes 0 to 2.
    plain(t.PG_textST, t.number_of_PG_textST_stream_entries + t.number_of_PiP_PG_textST_stream_entries);
    plain(t.IG, t.number_of_IG_stream_entries);
    for (unsigned k = 0; k < t.number_of_secondary_audio_stream_entries; ++k) {
        const tagSEC_AUDIO_ENTRY_db& a = t.secondary_audio[k];
        touch(a.stream_entry);
        for (unsigned r = 0; r < a.number_of_primary_audio_ref_entries; ++r)
            sink = sink + a.primary_audio_stream_id_ref[r];
    }
    for (unsigned k = 0; k < t.number_of_secondary_video_stream_entries; ++k) {
        const tagSEC_VIDEO_ENTRY_db& v = t.secondary_video[k];
        touch(v.stream_entry);
        for (unsigned r = 0; r < v.number_of_secondary_audio_ref_entries; ++r)
            sink = sink + v.secondary_audio_stream_id_ref[r];
        for (unsigned r = 0; r < v.number_of_PiP_PG_textST_ref_entries; ++r)
            sink = sink + v.PiP_PG_textST_stream_id_ref[r];
    }
}

void touchSubPath(const tagSUBPATH_db& s) {
    for (unsigned k = 0; k < s.number_of_SubPlayItems; ++k) {
        const tagSUBPLAYITEM_db& i = s.SubPlayItem[k];
        sink = sink + i.sync_PlayItem_id + static_cast<u8>(i.Clip_Information_file_name[4]);
        // The count includes the first clip, which is held in the SubPlayItem itself, so
        // clip_entry starts with the second: a count of 3 reads clip_entry[0] and [1], and 0 or 1
        // reads none.
        for (unsigned c = 1; c < i.number_of_Clip_entries; ++c)
            sink = sink + i.clip_entry[c - 1].ref_to_STC_id;
    }
}

void touchExtension() {
    // Each extension block is optional here: its pointer is followed only when the getter returned
    // 0.
    tagPIP_METADATA_db* pip = nullptr;
    if (MPLSGetPipMetadata(&pip) == 0)
        for (unsigned b = 0; b < pip->number_of_metadata_block_entries; ++b) {
            sink = sink + pip->header[b].metadata_block_data_start_address;
            for (unsigned e = 0; e < pip->block[b].number_of_pip_metadata_entries; ++e)
                sink = sink + pip->block[b].entry[e].pip_horizontal_position;
        }
    tagSTN_TABLE_SS_db* ss = nullptr;
    if (MPLSGetStnTableSS(&ss) == 0)
        for (unsigned k = 0; k < ss->number_of_entries; ++k) {
            const tagSTN_TABLE_SS_ENTRY_db& e = ss->entry[k];
            for (unsigned v = 0; v < e.number_of_primary_video_stream_entries; ++v)
                touch(e.dependent_view_video[v].stream_entry);
            for (unsigned p = 0; p < e.number_of_PG_textST_stream_entries; ++p) {
                const tagSS_PG_ENTRY_db& pg = e.PG_textST[p];
                // Each flag vouches for its own pointer, so a set flag with a null pointer would
                // crash here.
                if (pg.is_SS_PG) touch(pg.SS_PG->right);
                if (pg.is_top_AS_PG) touch(pg.top_AS_PG->stream_entry);
                if (pg.is_bottom_AS_PG) touch(pg.bottom_AS_PG->stream_entry);
            }
            for (unsigned i = 0; i < e.number_of_IG_stream_entries; ++i)
                if (e.IG[i].is_SS_IG) touch(e.IG[i].SS_IG->left);
        }
    tagACTIVE_VIDEO_WINDOW_db* w = nullptr;
    if (MPLSGetActiveVideoWindow(&w) == 0) sink = sink + w->bytes[3];
}

// The environment outlives a single input, so each switch is either set or removed every time;
// otherwise one input's result would depend on those run before it.
void setSwitches(u8 bits) {
    const auto set = [](const char* name, bool on) { (void)(on ? EnvSet(name, "y") : EnvUnset(name)); };
    set("panasonic_3d_workaround", bits & 1);
    set("disney_3d_workaround", bits & 2);
    set("SPOOF_SUBPATH_5", bits & 4);
    set("SPOOF_SUBPATH_6", bits & 8);
    static constexpr const char* kNumbers[] = {"0", "4", "13", "32", "37"};
    (void)EnvSet("MISAUTHORED", kNumbers[(bits >> 4) % 5]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 3) return 0;
    setSwitches(data[0]);
    const std::size_t split = static_cast<std::size_t>(data[1] << 8 | data[2]);
    const std::span<const u8> input(data + 3, size - 3);
    std::span<const u8> main = input, twin;
    // A split beyond the input leaves everything in the main file. A split of 0 empties the main
    // file, and one equal to the input's size leaves the twin empty.
    if (split != 0xFFFF && split <= input.size()) {
        main = input.first(split);
        twin = input.subspan(split);
    }
    // Once this succeeds there is no early return, so the delete at the end is always reached and
    // the next input starts with its own create.
    if (MPLSCreate() != 0) return 0;
    // The number picks the playlists that the disc workarounds look for.
    static constexpr unsigned long kPlaylists[] = {1, 2, 8, 705};
    // The index reuses the two bits that drive the 3D workarounds, so playlist and switches vary
    // together: 705 is loaded only with both on, 1 only with both off.
    const bool loaded = MPLSLoadFromBytes(kPlaylists[data[0] & 3], main, twin) == 0;

    u16 items = 0;
    const bool held = MPLSGetNumberOfPlayItems(&items) == 0;
    // An empty twin is passed on as no twin at all.
    BdmvFilePair pair = BdmvFilePair::fromBytes(main, twin.empty() ? std::nullopt : std::optional{twin});
    u16 counted = 0;
    // The counts are compared only after a successful load; a count that succeeds where the load
    // failed is accepted.
    const bool count = pair.open(BdmvTwinOpen::Eager) && mplsCountPlayItems(pair, counted) == DbResult::Ok;
    // The workarounds change no PlayItem count (the SPOOF switches add SubPaths only).
    if (loaded && (!held || !count || counted != items)) __builtin_trap();
    if (held)
        for (u32 n = 0; n < items; ++n) {
            tagPLAYITEM_db* p = nullptr;
            if (MPLSGetPlayItem(static_cast<u16>(n), &p) != 0 || !p) continue;
            // As with clips, the count includes the PlayItem's own first angle: 3 angles read
            // angle[0] and [1].
            for (unsigned a = 1; a < p->number_of_angles; ++a) sink = sink + p->angle[a - 1].ref_to_STC_id;
            touchStn(p->STN_table);
        }
    u16 paths = 0;
    // The getter takes an 8-bit index, so the walk stops after 255; a higher one would wrap round
    // and read the first SubPaths again.
    if (MPLSGetNumberOfSubPaths(&paths) == 0)
        for (u32 n = 0; n < paths && n <= 0xFF; ++n) {
            tagSUBPATH_db* s = nullptr;
            if (MPLSGetSubPath(static_cast<u8>(n), &s) == 0) touchSubPath(*s);
        }
    tagPLAYLISTMARK_db* marks = nullptr;
    if (MPLSGetPlayMark(&marks) == 0)
        for (unsigned m = 0; m < marks->number_of_PlayList_marks; ++m) sink = sink + marks->mark[m].duration;
    touchExtension();
    (void)MPLSDelete();
    return 0;
}
