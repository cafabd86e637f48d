// The folder, link and mount calls on player paths, not built yet.
#include <cerrno>

#include "sys/sys.h"
#include "sys/sys_mount.h"

namespace {
int NotBuilt(const char* name) {
    SysLogf(nullptr, "%s: not built yet", name);
    errno = ENOSYS;
    return -1;
}
}  // namespace

extern "C" {
int SysMkdir(const char*, mode_t) { return NotBuilt("SysMkdir"); }
int SysRmdir(const char*) { return NotBuilt("SysRmdir"); }
int SysSymlink(const char*, const char*) { return NotBuilt("SysSymlink"); }
int SysUnlink(const char*) { return NotBuilt("SysUnlink"); }
int SysMount(const char*, const char*, const char*, unsigned long, const void*) { return NotBuilt("SysMount"); }
int SysUmount(const char*) { return NotBuilt("SysUmount"); }
}
