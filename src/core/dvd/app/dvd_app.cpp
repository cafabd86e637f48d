// The navigator's lifetime: everything "NavTask" needs is made in a fixed
// order, and every failure unwinds through the teardown, which skips what
// was never made.
#include "core/dvd/app/dvd_app.h"

#include "core/dvd/app/dvd_app_shared.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/readdir/readdir.h"
#include "core/dvd/trickmode/trickmode.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

// Starts and stops the DVD navigator around a set of global handles that its task, timers and
// callbacks share. Start clears the handles, attaches the drive and playback callbacks, then makes
// semaphores, queue, timers and finally the task. Stop silences the devices, ends the task, waits
// for running callbacks and only then deletes what they use. A handle of 0 means not made, which
// lets a half-finished start go through the same teardown.
void* tDR = nullptr;
void* tPE = nullptr;
std::atomic<u32> fNavRunning{0};
std::atomic<u32> fKillNavTasks{0};
std::atomic<u32> queue_nav{0};
u32 ulNavTaskID = 0;
u32 watchDogTimer = 0;
std::atomic<u32> nvpck_sem{0};
u32 prm_sem = 0;
u32 semPlayrate = 0;
std::atomic<u32> dvdCallbacksInFlight{0};

namespace {

constexpr u32 kNavTaskPriority = 128;
constexpr u32 kNavTaskStack = 8192;
constexpr u32 kWatchdogMsec = 100;
constexpr u8 kEnglish = 1;

// Both 0 and all ones count as no task. The teardown applies the same test before it sends the
// exit message and joins.
bool TaskSpawned(u32 id) { return id != 0 && id != 0xFFFFFFFF; }

// Runs the whole teardown, then gives -1, so a failing step of the start can simply return this
// call.
int Fail(const char* line) {
    if (line) AppLog("%s", line);
    DvdAppUnInitialize();
    return -1;
}

void ResetPreferences(_tagPE_ICONFIGURE_ASPECT_RATIO aspect) {
    dvd_system_params.aspect_ratio = static_cast<u8>(aspect);
    dvd_system_params.parental_level = kParentalOff;
    dvd_system_params.audio_lang = kEnglish;
    dvd_system_params.subpicture_lang = kEnglish;
    dvd_system_params.menu_lang = kEnglish;
    dvd_system_params.video_format = 0;
    dvd_system_params.audio_selected = 0;
    dvd_system_params.subpicture_selected = 0;
    dvd_system_params.country = 0;
    dvd_system_params.parental_changed = 0;
    dvd_system_params.digital_audio_output = 0;
}

// A post or a semaphore take of a callback that passed fKillNavTasks before
// it was set ends before the queue and the semaphore go; a post waiting for
// room in the full queue of the ended task is let go by emptying the queue.
void WaitForCallbacks() {
    while (dvdCallbacksInFlight.load() != 0) {
        if (queue_nav.load()) OS_MsgQReset(queue_nav.load());
        OS_TaskDelayMsec(1);
    }
}

// Clearing the handle after the delete makes a second release do nothing.
template <class Delete>
void Release(u32& handle, Delete del) {
    if (handle) del(handle);
    handle = 0;
}

}  // namespace

extern "C" int DvdAppInitialize(LOADER_HANDLE loader, void* dr, void* pe) {
    // A second start would overwrite the running task's handles, leaking them
    // and leaving the task on a queue nobody deletes.
    if (fNavRunning.load() != 0) {
        AppLog("DvdAppInitialize: the navigator is already running!");
        return -1;
    }
    tLoader = loader;
    tDR = dr;
    tPE = pe;
    AppLog("%s, %s\n", "dvd_app_01_00_01", "May 30, 2007");

    // State and handles are cleared before the first step that can fail, because Fail runs the
    // teardown, which would otherwise delete handles left from an earlier run. fKillNavTasks also
    // has to be lowered here, since the teardown leaves it at 1.
    nav_state = NAV_STATE_IDLE;
    fKillNavTasks = 0;
    fParental_Play = 0;
    fWaiting_Parental_Play = 0;
    pgc_domain = DOMAIN_FIRST_PLAY;
    WAIT_NEXT_CMD = 0;
    fAngleReady = 0;
    nvpck_sem = 0;
    prm_sem = 0;
    semPlayrate = 0;
    timedisp_sem = 0;
    watchDogTimer = 0;
    ulNavTaskID = 0;
    queue_nav = 0;

    if (DRAttachEventHandler(tDR, dvdDREventCallback, tDR) != 0) return Fail("DRAttachEventHandler FAILED");
    if (PERegisterForEvents(tPE, dvdPEEventCallback, kDvdPeEventMask, tPE) != 0)
        return Fail("PEiStreamCtrlRegisterForEvents FAILED");

    _tagPE_ICONFIGURE_ASPECT_RATIO aspect = PE_ICONFIGURE_ASPECT_RATIO_16X9;
    // An unreadable aspect ratio doesn't stop the start. The default is stored again in case the
    // failed call changed the variable.
    if (PEiConfigureGetAspectRatio(tPE, &aspect) != 0) {
        AppLog("PEiConfigureGetAspectRatio FAILED. Defaulting to 16x9");
        aspect = PE_ICONFIGURE_ASPECT_RATIO_16X9;
    }
    ResetPreferences(aspect);
    sprm_init_from_system_params();
    // Register 13 takes the level that ResetPreferences has just stored, so the reset must come
    // first.
    set_sprm(13, dvd_system_params.parental_level);

    nvpck_sem = OS_SemBCreate(0, 1);
    if (!nvpck_sem.load()) return Fail("DvdAppInitialize: Failed to create nvpck_sem!");
    prm_sem = OS_SemBCreate(0, 1);
    if (!prm_sem) return Fail("DvdAppInitialize: Failed to create prm_sem!");
    semPlayrate = OS_SemBCreate(0, 1);
    if (!semPlayrate) return Fail("DvdAppInitialize: Failed to create semPlayrate!");
    timedisp_sem = OS_SemBCreate(0, 1);
    if (!timedisp_sem) return Fail("DvdAppInitialize: Failed to create the time display's semaphore!");

    // Each message has the size of tagNAV_MSG, and the sends in this file pass that same size.
    queue_nav = OS_MsgQCreate(kNavQueueDepth, sizeof(tagNAV_MSG), 0);
    if (!queue_nav) return Fail("DvdAppInitialize: Failed to create msg q!");

    clear_all_timers();
    CreateNavCmdTimer();
    CreateNavTimer();

    if (OS_TimerCreate(&watchDogTimer, watchdog_timer) != 0) {
        // Put back to 0 so that the teardown doesn't stop and delete a timer that was never made.
        watchDogTimer = 0;
        return Fail("DvdAppInitialize: Failed to create watchdog timer!");
    }
    OS_TimerSetRepeatMsec(watchDogTimer, kWatchdogMsec);

    const u32 task = OS_TaskSpawnParam("NavTask", kNavTaskPriority, kNavTaskStack, nav_task);
    if (!TaskSpawned(task)) return Fail("DvdAppInitialize: Failed to create navtask!");
    // Stored only after the check, so a failed spawn leaves the ID at 0 and the teardown has no
    // task to join.
    ulNavTaskID = task;

    // The task already exists here, so a failure has to end and join it through the teardown.
    if (PEiStreamCtrlSetGraphicsMode(tPE, 0) != 0)
        return Fail("DvdAppInitialize: Failed to set graphics mode!");

    // Raised as the last step: a start that failed leaves it at 0, and a new attempt isn't turned
    // away as already running.
    fNavRunning = 1;
    return 0;
}

extern "C" int DvdAppUnInitialize(void) {
    fNavRunning = 0;
    if (tDR) {
        (void)DRStop(tDR);
        (void)DRDetachStream(tDR, DR_STREAM_0);
        (void)DRDetachEventHandler(tDR);
        (void)DRReset(tDR);
    }
    if (tPE) {
        PEiStreamCtrlDemuxRemoveSubpic(tPE);
        PEiStreamCtrlResume(tPE);
        PEiStreamCtrlStop(tPE, 0);
        PEDetachEvent(tPE, dvdPEEventCallback);
    }
    // Must be set before WaitForCallbacks, which counts on later callbacks seeing it and staying
    // away from the queue and semaphores.
    fKillNavTasks = 1;
    if (TaskSpawned(ulNavTaskID)) {
        const tagNAV_MSG exit{NAV_TASK_EXIT, 0, 0, 0};
        if (OS_MsgQSend(queue_nav, &exit, sizeof exit, OS_NO_WAIT, OS_MSG_PRI_URGENT) != 0)
            AppLog("OS_MsgQSend FAILED!, %s, %d", kDvdAppFile, __LINE__);
        // The join comes before the timers, queue and semaphores are deleted, so the task can't be
        // using them when they go.
        OS_TaskJoin(ulNavTaskID);
        OS_TaskDelete(ulNavTaskID);
    }
    ulNavTaskID = 0;
    DeleteNavTimer();
    DeleteNavCmdTimer();
    Release(watchDogTimer, [](u32 timer) {
        OS_TimerStop(timer);
        OS_TimerDelete(timer);
    });
    WaitForCallbacks();
    // The exchange clears the shared handle before the delete runs, so a thread reading it from
    // then on finds 0 and not a deleted queue.
    if (queue_nav.load()) OS_MsgQDelete(queue_nav.exchange(0));
    if (nvpck_sem.load()) OS_SemDelete(nvpck_sem.exchange(0));
    Release(prm_sem, OS_SemDelete);
    Release(semPlayrate, OS_SemDelete);
    Release(timedisp_sem, OS_SemDelete);
    UnloadVTSI();
    UnloadVMGI();
    tDR = nullptr;
    tPE = nullptr;
    tLoader = nullptr;
    return 0;
}

// Only posts the play message; the task acts on it later. With a full queue the caller blocks
// until there is room, and the result is that of the send, not of playback.
extern "C" int DvdAppStartNav(void) {
    const tagNAV_MSG play{NAV_MSG_PLAY, 0, 0, 0};
    return OS_MsgQSend(queue_nav, &play, sizeof play, OS_WAIT_FOREVER, 0);
}
