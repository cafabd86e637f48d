// The drive's display name, bar code and start/stop command, the chip
// identifier, the boot reason and the start-up timing figures, for the host's
// system and factory screens.
#include <cstdio>
#include <cstring>

#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "drive/loader.h"
#include "ident/ident.h"
#include "os/os.h"
#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"
#include "util/log.h"
#include "util/timing_profiling.h"

namespace {

struct LoaderNameEntry {
    char id[12];
    char name[16];
};

// Pick-up identification strings (cut at the first blank, or after eight
// characters) and what the user is shown for them.
constexpr LoaderNameEntry kLoaderNames[7] = {
    {"VDRV0001", "Virtual BD"},    {"OPU-BD01", "BD-ROM Drive"},  {"OPU-BD02", "BD-ROM Drive 2"},
    {"OPU-BC01", "BD Combo"},      {"OPU-DV01", "DVD-ROM Drive"}, {"OPU-SL01", "Slim BD Drive"},
    {"OPU-SL02", "Slim BD Drv 2"},
};

constexpr u32 kOpuIdLength = 12;
constexpr u32 kOpuIdCut = 8;

constexpr u64 kBarCodeMin = 6;
constexpr u64 kBarCodeMax = 1024;

constexpr u32 kChipIdText = 35;  // 32 digits, the checksum pair, the terminator

}  // namespace

u32 cMetaNav::GetLoaderName(char* name, u32 size) {
    if (!name) {
        AppLog("%s::%s() -- NULL parameter\n", kMetaNavLogPath, "GetLoaderName");
        return 1;
    }
    char raw[kOpuIdLength] = {};
    if (LoaderGetOpuString(Loader(), raw, kOpuIdLength) != LOADER_SUCCESS) {
        AppLog("%s::%s() -- Unable to get loader name\n", kMetaNavLogPath, "GetLoaderName");
        return 1;
    }
    // The drive does not terminate a string that fills its 12 bytes.
    char id[kOpuIdLength + 1] = {};
    std::memcpy(id, raw, kOpuIdLength);
    if (char* blank = std::strchr(id, ' ')) {
        *blank = '\0';
    } else {
        id[kOpuIdCut] = '\0';
    }
    for (const LoaderNameEntry& entry : kLoaderNames) {
        if (std::strcmp(id, entry.id) == 0) {
            std::strncpy(name, entry.name, size);
            return 0;
        }
    }
    AppLog("%s::%s() -- Unable to find loader name: %s\n", kMetaNavLogPath, "GetLoaderName", id);
    std::strncpy(name, id, size);
    return 0;
}

u32 cMetaNav::SetLoaderBarCode(char* path) {
    u32 file = 0;
    if (!path || OS_FileOpen(path, &file) != 0) {
        AppLog("%s::%s() -- Unable to open file %s\n", kMetaNavLogPath, "SetLoaderBarCode",
               path ? path : "(null)");
        return 1;
    }
    u64 size = 0;
    if (OS_FileSeek(file, OS_SEEK_END, 0) != 0 || OS_FileTell(file, &size) != 0 || size < kBarCodeMin ||
        size > kBarCodeMax) {
        AppLog("%s::%s() -- Bad file size for file %s\n", kMetaNavLogPath, "SetLoaderBarCode", path);
        OS_FileClose(file);
        return 1;
    }
    const u32 bytes = static_cast<u32>(size);
    u8* buffer = static_cast<u8*>(OS_MemAlloc(bytes));
    if (!buffer) {
        AppLog("%s::%s() -- Unable to allocate mem size %d\n", kMetaNavLogPath, "SetLoaderBarCode",
               static_cast<int>(bytes));
        OS_FileClose(file);
        return 1;
    }
    u32 got = 0;
    const int read =
        OS_FileSeek(file, OS_SEEK_SET, 0) == 0 ? OS_FileRead(file, buffer, bytes, &got) : OS_FILE_ERROR;
    if (read != 0 && read != OS_FILE_EOF) got = 0;
    if (got != bytes) {
        AppLog("%s::%s() -- file rd size %d is different from %d\n", kMetaNavLogPath, "SetLoaderBarCode",
               static_cast<int>(got), static_cast<int>(bytes));
    }
    const bool failed = LoaderWriteBarcode(Loader(), buffer, got) != LOADER_SUCCESS;
    if (failed) AppLog("%s::%s() -- Unable to write barcode\n", kMetaNavLogPath, "SetLoaderBarCode");
    OS_FileClose(file);
    OS_MemFree(buffer);
    return failed ? 1 : 0;
}

u32 cMetaNav::SetLoaderStartStopUnit(_tagZEBU_LOEJSTARTBITS request) {
    if (request < ZEBU_LOEJSTART_STOP || request > ZEBU_LOEJSTART_LOAD) {
        AppLog("cMetaNav::SetLoaderStartStopUnit() - Invalid SCSI Command!");
        return 1;
    }
    if (!m_hLoader) return 0;
    // Requests 1 to 4 (stop, start, eject, load) are the LoEj/Start bits 0 to 3.
    if (LoaderStartStopUnit(Loader(), request - 1) != LOADER_SUCCESS) {
        AppLog("cMetaNav::SetLoaderStartStopUnit -- LoaderStartStopUnit Failed!");
        return 1;
    }
    return 0;
}

u32 cMetaNav::GetChipID(char* buffer, u32 size) {
    if (!buffer) {
        AppLog("%s::%s() -- NULL pIDBuffer\n", kMetaNavLogPath, "GetChipID");
        return 1;
    }
    if (size < kChipIdText) {
        AppLog("%s::%s() -- pIDBuffer length is too small, must be >=34 characters\n", kMetaNavLogPath,
               "GetChipID");
        return 1;
    }
    std::memset(buffer, 0, size);

    IdentService* service = IdentServiceCreate();
    if (!service) {
        AppLog("%s::%s() -- no device identity service\n", kMetaNavLogPath, "GetChipID");
        return 0;
    }
    u8 id[IDENT_CHIP_ID_SIZE] = {};
    const int result = IdentServiceGetChipId(service, id);
    IdentServiceRelease(service);
    if (result != 0) {
        AppLog("%s::%s() -- device identity service failed: %d\n", kMetaNavLogPath, "GetChipID", result);
        return 0;
    }
    u32 sum = 0;
    char* at = buffer;
    for (u8 byte : id) {
        std::snprintf(at, 3, "%02x", byte);
        at += 2;
        sum += byte;
    }
    std::snprintf(at, 3, "%02x", sum & 0xFF);
    return 0;
}

u32 cMetaNav::GetBootReason(tag_ZEBU_BOOT_REASON* out) {
    if (!out) {
        AppLog("%s::%s() NULL parameter\n", kMetaNavLogPath, "GetBootReason");
        return 1;
    }
    const u32 reason = PEiConfigureGetBootReason();
    *out = reason < ZEBU_BOOT_REASON_OTHER ? reason : ZEBU_BOOT_REASON_OTHER;
    return 0;
}

long cMetaNav::GetProfilingDiscLoadedStatus(tagZEBU_PROFILING_DISCLOADED_STATUS which) {
    cTimingProfiling* profile = cTimingProfiling::Instance();
    if (!profile) return 0;
    switch (which) {
        case ZEBU_PROFILING_NO_DISC_TIME:
            return profile->HasNoDiscTime();
        case ZEBU_PROFILING_DISC_LOADED:
            return profile->IsDiscLoaded();
        case ZEBU_PROFILING_BDJ_LOADED:
            return profile->IsBDJLoaded();
        default:
            return 0;
    }
}

long cMetaNav::GetProfilingTime(tagZEBU_PROFILING_TIMEPOINT point) {
    cTimingProfiling* profile = cTimingProfiling::Instance();
    if (!profile) return 0;
    switch (point) {
        case ZEBU_PROFILING_STARTUP_TO_APP_START:
            return profile->GetTimeFromStartupToAppStart();
        case ZEBU_PROFILING_APP_START_TO_NO_DISC:
            return profile->GetTimeFromAppStartToNoDisc();
        case ZEBU_PROFILING_STARTUP_TO_NO_DISC:
            return profile->GetTimeFromStartupToNoDisc();
        case ZEBU_PROFILING_DISC_LOAD_TO_READY:
            return profile->GetTimeFromFirstDiscLoadToDiscReady();
        case ZEBU_PROFILING_DISC_READY_TO_PLAY:
            return profile->GetTimeFromFirstDiscReadyToPlay();
        case ZEBU_PROFILING_PLAY_TO_PB_START:
            return profile->GetTimeFromFirstPlayToPbStart();
        case ZEBU_PROFILING_FIRST_PLAYBACK:
            return profile->GetTimeOfFirstPlayback();
        case ZEBU_PROFILING_STARTUP_TO_FIRST_PLAYBACK:
            return profile->GetTimeFromStartupToFirstPlayback();
        case ZEBU_PROFILING_BDJ_LOAD:
            return profile->GetTimeOfBDJLoadBDJO();
        case ZEBU_PROFILING_BDJ_TERMINATE:
            return profile->GetTimeOfBDJTerminateBDJO();
        default:
            return 0;
    }
}
