#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "mplsLoadStnTableSS";
constexpr std::size_t kVideoEntryBytes = 18;
constexpr std::size_t kPgEntryBytes = 2;
constexpr std::size_t kIgEntryBytes = 4;
// Some early stereoscopic discs put six more bytes behind the stream entries
// of each PG record.
constexpr std::size_t kPanasonicPgPadding = 6;

struct Switches {
    bool panasonic = false;
    bool disney = false;
};

DbResult readFailed(unsigned line) {
    AppLog("%s:%u - Read Failed!\n", kFn, line);
    return DbResult::Io;
}

DbResult allocFailed(unsigned line) {
    AppLog("%s:%u - Allocation Failed!\n", kFn, line);
    return DbResult::NoTable;
}

template <class T>
DbResult allocEntries(ByteReader& in, T*& array, std::size_t count, std::size_t minBytes) {
    if (in.left() / minBytes < count) return readFailed(__LINE__);
    return mplsAllocArray(array, count) ? DbResult::Ok : allocFailed(__LINE__);
}

// The second byte of a two-byte field.
u8 secondByte(ByteReader& in) {
    in.skip(1);
    return in.be8();
}

DbResult loadPair(ByteReader& in, tagSS_STREAM_PAIR_db*& out, bool panasonic) {
    if (!mplsAllocArray(out, 1)) return allocFailed(__LINE__);
    if (mplsLoadStreamEntry(in, out->left) != DbResult::Ok ||
        mplsLoadStreamEntry(in, out->right) != DbResult::Ok)
        return DbResult::Io;
    if (panasonic) in.skip(kPanasonicPgPadding);
    out->SS_offset_sequence_id_ref = secondByte(in);
    return in.ok() ? DbResult::Ok : readFailed(__LINE__);
}

DbResult loadAlternative(ByteReader& in, tagSS_AS_STREAM_db*& out, bool panasonic) {
    if (!mplsAllocArray(out, 1)) return allocFailed(__LINE__);
    if (mplsLoadStreamEntry(in, out->stream_entry) != DbResult::Ok) return DbResult::Io;
    if (panasonic) in.skip(kPanasonicPgPadding);
    out->offset_sequence_id_ref = secondByte(in);
    return in.ok() ? DbResult::Ok : readFailed(__LINE__);
}

DbResult loadVideo(ByteReader& in, tagSTN_TABLE_SS_ENTRY_db& e) {
    if (const DbResult rc = allocEntries(in, e.dependent_view_video, e.number_of_primary_video_stream_entries,
                                         kVideoEntryBytes);
        rc != DbResult::Ok)
        return rc;
    for (tagSS_VIDEO_ENTRY_db& v :
         std::span(e.dependent_view_video, e.number_of_primary_video_stream_entries)) {
        if (mplsLoadStreamEntry(in, v.stream_entry) != DbResult::Ok ||
            mplsLoadStreamAttributes(in, v.stream_attributes) != DbResult::Ok)
            return DbResult::Io;
        v.number_of_offset_sequences = secondByte(in) & 0x3F;
        if (!in.ok()) return readFailed(__LINE__);
    }
    return DbResult::Ok;
}

DbResult loadPg(ByteReader& in, tagSTN_TABLE_SS_ENTRY_db& e, const Switches& sw) {
    if (const DbResult rc =
            allocEntries(in, e.PG_textST, e.number_of_PG_textST_stream_entries, kPgEntryBytes);
        rc != DbResult::Ok)
        return rc;
    for (tagSS_PG_ENTRY_db& pg : std::span(e.PG_textST, e.number_of_PG_textST_stream_entries)) {
        pg.PG_textST_offset_sequence_id_ref = in.be8();
        const u8 flags = in.be8();
        if (!in.ok()) return readFailed(__LINE__);
        pg.flag = flags >> 3 & 1;
        pg.is_SS_PG = flags >> 2 & 1;
        pg.is_top_AS_PG = flags >> 1 & 1;
        pg.is_bottom_AS_PG = flags & 1;
        DbResult rc = DbResult::Ok;
        if (pg.is_SS_PG) rc = loadPair(in, pg.SS_PG, sw.panasonic);
        if (rc == DbResult::Ok && pg.is_top_AS_PG) rc = loadAlternative(in, pg.top_AS_PG, sw.panasonic);
        if (rc == DbResult::Ok && pg.is_bottom_AS_PG) rc = loadAlternative(in, pg.bottom_AS_PG, sw.panasonic);
        if (rc != DbResult::Ok) return rc;
    }
    return DbResult::Ok;
}

DbResult loadIg(ByteReader& in, tagSTN_TABLE_SS_ENTRY_db& e) {
    if (const DbResult rc = allocEntries(in, e.IG, e.number_of_IG_stream_entries, kIgEntryBytes);
        rc != DbResult::Ok)
        return rc;
    const bool fixedOffset = e.Fixed_offset_during_PopUp_flag != 0;
    for (tagSS_IG_ENTRY_db& ig : std::span(e.IG, e.number_of_IG_stream_entries)) {
        const u8 ref = in.be8();
        const u8 offset = in.be8();
        in.skip(1);
        const u8 flags = in.be8();
        if (!in.ok()) return readFailed(__LINE__);
        if (!fixedOffset) ig.IG_offset_sequence_id_ref = ref;
        ig.IG_Plane_offset_direction_during_BB_video = offset >> 7;
        ig.IG_Plane_offset_value_during_BB_video = offset & 0x7F;
        ig.is_SS_IG = flags & 1;
        if (!ig.is_SS_IG) continue;
        if (!mplsAllocArray(ig.SS_IG, 1)) return allocFailed(__LINE__);
        if (mplsLoadStreamEntry(in, ig.SS_IG->left) != DbResult::Ok ||
            mplsLoadStreamEntry(in, ig.SS_IG->right) != DbResult::Ok)
            return DbResult::Io;
        const u8 ssRef = secondByte(in);
        if (!in.ok()) return readFailed(__LINE__);
        if (!fixedOffset) ig.SS_IG->SS_offset_sequence_id_ref = ssRef;
    }
    return DbResult::Ok;
}

DbResult loadTables(std::span<const u8> file, u64 first, const MplsPlayList& playList, const Switches& sw,
                    tagSTN_TABLE_SS_db& table) {
    ByteReader in{file};
    u64 at = first;
    for (u16 k = 0; k < table.number_of_entries; ++k) {
        // Those discs put the tables back to back whatever their lengths say.
        if ((k == 0 || !sw.disney) && !in.seek(at)) {
            AppLog("%s:%u - Failed to seek in file!\n", kFn, __LINE__);
            return DbResult::Io;
        }
        const u16 length = in.be16();
        const u8 flags = in.be8();
        in.skip(1);
        if (!in.ok()) return readFailed(__LINE__);
        at += length + 2u;
        tagSTN_TABLE_SS_ENTRY_db& e = table.entry[k];
        const tagSTN_TABLE_db& stn = playList.PlayItem[k].STN_table;
        e.Fixed_offset_during_PopUp_flag = flags >> 7;
        e.number_of_primary_video_stream_entries = stn.number_of_primary_video_stream_entries;
        e.number_of_PG_textST_stream_entries = stn.number_of_PG_textST_stream_entries;
        e.number_of_IG_stream_entries = stn.number_of_IG_stream_entries;
        DbResult rc = loadVideo(in, e);
        if (rc == DbResult::Ok) rc = loadPg(in, e, sw);
        if (rc == DbResult::Ok) rc = loadIg(in, e);
        if (rc != DbResult::Ok) return rc;
    }
    return DbResult::Ok;
}

}  // namespace

DbResult mplsLoadStnTableSS(std::span<const u8> file, u64 base, u32 start, const MplsPlayList& playList,
                            tagSTN_TABLE_SS_db& out) {
    mplsUnloadStnTableSS(out);
    if (start == 0) return DbResult::Ok;
    if (playList.number_of_PlayItems == 0 || !playList.PlayItem) {
        AppLog("%s:%u - No Playitems!\n", kFn, __LINE__);
        return DbResult::Fail;
    }
    tagSTN_TABLE_SS_db fresh{};
    if (!mplsAllocArray(fresh.entry, playList.number_of_PlayItems)) return allocFailed(__LINE__);
    fresh.number_of_entries = playList.number_of_PlayItems;
    const Switches sw{.panasonic = EnvIsSet("panasonic_3d_workaround"),
                      .disney = EnvIsSet("disney_3d_workaround")};
    if (const DbResult rc = loadTables(file, base + start, playList, sw, fresh); rc != DbResult::Ok) {
        mplsUnloadStnTableSS(fresh);
        return rc;
    }
    out = fresh;
    return DbResult::Ok;
}
