// A disc put in or taken out under the module manager: the posts of the
// caller's thread (the ejection waits for its handling; a disc workaround's
// insertion for a start of First Playback) and what "ModMgrTask" does with
// each message (databases
// read again, the BD-J module told; a disc-unbound BD-J application kept
// running without the disc's playback).
#include <cstdlib>

#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr u32 kSplashScreenUnbound = 7;
// The codes of an insertion message.
constexpr uintptr_t kReloadDatabases = 0;
constexpr uintptr_t kStartFirstPlayback = 1;
// The two disc workarounds that start First Playback after an insertion.
constexpr int kWorkaroundStartsFirstPlayback[] = {43, 45};
constexpr u32 kWorkaroundDelayMs = 500;
constexpr u32 kWorkaroundDelay256MBMs = 5000;

bool WorkaroundStartsFirstPlayback() {
    const auto value = EnvGet("MISAUTHORED");
    if (!value) return false;
    const int disc = std::atoi(value->c_str());
    for (int workaround : kWorkaroundStartsFirstPlayback)
        if (disc == workaround) return true;
    return false;
}

// SendAndWait's answer when nothing could be sent: no semaphore to wait on.
constexpr i32 kNoSemaphore = -3;

// Posts a message and returns once "ModMgrTask" has handled it (or dropped
// it at its quit). 0, -1 when the send failed, kNoSemaphore; each failure
// with the caller's line.
i32 SendAndWait(const char* caller, tagMODMGR_HANDLE* handle, u32 type, uintptr_t code, uintptr_t parameter) {
    const u32 semaphore = OS_SemBCreate(0, 0);
    if (!semaphore) {
        AppLog("%s: Failure creating semaphore!", caller);
        return kNoSemaphore;
    }
    const tagMODMGR_MSG msg{type, code, parameter, semaphore};
    i32 result = modmgr::Send(caller, handle, msg);
    if (result == 0 && TaskReplyWait(semaphore) == kTaskReplyStopped) result = kTaskReplyStopped;
    (void)OS_SemDelete(semaphore);
    return result;
}

}  // namespace

extern "C" {

i32 ModMgrDiscInsert(void) {
    tagMODMGR_HANDLE* handle = modmgr::Manager("ModMgrDiscInsert");
    if (!handle) return -1;
    const tagMODMGR_MSG msg{MODMGR_MSGTYPE_DISC_INSERTED, kReloadDatabases, 0, 0};
    if (modmgr::Send("ModMgrDiscInsert", handle, msg) != 0) return -1;
    if (WorkaroundStartsFirstPlayback()) {
        // The start runs on the task, after the reload, as every other title
        // change does; the delay is what the disc needs.
        (void)OS_TaskDelayMsec(modmgr::InMemoryMode256MB() ? kWorkaroundDelay256MBMs : kWorkaroundDelayMs);
        (void)SendAndWait("ModMgrDiscInsert", handle, MODMGR_MSGTYPE_DISC_INSERTED, kStartFirstPlayback, 0);
    }
    return 0;
}

i32 ModMgrDiscEject(u32* unboundOut) {
    if (!unboundOut) return -2;
    tagMODMGR_HANDLE* handle = modmgr::Manager("ModMgrDiscEject");
    if (!handle) return -1;
    const i32 result = SendAndWait("ModMgrDiscEject", handle, MODMGR_MSGTYPE_DISC_EJECTED, 0,
                                   reinterpret_cast<uintptr_t>(unboundOut));
    if (result == kNoSemaphore) return -1;
    // Also after a failed send: the caller hears whether an application runs on.
    *unboundOut = ModMgrIsUnbound();
    return result;
}

}  // extern "C"

namespace modmgr {

void HandleDiscInserted(u32 code) {
    if (code == kStartFirstPlayback) {
        if (ModMgrStartTitle(kModMgrFirstPlayback, 0, 1) != 0) AppLog("ModMgrTask: Failed to start First Playback!");
        return;
    }
    tagMODMGR_HANDLE* handle = Read(hModMgr);
    // A disc-unbound application kept running, so the disc was not started
    // through the start of navigation, which would have checked it.
    if (Read(disc_unbound_app)) (void)IndexCheckForMisAuthoredDiskWapper();
    if (IndexLoad("/mnt/cdrom/BDMV/index.bdmv", "/mnt/cdrom/BDMV/BACKUP/index.bdmv") != 0)
        AppLog("ModMgrTask: Failed to load index database");
    if (MvObjLoad() != 0) AppLog("ModMgrTask: Failed to load mobj database");
    if (SOUNDDBLoad() != 0) AppLog("ModMgrTask: Failed to load sound database");
    if (handle->bdjEnabled) (void)BDJ_SystemEvent(Read(bdj_handle), BDJ_SE_DISC_INSERTED, 0, 0);
}

void HandleDiscEjected(uintptr_t parameter) {
    auto* unboundOut = reinterpret_cast<u32*>(parameter);
    if (!unboundOut) {
        AppLog("ModMgrTask: Null pointer!");
        return;
    }
    tagMODMGR_HANDLE* handle = Read(hModMgr);
    if (!IsBDJTitle(Read(handle->titleType))) {
        *unboundOut = 0;
        return;
    }
    if (handle->bdjEnabled) (void)BDJ_SystemEvent(Read(bdj_handle), BDJ_SE_DISC_EJECTED, 0, 0);
    if (!Read(disc_unbound_app)) {
        *unboundOut = 0;
        return;
    }
    // The application goes on without the disc: its title stays current,
    // the disc's playback ends and the main video fills the screen again.
    *unboundOut = 1;
    if (PlayCtrlStateUnderSemaphore() != 0) (void)PlayCtrlStop();
    (void)PEiStreamCtrlStop(handle->peHandle, 0);
    const _tagPE_ICONFIGURE_RECT whole{};
    (void)PEiConfigureScaleSourceWindowToDestination(handle->peHandle, 1, &whole, &whole);
    Write(handle->state, static_cast<u32>(MODMGR_STATE_NO_TITLE));
    (void)UsrSendSplashScreenEvent(kSplashScreenUnbound);
}

}  // namespace modmgr
