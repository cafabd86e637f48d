// Known misauthored discs, recognised by the content ID of the managed-copy
// manifest or by the volume label, get a workaround number that the playlist
// and clip loaders (and others) read from "MISAUTHORED".
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/bdrom/indexdb/index_internal.h"
#include "os/os.h"
#include "sys/sys_ioctl.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr const char* kCheck = "IndexCheckForMisAuthoredDisk";
constexpr const char* kVolumeCheck = "indexCheckVolumeID";
constexpr const char* kManifestPath = "/mnt/cdrom/AACS/mcmf.xml";
constexpr const char* kMountPath = "/mnt/cdrom/.";
constexpr u64 kManifestMinBytes = 100;
constexpr u64 kManifestReadBytes = 2000;
constexpr std::string_view kContentIdKey = "contentID=";
constexpr std::size_t kContentIdSkip = 3;  // the opening quote and "0x"
constexpr std::size_t kContentIdChars = 32;

struct MisauthoredDisc {
    const char* contentId;
    int number;
    const char* message;
};

// Looked up in this order; the first row whose key occurs in the content ID wins.
constexpr int kJtd700 = 22;
constexpr std::array<MisauthoredDisc, 19> kMisauthoredDiscs{{
    {"80000000000000007444000000000000", 1, "Misauthored Disc: Good Night Good Luck\n"},
    {"8000000000000001606A000000000000", 2, "Misauthored Disc: Lethal Weapon\n"},
    {"1000000000000000F365000000000001", 3, "Misauthored Disc: House of Flying Daggers\n"},
    {"1000000000000000EEBB000000000001", 4, "Misauthored Disc: 50 First Dates\n"},
    {"8000000000000000E111000000000002", 7, "Misauthored Disc: Stargate\n"},
    {"8000000000000001BDFD000000000001", 8, "Misauthored Disc: Ratatouille\n"},
    {"8000000000000001906D000000000000", 10, "Misauthored Disc: Prison Break - Season One - Disc Six\n"},
    {"80000000000000007A5B000000000001", 13, "Misauthored Disc: Die Hard 2 - Die Harder\n"},
    {"8000000000000001ABB100000000000A", 18, "Misauthored Disc: MTD300\n"},
    // A test-authoring content ID that several discs share: the volume label
    // tells them apart.
    {"80000000FFFFFFFFFFFFFFFFFFFFFFFF", kJtd700, "Misauthored Disc: JTD700\n"},
    {"8000000000000001CE2A000000000004", 24, "Misauthored Disc: MTD600 v1.1\n"},
    {"8000000000000001C5F5000000000001", 31, "Misauthored Disc: ABD500\n"},
    {"80000000000000016084000000000001", 27, "Misauthored Disc: JTD300 Disc 1\n"},
    {"80000000000000018102000000000002", 28, "Misauthored Disc: Descent\n"},
    {"80000000000000021BA0000000000001", 32, "Misauthored Disc: SNOW WHITE D2 Pre-release\n"},
    {"80000000000000005FED000000000001", 38, "Misauthored Disc: MTD200\n"},
    {"800000000000000226CB000000000003", 42, "Misauthored Disc: CRANK2\n"},
    {"8000000000000002284A000000000000", 43, "Misauthored Disc: JTD800\n"},
    {"10000000000000016082000000000001", 45, "Misauthored Disc: JTD100\n"},
}};

struct VolumeLabel {
    std::array<char, 32> label;  // zero-padded
    std::size_t compared;        // leading bytes that must match
    int number;
    const char* message;
};

constexpr int kJtd900 = 41;
const std::array<VolumeLabel, 2> kVolumeLabels{{
    {{'B', 'D', 'R', 'O', 'M', '-', 'G', 'E', 'M', '3', '0', '0'}, 32, 36, "Misauthored Disc: GEM-300"},
    {{'B', 'D', 'A', 'T', 'E', 'S', 'T', 'I', 'N', 'G'}, 10, kJtd900, "Misauthored Disc: JTD-900"},
}};

bool memoryMode256MB() {
    const auto value = EnvGet("MemoryMode256MB");
    return value && *value == "y";
}

// 0 and the disc's number when the mounted volume label is a known one; -1
// otherwise.
int indexCheckVolumeID(int& number) {
    u32 mount = 0;
    if (OS_Open(kMountPath, 0, &mount) != 0 || mount == 0) {
        AppLog("%s::%s() -- Error opening /mnt/cdrom for GETVOLIDENT\n", bdmvSourcePath(__FILE__),
               kVolumeCheck);
        return -1;
    }
    std::array<char, SYS_VOLIDENT_SIZE> label{};
    int result = -1;
    if (SysIoctl(kMountPath, SYS_IOCTL_GETVOLIDENT, label.data()) != 0) {
        AppLog("%s::%s() -- Error doing ioctl GETVOLIDENT\n", bdmvSourcePath(__FILE__), kVolumeCheck);
    } else {
        label.back() = '\0';  // a label that fills the buffer still prints as one string
        AppLog("%s: Mounted Volume Label: %s \n", kVolumeCheck, label.data());
        for (const VolumeLabel& row : kVolumeLabels) {
            if (std::memcmp(label.data(), row.label.data(), row.compared) != 0) continue;
            AppLog("%s", row.message);
            number = row.number;
            result = 0;
            if (row.number == kJtd900 && memoryMode256MB() &&
                EnvSet("BDJ_GRAPHICS_PIXELFORMAT", "ARGB4444") != 0)
                AppLog("%s: Failed to set BDJ_GRAPHICS_PIXELFORMAT\n", kVolumeCheck);
            break;
        }
    }
    OS_Close(mount);
    return result;
}

int publish(int number, int result) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    if (EnvSet("MISAUTHORED", text) != 0) {
        AppLog("%s: Attempt to set MISAUTHORED=%d FAILED!!\n", kCheck, number);
        return -1;
    }
    AppLog("%s: Set MISAUTHORED=%d SUCCESS!!\n", kCheck, number);
    return result;
}

int clear(int result) {
    if (EnvUnset("MISAUTHORED") != 0) AppLog("%s: Failed to clear MISAUTHORED\n", kCheck);
    if (memoryMode256MB() && EnvUnset("BDJ_GRAPHICS_PIXELFORMAT") != 0)
        AppLog("%s: Failed to clear BDJ_GRAPHICS_PIXELFORMAT\n", kCheck);
    return result;
}

enum class Manifest { Read, TooSmall, SeekFailed, TellFailed, ReadFailed };

// The manifest's first bytes as text (up to its first NUL); the file is closed
// on every path.
Manifest readManifest(u32 file, std::string& text) {
    Manifest result = Manifest::Read;
    u64 size = 0;
    if (OS_FileSeek(file, OS_SEEK_END, 0) != 0) {
        result = Manifest::SeekFailed;
    } else if (OS_FileTell(file, &size) != 0) {
        result = Manifest::TellFailed;
    } else if (size < kManifestMinBytes) {
        result = Manifest::TooSmall;
    } else if (OS_FileSeek(file, OS_SEEK_SET, 0) != 0) {
        result = Manifest::SeekFailed;
    } else {
        const u32 want = static_cast<u32>(std::min(size, kManifestReadBytes));
        std::string bytes(want, '\0');
        if (OS_FileRead(file, bytes.data(), want, nullptr) != 0)
            result = Manifest::ReadFailed;
        else
            text.assign(bytes.c_str());
    }
    OS_FileClose(file);
    return result;
}

}  // namespace

int IndexCheckForMisAuthoredDisk(void) {
    AppLog("%s: START\n", kCheck);
    u32 file = 0;
    if (OS_FileOpen(kManifestPath, &file) != 0 || file == 0) {
        AppLog("%s: Failed to open managed copy file\n\n\n", kCheck);
        int number = 0;
        if (indexCheckVolumeID(number) == 0) return publish(number, 0);
        return clear(0);
    }

    std::string text;
    switch (readManifest(file, text)) {
        case Manifest::Read:
            break;
        case Manifest::SeekFailed:
            AppLog("%s: Failed to seek in managed copy file\n", kCheck);
            return clear(-1);
        case Manifest::TellFailed:
            AppLog("%s: Failed to do tell in managed copy file\n", kCheck);
            return clear(-1);
        case Manifest::TooSmall:
            AppLog("%s: Managed copy file not big enough\n", kCheck);
            return clear(0);
        case Manifest::ReadFailed:
            AppLog("%s: Failed to read!\n", kCheck);
            return -1;
    }

    const std::size_t key = text.find(kContentIdKey);
    if (key == std::string::npos) {
        AppLog("%s: CONTENT ID DOES NOT EXIST\n\n\n", kCheck);
        return clear(-1);
    }
    // A manifest cut short after the key gives a shorter ID, which matches no row.
    const std::size_t at = std::min(text.size(), key + kContentIdKey.size() + kContentIdSkip);
    const std::string contentId = text.substr(at, kContentIdChars);
    AppLog("\n\nCONTENT ID = %s\n\n", contentId.c_str());

    for (const MisauthoredDisc& row : kMisauthoredDiscs) {
        if (contentId.find(row.contentId) == std::string::npos) continue;
        AppLog("%s", row.message);
        int number = row.number;
        if (row.number == kJtd700) {
            int labelled = 0;
            if (indexCheckVolumeID(labelled) == 0) number = labelled;
        }
        return publish(number, 0);
    }
    return clear(0);
}

int IndexCheckForMisAuthoredDiskWapper(void) { return IndexCheckForMisAuthoredDisk(); }
