// Which kind of Video CD the mounted disc is: its descriptor directory decides.
#include <cstring>

#include "core/vcd/disc/vcd_con.h"
#include "os/os.h"
#include "util/log.h"

namespace vcd {

namespace {

// The source path these log lines name, from src/ on: where the file lay
// before it moved into its subfolder, so that a search of older logs finds them.
constexpr const char* kSourceFile = "src/core/vcd/vcd_con_type.cpp";

struct TypeProbe {
    const char* path;
    const char* dir;
    const char* ext;
    u32 type;
};

// The order decides for a disc with more than one of them. Some discs name
// the Super Video CD directory with a trailing blank.
constexpr TypeProbe kProbes[] = {
    {"/mnt/cdrom/vcd", "vcd", "vcd", VCD_TYPE_VCD},
    {"/mnt/cdrom/hqvcd", "hqvcd", "vcd", VCD_TYPE_HQVCD},
    {"/mnt/cdrom/svcd", "svcd", "svd", VCD_TYPE_SVCD},
    {"/mnt/cdrom/svcd ", "svcd ", "svd", VCD_TYPE_SVCD},
};

static_assert(sizeof "hqvcd" <= kDirBytes && sizeof "svcd " <= kDirBytes && sizeof "svd" <= kExtBytes);

}  // namespace

u32 find_vcd_type(char* dir, char* ext) {
    for (const TypeProbe& probe : kProbes) {
        u32 exists = 0;
        if (OS_FileExists(probe.path, &exists) != 0) {
            AppLog("%s:%u - ERROR", kSourceFile, __LINE__);
            return VCD_TYPE_UNKNOWN;
        }
        if (!exists) continue;
        std::strcpy(dir, probe.dir);
        std::strcpy(ext, probe.ext);
        return probe.type;
    }
    return VCD_TYPE_UNKNOWN;
}

}  // namespace vcd
