// "ModMgrTask": takes the module manager's messages one at a time and carries
// each out (user operations through the event manager, the HDMV module's and
// the BD-J module's results, file-system and disc notices), then tears down
// what the module manager drives when it is told to quit.
#include "core/bdrom/modmgr/manager/modmgr_task.h"

#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/bdrom/modmgr/eventmgr/eventmgr.h"
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/audiomix/playctrl_audio_mixing.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"
#include "vfs/ns_vfs.h"

namespace {

constexpr u32 kSplashScreenOn = 6;
constexpr u32 kTitleChangeNoUpdate = 0x80000000u;

// A movie object or title that could not be started: what played goes on
// and the host hears the operation was prohibited, or, with nothing playing
// any more, the title ends. A BD-J title start that failed after the old
// title was wound down has ended the title itself and told the host: it
// hears nothing more.
void TransitionFailed(const tagMODMGR_HANDLE* handle) {
    AppLog("ModMgrTask: failed to transition to movie object!");
    if (modmgr::Read(handle->state) == MODMGR_STATE_NO_TITLE) return;
    if (modmgr::PlayCtrlStateUnderSemaphore() != PBC_STATE_STOPPED) {
        if (UsrSendStatusEvent(USR_EVENT_PROHIBITED, 0, 0, 0) != 0)
            AppLog("ModMgrTask: failed to send prohibited status event!");
        return;
    }
    if (HdmvModGetState() == 1) (void)HdmvModTerminateMobj();
    (void)ModMgrTerminate(1);
}

void HandleHdmvEvent(const tagMODMGR_HANDLE* handle, u32 code, u32 parameter) {
    // A program's result can still be on its way when the title it ran in
    // has been left (a navigation timer that expired as the user chose a BD-J
    // title): it must not start an object or a title over the new one.
    if (!modmgr::IsHdmvTitle(modmgr::Read(handle->titleType))) {
        AppLog("ModMgrTask: HDMV event %u without an HDMV title, dropped!", code);
        return;
    }
    i32 result = 0;
    switch (code) {
        case MODMGR_RESUME:
            result = ModMgrResume(1);
            break;
        case MODMGR_HDMV_JUMP_OBJECT:
            result = ModMgrStartObj(parameter, false);
            break;
        case MODMGR_HDMV_CALL_OBJECT:
            result = ModMgrStartObj(parameter, true);
            break;
        case MODMGR_HDMV_JUMP_TITLE:
            result = ModMgrStartTitle(parameter, 0, 1);
            break;
        case MODMGR_HDMV_CALL_TITLE:
            result = ModMgrStartTitle(parameter, 1, 1);
            break;
        case MODMGR_HDMV_TERMINATE:
            (void)ModMgrTerminate(1);
            return;
        default:
            AppLog("ModMgrTask: unsupported HDMV event!");
            return;
    }
    if (result != 0) TransitionFailed(handle);
}

// Title end with repeat: the object of the title now playing loads again
// (the BD-J module starts it over); an entry that is gone or no longer BD-J
// leaves everything as it is.
void ReloadBDJTitle(tagMODMGR_HANDLE* handle) {
    const tagINDEX_OBJECT_db* entry = modmgr::IndexEntryOf(ModMgrGetTitle());
    if (!entry || entry->object_type != INDEX_OBJECT_BDJ) return;
    char path[modmgr::kBDJObjectPathSize];
    if (!modmgr::BDJObjectPath("ModMgrTask", *entry, path)) return;
    NS_VFS::SetTitleNumber(static_cast<int>(handle->current.titleNumber));
    if (modmgr::LoadBDJObject("ModMgrTask", path) != 0) AppLog("ModMgrTask: BDJ_LoadBDJO failed!");
}

void HandleBDJEvent(tagMODMGR_HANDLE* handle, u32 code, u32 parameter) {
    switch (code) {
        case MODMGR_BDJ_TITLE_END:
            if (modmgr::Read(handle->bdjTitleRepeat)) {
                ReloadBDJTitle(handle);
                break;
            }
            (void)PEiStreamCtrlStop(handle->peHandle, 0);
            (void)ModMgrBDJCleanup();
            (void)ModMgrTerminate(0);
            break;
        case MODMGR_BDJ_TITLECHANGE: {
            const u32 mode = (parameter & kTitleChangeNoUpdate) ? 0 : 1;
            const u32 title = parameter & 0xFFFFu;
            if (title == kModMgrResumeHdmvTitle) {
                if (ModMgrResume(mode) != 0)
                    AppLog("ModMgrTask: MODMGR_BDJ_TITLECHANGE: failed to resume HDMV title!");
            } else if (ModMgrStartTitle(title, 0, mode) != 0) {
                AppLog("ModMgrTask: MODMGR_BDJ_TITLECHANGE: failed to jump title %d!\n",
                       static_cast<int>(parameter));
            }
            break;
        }
        case MODMGR_BDJ_SPLASH:
            if (modmgr::PlayCtrlStateUnderSemaphore() != PBC_STATE_STOPPED ||
                modmgr::Read(handle->titleType) != MODMGR_TITLE_NONE)
                (void)UsrSendSplashScreenEvent(kSplashScreenOn);
            break;
        default:
            break;
    }
}

// Only the senders that wait put a semaphore in; the quit's sender joins
// instead.
u32 WaitingSender(const tagMODMGR_MSG& msg) { return static_cast<u32>(msg.semaphore); }

void DropUnrun(const tagMODMGR_MSG& msg) {
    if (msg.type == MODMGR_MSGTYPE_VFS) modmgr::DropVFSEvent(static_cast<u32>(msg.code), msg.param);
}

TaskLoop<tagMODMGR_MSG> Loop(const tagMODMGR_HANDLE* handle) {
    return {handle->queue,
            {.name = "ModMgrTask",
             .onFailure = ReceiveFailure::End,
             .logFailure = [](int) { AppLog("ModMgrTask: Failure receiving message!"); }},
            WaitingSender,
            DropUnrun};
}

// From here on every post is refused. Messages already behind the quit are
// not carried out (a file-system notice's record is freed), but a sender
// waiting for one is let go: the host's
// thread, or a thread that the teardown joins (the BD-J module's script
// thread, which closing the module waits for; playback control's). The
// refusal is set under the post lock, so no message arrives after this
// one emptying.
void StopPosting(tagMODMGR_HANDLE* handle) {
    (void)OS_SemTakeTrack(handle->postLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
    handle->quitting = 1;
    (void)OS_SemGive(handle->postLock);
    (void)Loop(handle).Drain();
}

// Releases what the module manager drives; the handle itself goes in
// ModMgrDelete after the join.
void Quit(tagMODMGR_HANDLE* handle) {
    StopPosting(handle);
    (void)HdmvModUninitialize();
    // A module that never opened (BD-J disabled, or a failed open) gets no
    // call at all.
    // The handle in a word of its own: playback control's threads read the
    // global until playback control is deleted below.
    BDJ_HANDLE module = modmgr::Read(bdj_handle);
    if (module != BDJ_NO_HANDLE && modmgr::Read(bdjModuleOpen) && handle->bdjEnabled) {
        if (modmgr::IsBDJTitle(modmgr::Read(handle->titleType))) {
            (void)modmgr::TerminateBDJObject("ModMgrTask");
            module = modmgr::Read(bdj_handle);
        }
        (void)modmgr::TimedBDJCall("ModMgrTask", "BDJ_CloseBDJModule( bdj_handle )", modmgr::BDJProfile::None,
                                   [module] { return BDJ_CloseBDJModule(module); });
        modmgr::Write(bdjModuleOpen, u8{0});
        modmgr::Write(bdj_handle, BDJ_NO_HANDLE);
    }
    if (modmgr::Read(handle->state) == MODMGR_STATE_TITLE_ACTIVE)
        NS_VFS::SetTitleNumber(static_cast<int>(handle->current.titleNumber));
    if (PlayCtrlAMSetMetaDataProcessingOn(0) != 0)
        AppLog("ModMgrTask: PlayCtrlAMSetMetaDataProcessingOn failed!");
    (void)PlayCtrlDelete();
    const _tagPE_ICONFIGURE_RECT whole{};
    (void)PEiConfigureScaleSourceWindowToDestination(handle->peHandle, 1, &whole, &whole);
    if (PEiConfigureSetSSMode(handle->peHandle, 0, 0) != 0)
        AppLog("%s: Failed to set SS output mode\n", "ModMgrTask");
}

// The task's messages, by type.
using Handler = LoopStep (*)(tagMODMGR_HANDLE*, const tagMODMGR_MSG&);

u32 CodeOf(const tagMODMGR_MSG& msg) { return static_cast<u32>(msg.code); }

constexpr HandlerRow<uintptr_t, Handler> kMessages[] = {
    {MODMGR_MSGTYPE_QUIT,
     [](tagMODMGR_HANDLE* handle, const tagMODMGR_MSG&) {
         Quit(handle);
         return LoopStep::End;
     }},
    {MODMGR_MSGTYPE_USER,
     [](tagMODMGR_HANDLE* handle, const tagMODMGR_MSG& msg) {
         if (EventMgrProcessCmd(handle, CodeOf(msg), msg.param) != 0)
             AppLog("ModMgrTask: failed to process user event!");
         return LoopStep::Next;
     }},
    {MODMGR_MSGTYPE_HDMV,
     [](tagMODMGR_HANDLE* handle, const tagMODMGR_MSG& msg) {
         HandleHdmvEvent(handle, CodeOf(msg), static_cast<u32>(msg.param));
         return LoopStep::Next;
     }},
    {MODMGR_MSGTYPE_BDJ,
     [](tagMODMGR_HANDLE* handle, const tagMODMGR_MSG& msg) {
         HandleBDJEvent(handle, CodeOf(msg), static_cast<u32>(msg.param));
         return LoopStep::Next;
     }},
    {MODMGR_MSGTYPE_VFS,
     [](tagMODMGR_HANDLE*, const tagMODMGR_MSG& msg) {
         modmgr::HandleVFSEvent(CodeOf(msg), msg.param);
         return LoopStep::Next;
     }},
    {MODMGR_MSGTYPE_DISC_INSERTED,
     [](tagMODMGR_HANDLE*, const tagMODMGR_MSG& msg) {
         modmgr::HandleDiscInserted(CodeOf(msg));
         return LoopStep::Next;
     }},
    {MODMGR_MSGTYPE_DISC_EJECTED,
     [](tagMODMGR_HANDLE*, const tagMODMGR_MSG& msg) {
         modmgr::HandleDiscEjected(msg.param);
         return LoopStep::Next;
     }},
};

LoopStep Handle(tagMODMGR_HANDLE* handle, const tagMODMGR_MSG& msg) {
    const Handler* handler = FindHandler(kMessages, msg.type);
    if (!handler) {
        AppLog("ModMgrTask: Invalid message type!");
        return LoopStep::Next;
    }
    return (*handler)(handle, msg);
}

}  // namespace

u32 ModMgrTask() {
    tagMODMGR_HANDLE* handle = modmgr::Read(hModMgr);
    (void)Loop(handle).Run([handle](const tagMODMGR_MSG& msg) { return Handle(handle, msg); });
    OS_TaskExit();
    return 0;
}
