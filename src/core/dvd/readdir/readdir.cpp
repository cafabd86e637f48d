/*
 * Finds where the VIDEO_TS files lie and keeps the answer in global tables. read_directory
 * refreshes the layer layout, then asks the drive for the file system: an ISO 9660 disc is looked
 * up path by path through the mounted file system, a UDF disc is searched for the directory and
 * then listed through a ReaddirWalk. The navigator's walks share lbuf and read_in_progress, so two
 * of them must not overlap, while ReaddirIsVidTS brings its own of both. get_le, get_be and
 * get_file_entry decode whatever sbuf points at.
 */
#include "core/dvd/readdir/readdir.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/dvd/ifo/dvd_pgci_window.h"
#include "core/dvd/ifo/dvd_sector_buffer.h"
#include "core/dvd/readdir/readdir_udf.h"
#include "os/os.h"
#include "util/byte_reader.h"
#include "util/log.h"

VMG_FILE_STRUCT video_ts{};
VTS_FILE_STRUCT vts_file[kVtsFiles]{};
u8 read_in_progress = 0;
LOADER_HANDLE tLoader = nullptr;

namespace {

constexpr char kSourcePath[] = "src/core/dvd/readdir";

// 1 once read_directory has chosen the mounted file system; cleared at the start of each run.
u32 fsUsed = 0;
u32 dualLayer = 0;
// Written only together with dualLayer = 1. A single-layer answer leaves the earlier value here,
// so it has a meaning only while dualLayer is 1.
u32 layerChangeLba = 0;

// Physical sector numbers of a DVD's data area start here.
constexpr u32 kFirstDataSector = 196608;
constexpr u32 kDiscStructBytes = 20;

int LoaderSource(void* context, u32 sector, u8* out, u32 count) {
    return LoaderSectorRead(static_cast<LOADER_HANDLE>(context), sector, out, count);
}

// Both steps go before the walk because its reads overwrite lbuf: the PGCI window is forgotten,
// and sbuf is pointed at the buffer that the get_ functions are to decode.
ReaddirWalk NavigatorWalk(LOADER_HANDLE loader) {
    forget_pgci_window();
    sbuf = lbuf;
    return ReaddirWalk{{LoaderSource, loader}, std::span<u8>(lbuf, kLbufBytes), &read_in_progress};
}

// `line` is the caller's line, so the log tells which call failed.
bool GetMediaData(LOADER_HANDLE loader, LOADER_MEDIA_DATA& media, unsigned line) {
    media = {};
    if (LoaderGetMediaData(loader, &media) == LOADER_SUCCESS) return true;
    AppLog("%s, %u:  LoaderGetMediaData failed\n", kSourcePath, line);
    return false;
}

// Only the UDF branch yields a partition start. The ISO branch and an unknown file system both
// return 0, and vmg->found alone tells them apart.
int FindVidTs(LOADER_HANDLE loader, ReaddirWalk& walk, VMG_FILE_STRUCT* vmg, u8* disc_id) {
    LOADER_MEDIA_DATA media;
    if (!GetMediaData(loader, media, __LINE__)) return kFindReadFailed;
    if (media.fileSystem == LOADER_FS_UDF) return ReaddirUdfFindVideoTs(walk, *vmg, disc_id);
    if (media.fileSystem != LOADER_FS_ISO9660) {
        AppLog("readdir_FindVid_TS:  UDF/ISO file system deos not exist");
        return 0;
    }
    AppLog("readdir_FindVid_TS:  UDF file system does not exist, using ISO");
    // The first spelling that exists wins. When neither does, found keeps its value, so the caller
    // must have cleared it.
    for (const char* path : {"/mnt/cdrom/VIDEO_TS/VIDEO_TS.IFO", "/mnt/cdrom/video_ts/video_ts.ifo"}) {
        if (readdirFS_GetFileExists(path)) {
            vmg->found = 1;
            vmg->ifoLba = readdirFS_GetLBA(path);
            break;
        }
    }
    return 0;
}

// The LBA of the upper-case path's file, else of the lower-case one's; false
// when neither exists.
bool LookUp(const char* upper, const char* lower, u32& lba) {
    for (const char* path : {upper, lower}) {
        if (readdirFS_GetFileExists(path)) {
            lba = readdirFS_GetLBA(path);
            return true;
        }
    }
    return false;
}

// LookUp leaves a field alone when its file is missing; read_directory has zeroed the video_ts
// positions beforehand, so 0 there means absent. Lengths are not filled on this path.
int ReadFromFileSystem() {
    AppLog("read_directory:  UDF file system does not exist, using ISO");
    fsUsed = 1;
    LookUp("/mnt/cdrom/VIDEO_TS/VIDEO_TS.IFO", "/mnt/cdrom/video_ts/video_ts.ifo", video_ts.ifoLba);
    LookUp("/mnt/cdrom/VIDEO_TS/VIDEO_TS.BUP", "/mnt/cdrom/video_ts/video_ts.bup", video_ts.bupLba);
    LookUp("/mnt/cdrom/VIDEO_TS/VIDEO_TS.VOB", "/mnt/cdrom/video_ts/video_ts.vob", video_ts.vobLba);
    struct Kind {
        const char* upper;
        const char* lower;
        // The member pointer lets one loop fill three different fields.
        u32 VTS_FILE_STRUCT::*lba;
    };
    static constexpr Kind kKinds[] = {
        {"/mnt/cdrom/VIDEO_TS/VTS_%02u_0.IFO", "/mnt/cdrom/video_ts/vts_%02u_0.ifo",
         &VTS_FILE_STRUCT::ifoLba},
        {"/mnt/cdrom/VIDEO_TS/VTS_%02u_0.BUP", "/mnt/cdrom/video_ts/vts_%02u_0.bup",
         &VTS_FILE_STRUCT::bupLba},
        {"/mnt/cdrom/VIDEO_TS/VTS_%02u_0.VOB", "/mnt/cdrom/video_ts/vts_%02u_0.vob",
         &VTS_FILE_STRUCT::vobLba},
    };
    // Title sets count from 1 and records from 0: n = 7 looks up VTS_07_0.IFO and stores its LBA
    // in vts_file[6].
    for (u32 n = 1; n <= kVtsFiles; ++n) {
        for (const Kind& k : kKinds) {
            char upper[64];
            char lower[64];
            std::snprintf(upper, sizeof upper, k.upper, n);
            std::snprintf(lower, sizeof lower, k.lower, n);
            LookUp(upper, lower, vts_file[n - 1].*k.lba);
        }
    }
    return kReaddirOk;
}

}  // namespace

extern "C" {

// A failed read or an implausible answer returns before anything is stored, so the previous layout
// stays in force.
void readdir_GetLayerInfo(LOADER_HANDLE loader) {
    forget_pgci_window();
    sbuf = lbuf;
    std::memset(lbuf, 0, kDiscStructBytes);
    if (LoaderReadDiscStruct(loader, 0, 0, 0, 0, lbuf, kDiscStructBytes) != LOADER_SUCCESS) {
        AppLog("%s, %d -- LoaderReadDiscStruct failed\n", "readdir_GetLayerInfo", __LINE__);
        return;
    }
    ByteReader in(std::span<const u8>(lbuf, kDiscStructBytes));
    // The physical format information follows a 4-byte header, so this is its third byte: bits 5
    // and 6 give the number of layers minus one, bit 4 the track path.
    in.seek(6);
    const u8 layout = in.be8();
    if ((layout & 0x60) == 0) {
        dualLayer = 0;
        return;
    }
    // With opposite track path the end of layer 0 has a field of its own; with parallel track path
    // it is the end of the data area. Both are 24-bit values, and the one at 17 ends exactly at
    // the 20th byte.
    in.seek((layout & 0x10) ? 17 : 13);
    const u32 lastLayer0Sector = in.be24();
    // A sector before the data area would give a layer change far beyond
    // the disc: the drive's answer is not believed.
    if (lastLayer0Sector < kFirstDataSector) {
        AppLog("%s, %d -- last layer 0 sector %u lies before the data area, layer layout kept\n",
               "readdir_GetLayerInfo", __LINE__, lastLayer0Sector);
        return;
    }
    dualLayer = 1;
    // The result is the number of sectors in layer 0, which is also the first LBA of layer 1: a
    // last sector of 2000000 gives 2000000 - 196607 = 1803393.
    layerChangeLba = lastLayer0Sector - (kFirstDataSector - 1);
}

// Goes straight to the UDF search without asking the drive for the file system, unlike
// readdir_FindVid_TS. The audio table and the size are ignored.
int readdir_FindVidAud_TS(LOADER_HANDLE loader, VMG_FILE_STRUCT* vmg, AMG_FILE_STRUCT*, u8* disc_id, u32) {
    if (!vmg) return kFindNoStructure;
    ReaddirWalk walk = NavigatorWalk(loader);
    return ReaddirUdfFindVideoTs(walk, *vmg, disc_id);
}

int readdir_FindVid_TS(LOADER_HANDLE loader, VMG_FILE_STRUCT* vmg, u8* disc_id, u32) {
    if (!vmg) return kFindNoStructure;
    ReaddirWalk walk = NavigatorWalk(loader);
    return FindVidTs(loader, walk, vmg, disc_id);
}

int read_directory(u8* disc_id, u32 size) {
    fsUsed = 0;
    video_ts.ifoLba = video_ts.bupLba = video_ts.vobLba = 0;
    readdir_GetLayerInfo(tLoader);
    LOADER_MEDIA_DATA media;
    if (!GetMediaData(tLoader, media, __LINE__)) return kReaddirNoMedium;
    if (media.fileSystem == LOADER_FS_ISO9660) return ReadFromFileSystem();
    if (media.fileSystem != LOADER_FS_UDF) {
        AppLog("read_directory:  UDF/ISO file system deos not exist");
        return kReaddirNoMedium;
    }
    // Set for the UDF path only. A failing search clears it through the walk; a successful one
    // leaves it set for the listing that follows.
    read_in_progress = 1;
    // The search only ever sets found, so an earlier disc's 1 has to go first.
    video_ts.found = 0;
    const int start = readdir_FindVid_TS(tLoader, &video_ts, disc_id, size);
    if (start == kFindReadFailed || start == kFindNoStructure) {
        AppLog("%s() - readdir_FindVid_TS returned %d\n", "read_directory", start);
        return start == kFindReadFailed ? kReaddirReadError : kReaddirNoUdf;
    }
    // The listing depends on what the search left behind: the partition start as `start` and the
    // directory's File Entry block in video_ts.ifoLba.
    ReaddirWalk walk = NavigatorWalk(tLoader);
    return ReaddirUdfListVideoTs(walk, static_cast<u32>(start), video_ts, std::span(vts_file));
}

int ReaddirIsVidTS(LOADER_HANDLE loader, u8* disc_id, u32) {
    // A window and a progress flag of its own: the navigator may be reading
    // the directory into the shared buffer on its task meanwhile.
    std::vector<u8> window(kReaddirSearchSectors * kDvdSectorBytes);
    u8 inProgress = 1;
    ReaddirWalk walk{{LoaderSource, loader}, window, &inProgress};
    // Zeroed, so found is 1 only if the search sets it; that is why the search result itself can
    // be ignored.
    VMG_FILE_STRUCT scratch{};
    FindVidTs(loader, walk, &scratch, disc_id);
    return scratch.found;
}

int ReaddirIsAudTS(void) { return 0; }

u32 ReaddirIsFSUsed(void) { return fsUsed; }
u32 ReaddirIsDualLayer(void) { return dualLayer; }
u32 ReaddirGetLayerChangeLBA(void) { return layerChangeLba; }

u32 get_le(u32 position) {
    ByteReader in(std::span<const u8>(sbuf, kLbufBytes));
    in.seek(position);
    return in.le32();
}

u32 get_be(u32 position) {
    ByteReader in(std::span<const u8>(sbuf, kLbufBytes));
    in.seek(position);
    return in.be32();
}

u32 get_file_entry(u32* length, u32* lba, u32 partition_start, u32 position) {
    ByteReader in(std::span<const u8>(sbuf, kLbufBytes));
    in.seek(position + 168);
    const u32 eaLength = in.le32();
    in.seek(static_cast<std::size_t>(position) + 176 + eaLength);
    const u32 extentLength = in.le32();
    const u32 extentPosition = in.le32();
    // Checked before the out parameters are written, so an entry that does not fit leaves them
    // unchanged.
    if (!in.ok()) return 0;
    const u32 at = extentPosition + partition_start;
    if (length) *length = extentLength;
    if (lba) *lba = at;
    return at;
}

// "01" gives 0, "10" gives 10 - 1 = 9 and "99" gives 98. "00" wraps to 255, the same value as a
// null pointer, which lies beyond the table of 99.
u8 get_ts_num(const char* digits) {
    if (!digits) return 0xFF;
    return static_cast<u8>((digits[0] - '0') * 10 + (digits[1] - '1'));
}

// A failed query counts as a missing file.
int readdirFS_GetFileExists(const char* path) {
    u32 exists = 0;
    if (OS_FileExists(path, &exists) != 0) {
        AppLog("%s, %d -- OS_FileAccess failed\n", "readdirFS_GetFileExists", __LINE__);
        return 0;
    }
    return exists ? 1 : 0;
}

// 0 stands for every failure. The file is closed even when its LBA cannot be had, and a failed
// close is logged without discarding the LBA.
u32 readdirFS_GetLBA(const char* path) {
    u32 file = 0;
    if (OS_FileOpen(path, &file) != 0) {
        AppLog("%s, %d -- OS_FileOpen failed\n", "readdirFS_GetLBA", __LINE__);
        return 0;
    }
    u32 lba = 0;
    if (OS_FileGetLBA(file, &lba) != 0) {
        AppLog("%s, %d -- OS_FileGetLBA failed\n", "readdirFS_GetLBA", __LINE__);
        lba = 0;
    }
    if (OS_FileClose(file) != 0) AppLog("%s, %d -- OS_FileClose failed\n", "readdirFS_GetLBA", __LINE__);
    return lba;
}

}  // extern "C"
