#include "sys/sys_ioctl.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Route {
    std::string prefix;
    SYS_IOCTL_HANDLER handler;
    void* context;
};

struct Routes {
    std::mutex m;
    std::vector<Route> list;
};

Routes& Table() {
    static auto* t = new Routes;
    return *t;
}

// "/mnt/cdrom/." and "/mnt/cdrom//x" name paths below "/mnt/cdrom" too.
bool Covers(const std::string& prefix, const char* path) {
    const size_t n = prefix.size();
    if (std::strncmp(path, prefix.c_str(), n) != 0) return false;
    return path[n] == '\0' || path[n] == '/' || prefix == "/";
}

std::string Trimmed(const char* prefix) {
    std::string p(prefix);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace

extern "C" int SysIoctlRegister(const char* prefix, SYS_IOCTL_HANDLER handler, void* context) {
    if (!prefix || prefix[0] != '/') return -1;
    const std::string p = Trimmed(prefix);
    Routes& t = Table();
    std::lock_guard lk(t.m);
    for (auto it = t.list.begin(); it != t.list.end(); ++it) {
        if (it->prefix == p) {
            t.list.erase(it);
            break;
        }
    }
    if (handler) t.list.push_back({p, handler, context});
    return 0;
}

extern "C" int SysIoctl(const char* path, unsigned long request, void* arg) {
    if (!path) {
        errno = EFAULT;
        return -1;
    }
    SYS_IOCTL_HANDLER handler = nullptr;
    void* context = nullptr;
    {
        Routes& t = Table();
        std::lock_guard lk(t.m);
        size_t best = 0;
        for (const Route& r : t.list) {
            if (Covers(r.prefix, path) && r.prefix.size() >= best) {
                best = r.prefix.size();
                handler = r.handler;
                context = r.context;
            }
        }
    }
    // The handler runs without the table's lock: it may wait on its own
    // stand-in, and may register or remove routes itself.
    if (!handler) {
        errno = ENOTTY;
        return -1;
    }
    return handler(path, request, arg, context);
}
