// The BD virtual file system stand-in's package state: the title number, the
// BD profile and the update that a test scripts (and the finish that an
// inserted disc's package awaits). An applied update shows the
// update folder's index, movie objects, sounds and playlists at the disc's
// paths (through the platform's path redirections); nothing in it is
// verified.
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>

#include "sys/sys.h"
#include "sys/sys_redirect.h"
#include "vfs/ns_vfs.h"
#include "vfs/vfs_control.h"
#include "vfs/vfs_internal.h"

namespace {

constexpr int kDefaultProfile = 5;
constexpr const char* kDisc = "/mnt/cdrom/BDMV/";
constexpr const char* kDatabases[] = {"index.bdmv", "MovieObject.bdmv"};  // with BACKUP twins
constexpr const char* kSounds = "AUXDATA/sound.bdmv";                     // without

using standin::vfs::UpdateCall;

struct Update {
    std::mutex m;
    int title = -1;
    int profile = kDefaultProfile;
    NS_VFS::eVfsState state = NS_VFS::VFS_STATE_IDLE;
    std::deque<NS_VFS::eVfsState> script;
    std::string folder;
    bool awaitingFinish = false;  // applied, not yet finished
    bool insertionAwaitingFinish = false;  // a disc inserted, not yet finished
    std::map<std::string, std::string> shown;
    std::map<UpdateCall, bool> fail;
};

Update& U() {
    static Update u;
    return u;
}

// The update file `name` (below BDMV/) over the disc's, and over the disc's
// backup twin the update's own twin, else the same file: a twin must not
// bring the old content back.
void Show(std::map<std::string, std::string>& shown, const std::string& folder, const std::string& name,
          bool twin = true) {
    const std::string file = folder + "/BDMV/" + name;
    if (!standin::vfs::detail::IsFile(file)) return;
    shown[kDisc + name] = file;
    if (!twin) return;
    const std::string backup = folder + "/BDMV/BACKUP/" + name;
    shown[std::string(kDisc) + "BACKUP/" + name] = standin::vfs::detail::IsFile(backup) ? backup : file;
}

std::map<std::string, std::string> UpdateFiles(const std::string& folder) {
    std::map<std::string, std::string> shown;
    for (const char* name : kDatabases) Show(shown, folder, name);
    Show(shown, folder, kSounds, false);
    std::error_code none;
    const std::string playlists = SysMappedPath((folder + "/BDMV/PLAYLIST").c_str());
    for (const auto& entry : std::filesystem::directory_iterator(playlists, none)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 10 && name.substr(5) == ".mpls") Show(shown, folder, "PLAYLIST/" + name);
    }
    return shown;
}

bool Failing(Update& u, UpdateCall call) {
    const auto it = u.fail.find(call);
    return it != u.fail.end() && it->second;
}

}  // namespace

namespace NS_VFS {

void SetTitleNumber(int title) {
    standin::vfs::detail::Record("SetTitleNumber(" + std::to_string(title) + ")");
    Update& u = U();
    std::lock_guard lock(u.m);
    u.title = title;
}

int GetBDProfile() {
    standin::vfs::detail::Record("GetBDProfile()");
    Update& u = U();
    std::lock_guard lock(u.m);
    return u.profile;
}

bool GetState(eVfsState* state) {
    standin::vfs::detail::Record("GetState()");
    Update& u = U();
    std::lock_guard lock(u.m);
    if (!state || Failing(u, UpdateCall::GetState)) return false;
    if (!u.script.empty()) {
        u.state = u.script.front();
        u.script.pop_front();
    }
    *state = u.state;
    return true;
}

bool ApplyUpdate() {
    standin::vfs::detail::Record("ApplyUpdate()");
    Update& u = U();
    std::lock_guard lock(u.m);
    if (Failing(u, UpdateCall::Apply) || u.state != VFS_STATE_UPDATE_READY || u.folder.empty()) return false;
    u.shown = UpdateFiles(u.folder);
    SysSetPathRedirects(u.shown);
    u.awaitingFinish = true;
    return true;
}

bool FinishUpdate(bool keep) {
    standin::vfs::detail::Record(std::string("FinishUpdate(") + (keep ? "true" : "false") + ")");
    Update& u = U();
    std::lock_guard lock(u.m);
    if (Failing(u, UpdateCall::Finish)) return false;
    // A package just built from an inserted disc only needs committing.
    const bool insertion = u.insertionAwaitingFinish;
    u.insertionAwaitingFinish = false;
    if (!u.awaitingFinish) return insertion;
    u.awaitingFinish = false;
    if (keep) {
        u.state = VFS_STATE_UPDATE_DONE;
        return true;
    }
    u.shown.clear();
    SysSetPathRedirects({});
    u.state = VFS_STATE_IDLE;
    return true;
}

bool CancelUpdate() {
    standin::vfs::detail::Record("CancelUpdate()");
    Update& u = U();
    std::lock_guard lock(u.m);
    if (Failing(u, UpdateCall::Cancel) || u.state != VFS_STATE_UPDATE_PENDING) return false;
    u.state = VFS_STATE_IDLE;
    return true;
}

}  // namespace NS_VFS

namespace standin::vfs {

int TitleNumber() {
    Update& u = U();
    std::lock_guard lock(u.m);
    return u.title;
}

void SetBDProfile(int profile) {
    Update& u = U();
    std::lock_guard lock(u.m);
    u.profile = profile;
}

NS_VFS::eVfsState UpdateState() {
    Update& u = U();
    std::lock_guard lock(u.m);
    return u.state;
}

void SetUpdateState(NS_VFS::eVfsState state) {
    Update& u = U();
    std::lock_guard lock(u.m);
    u.state = state;
}

void ScriptUpdateStates(std::vector<NS_VFS::eVfsState> states) {
    Update& u = U();
    std::lock_guard lock(u.m);
    u.script.assign(states.begin(), states.end());
}

void SetUpdateFolder(const std::string& playerPath) {
    Update& u = U();
    std::lock_guard lock(u.m);
    u.folder = playerPath;
}

std::vector<std::string> UpdatedPaths() {
    Update& u = U();
    std::lock_guard lock(u.m);
    std::vector<std::string> paths;
    for (const auto& [disc, file] : u.shown) paths.push_back(disc);
    return paths;
}

void FailUpdateCall(UpdateCall call, bool fail) {
    Update& u = U();
    std::lock_guard lock(u.m);
    u.fail[call] = fail;
}

namespace detail {

void AwaitInsertionFinish(bool awaiting) {
    Update& u = U();
    std::lock_guard lock(u.m);
    u.insertionAwaitingFinish = awaiting;
}

void ResetUpdate() {
    Update& u = U();
    std::lock_guard lock(u.m);
    u.title = -1;
    u.profile = kDefaultProfile;
    u.state = NS_VFS::VFS_STATE_IDLE;
    u.script.clear();
    u.folder.clear();
    u.awaitingFinish = false;
    u.insertionAwaitingFinish = false;
    u.shown.clear();
    u.fail.clear();
    SysSetPathRedirects({});
}

}  // namespace detail
}  // namespace standin::vfs
