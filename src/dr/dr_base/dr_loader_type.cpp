// Telling the drive what kind of medium the identified disk type is, so that
// it can choose its spin rate.
#include <array>

#include "dr/dr_base/dr_handle.h"
#include "drive/loader.h"
#include "util/log.h"

namespace {

constexpr const char* kName = "drSetLoaderDiscType";

struct DiscTypeRow {
    std::array<u32, 2> diskTypes;  // the row applies to these disk types
    u32 firstMedia, lastMedia;     // and this range of media types
    const char* logLine;
    i32 value;  // LoaderSetDiskType
    const char* failure;
};

constexpr DiscTypeRow kRows[] = {
    {{DR_DISK_TYPE_BDROM, DR_DISK_TYPE_BDROM},
     LOADER_MEDIA_DVD_ROM,
     LOADER_MEDIA_DVD_PLUS_RW_DL,
     "\n\n%s: BD9 media\n\n",
     LOADER_DISK_TYPE_BDROM_ON_DVD,
     "%s - Error notifying loader of BD9 media type...\n"},
    {{DR_DISK_TYPE_BDAV, DR_DISK_TYPE_BDAV},
     LOADER_MEDIA_BD_R,
     LOADER_MEDIA_BD_RE,
     "\n\n%s: BDAV on BD-Rx media\n\n",
     LOADER_DISK_TYPE_BDAV_ON_BD,
     "%s - Error notifying loader of BDAV media type...\n"},
    {{DR_DISK_TYPE_BDAV, DR_DISK_TYPE_BDAV},
     LOADER_MEDIA_DVD_ROM,
     LOADER_MEDIA_DVD_PLUS_RW_DL,
     "\n\n%s: BDAV on DVD media (AVREC)\n\n",
     LOADER_DISK_TYPE_BDAV_ON_DVD,
     "%s - Error notifying loader of AVREC media type...\n"},
    {{DR_DISK_TYPE_MEDIA_FILE, DR_DISK_TYPE_DIVX},
     LOADER_MEDIA_BD_ROM,
     LOADER_MEDIA_BD_RE,
     "\n\n%s: DivX on BD-Rx media\n\n",
     LOADER_DISK_TYPE_DIVX_ON_BD,
     "%s - Error notifying loader of DIVX/BD media type...\n"},
    {{DR_DISK_TYPE_MEDIA_FILE, DR_DISK_TYPE_DIVX},
     LOADER_MEDIA_DVD_ROM,
     LOADER_MEDIA_DVD_PLUS_RW_DL,
     "\n\n%s: DivX on DVD media\n\n",
     LOADER_DISK_TYPE_DIVX_ON_DVD,
     "%s - Error notifying loader of DIVX/DVD media type...\n"},
};

// Disk types whose media rows above are the whole story: on other media the
// drive is left as it is.
bool HasSpinRows(u32 diskType) {
    return diskType == DR_DISK_TYPE_BDROM || diskType == DR_DISK_TYPE_MEDIA_FILE ||
           diskType == DR_DISK_TYPE_BDAV || diskType == DR_DISK_TYPE_DIVX;
}

i32 Tell(LOADER_HANDLE drive, i32 value, const char* failure) {
    if (LoaderSetDiskType(drive, value) == LOADER_SUCCESS) return 0;
    AppLog(failure, kName);
    return -1;
}

}  // namespace

i32 drSetLoaderDiscType(tDRHandle& h, u32 diskType) {
    if (!h.loader) return -1;
    auto* drive = static_cast<LOADER_HANDLE>(h.loader);
    LOADER_MEDIA_DATA media{};
    if (LoaderGetMediaData(drive, &media) != LOADER_SUCCESS) {
        AppLog("%s - Error fetching current media type...\n", kName);
        return -1;
    }
    h.stereoscopicNotified = false;
    if (!HasSpinRows(diskType)) {
        AppLog("\n\n%s: Disc Spin Rate control not required for DR Disk Type %d\n\n", kName,
               static_cast<int>(diskType));
        return Tell(drive, LOADER_DISK_TYPE_NO_SPIN_CONTROL,
                    "%s - Error notifying loader of NOSPIN media type...\n");
    }
    for (const DiscTypeRow& row : kRows) {
        if (diskType != row.diskTypes[0] && diskType != row.diskTypes[1]) continue;
        if (media.mediaType < row.firstMedia || media.mediaType > row.lastMedia) continue;
        AppLog(row.logLine, kName);
        return Tell(drive, row.value, row.failure);
    }
    return 0;
}
