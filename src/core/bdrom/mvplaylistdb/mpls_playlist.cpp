#include <algorithm>

#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr std::size_t kPlayItemBytes = 34;
constexpr std::size_t kAngleBytes = 10;
constexpr std::size_t kSubPathBytes = 10;
constexpr std::size_t kSubPlayItemBytes = 30;
constexpr std::size_t kClipEntryBytes = 10;
// A PlayItem with an empty STN table in the older layout, which ends two
// bytes early.
constexpr std::size_t kPlayItemMinBytes = kPlayItemBytes + 14;

void copyName(std::span<const u8> name, char (&out)[5]) { std::copy(name.begin(), name.end(), out); }

// The angle entries after a multi-angle PlayItem's fixed part.
DbResult loadAngles(ByteReader& in, tagPLAYITEM_db& item) {
    const u8 angles = in.be8();
    const u8 flags = in.be8();
    if (!in.ok()) {
        bdmvLogReadFailed("mplsLoadPlayList_PlayItem", __LINE__);
        return DbResult::Io;
    }
    // Angle 0 is the PlayItem's own clip, so a multi-angle item has at least
    // one angle, and the table holds no more than nine.
    if (angles == 0 || angles > MPLS_MAX_ANGLES) {
        AppLog("mplsLoadPlayList_PlayItem:%u - %u angles, a PlayItem holds 1 to %u!\n", __LINE__, angles,
               MPLS_MAX_ANGLES);
        return DbResult::Format;
    }
    item.number_of_angles = angles;
    item.is_different_audios = flags >> 1 & 1;
    item.is_seamless_angle_change = flags & 1;
    for (tagANGLE_ENTRY_db& angle : std::span(item.angle).first(angles - 1u)) {
        ByteReader b{in.bytes(kAngleBytes)};
        if (!in.ok()) {
            bdmvLogReadFailed("mplsLoadPlayList_PlayItem", __LINE__);
            return DbResult::Io;
        }
        copyName(b.bytes(5), angle.Clip_Information_file_name);
        b.skip(4);  // the codec identifier is not kept
        angle.ref_to_STC_id = b.be8();
    }
    return DbResult::Ok;
}

void spoofSubPathType(u8& type) {
    if (type != 7) return;
    if (EnvIsSet("SPOOF_SUBPATH_6")) {
        AppLog("!!! SPOOFING SUBPATH TYPE 6 !!!");
        type = 6;
    } else if (EnvIsSet("SPOOF_SUBPATH_5")) {
        AppLog("!!! SPOOFING SUBPATH TYPE 5 !!!");
        type = 5;
    }
}

DbResult loadPlayItems(ByteReader& in, i32 version, MplsPlayList& pl, u16 count) {
    if (in.left() / kPlayItemMinBytes < count) {
        bdmvLogReadFailed("mplsLoadPlayList", __LINE__);
        return DbResult::Io;
    }
    if (!mplsAllocArray(pl.PlayItem, count)) {
        bdmvLogAllocFailed("mplsLoadPlayList", __LINE__);
        return DbResult::NoTable;
    }
    pl.number_of_PlayItems = count;
    for (u16 i = 0; i < count; ++i)
        if (const DbResult rc = mplsLoadPlayList_PlayItem(in, version, pl.PlayItem[i]); rc != DbResult::Ok)
            return rc;
    return DbResult::Ok;
}

DbResult loadSubPaths(ByteReader& in, MplsPlayList& pl, u16 count) {
    if (in.left() / kSubPathBytes < count) {
        AppLog("mplsLoadPlayList_SubPath:%u - Read Failed!\n", __LINE__);
        return DbResult::Io;
    }
    if (!mplsAllocArray(pl.SubPath, count)) {
        bdmvLogAllocFailed("mplsLoadPlayList", __LINE__);
        return DbResult::NoTable;
    }
    pl.number_of_SubPaths = count;
    for (u16 i = 0; i < count; ++i) {
        MplsSubPathHeader header{};
        if (!mplsReadSubPathHeader(in, header)) {
            AppLog("mplsLoadPlayList_SubPath:%u - Read Failed!\n", __LINE__);
            return DbResult::Io;
        }
        spoofSubPathType(header.SubPath_type);
        if (const DbResult rc = mplsLoadSubPlayItems(in, header, pl.SubPath[i]); rc != DbResult::Ok)
            return rc;
    }
    return DbResult::Ok;
}

}  // namespace

DbResult mplsLoadPlayList_PlayItem(ByteReader& in, i32 version, tagPLAYITEM_db& out) {
    ByteReader b{in.bytes(kPlayItemBytes)};
    if (!in.ok()) {
        bdmvLogReadFailed("mplsLoadPlayList_PlayItem", __LINE__);
        return DbResult::Io;
    }
    tagPLAYITEM_db item{};
    b.skip(2);  // the length: the parts are read one after another instead
    copyName(b.bytes(5), item.Clip_Information_file_name);
    b.skip(5);  // codec identifier and a reserved byte
    const u8 angleAndConnection = b.be8();
    item.is_multi_angle = angleAndConnection >> 4 & 1;
    item.connection_condition = angleAndConnection & 0x0F;
    item.ref_to_STC_id = b.be8();
    item.IN_time = b.be32();
    item.OUT_time = b.be32();
    item.UO_mask_table = b.be64();
    item.PlayItem_random_access_flag = b.be8() >> 7;
    item.still_mode = b.be8();
    item.still_time = b.be16();
    if (item.is_multi_angle)
        if (const DbResult rc = loadAngles(in, item); rc != DbResult::Ok) return rc;
    if (const DbResult rc = mplsLoadPlayList_STN_table(in, version, item.STN_table); rc != DbResult::Ok)
        return rc;
    out = item;
    return DbResult::Ok;
}

bool mplsReadSubPathHeader(ByteReader& in, MplsSubPathHeader& out) {
    ByteReader b{in.bytes(kSubPathBytes)};
    if (!in.ok()) return false;
    b.skip(5);
    out.SubPath_type = b.be8();
    b.skip(1);
    out.is_repeat_SubPath = b.be8() & 1;
    b.skip(1);
    out.number_of_SubPlayItems = b.be8();
    return true;
}

DbResult mplsLoadSubPlayItems(ByteReader& in, const MplsSubPathHeader& header, tagSUBPATH_db& out) {
    const u8 count = header.number_of_SubPlayItems;
    out.SubPath_type = header.SubPath_type;
    out.is_repeat_SubPath = header.is_repeat_SubPath;
    if (in.left() / kSubPlayItemBytes < count) {
        AppLog("mplsLoadPlayList_SubPlayItem:%u - Read Failed!\n", __LINE__);
        return DbResult::Io;
    }
    if (!mplsAllocArray(out.SubPlayItem, count)) {
        AppLog("%s:%u - Allocation Failed!\n", "mplsLoadPlayList_SubPlayItem", __LINE__);
        return DbResult::NoTable;
    }
    out.number_of_SubPlayItems = count;
    for (u8 i = 0; i < count; ++i)
        if (const DbResult rc = mplsLoadPlayList_SubPlayItem(in, out.SubPlayItem[i]); rc != DbResult::Ok)
            return rc;
    return DbResult::Ok;
}

DbResult mplsLoadPlayList_SubPlayItem(ByteReader& in, tagSUBPLAYITEM_db& out) {
    ByteReader b{in.bytes(kSubPlayItemBytes)};
    if (!in.ok()) {
        AppLog("mplsLoadPlayList_SubPlayItem:%u - Read Failed!\n", __LINE__);
        return DbResult::Io;
    }
    tagSUBPLAYITEM_db item{};
    b.skip(2);
    copyName(b.bytes(5), item.Clip_Information_file_name);
    b.skip(7);  // codec identifier and reserved bytes
    const u8 connectionAndMulti = b.be8();
    item.connection_condition = connectionAndMulti >> 1 & 0x0F;
    item.is_multi_Clip_entries = connectionAndMulti & 1;
    item.ref_to_STC_id = b.be8();
    item.SubPlayItem_IN_time = b.be32();
    item.SubPlayItem_OUT_time = b.be32();
    item.sync_PlayItem_id = b.be16();
    item.sync_start_PTS_of_PlayItem = b.be32();
    if (item.is_multi_Clip_entries) {
        const u8 entries = in.be8();
        in.skip(1);
        if (!in.ok()) {
            bdmvLogReadFailed("mplsLoadPlayList_SubPlayItem", __LINE__);
            return DbResult::Io;
        }
        // The first clip entry is the SubPlayItem's own clip.
        if (entries == 0) {
            AppLog("mplsLoadPlayList_SubPlayItem:%u - 0 clip entries in a multi-clip SubPlayItem!\n",
                   __LINE__);
            return DbResult::Format;
        }
        const std::size_t further = entries - 1u;
        if (in.left() / kClipEntryBytes < further) {
            bdmvLogReadFailed("mplsLoadPlayList_SubPlayItem", __LINE__);
            return DbResult::Io;
        }
        if (!mplsAllocArray(item.clip_entry, further)) {
            AppLog("%s:%u - Allocation Failed!\n", "mplsLoadPlayList_SubPlayItem", __LINE__);
            return DbResult::NoTable;
        }
        for (tagCLIP_ENTRY_db& e : std::span(item.clip_entry, further)) {
            ByteReader c{in.bytes(kClipEntryBytes)};
            copyName(c.bytes(5), e.Clip_Information_file_name);
            c.skip(4);
            e.ref_to_STC_id = c.be8();
        }
        item.number_of_Clip_entries = entries;
    }
    out = item;
    return DbResult::Ok;
}

DbResult mplsLoadPlayList(std::span<const u8> file, u32 start, i32 version, MplsPlayList& out) {
    ByteReader in{file};
    if (!in.seek(start)) {
        bdmvLogSeekFailed(bdmvSourcePath(__FILE__), __LINE__);
        return DbResult::Io;
    }
    in.skip(6);  // length and a reserved word
    const u16 playItems = in.be16();
    const u16 subPaths = in.be16();
    if (!in.ok()) {
        bdmvLogReadFailed("mplsLoadPlayList", __LINE__);
        return DbResult::Io;
    }
    MplsPlayList fresh{};
    DbResult rc = loadPlayItems(in, version, fresh, playItems);
    if (rc == DbResult::Ok) rc = loadSubPaths(in, fresh, subPaths);
    if (rc != DbResult::Ok) {
        mplsUnloadPlayList(fresh);
        return rc;
    }
    mplsUnloadPlayList(out);
    out = fresh;
    return DbResult::Ok;
}
