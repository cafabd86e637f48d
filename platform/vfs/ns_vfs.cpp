// The BD virtual file system stand-in's local storage: a folder below the
// platform root, or on a removable medium. Also the record of every call, which the other parts of the
// stand-in share.
#include "vfs/ns_vfs.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <mutex>

#include "sys/sys.h"
#include "vfs/vfs_control.h"
#include "vfs/vfs_internal.h"

namespace {

constexpr const char* kInternalStorage = "/mnt/pstor/bd_vfs/lstor";
constexpr u32 kStandinRateKiB = 8192;

// The mutex guards every other field. Each NS_VFS call here records itself before any check or
// injected failure, so refused calls show up in the record too.
struct VfsState {
    std::mutex m;
    std::vector<std::string> calls;
    int failOpen = 0;
    bool failClose = false;
    u32 opens = 0;  // OpenModule calls not yet closed
    std::string persistentRoot;
    std::string localStorage = kInternalStorage;
    std::string removableMount;  // the removable medium holding the local storage; "" internal
    bool haveRate = false;
    u32 rate = 0;
    unsigned mounts = 0;  // SetLocalStorageMountPoint calls
};

VfsState& State() {
    static VfsState state;
    return state;
}

using standin::vfs::detail::Arg;

// The caller already holds s.m. The detail::Record overload locks it itself, so using that one
// under the lock would lock the same std::mutex twice.
void Record(VfsState& s, std::string call) { s.calls.push_back(std::move(call)); }

bool IsDirectory(const std::string& playerPath) {
    struct stat st {};
    return stat(SysMappedPath(playerPath.c_str()).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p of a player path below the root.
bool MakeDirectories(const std::string& playerPath) {
    // The whole path is mapped once and the host path's own prefixes are created, so a mount or
    // redirection is chosen for the full path, not for each parent.
    const std::string full = SysMappedPath(playerPath.c_str());
    // Starting at 1 skips the empty part before a leading '/'; running to size() includes the last
    // folder. "/r/mnt/a" makes "/r", "/r/mnt" and "/r/mnt/a".
    for (size_t at = 1; at <= full.size(); ++at) {
        if (at != full.size() && full[at] != '/') continue;
        const std::string part = full.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    // EEXIST also comes back for a plain file, so only this check proves that the result is a
    // folder. An empty path skips the loop and fails here.
    struct stat st {};
    return stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long long Space(const char* path, bool total) {
    if (!path) return -1;
    struct statvfs fs {};
    if (statvfs(SysMappedPath(path).c_str(), &fs) != 0) return -1;
    const unsigned long long blocks = total ? fs.f_blocks : fs.f_bavail;
    // Blocks count in f_frsize units and the answer is in KiB: 1000 blocks of 4096 bytes give
    // 4000. The free figure uses f_bavail, which leaves out blocks reserved for privileged users.
    return static_cast<long long>(blocks * fs.f_frsize / 1024);
}

}  // namespace

namespace NS_VFS {

bool OpenModule(const char* localStorage, const char* persistentRoot) {
    auto& s = State();
    std::lock_guard lock(s.m);
    Record(s, "OpenModule(" + Arg(localStorage) + ", " + Arg(persistentRoot) + ")");
    // An injected failure is used up before the persistent root is looked at, so a call with a bad
    // root spends one as well.
    if (s.failOpen > 0) {
        --s.failOpen;
        return false;
    }
    if (persistentRoot && !IsDirectory(persistentRoot)) return false;
    // The engine opens it, and the BD-ROM navigator opens it again on its
    // local storage while the engine holds it open: each open is counted.
    ++s.opens;
    // Null keeps the value already in force, so a nested open need not repeat the first one's
    // folders. A refused open has changed neither.
    if (persistentRoot) s.persistentRoot = persistentRoot;
    if (localStorage) s.localStorage = localStorage;
    return true;
}

bool CloseModule() {
    auto& s = State();
    std::lock_guard lock(s.m);
    Record(s, "CloseModule()");
    // Refusing at zero keeps the unsigned count from wrapping on an unmatched close.
    if (s.failClose || s.opens == 0) return false;
    // With two opens, the first close keeps the persistent root and the second clears it. The
    // local storage choice outlives both.
    if (--s.opens == 0) s.persistentRoot.clear();
    return true;
}

bool PrepareLocalStorageMountPoint(int kind, const char* mountPath) {
    auto& s = State();
    std::lock_guard lock(s.m);
    Record(s, "PrepareLocalStorageMountPoint(" + std::to_string(kind) + ", " + Arg(mountPath) + ")");
    std::string folder;
    if (kind == 1 && mountPath)
        folder = std::string(mountPath) + "/BUDA";
    else if (kind == 2)
        folder = kInternalStorage;
    else
        return false;
    // The folder is made before either setting changes, so a failure leaves the earlier storage in
    // use.
    if (!MakeDirectories(folder)) return false;
    s.localStorage = folder;
    s.removableMount = kind == 1 ? mountPath : "";
    return true;
}

bool ThroughputTestRun(const char* device, const char* mountPoint, const char* fsType) {
    auto& s = State();
    std::lock_guard lock(s.m);
    Record(s, "ThroughputTestRun(" + Arg(device) + ", " + Arg(mountPoint) + ", " + Arg(fsType) + ")");
    // Nothing is measured: valid arguments yield the fixed rate. A refused run keeps the result of
    // an earlier one.
    if (!device || !mountPoint || !fsType || !IsDirectory(mountPoint)) return false;
    s.haveRate = true;
    s.rate = kStandinRateKiB;
    return true;
}

bool ThroughputTestGetResult(u32* rate) {
    auto& s = State();
    std::lock_guard lock(s.m);
    Record(s, "ThroughputTestGetResult()");
    // Reading does not use up the result; it stays until Reset.
    if (!rate || !s.haveRate) return false;
    *rate = s.rate;
    return true;
}

int SyncToMounts(const char* path) {
    auto& s = State();
    std::lock_guard lock(s.m);
    Record(s, "SyncToMounts(" + Arg(path) + ")");
    // Creates the folder with any missing parents; 1 means it exists afterwards.
    return path && MakeDirectories(path) ? 1 : 0;
}

std::string GetLstPath(const char* mountPath) {
    auto& s = State();
    std::lock_guard lock(s.m);
    Record(s, "GetLstPath(" + Arg(mountPath) + ")");
    return mountPath ? std::string(mountPath) + "/BUDA" : std::string();
}

long long GetLstTotalSpace(const char* path) {
    auto& s = State();
    std::lock_guard lock(s.m);
    Record(s, "GetLstTotalSpace(" + Arg(path) + ")");
    return Space(path, true);
}

long long GetLstFreeSpace(const char* path) {
    auto& s = State();
    std::lock_guard lock(s.m);
    Record(s, "GetLstFreeSpace(" + Arg(path) + ")");
    return Space(path, false);
}

std::string GetLocalStorageMountPoint() {
    auto& s = State();
    std::lock_guard lock(s.m);
    Record(s, "GetLocalStorageMountPoint()");
    // Answers the medium's mount path without "/BUDA", unlike LocalStoragePath. A folder passed to
    // OpenModule does not show here: with no medium chosen, the answer is the internal folder.
    return s.removableMount.empty() ? kInternalStorage : s.removableMount;
}

bool SetLocalStorageMountPoint() {
    auto& s = State();
    std::lock_guard lock(s.m);
    Record(s, "SetLocalStorageMountPoint()");
    // Counted before the folder is made, so failed attempts count too.
    ++s.mounts;
    return MakeDirectories(s.localStorage);
}

}  // namespace NS_VFS

namespace standin::vfs::detail {

void Record(std::string call) {
    auto& s = State();
    std::lock_guard lock(s.m);
    Record(s, std::move(call));
}

std::string Arg(const char* text) { return text ? text : "null"; }

bool IsFile(const std::string& playerPath) {
    struct stat st {};
    return stat(SysMappedPath(playerPath.c_str()).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace standin::vfs::detail

namespace standin::vfs {

void Reset() {
    // The notification thread first: a callback under way may still call in.
    detail::ResetNavigation();
    detail::ResetUpdate();
    detail::ResetClips();
    detail::ResetDisc();
    // Locked only after the other resets, so that a callback calling NS_VFS meanwhile can still
    // take this mutex. Clearing the record afterwards also drops what such a callback recorded.
    auto& s = State();
    std::lock_guard lock(s.m);
    s.calls.clear();
    s.failOpen = 0;
    s.failClose = false;
    s.opens = 0;
    s.persistentRoot.clear();
    s.localStorage = kInternalStorage;
    s.removableMount.clear();
    s.haveRate = false;
    s.rate = 0;
    s.mounts = 0;
}

std::vector<std::string> Calls() {
    auto& s = State();
    std::lock_guard lock(s.m);
    return s.calls;
}

void ClearCalls() {
    auto& s = State();
    std::lock_guard lock(s.m);
    s.calls.clear();
}

void FailOpenModule(int count) {
    auto& s = State();
    std::lock_guard lock(s.m);
    // Replaces what is left of an earlier count; 0 cancels it.
    s.failOpen = count;
}

void FailCloseModule(bool fail) {
    auto& s = State();
    std::lock_guard lock(s.m);
    s.failClose = fail;
}

bool IsOpen() {
    auto& s = State();
    std::lock_guard lock(s.m);
    return s.opens > 0;
}

unsigned OpenCount() {
    auto& s = State();
    std::lock_guard lock(s.m);
    return s.opens;
}

std::string PersistentRoot() {
    auto& s = State();
    std::lock_guard lock(s.m);
    return s.persistentRoot;
}

std::string LocalStoragePath() {
    auto& s = State();
    std::lock_guard lock(s.m);
    return s.localStorage;
}

void ChooseLocalStorage(const std::string& removableMountPath) {
    auto& s = State();
    std::lock_guard lock(s.m);
    s.removableMount = removableMountPath;
    // SetLocalStorageMountPoint can create this folder later; OpenModule does not.
    s.localStorage = removableMountPath.empty() ? kInternalStorage : removableMountPath + "/BUDA";
}

unsigned LocalStorageMounts() {
    auto& s = State();
    std::lock_guard lock(s.m);
    return s.mounts;
}

}  // namespace standin::vfs
