// The BD virtual file system stand-in's clips: a clip may play when its file
// is in the package and a test has not put it in the set of clips still
// being downloaded.
#include <cctype>
#include <map>
#include <mutex>

#include "os/os.h"
#include "sys/sys.h"
#include "vfs/ns_vfs.h"
#include "vfs/vfs_control.h"
#include "vfs/vfs_internal.h"

namespace {

constexpr const char* kDiscRoot = "/mnt/cdrom/";

struct Hold {
    unsigned falseAnswers;
    u64 untilTicks;
};

struct Clips {
    std::mutex m;
    std::map<std::string, Hold> held;
    std::map<std::string, unsigned> queries;
};

Clips& C() {
    static Clips c;
    return c;
}

// A disc mounted from a plain ISO 9660 image shows its names in lower case.
bool InPackage(const std::string& path) {
    if (standin::vfs::detail::IsFile(path)) return true;
    const std::string root = kDiscRoot;
    if (path.compare(0, root.size(), root) != 0) return false;
    std::string lower = path;
    for (size_t i = root.size(); i < lower.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    return standin::vfs::detail::IsFile(lower);
}

}  // namespace

namespace NS_VFS {

bool IsEnabledClip(const char* path) {
    standin::vfs::detail::Record("IsEnabledClip(" + standin::vfs::detail::Arg(path) + ")");
    if (!path) return false;
    const u64 now = OS_GetTicks64();
    const bool present = InPackage(path);
    Clips& c = C();
    std::lock_guard lock(c.m);
    ++c.queries[path];
    const auto held = c.held.find(path);
    if (held != c.held.end()) {
        if (held->second.falseAnswers > 0 && now < held->second.untilTicks) {
            --held->second.falseAnswers;
            return false;
        }
        c.held.erase(held);
    }
    return present;
}

}  // namespace NS_VFS

namespace standin::vfs {

void HoldClip(const std::string& path, unsigned queries, unsigned long long atTicks) {
    Clips& c = C();
    std::lock_guard lock(c.m);
    c.held[path] = {queries, atTicks};
}

void ReleaseClip(const std::string& path) {
    Clips& c = C();
    std::lock_guard lock(c.m);
    c.held.erase(path);
}

unsigned ClipQueries(const std::string& path) {
    Clips& c = C();
    std::lock_guard lock(c.m);
    const auto it = c.queries.find(path);
    return it == c.queries.end() ? 0 : it->second;
}

namespace detail {

void ResetClips() {
    Clips& c = C();
    std::lock_guard lock(c.m);
    c.held.clear();
    c.queries.clear();
}

}  // namespace detail
}  // namespace standin::vfs
