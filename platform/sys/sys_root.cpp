// The platform's root directory: every player path ("/mnt/...") is a path
// below it, unless the redirection table sends it to another player path or
// a mount in force covers it (sys_mount_table.h).
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "sys/sys.h"
#include "sys/sys_mount_table.h"
#include "sys/sys_redirect.h"

namespace {
std::mutex& RootMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::string& Root() {
    static auto* r = new std::string;
    return *r;
}
std::map<std::string, std::string>& Redirects() {
    static auto* r = new std::map<std::string, std::string>;
    return *r;
}

std::string Joined(const std::string& root, const std::string& player) {
    return (player[0] == '/' && !root.empty()) ? root + player : player;
}

// Redirections first, then the mounts, else the root join. The mount table
// is read after RootMutex is let go: the two locks are never held together.
std::string Mapped(const char* path) {
    std::string player;
    std::string root;
    {
        std::lock_guard lk(RootMutex());
        const auto redirected = Redirects().find(path);
        player = redirected == Redirects().end() ? std::string(path) : redirected->second;
        root = Root();
    }
    std::string host;
    if (standin::mounts::detail::Lookup(player, host)) return host;
    return Joined(root, player);
}
}  // namespace

void SysSetPathRedirects(std::map<std::string, std::string> redirects) {
    std::lock_guard lk(RootMutex());
    Redirects() = std::move(redirects);
}

extern "C" void SysSetRootDir(const char* directory) {
    std::lock_guard lk(RootMutex());
    Root() = directory ? directory : "";
    while (Root().size() > 1 && Root().back() == '/') Root().pop_back();
}

extern "C" int SysMapPath(const char* path, char* out, size_t size) {
    if (!out || size == 0) return -1;
    out[0] = '\0';
    if (!path) return -1;
    const std::string mapped = Mapped(path);
    if (mapped.size() >= size) return -1;
    std::memcpy(out, mapped.c_str(), mapped.size() + 1);
    return 0;
}

std::string SysMappedPath(const char* path) {
    if (!path) return {};
    return Mapped(path);
}

std::string SysUnderlyingPath(const char* path) {
    if (!path) return {};
    std::lock_guard lk(RootMutex());
    return Joined(Root(), path);
}
