#include <algorithm>

#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "mplsLoadPlayList_STN_table";
// Playlists before these versions have no secondary audio, no secondary
// video and PiP PG/textST, and an older primary-video layout.
constexpr i32 kVersionSecondaryAudio = 90;
constexpr i32 kVersionSecondaryVideo = 96;
constexpr i32 kVersionCurrentLayout = 95;
// The smallest on-disc size of one entry of each kind: a count is checked
// against the bytes present before its array is allocated.
constexpr std::size_t kEntryBytes = 16;
constexpr std::size_t kSecondaryAudioBytes = kEntryBytes + 2;
constexpr std::size_t kSecondaryVideoBytes = kEntryBytes + 4;

DbResult loadStream(ByteReader& in, tagSTREAM_ENTRY_db& entry, tagSTREAM_ATTRIBUTES_db& attributes) {
    const DbResult rc = mplsLoadStreamEntry(in, entry);
    return rc != DbResult::Ok ? rc : mplsLoadStreamAttributes(in, attributes);
}

// A count byte, a reserved byte, the references and a filler byte after an
// odd count.
DbResult loadReferences(ByteReader& in, u8& count, u8 (&refs)[MPLS_MAX_STREAM_REFS]) {
    const u8 n = in.be8();
    in.skip(1);
    if (!in.ok()) {
        bdmvLogReadFailed(kFn, __LINE__);
        return DbResult::Io;
    }
    if (n > MPLS_MAX_STREAM_REFS) {
        AppLog("%s:%u - %u stream references, the table holds %u!\n", kFn, __LINE__, n, MPLS_MAX_STREAM_REFS);
        return DbResult::Format;
    }
    const std::span<const u8> bytes = in.bytes(n);
    if (n % 2) in.skip(1);
    if (!in.ok()) {
        bdmvLogReadFailed(kFn, __LINE__);
        return DbResult::Io;
    }
    std::copy(bytes.begin(), bytes.end(), refs);
    count = n;
    return DbResult::Ok;
}

template <class T, class ReadOne>
DbResult loadArray(ByteReader& in, T*& array, std::size_t count, std::size_t minBytes, ReadOne readOne) {
    if (in.left() / minBytes < count) {
        bdmvLogReadFailed(kFn, __LINE__);
        return DbResult::Io;
    }
    if (!mplsAllocArray(array, count)) {
        bdmvLogAllocFailed(kFn, __LINE__);
        return DbResult::NoTable;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (const DbResult rc = readOne(array[i]); rc != DbResult::Ok) return rc;
    return DbResult::Ok;
}

DbResult loadPlain(ByteReader& in, tagSTN_ENTRY_db*& array, std::size_t count) {
    return loadArray(in, array, count, kEntryBytes,
                     [&](tagSTN_ENTRY_db& e) { return loadStream(in, e.stream_entry, e.stream_attributes); });
}

DbResult loadSecondaryAudio(ByteReader& in, tagSEC_AUDIO_ENTRY_db& e) {
    const DbResult rc = loadStream(in, e.stream_entry, e.stream_attributes);
    return rc != DbResult::Ok
               ? rc
               : loadReferences(in, e.number_of_primary_audio_ref_entries, e.primary_audio_stream_id_ref);
}

DbResult loadSecondaryVideo(ByteReader& in, tagSEC_VIDEO_ENTRY_db& e) {
    DbResult rc = loadStream(in, e.stream_entry, e.stream_attributes);
    if (rc != DbResult::Ok) return rc;
    if (e.stream_entry.stream_type == 3 && (EnvIsSet("SPOOF_SUBPATH_6") || EnvIsSet("SPOOF_SUBPATH_5"))) {
        AppLog("!!! SPOOFING SECONDARY VIDEO STREAM ENTRY TYPE 2 !!!");
        e.stream_entry.stream_type = 2;
    }
    rc = loadReferences(in, e.number_of_secondary_audio_ref_entries, e.secondary_audio_stream_id_ref);
    if (rc != DbResult::Ok) return rc;
    return loadReferences(in, e.number_of_PiP_PG_textST_ref_entries, e.PiP_PG_textST_stream_id_ref);
}

DbResult loadEntries(ByteReader& in, i32 version, tagSTN_TABLE_db& t) {
    DbResult rc = loadPlain(in, t.primary_video, t.number_of_primary_video_stream_entries);
    if (rc != DbResult::Ok) return rc;
    // Older playlists overlap the next entries with the table's last two bytes.
    if (version < kVersionCurrentLayout && !in.seek(in.pos() - 2)) return DbResult::Io;
    rc = loadPlain(in, t.primary_audio, t.number_of_primary_audio_stream_entries);
    if (rc != DbResult::Ok) return rc;
    rc = loadPlain(
        in, t.PG_textST,
        std::size_t{t.number_of_PG_textST_stream_entries} + t.number_of_PiP_PG_textST_stream_entries);
    if (rc != DbResult::Ok) return rc;
    rc = loadPlain(in, t.IG, t.number_of_IG_stream_entries);
    if (rc != DbResult::Ok) return rc;
    rc = loadArray(in, t.secondary_audio, t.number_of_secondary_audio_stream_entries, kSecondaryAudioBytes,
                   [&](tagSEC_AUDIO_ENTRY_db& e) { return loadSecondaryAudio(in, e); });
    if (rc != DbResult::Ok || version < kVersionCurrentLayout) return rc;
    return loadArray(in, t.secondary_video, t.number_of_secondary_video_stream_entries, kSecondaryVideoBytes,
                     [&](tagSEC_VIDEO_ENTRY_db& e) { return loadSecondaryVideo(in, e); });
}

}  // namespace

DbResult mplsLoadPlayList_STN_table(ByteReader& in, i32 version, tagSTN_TABLE_db& out) {
    tagSTN_TABLE_db t{};
    in.skip(4);
    t.number_of_primary_video_stream_entries = in.be8();
    t.number_of_primary_audio_stream_entries = in.be8();
    t.number_of_PG_textST_stream_entries = in.be8();
    t.number_of_IG_stream_entries = in.be8();
    const u8 secondaryAudio = in.be8();
    const u8 secondaryVideo = in.be8();
    const u8 pipPgTextST = in.be8();
    in.skip(5);
    if (!in.ok()) {
        bdmvLogReadFailed(kFn, __LINE__);
        return DbResult::Io;
    }
    if (version >= kVersionSecondaryAudio) t.number_of_secondary_audio_stream_entries = secondaryAudio;
    if (version >= kVersionSecondaryVideo) {
        t.number_of_secondary_video_stream_entries = secondaryVideo;
        t.number_of_PiP_PG_textST_stream_entries = pipPgTextST;
    }
    if (const DbResult rc = loadEntries(in, version, t); rc != DbResult::Ok) {
        mplsUnloadStnTable(t);
        return rc;
    }
    mplsUnloadStnTable(out);
    out = t;
    return DbResult::Ok;
}
