#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "sys/sys.h"

namespace {
std::mutex& InfoMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::map<int, std::string>& Items() {
    static auto* items = new std::map<int, std::string>;
    return *items;
}
}  // namespace

extern "C" char* SysInfoGet(int item) {
    std::lock_guard lk(InfoMutex());
    auto it = Items().find(item);
    return it == Items().end() ? nullptr : strdup(it->second.c_str());
}

extern "C" void SysInfoSet(int item, const char* text) {
    std::lock_guard lk(InfoMutex());
    if (text)
        Items()[item] = text;
    else
        Items().erase(item);
}
