// The misauthored-disc check on arbitrary managed-copy manifests and volume
// labels. Byte 0: bit 0 a manifest is on the disc, bit 1 the mount refuses
// the volume-label request, bit 2 "MemoryMode256MB"; byte 1 the label's
// length (at most 64), then the label, then the manifest.
//
// Whatever the disc holds, the check leaves no number from an earlier disc
// behind: "MISAUTHORED" is afterwards unset or one of the known discs'
// numbers, and set only when the manifest's content ID or the label named a
// known disc; the pixel format is set only for the one disc that asks for it
// in the small memory mode.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "core/bdrom/indexdb/indexdb.h"
#include "quiet_log.h"
#include "scratch_folder.h"
#include "sys/sys.h"
#include "sys/sys_ioctl.h"
#include "util/env.h"

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

struct Mount {
    std::string label;
    bool refuses = false;
};
Mount mount;

int AnswerVolumeIdent(const char*, unsigned long request, void* arg, void*) {
    if (request != SYS_IOCTL_GETVOLIDENT || mount.refuses) {
        errno = EIO;
        return -1;
    }
    auto* buffer = static_cast<char*>(arg);
    std::memset(buffer, 0, SYS_VOLIDENT_SIZE);
    std::memcpy(buffer, mount.label.data(), mount.label.size());
    return 0;
}

struct Rig {
    std::string manifest;
    Rig() {
        const std::string& root = fuzz::ScratchFolder("index_misauthored_fuzz");
        SysSetRootDir(root.c_str());
        std::filesystem::create_directories(root + "/mnt/cdrom/AACS");
        manifest = root + "/mnt/cdrom/AACS/mcmf.xml";
        if (SysIoctlRegister("/mnt/cdrom", AnswerVolumeIdent, nullptr) != 0) __builtin_trap();
    }
};

// Every number the check can publish: the content-ID table's and the labels'.
const std::set<std::string> kKnown = {"1",  "2",  "3",  "4",  "7",  "8",  "10", "13", "18", "22", "24",
                                      "27", "28", "31", "32", "36", "38", "41", "42", "43", "45"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    static Rig rig;
    if (size < 2 || data[1] > SYS_VOLIDENT_SIZE || size < 2u + data[1]) return 0;
    const u8 flags = data[0];
    mount.label.assign(reinterpret_cast<const char*>(data + 2), data[1]);
    mount.refuses = flags & 2;
    const std::string text(reinterpret_cast<const char*>(data + 2 + data[1]), size - 2 - data[1]);
    std::error_code ignored;
    std::filesystem::remove(rig.manifest, ignored);
    if (flags & 1) std::ofstream(rig.manifest, std::ios::binary) << text;
    (void)((flags & 4) ? EnvSet("MemoryMode256MB", "y") : EnvUnset("MemoryMode256MB"));
    (void)EnvSet("MISAUTHORED", "99");  // a stale number from the disc before
    (void)EnvUnset("BDJ_GRAPHICS_PIXELFORMAT");

    const int rc = IndexCheckForMisAuthoredDisk();
    Check(rc == 0 || rc == -1);
    const std::optional<std::string> number = EnvGet("MISAUTHORED");
    Check(!number || kKnown.count(*number) == 1);
    // Only a content ID (in the manifest's first 2,000 bytes, which are read
    // as text up to a NUL) or a label can name a disc.
    const std::string head = text.substr(0, std::min<std::size_t>(text.find('\0'), 2000));
    const bool keyed = (flags & 1) && text.size() >= 100 && head.find("contentID=") != std::string::npos;
    const bool labelled = !(flags & 2) && !mount.label.empty();
    if (number) Check(keyed || labelled);
    if (EnvGet("BDJ_GRAPHICS_PIXELFORMAT")) Check((flags & 4) && number == std::string("41"));
    return 0;
}
