// The table of mounts in force. Every path mapping of every task reads it,
// so readers share a lock and a writer only swaps entries in or out; nothing
// is called while the lock is held.
#include "sys/sys_mount_table.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <shared_mutex>

namespace standin::mounts::detail {
namespace {

struct Table {
    std::shared_mutex m;
    std::vector<Entry> mounts;  // oldest first
};

Table& T() {
    static auto* t = new Table;
    return *t;
}

// `path` is `target` or lies below it.
bool Covers(const std::string& target, const std::string& path) {
    if (path.size() < target.size() || path.compare(0, target.size(), target) != 0) return false;
    return path.size() == target.size() || path[target.size()] == '/';
}

bool Below(const std::string& target, const std::string& path) {
    return path.size() > target.size() && Covers(target, path);
}

}  // namespace

bool Lookup(const std::string& path, std::string& host) {
    if (path.empty() || path[0] != '/') return false;
    Table& t = T();
    std::shared_lock lock(t.m);
    for (auto it = t.mounts.rbegin(); it != t.mounts.rend(); ++it) {
        if (!Covers(it->target, path)) continue;
        host = it->shown + path.substr(it->target.size());
        return true;
    }
    return false;
}

bool NormalTarget(const char* path, std::string& target) {
    if (!path || path[0] != '/') return false;
    target = std::filesystem::path(path).lexically_normal().generic_string();
    while (!target.empty() && target.back() == '/') target.pop_back();
    return true;
}

void Add(Entry entry) {
    Table& t = T();
    std::unique_lock lock(t.m);
    t.mounts.push_back(std::move(entry));
}

int RemoveNewest(const std::string& target, Entry& removed) {
    Table& t = T();
    std::unique_lock lock(t.m);
    for (size_t i = t.mounts.size(); i-- > 0;) {
        if (t.mounts[i].target != target) continue;
        for (size_t j = i + 1; j < t.mounts.size(); ++j)
            if (Below(target, t.mounts[j].target)) return EBUSY;
        removed = std::move(t.mounts[i]);
        t.mounts.erase(t.mounts.begin() + static_cast<std::ptrdiff_t>(i));
        return 0;
    }
    return EINVAL;
}

bool IsTarget(const std::string& target) {
    Table& t = T();
    std::shared_lock lock(t.m);
    for (const Entry& e : t.mounts)
        if (e.target == target) return true;
    return false;
}

std::vector<Entry> Snapshot() {
    Table& t = T();
    std::shared_lock lock(t.m);
    return t.mounts;
}

std::vector<Entry> TakeAll() {
    Table& t = T();
    std::unique_lock lock(t.m);
    std::vector<Entry> all;
    all.swap(t.mounts);
    return all;
}

}  // namespace standin::mounts::detail
