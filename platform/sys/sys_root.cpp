#include <cstring>
#include <mutex>
#include <string>

#include "sys/sys.h"

namespace {
std::mutex& RootMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::string& Root() {
    static auto* r = new std::string;
    return *r;
}
}  // namespace

extern "C" void SysSetRootDir(const char* directory) {
    std::lock_guard lk(RootMutex());
    Root() = directory ? directory : "";
    while (Root().size() > 1 && Root().back() == '/') Root().pop_back();
}

extern "C" int SysMapPath(const char* path, char* out, size_t size) {
    if (!out || size == 0) return -1;
    out[0] = '\0';
    if (!path) return -1;
    std::string mapped;
    {
        std::lock_guard lk(RootMutex());
        mapped = (path[0] == '/' && !Root().empty()) ? Root() + path : std::string(path);
    }
    if (mapped.size() >= size) return -1;
    std::memcpy(out, mapped.c_str(), mapped.size() + 1);
    return 0;
}

std::string SysMappedPath(const char* path) {
    if (!path) return {};
    std::lock_guard lk(RootMutex());
    return (path[0] == '/' && !Root().empty()) ? Root() + path : std::string(path);
}
