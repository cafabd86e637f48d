// PlayCtrlReadFile: a byte range of a file of the disc or the virtual
// package. The BD-J module passes paths from applications that come from the
// disc or the network, so the path is held to the two trees: no ".."
// component, and the file it names, links followed, must lie inside one of
// them.
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "dr/dr_base/dr.h"
#include "sys/sys.h"

namespace {

constexpr std::string_view kReadableTrees[] = {"/mnt/cdrom", "/mnt/bdd"};

bool HasParentComponent(std::string_view path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// The host path with every link resolved, or empty when it does not exist.
std::string Resolved(const char* playerPath) {
    char resolved[PATH_MAX];
    const std::string mapped = SysMappedPath(playerPath);
    return realpath(mapped.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool InsideTree(const char* path, std::string_view tree) {
    const std::string_view p{path};
    if (p.size() <= tree.size() || p.substr(0, tree.size()) != tree || p[tree.size()] != '/') return false;
    const std::string file = Resolved(path);
    const std::string root = Resolved(std::string(tree).c_str());
    return !file.empty() && !root.empty() && file.size() > root.size() &&
           file.compare(0, root.size(), root) == 0 && file[root.size()] == '/';
}

bool Readable(const char* path) {
    if (HasParentComponent(path)) return false;
    for (std::string_view tree : kReadableTrees) {
        if (InsideTree(path, tree)) return true;
    }
    return false;
}

}  // namespace

int PlayCtrlReadFile(const char* path, void* buffer, u32 bufferSize, u32 firstByte, u32 lastByte) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlReadFile");
    if (!handle) return -1;
    if (!path || !buffer) {
        AppLog("PlayCtrlReadFile: NULL pointer\n");
        return -2;
    }
    if (!Readable(path)) {
        AppLog("PlayCtrlReadFile: %s is not a file of the disc or the virtual package\n", path);
        return -1;
    }
    if (DRReadFile(handle->drHandle, path, buffer, bufferSize, firstByte, lastByte) != 0) {
        AppLog("PlayCtrlReadFile: DR failed to read the file\n");
        return -1;
    }
    return 0;
}
