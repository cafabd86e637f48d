// Which playable formats a medium carries: table-of-contents checks for CDs,
// directory probes for DVD and Blu-ray structures, and a scan for media
// files when no structure is found.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/dvd/readdir/readdir.h"
#include "core/metanav/medium/medium.h"
#include "core/metanav/engine/metanav.h"
#include "core/metanav/streaming_playlist/media_scanner.h"
#include "os/os.h"
#include "sys/sys.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr char kDiscMount[] = "/mnt/cdrom/";
constexpr char kUpdateFile[] = "product_software_update.dat";
constexpr u32 kLayerPollMsec = 20;
constexpr u32 kMaxLayers = 8;  // the per-layer formats kept

constexpr u32 kCdSectorBytes = 2560;
constexpr u32 kCdInfoSector = 150;
// Read by IsVCD and IsSVCD on the disc task only.
u8 cdSector[kCdSectorBytes];

constexpr u32 kTocHeaderBytes = 4;
constexpr u32 kTocEntryBytes = 15;
constexpr u32 kTocDiscType = 13;
constexpr u32 kTocControl = 5;
constexpr u8 kDiscTypeXa = 0x20;

bool Exists(const std::string& path) {
    const std::string host = SysMappedPath(path.c_str());
    struct stat st {};
    return ::lstat(host.c_str(), &st) == 0 && ::access(host.c_str(), F_OK) == 0;
}

// In `dir` or in its BACKUP/ subdirectory.
bool ExistsOrBackup(const std::string& dir, const char* name) {
    return Exists(dir + name) || Exists(dir + "BACKUP/" + name);
}

u32 Scan(const std::string& path) { return MediaScanner::scanForStreamingMedia(path); }

tag_ZEBU_MEDIA_FORMAT Bits(u32 v) { return static_cast<tag_ZEBU_MEDIA_FORMAT>(v); }

LOADER_HANDLE DriveOf(const cMedium& m) { return m.owner ? m.owner->Loader() : nullptr; }

// How long a layer change may take before the layer counts as unreadable.
constexpr u32 kLayerReadyLimitMsec = 30000;

enum class LayerWait { Ready, DiscGone, TimedOut };

// After a layer change the unit needs a moment before it reads again. The
// wait gives up once no disc lies in a closed tray (a disc taken out
// meanwhile would otherwise hold the disc task here for good), and after
// kLayerReadyLimitMsec with the disc still in, for a unit that never
// settles on the layer.
LayerWait WaitUntilReady(LOADER_HANDLE drive, u32 layer, const char* failure) {
    const u32 start = OS_GetTicks();
    const u32 limit = kLayerReadyLimitMsec * (OS_GetTickRate() / 1000);
    for (;;) {
        u32 ready = 0;
        if (LoaderTestUnitReady(drive, &ready) != LOADER_SUCCESS) AppLog("%s", failure);
        if (ready) return LayerWait::Ready;
        u32 status[2] = {};
        if (LoaderGetStatus(drive, status) != LOADER_SUCCESS || status[0] == LOADER_DISC_ABSENT ||
            status[1] == LOADER_TRAY_OPEN || status[1] == LOADER_TRAY_OPENING) {
            AppLog("cMedium: the disc went away during a layer change");
            return LayerWait::DiscGone;
        }
        if (OS_TickDiff(OS_GetTicks(), start) >= limit) {
            AppLog("cMedium: layer %u not ready after %u s, taken as unreadable", layer,
                   kLayerReadyLimitMsec / 1000);
            return LayerWait::TimedOut;
        }
        OS_TaskDelayMsec(kLayerPollMsec);
    }
}

// The first 8 bytes of the Video CD information sector, cleared first so
// that a failed read matches nothing.
bool CdInfoIs(LOADER_HANDLE drive, std::initializer_list<const char*> ids) {
    std::memset(cdSector, 0, 16);
    (void)LoaderCDRead(drive, kCdInfoSector, 1, LOADER_CD_TYPE_MODE2_FORM1, LOADER_CD_FLAGS_USER_DATA,
                       cdSector, kCdSectorBytes);
    return std::any_of(ids.begin(), ids.end(),
                       [](const char* id) { return std::memcmp(cdSector, id, 8) == 0; });
}

tag_ZEBU_MEDIA_FORMAT DetectCdLayer(cMedium& m, LOADER_HANDLE drive) {
    tag_ZEBU_MEDIA_FORMAT f = MEDIA_FORMAT_NONE;
    u8 header[kTocHeaderBytes] = {};
    // A drive that fails the read or answers nothing (no data length) has no
    // table of contents to walk: the disc is probed as one without.
    const bool toc =
        LoaderGetTOC(drive, LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_ENTRIES, header, sizeof header) == 0 &&
        (header[0] != 0 || header[1] != 0);
    const u32 entries = toc ? header[3] : 0;
    for (u32 i = 0; i < entries; ++i) {
        u8 entry[kTocEntryBytes] = {};
        (void)LoaderGetTOC(drive, LOADER_TOC_FORMAT_FULL, i, LOADER_TOC_FORM_ENTRIES, entry, sizeof entry);
        const u8 discType = entry[kTocDiscType];
        if (discType == kDiscTypeXa) {
            if (!EnvIsSet("disable_svcd_playback") && m.IsSVCD()) f |= MEDIA_FORMAT_SVCD;
            if (!EnvIsSet("disable_vcd_playback") && m.IsVCD()) f |= MEDIA_FORMAT_VCD;
        } else if (discType == 0) {
            if ((entry[kTocControl] & 0x0C) == 0) f |= MEDIA_FORMAT_CDDA;  // neither data nor 4-channel audio
        }
        if (m.IsUPDATE(MEDIUM_DISC)) f |= MEDIA_FORMAT_UPDATE;
    }
    // A Video CD counts as found even when a switch hides it: its files are
    // no collection of media to offer.
    if (m.IsSVCD() || m.IsVCD() || f != MEDIA_FORMAT_NONE) return f;
    f |= Bits(Scan(kDiscMount));
    return f;
}

// Adds to the layer's set `f`, which the DVD probes may have begun.
void DetectBluRayLayer(cMedium& m, LOADER_MEDIA_TYPE type, tag_ZEBU_MEDIA_FORMAT& f) {
    int avchd = 0;
    const int bd = m.IsBDROM(type, &avchd, std::string());
    if (!EnvIsSet("disable_avchd_playback") && bd) f |= avchd ? MEDIA_FORMAT_AVCHD : MEDIA_FORMAT_BDROM;
    const int bdav = m.IsBDAV();
    if (!EnvIsSet("disable_bdav_playback") && bdav) f |= MEDIA_FORMAT_BDAV;
    if (m.IsUPDATE(MEDIUM_DISC)) f |= MEDIA_FORMAT_UPDATE;
    // The file scan is for discs without any structure, whatever the switches hide.
    if (!m.IsVRM() && !bd && !avchd && !bdav && f == MEDIA_FORMAT_NONE) f |= Bits(Scan(kDiscMount));
}

tag_ZEBU_MEDIA_FORMAT DetectDvdLayer(cMedium& m, LOADER_MEDIA_TYPE type) {
    tag_ZEBU_MEDIA_FORMAT f = MEDIA_FORMAT_NONE;
    if (m.IsDVD_V()) f |= MEDIA_FORMAT_DVD_V;
    if (m.IsDVD_A()) f |= MEDIA_FORMAT_DVD_A;
    if (!EnvIsSet("disable_vrm_playback") && m.IsVRM()) f |= MEDIA_FORMAT_VRM;
    DetectBluRayLayer(m, type, f);
    return f;
}

}  // namespace

int cMedium::IsVCD() { return CdInfoIs(DriveOf(*this), {"VIDEO_CD"}) ? 1 : 0; }

int cMedium::IsSVCD() { return CdInfoIs(DriveOf(*this), {"SUPERVCD", "HQ-VCD  "}) ? 1 : 0; }

int cMedium::IsDVD_V() {
    u8 discId[32] = {};
    return ReaddirIsVidTS(DriveOf(*this), discId, sizeof discId);
}

int cMedium::IsDVD_A() { return ReaddirIsAudTS(); }

int cMedium::IsVRM() {
    return ::access(SysMappedPath("/mnt/cdrom/DVD_RTAV/VR_MANGR.IFO").c_str(), F_OK) == 0 ? 1 : 0;
}

int cMedium::IsBDAV() {
    const std::string dir = std::string(kDiscMount) + "BDAV/";
    for (const char* name : {"info.bdav", "CLIPINF", "PLAYLIST", "STREAM"})
        if (!ExistsOrBackup(dir, name)) return 0;
    return 1;
}

int cMedium::IsUPDATE(ZEBU_MEDIUM_TYPE medium) {
    if (medium >= kMediumSlots) return 0;
    char root[kMediumTextSize + 1] = {};
    CopyRecordPath(medium, root);
    char file[256];
    std::snprintf(file, sizeof file, "%s/%s", root, kUpdateFile);
    if (Exists(file)) return 1;
    DIR* dir = ::opendir(SysMappedPath(root).c_str());
    if (!dir) return 0;
    int found = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::size_t n = std::strlen(e->d_name);
        if (n >= 5 &&
            (std::strcmp(e->d_name + n - 4, ".iso") == 0 || std::strcmp(e->d_name + n - 4, ".ISO") == 0)) {
            found = 1;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

int cMedium::IsBDROM(LOADER_MEDIA_TYPE type, int* avchd, const std::string& path) {
    if (!avchd) {
        AppLog("%s(): -- NULL pointer to bAVCHD!\n", "IsBDROM");
        return 0;
    }
    std::string dir;
    bool auxdata = false;
    int answer = 0;
    if (!path.empty()) {
        dir = path + "BDMV/";
        answer = 1;
    } else if (type >= LOADER_MEDIA_DVD_ROM && type <= LOADER_MEDIA_DVD_PLUS_RW_DL) {
        dir = std::string(kDiscMount) + "BDMV/";
        auxdata = type == LOADER_MEDIA_DVD_ROM;
        answer = type == LOADER_MEDIA_DVD_ROM ? 0 : 1;
    } else {
        dir = Exists("/mnt/bdd/BDMV/") ? "/mnt/bdd/BDMV/" : std::string(kDiscMount) + "BDMV/";
        auxdata = type == LOADER_MEDIA_BD_ROM;
    }
    bool present = (!auxdata || Exists(dir + "AUXDATA")) && Exists(dir + "STREAM");
    for (const char* name : {"index.bdmv", "MovieObject.bdmv", "CLIPINF", "PLAYLIST"})
        present = present && ExistsOrBackup(dir, name);
    *avchd = present ? answer : 0;
    return present ? 1 : 0;
}

i32 cMedium::DetectMediaFormat(ZEBU_MEDIUM_TYPE medium) {
    if (medium > MEDIUM_MEMORY_CARD) {
        AppLog("%s() -- Invalid Medium Type\n", "DetectMediaFormat");
        return 1;
    }
    const bool avchdAllowed = !EnvIsSet("disable_avchd_playback");

    if (medium != MEDIUM_DISC) {
        char root[kMediumTextSize + 1] = {};
        CopyRecordPath(medium, root);
        const std::string path = std::string(root) + "/";
        tag_ZEBU_MEDIA_FORMAT set = MEDIA_FORMAT_NONE;
        if (IsUPDATE(medium)) {
            set = MEDIA_FORMAT_UPDATE;
        } else {
            set = Bits(Scan(path));
            int avchd = 0;
            if (avchdAllowed && IsBDROM(LOADER_MEDIA_NONE, &avchd, path))
                set |= avchd ? MEDIA_FORMAT_AVCHD : MEDIA_FORMAT_BDROM;
        }
        if (set == MEDIA_FORMAT_NONE) set = MEDIA_FORMAT_NOTHING_FOUND;
        StoreRecordFormat(medium, set);
        return 0;
    }

    const LOADER_HANDLE drive = DriveOf(*this);
    LOADER_MEDIA_DATA media{};
    u32 type = LOADER_MEDIA_UNKNOWN;
    if (LoaderGetMediaData(drive, &media) == LOADER_SUCCESS) type = media.mediaType;
    // A drive may report more layers than the per-layer table holds.
    const u32 layers = std::min<u32>(media.layers == 0 ? 1 : media.layers, kMaxLayers);

    tag_ZEBU_MEDIA_FORMAT set = MEDIA_FORMAT_NONE;
    for (u32 layer = 0; layer < layers; ++layer) {
        LayerWait wait = LayerWait::Ready;
        if (layers > 1) {
            (void)LoaderChangeLayer(drive, layer);
            wait = WaitUntilReady(drive, layer, "DetectMediaFormat() -- LoaderTestUnitReady Failed!\n");
            if (wait == LayerWait::DiscGone) break;
        }
        currentLayer = static_cast<u8>(layer);
        layerFormats[layer] = 0;
        if (wait == LayerWait::TimedOut) continue;  // nothing can be read there
        tag_ZEBU_MEDIA_FORMAT f = MEDIA_FORMAT_NONE;
        if (type == LOADER_MEDIA_BD_R && EnvIsSet("disable_bd_r_media")) {
            AppLog("%s() -- BD-R disabled by env var - Forcing MEDIA_FORMAT_UNKNOWN\n", "DetectMediaFormat");
            type = LOADER_MEDIA_UNKNOWN;
            f = MEDIA_FORMAT_UNKNOWN;
        } else if (type == LOADER_MEDIA_BD_RE && EnvIsSet("disable_bd_re_media")) {
            AppLog("%s() -- BD-RE disabled by env var - Forcing MEDIA_FORMAT_UNKNOWN\n", "DetectMediaFormat");
            type = LOADER_MEDIA_UNKNOWN;
            f = MEDIA_FORMAT_UNKNOWN;
        } else if (type == LOADER_MEDIA_NONE) {
            f = MEDIA_FORMAT_NONE;
        } else if (type <= LOADER_MEDIA_CD_RW) {
            f = DetectCdLayer(*this, drive);
        } else if (type <= LOADER_MEDIA_DVD_PLUS_RW_DL) {
            f = DetectDvdLayer(*this, static_cast<LOADER_MEDIA_TYPE>(type));
        } else if (type <= LOADER_MEDIA_BD_RE) {
            DetectBluRayLayer(*this, static_cast<LOADER_MEDIA_TYPE>(type), f);
        } else if (type == LOADER_MEDIA_UNKNOWN) {
            f = MEDIA_FORMAT_UNKNOWN;
        } else {
            f = MEDIA_FORMAT_NOTHING_FOUND;
        }
        layerFormats[layer] = f;
        set |= f;
    }
    if (set == MEDIA_FORMAT_NONE && type != LOADER_MEDIA_NONE) set = MEDIA_FORMAT_NOTHING_FOUND;
    StoreRecordFormat(MEDIUM_DISC, set);
    return 0;
}

i32 cMedium::AdjustHybridLayer(tag_ZEBU_MEDIA_FORMAT format) {
    const LOADER_HANDLE drive = DriveOf(*this);
    LOADER_MEDIA_DATA media{};
    if (LoaderGetMediaData(drive, &media) != LOADER_SUCCESS) {
        AppLog("%s() -- LoaderGetMediaData Failure\n", "AdjustHybridLayer");
        return -1;
    }
    if (media.mediaType != LOADER_MEDIA_HYBRID || media.layers == 0) return 0;
    const u32 layers = std::min<u32>(media.layers, kMaxLayers);
    for (u32 layer = 0; layer < layers; ++layer) {
        if ((format & layerFormats[layer]) == 0 || currentLayer == layer) continue;
        (void)LoaderChangeLayer(drive, layer);
        const LayerWait wait =
            WaitUntilReady(drive, layer, "cMedium::adjustHybridLayer() -- LoaderTestUnitReady Failed!");
        if (wait == LayerWait::DiscGone) break;
        currentLayer = static_cast<u8>(layer);  // the drive is on it, ready or not
    }
    return 0;
}
