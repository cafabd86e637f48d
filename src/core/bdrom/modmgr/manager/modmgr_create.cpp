// Creation and deletion of the module manager: its handle, queue and
// "ModMgrTask", the databases it navigates, playback control, the HDMV module
// and the BD-J module; and the opening of the BD-J module, shared with play
// in 256 MB memory mode.
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/modmgr/manager/modmgr_task.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/audiomix/playctrl_audio_mixing.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "usrapi/usrapi.h"
#include "util/log.h"
#include "vfs/ns_vfs.h"

namespace {

constexpr u32 kTaskPriority = 128;
constexpr u32 kTaskStack = 0x10000;

// Everything after the handle; a failure is logged here and undone by the
// caller through ModMgrDelete.
int Build(tagMODMGR_HANDLE* handle, void* drHandle) {
    // Before the queue: a post finds the lock wherever it finds a queue.
    handle->postLock = OS_SemBCreate(0, 1);
    if (!handle->postLock) {
        AppLog("ModMgrCreate: Failure creating semaphore!");
        return -1;
    }
    handle->queue = OS_MsgQCreate(kModMgrQueueDepth, sizeof(tagMODMGR_MSG), 0);
    if (!handle->queue) {
        AppLog("ModMgrCreate: Failure creating msg queue!");
        return -1;
    }
    u32 task = OS_TaskSpawnParam("ModMgrTask", kTaskPriority, kTaskStack, ModMgrTask);
    if (task == OS_INVALID_HANDLE) task = 0;
    handle->task = task;
    if (!handle->task) {
        AppLog("ModMgrCreate: Failure spawning task!");
        return -1;
    }
    if (IndexLoad("/mnt/cdrom/BDMV/index.bdmv", "/mnt/cdrom/BDMV/BACKUP/index.bdmv") != 0) {
        AppLog("ModMgrCreate: Failed to load index database");
        return -1;
    }
    if (MvObjLoad() != 0) {
        AppLog("ModMgrCreate: Failed to load mobj database");
        return -1;
    }
    // Without it only the sounds of buttons and BD-J applications are missing.
    if (SOUNDDBLoad() != 0) AppLog("ModMgrCreate: Failed to load sound database");
    if (PlayCtrlCreate(drHandle, handle->peHandle, ModMgrPlayctrlCallback, nullptr) != 0) {
        AppLog("ModMgrCreate: Failure creating playback control engine!");
        return -1;
    }
    if (PlayCtrlAMSetMetaDataProcessingOn(1) != 0) {
        AppLog("ModMgrCreate: PlayCtrlAMSetMetaDataProcessingOn failed!");
        return -1;
    }
    if (HdmvModInitialize(ModMgrHdmvCallback, nullptr) != 0) {
        AppLog("ModMgrCreate: Failure initializing hdmv module!");
        return -1;
    }
    // A module that does not open leaves HDMV navigation whole: only BD-J
    // titles cannot start (title start refuses them while it is not open).
    if (handle->bdjEnabled) (void)modmgr::OpenBDJModule("ModMgrCreate");
    NS_VFS::RegisterNavCallback(ModMgrVFSCallback, nullptr);
    modmgr::Write(lastStartedTitle, kModMgrFirstPlayback);
    tagAPPINFOBDMV_db* appInfo = nullptr;
    if (IndexGetAppInfoBDMV(&appInfo) != 0 || !appInfo) {
        AppLog("%s: Failed to get BDMV app info!\n", "ModMgrCreate");
        return -1;
    }
    if (appInfo->SS_content_exist_flag) (void)UsrSendStatusEvent(USR_EVENT_STEREOSCOPIC_CONTENT, 0, 0, 0);
    return 0;
}

}  // namespace

namespace modmgr {

int OpenBDJModule(const char* caller) {
    // Opened into a word of its own: playback control's threads read the
    // handle (one atomic load) while this runs.
    BDJ_HANDLE opened = BDJ_NO_HANDLE;
    const int result = TimedBDJCall(
        caller, "BDJ_OpenBDJModule( bdj_handle, BDJ_MOD_THREAD_PRIORITY_LEVEL, pDfb )", BDJProfile::None,
        [&opened] { return BDJ_OpenBDJModule(&opened, BDJ_MOD_THREAD_PRIORITY_LEVEL, pDfb); });
    if (result != 0) {
        AppLog("%s: BDJ_OpenBDJModule failed!", caller);
        Write(bdj_handle, BDJ_NO_HANDLE);
        return -1;
    }
    Write(bdj_handle, opened);
    const int set =
        TimedBDJCall(caller, "BDJ_SetBDJCallback( bdj_handle, ModMgrBdjCallback )", BDJProfile::None,
                     [opened] { return BDJ_SetBDJCallback(opened, ModMgrBdjCallback); });
    if (set != 0) {
        // A module that cannot report a title change or end is no use open.
        AppLog("%s: BDJ_SetBDJCallback failed!", caller);
        (void)TimedBDJCall(caller, "BDJ_CloseBDJModule( bdj_handle )", BDJProfile::None,
                           [opened] { return BDJ_CloseBDJModule(opened); });
        Write(bdj_handle, BDJ_NO_HANDLE);
        return -1;
    }
    Write(bdjModuleOpen, u8{1});
    return 0;
}

}  // namespace modmgr

extern "C" {

i32 ModMgrCreate(void* drHandle, void* peHandle, u32 bdjEnabled) {
    if (modmgr::Read(hModMgr)) {
        AppLog("ModMgrCreate: Already created!");
        return -1;
    }
    auto* handle = static_cast<tagMODMGR_HANDLE*>(OS_MemAlloc(sizeof(tagMODMGR_HANDLE)));
    if (!handle) {
        AppLog("ModMgrCreate: Failure creating local handle!");
        return -1;
    }
    *handle = tagMODMGR_HANDLE{};
    handle->bdjEnabled = bdjEnabled;
    handle->peHandle = peHandle;
    modmgr::Write(hModMgr, handle);
    if (Build(handle, drHandle) != 0) {
        (void)ModMgrDelete();
        return -1;
    }
    return 0;
}

i32 ModMgrDelete(void) {
    tagMODMGR_HANDLE* handle = modmgr::Read(hModMgr);
    if (!handle) {
        AppLog("ModMgrDelete: Not created!");
        return -1;
    }
    // First, while the handle is whole: the file system's callback runs on
    // a thread of its own and posts to the queue; once withdrawn it is
    // neither running nor called again.
    NS_VFS::UnregisterNavCallback();
    if (handle->task) {
        // The quit waits for room: the join below would wait forever for a
        // task that was never told to end.
        tagMODMGR_MSG quit{};
        quit.type = MODMGR_MSGTYPE_QUIT;
        if (OS_MsgQSend(handle->queue, &quit, sizeof quit, OS_WAIT_FOREVER, OS_MSG_PRI_NORMAL) != 0)
            AppLog("ModMgrDelete: Failure sending message ****************************");
        (void)OS_TaskJoin(handle->task);
        (void)OS_TaskDelete(handle->task);
        handle->task = 0;
    }
    if (handle->queue) (void)OS_MsgQDelete(handle->queue);
    handle->queue = 0;
    if (handle->postLock) (void)OS_SemDelete(handle->postLock);
    modmgr::Write(hModMgr, static_cast<tagMODMGR_HANDLE*>(nullptr));
    OS_MemFree(handle);
    modmgr::Write(lastStartedTitle, kModMgrFirstPlayback);
    return 0;
}

}  // extern "C"
