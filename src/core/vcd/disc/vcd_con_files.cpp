// The Video CD's descriptor files as the navigator keeps them: INFO, ENTRIES,
// LOT, PSD and TRACKS.SVD read from the mounted disc, the few fields the
// navigator computes with put into host order, and the rules that say
// whether the disc plays with playback control.
#include <cstdio>
#include <cstring>
#include <span>

#include "core/vcd/disc/vcd_con.h"
#include "os/os.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace vcd {

namespace {

constexpr u32 kPathBytes = 50;  // the longest, "/mnt/cdrom/svcd /entries.svd", fits well
constexpr u32 kTracksSvdBytes = 2048;
constexpr u32 kIdBytes = 8;

enum class FileRead { Ok, OpenFailed, ReadFailed };

// The whole of `size` bytes or a failure; the file is closed in every case.
FileRead ReadDiscFile(const char* path, u8* buffer, u32 size) {
    u32 file = 0;
    if (OS_FileOpen(path, &file) != 0) return FileRead::OpenFailed;
    const int r = OS_FileRead(file, buffer, size, nullptr);
    (void)OS_FileClose(file);
    // The result is kept across the close, so the file is released on both outcomes. An error from
    // the close is dropped, since the bytes are already in the buffer.
    return r == 0 ? FileRead::Ok : FileRead::ReadFailed;
}

// The path is taken as a reference to the whole array, so sizeof gives snprintf the 50 bytes of
// the array; with a plain pointer it would give the size of the pointer.
void DiscFilePath(char (&path)[kPathBytes], const char* dir, const char* name, const char* ext) {
    std::snprintf(path, sizeof path, "/mnt/cdrom/%s/%s.%s", dir, name, ext);
}

// Stores through memcpy because a byte image promises no alignment for a u16 or u32. The width
// follows the argument's type, so a caller must pass exactly the type that the matching read
// expects.
template <class T>
void PutHost(u8* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// Must run after load_vcd_info, whose copy of the raw image would overwrite the version set here.
// The 0 is get_vcd_info's own answer for a disc without playback control.
i32 WithoutPlaybackControl() {
    info_set_version(kVersionNoPbc);
    return 0;
}

}  // namespace

// Reads and checks in a local buffer and touches g_info_vcd only at the end, so a failed open or
// read leaves the earlier image whole.
u8 load_vcd_info(const char* dir, const char* ext) {
    char path[kPathBytes];
    DiscFilePath(path, dir, "info", ext);
    u8 raw[kImageBytes];
    switch (ReadDiscFile(path, raw, sizeof raw)) {
        case FileRead::OpenFailed:
            AppLog("load_vcd_info_entry: info.svd Failed file open!");
            return 0xFF;
        case FileRead::ReadFailed:
            AppLog("load_vcd_info_entry: info.svd - Failed file read!");
            return 0xFF;
        case FileRead::Ok:
            break;
    }
    ByteReader in{std::span<const u8>(raw)};
    in.seek(INFO_VERSION);
    const u16 version = in.be16();
    in.seek(INFO_PSD_SIZE);
    const u32 psdSize = in.be32();
    in.seek(INFO_MAX_LIST_ID);
    const u16 maxListId = in.be16();
    // No seek is needed: the segment count at offset 54 directly follows the two bytes of the list
    // ID at 52.
    u16 maxSegment = in.be16();
    // Only 1,980 content bytes follow; a larger count would walk past them.
    if (maxSegment > kMaxSegments) {
        AppLog("load_vcd_info: maximum segment number %u cut to %u", maxSegment, kMaxSegments);
        maxSegment = kMaxSegments;
    }
    // The raw copy comes first, and the four decoded fields then replace their big-endian bytes.
    // In the other order the copy would put the disc's byte order back.
    std::memcpy(g_info_vcd, raw, sizeof g_info_vcd);
    PutHost(g_info_vcd + INFO_VERSION, version);
    PutHost(g_info_vcd + INFO_PSD_SIZE, psdSize);
    PutHost(g_info_vcd + INFO_MAX_LIST_ID, maxListId);
    PutHost(g_info_vcd + INFO_MAX_SEGMENT, maxSegment);
    return 0;
}

u8 load_vcd_entry(const char* dir, const char* ext) {
    char path[kPathBytes];
    DiscFilePath(path, dir, "entries", ext);
    u8 raw[kImageBytes];
    switch (ReadDiscFile(path, raw, sizeof raw)) {
        case FileRead::OpenFailed:
            AppLog("load_vcd_info_entry: entries.svd Failed file open!");
            return 0xFF;
        case FileRead::ReadFailed:
            AppLog("load_vcd_info_entry: entries.svd - Failed file read!");
            return 0xFF;
        case FileRead::Ok:
            break;
    }
    ByteReader in{std::span<const u8>(raw)};
    const std::span<const u8> head = in.bytes(ENTRIES_COUNT);
    u16 count = in.be16();
    // 12 header bytes and 509 records of 4 bytes fill the 2,048-byte image exactly. The cut must
    // come before the records are taken, as their length is computed from the count.
    if (count > kMaxEntries) {
        AppLog("load_vcd_entry: %u entries cut to the %u the file holds", count, kMaxEntries);
        count = kMaxEntries;
    }
    const std::span<const u8> records = in.bytes(std::size_t{count} * ENTRIES_RECORD_BYTES);
    // Clears the whole image, so that no record of an earlier, longer table stays behind the new
    // ones.
    std::memset(g_entry_vcd, 0, sizeof g_entry_vcd);
    std::memcpy(g_entry_vcd, head.data(), head.size());
    PutHost(g_entry_vcd + ENTRIES_COUNT, count);
    std::memcpy(g_entry_vcd + ENTRIES_FIRST, records.data(), records.size());
    return 0;
}

// Needs the INFO image loaded first: its maximum list ID says how many entries are turned. The
// table is read straight into the shared buffer, without a local copy.
u8 load_vcd_lot(const char* dir, const char* ext) {
    char path[kPathBytes];
    DiscFilePath(path, dir, "lot", ext);
    if (!g_lot_addr) {
        AppLog("load_vcd_lot: no LOT buffer");
        return 0xFF;
    }
    switch (ReadDiscFile(path, g_lot_addr, kLotBytes)) {
        case FileRead::OpenFailed:
            AppLog("load_vcd_lot: Failed file open!");
            return 0xFF;
        case FileRead::ReadFailed:
            AppLog("load_vcd_lot: Failed file read!");
            return 0xFF;
        case FileRead::Ok:
            break;
    }
    // vcdimager's discs hold list ID n at entry n (entry 0 unused): the entry
    // of the highest list ID is turned too, so that either reading of the
    // table finds host order.
    const u32 lists = info_max_list_id() < kLotEntries ? info_max_list_id() + 1u : kLotEntries;
    ByteReader in{std::span<const u8>(g_lot_addr, kLotBytes)};
    // Turns the table in place: each entry is read before it is overwritten, and the reader then
    // moves on. A maximum list ID of 3 turns entries 0 to 3; those after them keep the disc's byte
    // order.
    for (u32 i = 0; i < lists; ++i) PutHost(g_lot_addr + 2 * i, in.be16());
    return 0;
}

u8 load_vcd_psd(const char* dir, const char* ext) {
    char path[kPathBytes];
    DiscFilePath(path, dir, "psd", ext);
    // Cleared before the checks, so that every failure below leaves a length of 0; the real size
    // is set only once the bytes are in the buffer.
    g_psd_read = 0;
    const u32 size = info_psd_size();
    if (!g_psd_addr || size > kPsdBytes) {
        AppLog("load_vcd_psd: PSD of %u bytes does not fit the buffer", size);
        return 0xFF;
    }
    switch (ReadDiscFile(path, g_psd_addr, size)) {
        case FileRead::OpenFailed:
            AppLog("load_vcd_psd: Failed file open!");
            return 0xFF;
        case FileRead::ReadFailed:
            AppLog("load_vcd_psd: Failed file read!");
            return 0xFF;
        case FileRead::Ok:
            break;
    }
    g_psd_read = size;
    return 0;
}

u8 load_tracks_svd() {
    u8 raw[kTracksSvdBytes];
    switch (ReadDiscFile("/mnt/cdrom/svcd/tracks.svd", raw, sizeof raw)) {
        case FileRead::OpenFailed:
            AppLog("load_tracks_svd: Failed file open!");
            return 0xFF;
        case FileRead::ReadFailed:
            return 0xFF;
        case FileRead::Ok:
            break;
    }
    ByteReader in{std::span<const u8>(raw)};
    TracksSvd fresh{};
    const std::span<const u8> id = in.bytes(kIdBytes);
    std::memcpy(fresh.id, id.data(), id.size());
    fresh.version = in.be16();
    fresh.count = in.be8();
    // The content bytes start right after the last time, so their place depends on the count. Even
    // a count of 255 needs only 11 + 765 + 255 = 1,031 of the 2,048 bytes.
    const std::span<const u8> times = in.bytes(std::size_t{fresh.count} * 3);
    const std::span<const u8> content = in.bytes(fresh.count);
    std::memcpy(fresh.times, times.data(), times.size());
    std::memcpy(fresh.content, content.data(), content.size());
    g_tracks_svd = fresh;
    return 0;
}

i32 get_vcd_info() {
    char dir[kDirBytes] = {};
    char ext[kExtBytes] = {};
    const u32 type = find_vcd_type(dir, ext);
    g_vcd_ver = type;
    g_psd_read = 0;
    if (type == VCD_TYPE_UNKNOWN) {
        AppLog("VCD type is UNKNOWN");
        return -1;
    }
    // INFO goes first, because the checks below and the LOT and PSD loaders take their sizes and
    // limits from its image.
    if (load_vcd_info(dir, ext) != 0 || load_vcd_entry(dir, ext) != 0) return -1;
    VERSION_FLG = 1;
    if (type == VCD_TYPE_SVCD) {
        u16 tracksVersion = 0;
        if (load_tracks_svd() != 0) {
            AppLog("Failed to load tracks.svd!\n");
            if (info_version() == kVersionSvcd10) VERSION_FLG = 2;
        } else {
            // Taken only after a successful load: a failed one leaves g_tracks_svd as it was, and
            // the local 0 then matches neither version below.
            tracksVersion = g_tracks_svd.version;
        }
        if (tracksVersion == kVersionSvcd10 || tracksVersion == kTracksSvdVersionHq) VERSION_FLG = 2;
    }
    if (type == VCD_TYPE_HQVCD) VERSION_FLG = 2;
    // With flag 1 only version 2.0 goes on to the lists, and the INFO version stays as read. With
    // flag 2 the version is not tested.
    if (info_version() != kVersion20 && VERSION_FLG == 1) return 0;
    // No lists to follow: a PSD whose highest list ID is 0 holds none.
    if (info_psd_size() == 0 || info_max_list_id() == 0) return WithoutPlaybackControl();
    // Lists the LOT or a PSD the buffer cannot hold: the disc plays as one
    // without playback control rather than with lists cut short.
    if (info_max_list_id() > kLotEntries) {
        AppLog("get_vcd_info: maximum list ID %u above %u, playing without playback control",
               info_max_list_id(), kLotEntries);
        return WithoutPlaybackControl();
    }
    if (info_psd_size() > kPsdBytes) {
        AppLog("get_vcd_info: PSD size %u above %u, playing without playback control", info_psd_size(),
               kPsdBytes);
        return WithoutPlaybackControl();
    }
    // A failure here costs only the playback control, not the disc, unlike a missing INFO or
    // ENTRIES, which gives -1.
    if (load_vcd_lot(dir, ext) != 0 || load_vcd_psd(dir, ext) != 0) return WithoutPlaybackControl();
    return 1;
}

void set_map_value(u8 track, u8 value) {
    if (track < 2 || track > 99) return;
    // One bit per track from track 2: track 10 is bit 0 of byte 31, and track 99 is bit 1 of byte
    // 42, still below the PSD size at 44.
    u8& flags = g_info_vcd[INFO_PAL_FLAGS + (track - 2) / 8];
    const u8 bit = static_cast<u8>(1u << ((track - 2) % 8));
    flags = value ? static_cast<u8>(flags | bit) : static_cast<u8>(flags & ~bit);
}

}  // namespace vcd
