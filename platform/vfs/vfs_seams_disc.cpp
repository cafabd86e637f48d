// The disc's calls of the BD virtual file system stand-in, not built yet.
#include "sys/sys.h"
#include "vfs/ns_vfs.h"

namespace {
bool NotBuilt(const char* name) {
    SysLogf(nullptr, "%s: not built yet", name);
    return false;
}
}  // namespace

namespace NS_VFS {
bool InsertDisc(const char*) { return NotBuilt("NS_VFS::InsertDisc"); }
bool RemoveDisc() { return NotBuilt("NS_VFS::RemoveDisc"); }
void EnableDiscUnbound() { (void)NotBuilt("NS_VFS::EnableDiscUnbound"); }
void DisableDiscUnbound() { (void)NotBuilt("NS_VFS::DisableDiscUnbound"); }
std::string GetLocalStorageMountPoint() {
    (void)NotBuilt("NS_VFS::GetLocalStorageMountPoint");
    return {};
}
}  // namespace NS_VFS
