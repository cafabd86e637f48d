// Format detection on a disc whose table of contents, media type, layers and
// folder the input makes: the drive answers the input's bytes to every
// table-of-contents request (none: the disc's own answer), and the disc, a
// folder, holds the names the probes look for, each absent, a file, a
// folder, a link that leads nowhere or a link to itself.
//
// Input: byte 0 the media type (1 + byte mod 23), byte 1 the layers (mod 9),
// byte 2 the switches that hide formats (one bit each), byte 3 the length of
// the TOC answer (255: the disc's own, else mod 33) and the answer, then two
// bits for each name of kNames in turn.
//
// Detection ends and stores a format (a sentinel left in the record would
// show it did not), never an empty set; a CD reports no DVD or Blu-ray
// format; a structure is reported only when its folder is there.
//
// Below 1,000 inputs a second (about 200 alone): the disc folder is made
// again for each input and the media scan walks it; each probe is a look at
// the file system. The engine, the drive and the scanner are made once.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/metanav/engine/metanav.h"
#include "core/metanav/medium/medium.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "quiet_log.h"
#include "scratch_folder.h"
#include "streaming/filereader/scanner.h"
#include "sys/sys.h"
#include "util/env.h"

namespace fs = std::filesystem;

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

// The names the probes and the media scan look for.
constexpr const char* kNames[] = {
    "BDMV",         "BDMV/index.bdmv",        "BDMV/MovieObject.bdmv",       "BDMV/CLIPINF",
    "BDMV/PLAYLIST", "BDMV/STREAM",           "BDMV/AUXDATA",                "BDMV/BACKUP",
    "BDMV/BACKUP/index.bdmv", "BDMV/BACKUP/MovieObject.bdmv", "BDMV/BACKUP/CLIPINF", "BDMV/BACKUP/PLAYLIST",
    "BDAV",         "BDAV/info.bdav",         "BDAV/CLIPINF",                "BDAV/PLAYLIST",
    "BDAV/STREAM",  "DVD_RTAV",               "DVD_RTAV/VR_MANGR.IFO",       "AUDIO_TS",
    "product_software_update.dat", "image.iso", "movie.mpg",             "song.mp3",
};
constexpr std::size_t kNameCount = std::size(kNames);
enum Kind { kAbsent, kFile, kFolder, kLink };

constexpr const char* kSwitches[] = {"disable_bd_r_media",    "disable_bd_re_media",   "disable_vrm_playback",
                                     "disable_avchd_playback", "disable_bdav_playback", "disable_svcd_playback",
                                     "disable_vcd_playback"};

struct Rig {
    fs::path disc;
    cMetaNav* nav = nullptr;
    cMedium* medium = nullptr;
    Rig() {
        const std::string& root = fuzz::ScratchFolder("medium_detect_fuzz");
        SysSetRootDir(root.c_str());
        disc = fs::path(root) / "disc";
        fs::create_directories(disc);
        DriveSetTimings(0, 0, 0);
        cds::Scanner::Create();
        nav = new cMetaNav;
        medium = new cMedium;
        medium->owner = nav;
        LOADER_HANDLE drive = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
        if (!drive || LoaderStart(drive) != LOADER_SUCCESS) __builtin_trap();
        nav->m_hLoader = drive;
        std::strncpy(medium->records[MEDIUM_DISC].path, "/mnt/cdrom", sizeof medium->records[MEDIUM_DISC].path - 1);
        if (DriveInsertDisc(disc.c_str()) != DRIVE_OK) __builtin_trap();
    }
};

void Make(const fs::path& at, Kind kind) {
    std::error_code e;
    fs::create_directories(at.parent_path(), e);
    switch (kind) {
        case kAbsent:
            break;
        case kFile:
            std::ofstream(at) << "x";
            break;
        case kFolder:
            fs::create_directory(at, e);
            break;
        case kLink:
            // Nowhere for names with an extension, itself for the others.
            fs::create_symlink(at.has_extension() ? fs::path("missing") : at.filename(), at, e);
            break;
    }
}

bool Present(const u8* kinds, const char* name) {
    for (std::size_t i = 0; i < kNameCount; ++i)
        if (std::strcmp(kNames[i], name) == 0) return kinds[i] == kFile || kinds[i] == kFolder;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static Rig rig;
    if (size < 4) return 0;
    const u32 type = 1 + data[0] % 23;
    const u32 layers = data[1] % 9;
    for (std::size_t i = 0; i < std::size(kSwitches); ++i)
        (void)((data[2] >> i & 1) ? EnvSet(kSwitches[i], "1") : EnvUnset(kSwitches[i]));
    std::size_t at = 4;
    if (data[3] == 255) {
        (void)DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, nullptr, 0);
    } else {
        const std::size_t length = std::min<std::size_t>(data[3] % 33, size - at);
        (void)DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, length ? data + at : data, static_cast<u32>(length));
        at += length;
    }
    u8 kinds[kNameCount] = {};
    for (std::size_t i = 0; i < kNameCount; ++i) {
        const std::size_t byte = at + i / 4;
        kinds[i] = byte < size ? (data[byte] >> (2 * (i % 4))) & 3 : kAbsent;
    }
    std::error_code e;
    for (const fs::directory_entry& entry : fs::directory_iterator(rig.disc, e)) fs::remove_all(entry.path(), e);
    for (std::size_t i = 0; i < kNameCount; ++i) Make(rig.disc / kNames[i], static_cast<Kind>(kinds[i]));
    Check(DriveSetMedia(type, layers) == DRIVE_OK);

    constexpr u32 kSentinel = 0x12345678;
    rig.medium->records[MEDIUM_DISC].format = kSentinel;
    Check(rig.medium->DetectMediaFormat(MEDIUM_DISC) == 0);
    const u32 f = rig.medium->records[MEDIUM_DISC].format;
    Check(f != kSentinel);
    Check(f != MEDIA_FORMAT_NONE);
    if (f == MEDIA_FORMAT_NOTHING_FOUND) return 0;
    if (type >= LOADER_MEDIA_CD_ROM && type <= LOADER_MEDIA_CD_RW)
        Check((f & (MEDIA_FORMAT_DVD_V | MEDIA_FORMAT_DVD_A | MEDIA_FORMAT_BDROM | MEDIA_FORMAT_AVCHD |
                    MEDIA_FORMAT_BDAV | MEDIA_FORMAT_VRM)) == 0);
    if (f & (MEDIA_FORMAT_BDROM | MEDIA_FORMAT_AVCHD)) Check(Present(kinds, "BDMV/STREAM"));
    if (f & MEDIA_FORMAT_BDAV) Check(Present(kinds, "BDAV/STREAM"));
    if (f & MEDIA_FORMAT_VRM) Check(Present(kinds, "DVD_RTAV/VR_MANGR.IFO"));
    return 0;
}
