// The ways into "ModMgrTask": the posting of user, HDMV, BD-J and
// file-system events (synchronous where the caller must know the event was
// carried out), and the callbacks of the HDMV module and the BD-J module.
#include "core/bdrom/modmgr/eventmgr/eventmgr.h"
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "util/log.h"

namespace modmgr {

tagMODMGR_HANDLE* Manager(const char* caller) {
    tagMODMGR_HANDLE* handle = modmgr::Created(caller);
    if (!handle) return nullptr;
    if (!handle->queue) {
        AppLog("%s: Msg queue not created!", caller);
        return nullptr;
    }
    return handle;
}

// The check and the send under the post lock, so that the quit's emptying
// of the queue comes after every message that got in.
int Send(const char* caller, tagMODMGR_HANDLE* handle, const tagMODMGR_MSG& msg) {
    (void)OS_SemTakeTrack(handle->postLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const bool quitting = handle->quitting != 0;
    const int sent =
        quitting ? -1 : OS_MsgQSend(handle->queue, &msg, sizeof msg, OS_NO_WAIT, OS_MSG_PRI_NORMAL);
    (void)OS_SemGive(handle->postLock);
    if (quitting) {
        AppLog("%s: Module Manager is quitting!", caller);
    } else if (sent != 0) {
        AppLog("%s: Failure sending message!", caller);
    }
    return sent == 0 ? 0 : -1;
}

}  // namespace modmgr

namespace {

using modmgr::Manager;
using modmgr::Send;

// Posts without waiting for room (a full queue loses the event); with
// `wait`, returns only once the task has handled it. A semaphore that cannot
// be made turns the post into an asynchronous one.
i32 Post(const char* caller, u32 type, u32 code, uintptr_t parameter, bool wait) {
    tagMODMGR_HANDLE* handle = Manager(caller);
    if (!handle) return -1;
    u32 semaphore = 0;
    if (wait) {
        semaphore = OS_SemBCreate(0, 0);
        if (!semaphore) AppLog("%s: Failure creating semaphore!", caller);
    }
    const tagMODMGR_MSG msg{type, code, parameter, semaphore};
    if (Send(caller, handle, msg) != 0) {
        if (semaphore) (void)OS_SemDelete(semaphore);
        return -1;
    }
    i32 reply = kTaskReplyDone;
    if (semaphore) {
        reply = TaskReplyWait(semaphore);
        (void)OS_SemDelete(semaphore);
    }
    return reply == kTaskReplyStopped ? kTaskReplyStopped : 0;
}

// Play, play location, stop, pause and the trick plays: the host goes on
// only once playback control has them.
bool UserEventWaits(u32 code) {
    switch (code) {
        case MODMGR_PLAY:
        case MODMGR_PLAY_LOCATION:
        case MODMGR_STOP:
        case MODMGR_PAUSE_ON:
        case MODMGR_PAUSE_OFF:
        case MODMGR_FORWARD_PLAY:
        case MODMGR_BACKWARD_PLAY:
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" {

i32 ModMgrAddUserEvent(u32 code, uintptr_t parameter) {
    if (!Manager("ModMgrAddUserEvent")) return -1;
    // While the interactive graphics are being prefilled a user operation
    // would act on a menu not yet shown.
    u32 prefill = 0;
    if (PlayCtrlGetPrefillIGFlag(&prefill) == 0 && prefill == 1) return 0;
    return Post("ModMgrAddUserEvent", MODMGR_MSGTYPE_USER, code, parameter, UserEventWaits(code));
}

i32 ModMgrAddHDMVEvent(u32 code, u32 parameter) {
    return Post("ModMgrAddHDMVEvent", MODMGR_MSGTYPE_HDMV, code, parameter, false);
}

i32 ModMgrAddBDJEvent(tagMODMGR_COMMAND code, int parameter, bool wait) {
    // The parameter's bit 31 is a flag, not a sign.
    return Post("ModMgrAddBDJEvent", MODMGR_MSGTYPE_BDJ, code, static_cast<u32>(parameter), wait);
}

i32 ModMgrAddVFSEvent(u32 code, void* parameter) {
    return Post("ModMgrAddVFSEvent", MODMGR_MSGTYPE_VFS, code, reinterpret_cast<uintptr_t>(parameter), false);
}

void ModMgrHdmvCallback(void*, HDMVMOD_EVENT event, u32 parameter) {
    if (!modmgr::Read(hModMgr)) return;
    static constexpr u32 kCommandOf[] = {MODMGR_HDMV_TERMINATE,   MODMGR_RESUME,
                                         MODMGR_HDMV_JUMP_OBJECT, MODMGR_HDMV_CALL_OBJECT,
                                         MODMGR_HDMV_JUMP_TITLE,  MODMGR_HDMV_CALL_TITLE};
    const auto index = static_cast<u32>(event);
    if (index >= sizeof kCommandOf / sizeof kCommandOf[0]) {
        AppLog("ModMgrHdmvCallback: unsupported hdmv event!");
        return;
    }
    if (ModMgrAddHDMVEvent(kCommandOf[index], parameter) != 0)
        AppLog("ModMgrHdmvCallback: failed to send command to modmgr task!");
}

int ModMgrBdjCallback(BDJ_CallbackEvent event, u32 parameter, u32 wait) {
    const tagMODMGR_COMMAND code = GetModMgrEventType(event);
    if (!modmgr::Read(hModMgr) || code == MODMGR_INVALID) {
        AppLog("ModMgrBdjCallback: modmgr not initialized or cmd is an invalid command!");
        return 0;
    }
    if (ModMgrAddBDJEvent(code, static_cast<int>(parameter), wait != 0) != 0)
        AppLog("ModMgrBDJCallback: failed to send command to modmgr task!");
    return 0;
}

}  // extern "C"
