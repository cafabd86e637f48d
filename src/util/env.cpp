#include "util/env.h"

#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>

#include "util/log.h"

namespace {

struct Environment {
    std::mutex lock;
    std::map<std::string, std::string, std::less<>> vars;
};

Environment& Env() {
    static Environment* env = [] {
        auto* e = new Environment;
        for (char** entry = environ; entry && *entry; ++entry) {
            const char* eq = std::strchr(*entry, '=');
            if (!eq || eq == *entry) continue;
            e->vars.emplace(std::string(*entry, static_cast<std::size_t>(eq - *entry)), std::string(eq + 1));
        }
        return e;
    }();
    return *env;
}

bool GoodName(const char* name) { return name && *name && !std::strchr(name, '='); }

}  // namespace

std::optional<std::string> EnvGet(const char* name) {
    if (!name) return std::nullopt;
    Environment& env = Env();
    std::lock_guard lk(env.lock);
    const auto it = env.vars.find(std::string_view(name));
    if (it == env.vars.end()) return std::nullopt;
    return it->second;
}

int EnvSet(const char* name, const char* value) {
    if (!GoodName(name) || !value) {
        AppLog("EnvSet: bad name or value (%s)", name ? name : "null");
        return -1;
    }
    Environment& env = Env();
    std::lock_guard lk(env.lock);
    env.vars.insert_or_assign(std::string(name), std::string(value));
    return 0;
}

int EnvUnset(const char* name) {
    if (!GoodName(name)) {
        AppLog("EnvUnset: bad name (%s)", name ? name : "null");
        return -1;
    }
    Environment& env = Env();
    std::lock_guard lk(env.lock);
    const auto it = env.vars.find(std::string_view(name));
    if (it != env.vars.end()) env.vars.erase(it);
    return 0;
}

bool EnvIsSet(const char* name) { return EnvGet(name).has_value(); }
