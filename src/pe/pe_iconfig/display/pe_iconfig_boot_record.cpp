// The boot video-format record in the flash partition "rawnvr". Nothing is
// written to the partition before the whole new record is on disk in the
// temporary file, and the platform's update replaces the partition at once,
// so a failure at any step leaves the old record readable.
#include "pe/pe_iconfig/display/pe_iconfig_boot_record.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>

#include "flash/lk.h"
#include "sys/sys.h"
#include "util/log.h"

namespace {

using Record = std::array<u8, kPeBootRecordSize>;

struct DisplayCodes {
    u32 mode;    // offsets 24 and 28
    u32 second;  // offset 32
};

// By host format 0 to 20. 4 and 11 (and 5 and 12) are the same output
// format to the engine, but the boot loader wants different codes for them.
constexpr std::array<DisplayCodes, 21> kCodes{{
    {4, 4},   // 0 NTSC 480i
    {4, 4},   // 1 NTSC Japan 480i
    {7, 7},   // 2 PAL 576i
    {3, 4},   // 3 480p
    {3, 4},   // 4 720p 24 Hz
    {3, 4},   // 5 720p 23.976 Hz
    {8, 7},   // 6 576p
    {2, 4},   // 7 1080i
    {2, 4},   // 8 1080i 50 Hz
    {1, 4},   // 9 720p
    {9, 7},   // 10 720p 50 Hz
    {1, 4},   // 11 720p 24 Hz
    {1, 4},   // 12 720p 23.976 Hz
    {2, 4},   // 13 1080p
    {10, 7},  // 14 1080p 50 Hz
    {2, 4},   // 15 1080p 24 Hz
    {2, 4},   // 16 1080p 23.976 Hz
    {3, 4},   // 17 HDMI Auto: no fixed resolution, the boot loader gets 480p
    {4, 4},   // 18 PAL-M
    {7, 7},   // 19 PAL-N
    {7, 7},   // 20 PAL-Nc
}};
constexpr u32 kHdmiAuto = 17;
constexpr DisplayCodes kUnknownCodes{3, 4};

void PutLe32(Record& r, std::size_t at, u32 v) {
    for (std::size_t i = 0; i < 4; ++i) r[at + i] = static_cast<u8>(v >> (8 * i));
}

// False when the format has no resolution of its own (the 480p codes are used).
bool BuildRecord(ZEBU_VIDEO_FORMAT format, Record& r) {
    r.fill(0);
    static constexpr char kName[] = "video";
    std::memcpy(r.data(), kName, sizeof kName);
    r[8] = static_cast<u8>(kPeBootRecordSize);
    PutLe32(r, 12, 0);
    PutLe32(r, 16, 3);
    PutLe32(r, 20, 3);
    const bool known = format < kCodes.size() && format != kHdmiAuto;
    const DisplayCodes codes = format < kCodes.size() ? kCodes[format] : kUnknownCodes;
    PutLe32(r, 24, codes.mode);
    PutLe32(r, 28, codes.mode);
    PutLe32(r, 32, codes.second);
    return known;
}

bool Exists(const char* playerPath) {
    struct stat64 st {};
    return stat64(SysMappedPath(playerPath).c_str(), &st) == 0;
}

// The temporary file below the persistent-storage root, or empty without one.
std::string TemporaryPath() {
    if (Exists("/mnt/psnv/ps")) return std::string("/mnt/psnv/") + kPeBootRecordTempName;
    if (Exists("/mnt/pstor/ps")) return std::string("/mnt/pstor/") + kPeBootRecordTempName;
    return {};
}

}  // namespace

extern "C" int NVSWrite(const char* path, const void* data, u32 size) {
    static const char* const kName = "NVSWrite";
    if (!path || (!data && size != 0)) {
        AppLog("%s: no file or no data given!\n", kName);
        return kNvsNoStorage;
    }
    FILE* file = fopen64(SysMappedPath(path).c_str(), "w");
    if (!file) {
        AppLog("%s: failure creating file %s!\n", kName, path);
        return kNvsNoStorage;
    }
    int result = kNvsOk;
    if (fwrite(data, 1, size, file) != size) {
        AppLog("NVSStore: failure writing file!");
        result = kNvsNoStorage;
    } else if (fflush(file) != 0) {
        AppLog("NVSStore: failure flushing file stream!");
        result = kNvsNoStorage;
    } else if (fsync(fileno(file)) != 0) {
        AppLog("NVSStore: failure syncing file stream!");
        result = kNvsNoStorage;
    }
    (void)fclose(file);
    return result;
}

extern "C" int NVSSetRawNvrData(ZEBU_VIDEO_FORMAT format) {
    static const char* const kName = "NVSSetRawNvrData";
    Record stored{};
    if (LKReadPartition(kPeBootRecordPartition, stored.data(), kPeBootRecordSize) != LK_OK) {
        AppLog("%s: Failure reading %s partition!\n", kName, kPeBootRecordPartition);
        return kNvsFailure;
    }
    Record record{};
    if (!BuildRecord(format, record)) AppLog("%s: Unknown Display Resolution!\n", kName);
    if (std::memcmp(record.data(), stored.data(), kPeBootRecordSize) == 0) return kNvsOk;

    const std::string path = TemporaryPath();
    if (path.empty()) {
        AppLog("%s: Could not determine sotrage path!\n", kName);
        return kNvsNoStorage;
    }
    if (NVSWrite(path.c_str(), record.data(), kPeBootRecordSize) != kNvsOk) {
        AppLog("%s: Failed to save to temp file!\n", kName);
        return kNvsFailure;
    }
    if (LKUpdatePartition(path.c_str(), kPeBootRecordPartition, 0) != LK_OK) {
        // The temporary file stays; the next call truncates it.
        AppLog("%s: Failure writing to %s partition!\n", kName, kPeBootRecordPartition);
        return kNvsFailure;
    }
    (void)unlink(SysMappedPath(path.c_str()).c_str());
    return kNvsOk;
}
