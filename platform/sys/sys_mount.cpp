// The folder, link and mount calls on player paths: each acts below the
// platform root (or in a mount's folder) with the system's own results, is
// recorded, and can be made to fail; mounts go into the layer's table, which
// every path mapping consults.
#include "sys/sys_mount.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "drive/disc.h"
#include "sys/sys.h"
#include "sys/sys_mount_control.h"
#include "sys/sys_mount_table.h"

namespace {

namespace fs = std::filesystem;
using standin::mounts::Call;
using standin::mounts::detail::Entry;

struct Plan {
    int error = 0;
    unsigned after = 0;
    unsigned count = 0;
};

struct Record {
    std::mutex m;
    std::vector<std::string> calls;
    std::map<Call, Plan> plans;
};

Record& R() {
    static auto* r = new Record;
    return *r;
}

// Mounts and unmounts one at a time, so that a check and the change it
// allows see the same table. Path mappings never take it.
std::mutex& Changes() {
    static auto* m = new std::mutex;
    return *m;
}

std::string Arg(const char* text) { return text ? text : "null"; }

// Records the call; true (errno set) when an injected failure takes it.
bool RecordAndInject(Call call, std::string text) {
    Record& r = R();
    std::lock_guard lock(r.m);
    r.calls.push_back(std::move(text));
    const auto it = r.plans.find(call);
    if (it == r.plans.end()) return false;
    Plan& plan = it->second;
    if (plan.after > 0) {
        --plan.after;
        return false;
    }
    if (plan.count == 0) return false;
    --plan.count;
    errno = plan.error;
    return true;
}

int Fail(int error) {
    errno = error;
    return -1;
}

int FromSystem(int result) { return result == 0 ? 0 : -1; }

// A tmpfs: a fresh folder in the system's temporary folder.
bool FreshFolder(std::string& folder) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "metanav_tmpfs_XXXXXX").string();
    if (ec) pattern = "/tmp/metanav_tmpfs_XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    folder = pattern;
    return true;
}

void RemoveFolder(const Entry& e) {
    std::error_code ignored;
    if (e.tmpfs) fs::remove_all(e.shown, ignored);
}

// A process that ends with tmpfs mounts still in force leaves no folder behind.
void SweepAtExit() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit([] {
            for (const Entry& e : standin::mounts::detail::TakeAll()) RemoveFolder(e);
        });
    });
}

// 0, or the errno of a target that cannot take a mount.
int CheckTarget(const char* target, std::string& normal) {
    if (!standin::mounts::detail::NormalTarget(target, normal)) return EINVAL;
    struct stat st {};
    if (::stat(SysMappedPath(target).c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int DoMount(const char* source, const char* target, const char* fsType, unsigned long flags, bool followLinks,
          bool byEngine) {
    if (!target) return Fail(EFAULT);
    std::lock_guard change(Changes());
    Entry e;
    if (const int bad = CheckTarget(target, e.target)) return Fail(bad);
    e.source = source ? source : "";
    e.fsType = fsType ? fsType : "";
    e.flags = flags;
    e.byEngine = byEngine;
    if (flags & SYS_MS_BIND) {
        if (!source) return Fail(EFAULT);
        const std::string host = SysMappedPath(source);
        struct stat st {};
        if (::stat(host.c_str(), &st) != 0) return -1;
        if (!S_ISDIR(st.st_mode)) return Fail(ENOTDIR);
        std::error_code ec;
        e.shown = followLinks ? fs::canonical(host, ec).string() : host;
        if (ec) return Fail(ec.value());
    } else if (!fsType) {
        return Fail(EINVAL);
    } else if (e.fsType == "iso9660") {
        // An image's files, as the virtual drive shows a disc image's.
        if (!(flags & SYS_MS_RDONLY)) return Fail(EROFS);
        if (!source) return Fail(EFAULT);
        const std::string image = SysMappedPath(source);
        struct stat st {};
        if (::stat(image.c_str(), &st) != 0) return -1;
        if (!S_ISREG(st.st_mode)) return Fail(ENOTBLK);
        std::unique_ptr<drive::Disc> disc;
        if (drive::OpenImageDisc(image, disc) != DRIVE_OK || !disc) return Fail(EINVAL);
        if (!FreshFolder(e.shown)) return -1;
        e.tmpfs = true;
        SweepAtExit();
        if (drive::MountDisc(*disc, e.shown) != DRIVE_OK) {
            RemoveFolder(e);
            return Fail(EINVAL);
        }
    } else if (e.fsType != "tmpfs") {
        return Fail(ENODEV);
    } else {
        if (!FreshFolder(e.shown)) return -1;
        e.tmpfs = true;
        SweepAtExit();
    }
    standin::mounts::detail::Add(std::move(e));
    return 0;
}

int DoUmount(const char* target) {
    if (!target) return Fail(EFAULT);
    std::string normal;
    if (!standin::mounts::detail::NormalTarget(target, normal)) return Fail(EINVAL);
    std::lock_guard change(Changes());
    Entry removed;
    if (const int bad = standin::mounts::detail::RemoveNewest(normal, removed)) return Fail(bad);
    RemoveFolder(removed);
    return 0;
}

// A folder or link that a mount covers cannot go.
bool InUse(const char* path) {
    std::string normal;
    return standin::mounts::detail::NormalTarget(path, normal) && standin::mounts::detail::IsTarget(normal);
}

std::string Octal(mode_t mode) {
    char text[16];
    std::snprintf(text, sizeof text, "0%o", static_cast<unsigned>(mode));
    return text;
}

std::string Hex(unsigned long value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

}  // namespace

extern "C" {

int SysMkdir(const char* path, mode_t mode) {
    if (RecordAndInject(Call::Mkdir, "Mkdir(" + Arg(path) + ", " + Octal(mode) + ")")) return -1;
    if (!path) return Fail(EFAULT);
    return FromSystem(::mkdir(SysMappedPath(path).c_str(), mode));
}

int SysRmdir(const char* path) {
    if (RecordAndInject(Call::Rmdir, "Rmdir(" + Arg(path) + ")")) return -1;
    if (!path) return Fail(EFAULT);
    if (InUse(path)) return Fail(EBUSY);
    return FromSystem(::rmdir(SysMappedPath(path).c_str()));
}

int SysSymlink(const char* target, const char* linkPath) {
    if (RecordAndInject(Call::Symlink, "Symlink(" + Arg(target) + ", " + Arg(linkPath) + ")")) return -1;
    if (!target || !linkPath) return Fail(EFAULT);
    // The link holds where the player path lies now, so that the system can
    // follow it.
    return FromSystem(::symlink(SysMappedPath(target).c_str(), SysMappedPath(linkPath).c_str()));
}

int SysUnlink(const char* path) {
    if (RecordAndInject(Call::Unlink, "Unlink(" + Arg(path) + ")")) return -1;
    if (!path) return Fail(EFAULT);
    if (InUse(path)) return Fail(EBUSY);
    return FromSystem(::unlink(SysMappedPath(path).c_str()));
}

int SysMount(const char* source, const char* target, const char* fsType, unsigned long flags, const void* data) {
    const std::string text = "Mount(" + Arg(source) + ", " + Arg(target) + ", " + Arg(fsType) + ", " + Hex(flags) +
                             ", " + Arg(static_cast<const char*>(data)) + ")";
    if (RecordAndInject(Call::Mount, text)) return -1;
    return DoMount(source, target, fsType, flags, true, true);
}

int SysUmount(const char* target) {
    if (RecordAndInject(Call::Umount, "Umount(" + Arg(target) + ")")) return -1;
    return DoUmount(target);
}

int SysUmount2(const char* target, int flags) {
    if (RecordAndInject(Call::Umount2, "Umount2(" + Arg(target) + ", " + Hex(static_cast<unsigned>(flags)) + ")"))
        return -1;
    if (flags & ~SYS_MNT_FORCE) return Fail(EINVAL);
    return DoUmount(target);
}

}  // extern "C"

int SysBindUnrecorded(const char* source, const char* target) {
    return DoMount(source, target, nullptr, SYS_MS_BIND, false, false);
}

int SysUmountUnrecorded(const char* target) { return DoUmount(target); }

namespace standin::mounts {

void Reset() {
    {
        std::lock_guard change(Changes());
        for (const Entry& e : detail::TakeAll()) RemoveFolder(e);
    }
    Record& r = R();
    std::lock_guard lock(r.m);
    r.calls.clear();
    r.plans.clear();
}

std::vector<std::string> Calls() {
    Record& r = R();
    std::lock_guard lock(r.m);
    return r.calls;
}

void ClearCalls() {
    Record& r = R();
    std::lock_guard lock(r.m);
    r.calls.clear();
}

void FailNext(Call call, int error, unsigned count, unsigned after) {
    Record& r = R();
    std::lock_guard lock(r.m);
    if (count == 0) {
        r.plans.erase(call);
        return;
    }
    r.plans[call] = Plan{error, after, count};
}

std::vector<Mount> Mounts() {
    std::vector<Mount> out;
    for (const Entry& e : detail::Snapshot())
        out.push_back(Mount{e.source, e.target, e.fsType, e.flags, e.shown, e.byEngine});
    return out;
}

}  // namespace standin::mounts
