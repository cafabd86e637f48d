/*
 * Keeps one process-wide list of areas sorted by order number, and brings them up or takes them
 * down from a copy of it. The copy lets the init and uninit functions run without the lock held.
 * The count in up links the two directions: teardown covers that many leading entries.
 */
#include "standin_modules.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace standin {
namespace {

struct Registry {
    std::mutex m;
    std::vector<Module> modules;
    size_t up = 0;  // how many of the sorted modules are initialised
};

Registry& R() {
    static auto* r = new Registry;
    return *r;
}

}  // namespace

void RegisterModule(const Module& module) {
    Registry& r = R();
    std::lock_guard lk(r.m);
    r.modules.push_back(module);
    // Areas with equal order numbers keep the order in which they registered.
    std::stable_sort(r.modules.begin(), r.modules.end(),
                     [](const Module& a, const Module& b) { return a.order < b.order; });
}

int InitModules() {
    Registry& r = R();
    std::vector<Module> modules;
    {
        std::lock_guard lk(r.m);
        modules = r.modules;
    }
    for (size_t i = 0; i < modules.size(); ++i) {
        if (modules[i].init && modules[i].init() != 0) {
            // A failure at index 2 undoes 1, then 0; the failed area's own uninit is not called.
            while (i-- > 0)
                if (modules[i].uninit) modules[i].uninit();
            return -1;
        }
    }
    std::lock_guard lk(r.m);
    r.up = modules.size();
    return 0;
}

void UninitModules() {
    Registry& r = R();
    std::vector<Module> modules;
    {
        std::lock_guard lk(r.m);
        modules.assign(r.modules.begin(), r.modules.begin() + static_cast<std::ptrdiff_t>(r.up));
        r.up = 0;
    }
    for (size_t i = modules.size(); i-- > 0;)
        if (modules[i].uninit) modules[i].uninit();
}

}  // namespace standin
