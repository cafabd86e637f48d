// Creation and deletion of the presentation controller, and the calls by
// which the decoder and the module hand it compositions and pace its task.
#include "textst/textst_presctrl.h"

#include <new>

#include "message/task_loop.h"
#include "os/os.h"
#include "textst/textst_presctrl_state.h"
#include "util/log.h"

// Keeps the one controller record and steers its task through a queue of composition pointers,
// three semaphores and the quit and suspend flags. TextSTPresCtrlCreate makes the semaphores, the
// queue and the task, in that order, and sets this pointer last; the other entry points check it
// before doing anything. A null pointer in the queue carries no composition and serves only to
// wake the task. TearDown serves both deletion and a creation that failed part way.
tag_TextSTPresCtrlInfo* g_textstPresCtrl = nullptr;

namespace {

constexpr u32 kTaskPriority = 128;
constexpr u32 kTaskStack = 32768;

// A failed spawn may show as 0 or as OS_INVALID_HANDLE. A record whose task never started still
// holds 0, so TearDown skips the join.
bool Spawned(u32 task) { return task != 0 && task != OS_INVALID_HANDLE; }

// The task is woken from every wait it may be in: the queue, a start time
// and a suspension; otherwise a delete while a composition waits for its
// time, or while suspended, would never return.
void TearDown(tag_TextSTPresCtrlInfo* ctrl) {
    if (Spawned(ctrl->task)) {
        // Set before the wake-ups, so that the task finds it when it comes out of a wait.
        ctrl->quit = 1;
        tag_TextSTCompInfo* wake = nullptr;
        (void)OS_MsgQSend(ctrl->compQueue, &wake, sizeof wake, OS_NO_WAIT, OS_MSG_PRI_NORMAL);
        (void)OS_SemGive(ctrl->presentSem);
        (void)OS_SemGive(ctrl->resumeSem);
        // After the join nothing else reads the queue or waits on the semaphores, so both can be
        // drained and deleted.
        OS_TaskJoin(ctrl->task);
        OS_TaskDelete(ctrl->task);
    }
    if (ctrl->compQueue) {
        // Compositions the task never took would be lost with the queue.
        textstpresctrlDrainQueue(ctrl);
        OS_MsgQDelete(ctrl->compQueue);
    }
    // The task may have recorded a composition after the module gave back
    // the one it knew of.
    if (tag_TextSTInfo* info = ctrl->info; info && info->shownComposition) {
        (void)textstpresctrlRelease(info, info->shownComposition);
        info->shownComposition = nullptr;
    }
    // A creation that failed part way leaves 0 for a semaphore it did not get.
    for (u32 sem : {ctrl->presentSem, ctrl->suspendAckSem, ctrl->resumeSem})
        if (sem) OS_SemDelete(sem);
    ctrl->~tag_TextSTPresCtrlInfo();
    OS_MemFree(ctrl);
}

// Used only before g_textstPresCtrl is set, so there is no global pointer to clear.
int Refuse(tag_TextSTPresCtrlInfo* ctrl, const char* message) {
    AppLog("%s", message);
    TearDown(ctrl);
    return -1;
}

// The not-created line of `who`; true when the controller exists.
bool Exists(const char* who) {
    if (g_textstPresCtrl) return true;
    AppLog("%s: TextST Presentation Controller not created!", who);
    return false;
}

}  // namespace

int TextSTPresCtrlCreate(tag_TextSTInfo* info) {
    if (g_textstPresCtrl) {
        AppLog("TextSTPresCtrlCreate: Already created!");
        return -1;
    }
    void* memory = OS_MemAlloc(sizeof(tag_TextSTPresCtrlInfo));
    if (!memory) {
        AppLog("TextSTPresCtrlCreate: Failure creating local handle!");
        return -1;
    }
    auto* ctrl = new (memory) tag_TextSTPresCtrlInfo{};
    ctrl->info = info;
    ctrl->resumeSem = OS_SemBCreateNamed(0, 0, "TextSTPresCtrlResume");
    ctrl->suspendAckSem = OS_SemBCreateNamed(0, 0, "TextSTPresCtrlSuspendAck");
    ctrl->presentSem = OS_SemBCreateNamed(0, 0, "TextSTPresCtrlPresent");
    if (!ctrl->resumeSem || !ctrl->suspendAckSem || !ctrl->presentSem)
        return Refuse(ctrl, "TextSTPresCtrlCreate: Failure creating semaphore!");
    // Messages are pointers, not copies: a queued composition stays in its pool block until it is
    // released.
    ctrl->compQueue = OS_MsgQCreate(kTextSTPresCtrlQueueDepth, sizeof(tag_TextSTCompInfo*), 0);
    if (!ctrl->compQueue) return Refuse(ctrl, "TextSTPresCtrlCreate: Failure creating comp msg queue!");
    const u32 task =
        OS_TaskSpawnParam("TextSTPresCtrlTask", kTaskPriority, kTaskStack, TextSTPresCtrlTask, ctrl);
    if (!Spawned(task)) return Refuse(ctrl, "TextSTPresCtrlCreate: Failure spawning task!");
    ctrl->task = task;
    g_textstPresCtrl = ctrl;
    return 0;
}

int TextSTPresCtrlDelete() {
    tag_TextSTPresCtrlInfo* ctrl = g_textstPresCtrl;
    if (!ctrl) return -1;
    TearDown(ctrl);
    g_textstPresCtrl = nullptr;
    return 0;
}

int TextSTPresCtrlAddDPS(tag_TextSTCompInfo* comp) {
    if (!Exists("TextSTPresCtrlAddDPS")) return -1;
    if (!g_textstPresCtrl->compQueue) {
        AppLog("TextSTPresCtrlAddDPS: Msg queue not created!");
        return -1;
    }
    // Does not wait, so a full queue fails at once; the composition was then not queued and is
    // still the caller's to release.
    if (OS_MsgQSend(g_textstPresCtrl->compQueue, &comp, sizeof comp, OS_NO_WAIT, OS_MSG_PRI_NORMAL) !=
        OS_OK) {
        AppLog("TextSTPresCtrlAddDPS: Failure sending message!");
        return -1;
    }
    return 0;
}

// Releases queued compositions on the calling thread and skips the null wake-ups, which have
// nothing to release.
void textstpresctrlDrainQueue(tag_TextSTPresCtrlInfo* ctrl) {
    TaskLoop<tag_TextSTCompInfo*> loop(ctrl->compQueue, {.name = "TextSTPresCtrlTask"});
    (void)loop.Drain([ctrl](tag_TextSTCompInfo* comp) {
        if (comp) (void)textstpresctrlRelease(ctrl->info, comp);
    });
}

int TextSTPresCtrlFlushCompQ() {
    if (!Exists("TextSTPresCtrlFlushCompQ")) return -1;
    if (!g_textstPresCtrl->compQueue) {
        AppLog("TextSTPresCtrlFlushCompQ: Msg queue not created!");
        return -1;
    }
    textstpresctrlDrainQueue(g_textstPresCtrl);
    return 0;
}

int TextSTPresCtrlPresentNextDPS() {
    if (!Exists("TextSTPresCtrlPresentNextDPS")) return -1;
    tag_TextSTInfo* info = g_textstPresCtrl->info;
    // Both times are cleared before the semaphore is given; done afterwards, this could wipe the
    // values the woken task has just written.
    info->shownDialogEnd = kTextSTNoTime;
    info->nextDialogStart = kTextSTNoTime;
    (void)OS_SemGive(g_textstPresCtrl->presentSem);
    return 0;
}

int TextSTPresCtrlSuspend() {
    if (!Exists("TextSTPresCtrlSuspend")) return -1;
    tag_TextSTPresCtrlInfo* ctrl = g_textstPresCtrl;
    // Raised before the wake-ups so that the task sees the request whichever wait it leaves, the
    // queue or a start time. The call then blocks until the task acknowledges, and only after that
    // is the flag lowered.
    ctrl->suspend = 1;
    // If the queue is full the null is not sent, which does no harm: a reader does not block on a
    // queue that has entries.
    tag_TextSTCompInfo* wake = nullptr;
    (void)OS_MsgQSend(ctrl->compQueue, &wake, sizeof wake, OS_NO_WAIT, OS_MSG_PRI_NORMAL);
    (void)OS_SemGive(ctrl->presentSem);
    OS_SemTakeTrack(ctrl->suspendAckSem, OS_WAIT_FOREVER, __FILE__, __LINE__);
    ctrl->suspend = 0;
    return 0;
}

int TextSTPresCtrlResume() {
    // A give on presentSem that nobody consumed, such as the one from the suspension, is taken
    // back first without waiting; left there, it would end the next wait for a start time at once.
    if (!Exists("TextSTPresCtrlResume")) return -1;
    (void)OS_SemTakeTrack(g_textstPresCtrl->presentSem, OS_NO_WAIT, __FILE__, __LINE__);
    (void)OS_SemGive(g_textstPresCtrl->resumeSem);
    return 0;
}
