#include <algorithm>

#include "core/bdrom/indexdb/index_internal.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

// Object types and playback types as the file writes them.
constexpr u8 kFileHdmv = 1;
constexpr u8 kFileBdj = 2;
constexpr u8 kFileBdjMovie = 2;
constexpr u8 kFileBdjInteractive = 3;

// One 12-byte entry, cut into its fields.
struct ObjectEntry {
    u8 objectType;             // bits 7-6 of byte 0
    u8 accessType;             // bits 5-4 of byte 0
    u8 playbackType;           // bits 7-6 of byte 4
    u16 mobjId;                // bytes 6-7
    std::span<const u8> name;  // bytes 6-10
};

bool readEntry(ByteReader& in, ObjectEntry& out) {
    const std::span<const u8> raw = in.bytes(kIndexObjectBytes);
    if (!in.ok()) return false;
    out = {.objectType = static_cast<u8>(raw[0] >> 6),
           .accessType = static_cast<u8>(raw[0] >> 4 & 3),
           .playbackType = static_cast<u8>(raw[4] >> 6),
           .mobjId = static_cast<u16>(raw[6] << 8 | raw[7]),
           .name = raw.subspan(6, 5)};
    return true;
}

tagINDEX_OBJECT_db hdmvObject(const ObjectEntry& e, u32 playbackType) {
    tagINDEX_OBJECT_db o{};
    o.object_type = INDEX_OBJECT_HDMV;
    o.mobj_id = e.mobjId;
    o.playback_type = playbackType;
    return o;
}

tagINDEX_OBJECT_db bdjObject(const ObjectEntry& e, u32 playbackType) {
    tagINDEX_OBJECT_db o{};
    o.object_type = INDEX_OBJECT_BDJ;
    std::copy(e.name.begin(), e.name.end(), o.bdjo_name);
    o.playback_type = playbackType;
    return o;
}

DbResult loadFirstPlay(ByteReader& in, tagINDEX_OBJECT_db& out) {
    ObjectEntry e{};
    if (!readEntry(in, e)) {
        AppLog("indexLoadIndexes_FirstPlay: Failed to read first play obj type!");
        return DbResult::Io;
    }
    if (e.objectType == kFileHdmv) {
        // An entry that names no movie object is taken whatever its playback type says.
        if (e.mobjId != INDEX_NO_MOVIE_OBJECT && e.playbackType > 1) {
            AppLog("indexLoadIndexes_FirstPlay: Invalid HDMV title playback type!");
            return DbResult::Format;
        }
        out = hdmvObject(e, e.playbackType);
        return DbResult::Ok;
    }
    if (e.objectType == kFileBdj) {
        if (e.playbackType != kFileBdjMovie && e.playbackType != kFileBdjInteractive) {
            AppLog("indexLoadIndexes_FirstPlay: Invalid BDJ title playback type!");
            return DbResult::Format;
        }
        out = bdjObject(e, e.playbackType == kFileBdjInteractive ? 1 : 0);
        return DbResult::Ok;
    }
    AppLog("indexLoadIndexes_FirstPlay: Invalid first play obj type!");
    return DbResult::Format;
}

// The Top Menu must be interactive.
DbResult loadTopMenu(ByteReader& in, tagINDEX_OBJECT_db& out) {
    ObjectEntry e{};
    if (!readEntry(in, e)) {
        AppLog("indexLoadIndexes_TopMenu: Failed to read top menu obj type!");
        return DbResult::Io;
    }
    if (e.objectType == kFileHdmv) {
        if (e.mobjId == INDEX_NO_MOVIE_OBJECT) {
            out = hdmvObject(e, e.playbackType);
            return DbResult::Ok;
        }
        if (e.playbackType != 1) {
            AppLog("indexLoadIndexes_TopMenu: Invalid HDMV title playback type!");
            return DbResult::Format;
        }
        out = hdmvObject(e, 1);
        return DbResult::Ok;
    }
    if (e.objectType == kFileBdj) {
        if (e.playbackType != kFileBdjInteractive) {
            AppLog("indexLoadIndexes_TopMenu: Invalid BDJ title playback type!");
            return DbResult::Format;
        }
        out = bdjObject(e, 1);
        return DbResult::Ok;
    }
    AppLog("indexLoadIndexes_TopMenu: Invalid top menu obj type!");
    return DbResult::Format;
}

DbResult loadTitle(ByteReader& in, tagINDEX_OBJECT_db& out) {
    ObjectEntry e{};
    if (!readEntry(in, e)) {
        AppLog("IndexLoad: Failed to read title obj type!");
        return DbResult::Io;
    }
    static constexpr u32 kAccessType[4] = {0, 0xFFFFFFFF, 1, 2};  // file bits 01 are refused
    const u32 access = kAccessType[e.accessType];
    if (access == 0xFFFFFFFF) {
        AppLog("IndexLoad: Invalid title acess type!");
        return DbResult::Format;
    }
    tagINDEX_OBJECT_db o{};
    if (e.objectType == kFileHdmv) {
        if (e.playbackType > 1) {
            AppLog("IndexLoad: Invalid HDMV title playback type!");
            return DbResult::Format;
        }
        o = hdmvObject(e, e.playbackType);
    } else if (e.objectType == kFileBdj) {
        if (e.playbackType != kFileBdjMovie && e.playbackType != kFileBdjInteractive) {
            AppLog("IndexLoad: Invalid BDJ title playback type!");
            return DbResult::Format;
        }
        o = bdjObject(e, e.playbackType == kFileBdjInteractive ? 1 : 0);
    } else {
        AppLog("IndexLoad: Invalid title obj type!");
        return DbResult::Format;
    }
    o.access_type = access;
    out = o;
    return DbResult::Ok;
}

}  // namespace

DbResult indexLoadIndexes(std::span<const u8> file, u32 start, IndexIndexes& out) {
    ByteReader in{file};
    if (!in.seek(start)) {
        AppLog("indexLoadIndexes:  Failed to seek in file!");
        return DbResult::Io;
    }
    in.skip(4);  // the section length: what each entry needs is checked as it is read

    IndexIndexes fresh{};
    DbResult rc = loadFirstPlay(in, fresh.FirstPlayback);
    if (rc != DbResult::Ok) {
        AppLog("indexLoadIndexes: Failed to load first play!");
        return rc;
    }
    rc = loadTopMenu(in, fresh.TopMenu);
    if (rc != DbResult::Ok) {
        AppLog("indexLoadIndexes: Failed to load top menu!");
        return rc;
    }
    const u16 count = in.be16();
    if (!in.ok()) {
        AppLog("IndexLoad: Failed to read number of titles!");
        return DbResult::Io;
    }
    if (count > INDEX_MAX_TITLES) {
        AppLog("IndexLoad: Invalid number of titles %u (at most %u)!", static_cast<unsigned>(count),
               static_cast<unsigned>(INDEX_MAX_TITLES));
        return DbResult::Format;
    }
    for (u16 i = 0; i < count; ++i) {
        rc = loadTitle(in, fresh.Title[i]);
        if (rc != DbResult::Ok) {
            AppLog("indexLoadIndexes: Failed to load title!");
            return rc;
        }
    }
    fresh.number_of_Titles = count;
    out = fresh;
    return DbResult::Ok;
}
