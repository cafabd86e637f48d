// "VRMThread": the navigator's one task, its queue and the routing of what
// the dispatcher leaves to the state machine.
//
// The task posts to its own queue (cell and program ends, the next program,
// repeat notices), and so do the reader's and engine's callbacks and the still
// timers, none of which may block. A queue of 20 that made them wait would
// deadlock the task against itself, so only the host's user operations wait
// for room; every other post goes, in order, to an overflow list when the
// queue is full, and the task moves it into the queue as room appears.
#include <atomic>
#include <deque>

#include "core/vrm/dam/vrm_dam.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_spm.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// A runaway producer is cut off here rather than left to eat the heap.
constexpr std::size_t kOverflowLimit = 512;
// How often a host sender waiting for room looks whether the navigator went.
constexpr u32 kHostSendSliceMsec = 5;

// The overflow list's lock is an OS semaphore, not a mutex: under the
// virtual clock a queue call may hand the turn to another task, which must
// then wait inside the OS layer and not on a lock the layer cannot see.
std::atomic<u32> gOverflowSem{0};
std::deque<tagVRM_MSG> gOverflow;  // under the lock, as is gsSmmHandle.ulQueue's lifetime
thread_local bool tlsOnTask = false;

class OverflowLock {
public:
    OverflowLock() : sem_(gOverflowSem.load()) {
        held_ = sem_ != 0 && OS_SemTakeTrack(sem_, OS_WAIT_FOREVER, __FILE__, __LINE__) == OS_OK;
    }
    ~OverflowLock() {
        if (held_) (void)OS_SemGive(sem_);
    }
    OverflowLock(const OverflowLock&) = delete;
    OverflowLock& operator=(const OverflowLock&) = delete;
    bool held() const { return held_; }

private:
    u32 sem_;
    bool held_ = false;
};

bool IsUop(const tagVRM_MSG& msg) { return msg.source == VRM_MSG_SRC_UOP; }

// Moves what overflowed into the queue while it has room. The lock is held,
// so a post cannot slip in between and overtake the list.
void MoveOverflowLocked() {
    while (!gOverflow.empty() &&
           OS_MsgQSend(gsSmmHandle.ulQueue, &gOverflow.front(), sizeof(tagVRM_MSG), OS_NO_WAIT, 0) == OS_OK)
        gOverflow.pop_front();
}

void MoveOverflow() {
    OverflowLock lock;
    if (lock.held() && gsSmmHandle.ulQueue != 0) MoveOverflowLocked();
}

// Takes everything queued or overflowed, oldest first.
std::deque<tagVRM_MSG> TakeAllLocked(int* lastStatus) {
    std::deque<tagVRM_MSG> all;
    int status = OS_TIMEOUT;
    if (gsSmmHandle.ulQueue != 0) {
        TaskLoop<tagVRM_MSG> queued(gsSmmHandle.ulQueue, TaskLoopPolicy{});
        (void)queued.Drain([&all](const tagVRM_MSG& msg) { all.push_back(msg); }, &status);
    }
    all.insert(all.end(), gOverflow.begin(), gOverflow.end());
    gOverflow.clear();
    if (lastStatus) *lastStatus = status;
    return all;
}

void RouteByState(const tagVRM_MSG& msg) {
    // Read without the state semaphore: the task is their only writer.
    const u32 main = gsSmmHandle.aulState[VRM_SMM_VAR_MAIN].load();
    const u32 domain = gsSmmHandle.aulState[VRM_SMM_VAR_DOMAIN].load();
    if (main == VRM_SMM_STATE_PLAY) {
        (void)(domain == VRM_SMM_DOMAIN_PG ? smmPgPlayState(msg.id) : smmPlPlayState(msg.id));
    } else if (main == VRM_SMM_STATE_TRICK) {
        if (domain == VRM_SMM_DOMAIN_PG)
            (void)smmPgTrickState(msg.id);
        else
            (void)(msg.id == VRM_MSG_CELL_END ? smmPlTrickState(msg.id) : smmCellTrickState(msg.id));
    }
    // INIT, STOP and PAUSE have no handler: the message is dropped.
}

// A decode done names one of the two contexts or is refused.
tagVRM_PLAY_CONTEXT* ContextOf(uintptr_t a1) {
    for (auto& context : gsSmmHandle.asCtx)
        if (a1 == reinterpret_cast<uintptr_t>(&context)) return &context;
    return nullptr;
}

LoopStep Route(const tagVRM_MSG& msg) {
    const u32 handled = VRM_MSM_HandleMessage(&msg);
    if (msg.id != VRM_MSG_EXIT && handled == VRM_NOT_TAKEN) {
        if (msg.id == VRM_MSG_STILL_TIMEOUT) {
            (void)VRM_SMM_StillOff();
        } else if (msg.id == VRM_MSG_DECODE_DONE) {
            if (tagVRM_PLAY_CONTEXT* context = ContextOf(msg.a1))
                (void)smmHandleVobDecodeDone(context);
            else
                AppLog("smmThread(): decode done of no play context (%#lx) dropped ",
                       static_cast<unsigned long>(msg.a1));
        } else {
            RouteByState(msg);
        }
    }
    if (IsUop(msg) && msg.id == VRM_MSG_EXIT) gsVrmHandle.ulThreadRun.store(0);
    return gsVrmHandle.ulThreadRun.load() != 0 ? LoopStep::Next : LoopStep::End;
}

u32 smmThread(void*) {
    tlsOnTask = true;
    TaskLoopPolicy policy;
    policy.name = "VRMThread";
    policy.onFailure = ReceiveFailure::End;
    TaskLoop<tagVRM_MSG> loop(gsSmmHandle.ulQueue, policy);
    const LoopEnd end = loop.Run(
        [](const tagVRM_MSG& msg) {
            MoveOverflow();
            return Route(msg);
        },
        [] {
            return ReceiveStep{OS_WAIT_FOREVER, std::nullopt, gsVrmHandle.ulThreadRun.load() == 0};
        });
    return end == LoopEnd::Handler ? 0 : 1;
}

void FreeAll(const std::deque<tagVRM_MSG>& messages) {
    for (const auto& msg : messages) smmFreeMsg(msg);
}

// Releases whatever Init made, in the reverse order; true when every deletion
// succeeded. Runs for a failed Init and for Deinit alike.
bool Teardown() {
    bool ok = true;
    if (gsSmmHandle.ulStillTrickTimer) (void)OS_TimerStop(gsSmmHandle.ulStillTrickTimer);
    if (gsSmmHandle.ulStillTimer) (void)OS_TimerStop(gsSmmHandle.ulStillTimer);
    if (gsSmmHandle.ulTask) {
        gsVrmHandle.ulThreadRun.store(0);
        const tagVRM_MSG exit{VRM_MSG_SRC_UOP, VRM_MSG_EXIT, 0, 0};
        (void)VRM_SMM_PostMsg(&exit);
        (void)OS_TaskJoin(gsSmmHandle.ulTask);
    }
    {
        OverflowLock lock;
        FreeAll(TakeAllLocked(nullptr));
        if (gsSmmHandle.ulQueue && OS_MsgQDelete(gsSmmHandle.ulQueue) != OS_OK) {
            AppLog("VRM_SMM_Deinit(): OS_MsgQDelete() API Failed ");
            ok = false;
        }
        gsSmmHandle.ulQueue = 0;
    }
    if (const u32 sem = gOverflowSem.exchange(0)) (void)OS_SemDelete(sem);
    if (gsSmmHandle.ulTask) (void)OS_TaskDelete(gsSmmHandle.ulTask);
    for (u32* timer : {&gsSmmHandle.ulStillTrickTimer, &gsSmmHandle.ulStillTimer})
        if (*timer && OS_TimerDelete(*timer) != OS_OK) {
            AppLog("VRM_SMM_Deinit(): OS_TimerDelete() API Failed ");
            ok = false;
        }
    const u32 dataSem = gsVrmHandle.ulDataSem.exchange(0);
    for (u32 sem : {dataSem, gsSmmHandle.ulStateSem})
        if (sem && OS_SemDelete(sem) != OS_OK) {
            AppLog("VRM_SMM_Deinit(): OS_SemDelete() API Failed ");
            ok = false;
        }
    for (auto& context : gsSmmHandle.asCtx) {
        OS_MemFree(context.sMovie.psEp);
        OS_MemFree(context.sStill.psEp);
    }
    for (auto& table : gsSmmHandle.asTrick) OS_MemFree(table.psEntry);
    smmResetHandle(gsSmmHandle);
    gsVrmHandle.ulSmmInit.store(0);
    return ok;
}

u32 InitFailed(const char* line) {
    AppLog("%s", line);
    (void)Teardown();
    return VRM_FAILED;
}

}  // namespace

u32 VRM_SMM_Init(void) {
    if (gsVrmHandle.ulSmmInit.load()) return VRM_OK;
    smmResetHandle(gsSmmHandle);
    gOverflowSem.store(OS_SemBCreate(0, 1));
    if (gOverflowSem.load() == 0) return InitFailed("VRM_SMM_Init(): OS_SemBCreate() API Failed ");
    {
        OverflowLock lock;
        gsSmmHandle.ulQueue = OS_MsgQCreate(kVrmQueueDepth, sizeof(tagVRM_MSG), 0);
    }
    if (gsSmmHandle.ulQueue == 0) return InitFailed("VRM_SMM_Init(): OS_MsgQCreate() API Failed ");
    gsVrmHandle.ulThreadRun.store(1);
    const u32 task = OS_TaskSpawnParam("VRMThread", 128, 8192, smmThread, nullptr, 0u);
    if (task == static_cast<u32>(-1) || task == 0)
        return InitFailed("VRM_SMM_Init(): OS_TaskSpawnParam() API Failed ");
    gsSmmHandle.ulTask = task;
    gsSmmHandle.ulStateSem = OS_SemBCreate(0, 1);
    if (gsSmmHandle.ulStateSem == 0) return InitFailed("VRM_SMM_Init(): OS_SemBCreate() API Failed ");
    gsVrmHandle.ulDataSem.store(OS_SemBCreate(0, 1));
    if (gsVrmHandle.ulDataSem.load() == 0) return InitFailed("VRM_SMM_Init(): OS_SemBCreate() API Failed ");
    if (OS_TimerCreate(&gsSmmHandle.ulStillTimer, smmStillTimerCallback) != OS_OK) {
        gsSmmHandle.ulStillTimer = 0;
        return InitFailed("VRM_SMM_Init(): OS_TimerCreate() API Failed ");
    }
    if (OS_TimerCreate(&gsSmmHandle.ulStillTrickTimer, smmStillTrickTimerCallback) != OS_OK) {
        gsSmmHandle.ulStillTrickTimer = 0;
        return InitFailed("VRM_SMM_Init(): OS_TimerCreate() API Failed ");
    }
    gsVrmHandle.ulSmmInit.store(1);
    gsSmmHandle.aulState[VRM_SMM_VAR_MAIN].store(VRM_SMM_STATE_INIT);
    return VRM_OK;
}

u32 VRM_SMM_Deinit(void) {
    if (!gsVrmHandle.ulSmmInit.load()) {
        AppLog("VRM_SMM_Deinit(): SMM Module is NOT INTIALISED ");
        return VRM_OK;
    }
    (void)VRM_SMM_Stop(1);
    return Teardown() ? VRM_OK : VRM_FAILED;
}

u32 VRM_SMM_PostMsg(const tagVRM_MSG* msg) {
    if (msg == nullptr) return VRM_FAILED;
    OverflowLock lock;
    if (!lock.held() || gsSmmHandle.ulQueue == 0) return VRM_FAILED;
    if (gOverflow.empty() && OS_MsgQSend(gsSmmHandle.ulQueue, msg, sizeof *msg, OS_NO_WAIT, 0) == OS_OK)
        return VRM_OK;
    if (gOverflow.size() >= kOverflowLimit) {
        AppLog("VRM_SMM_PostMsg(): overflow full, message {%u, %u} dropped ", msg->source, msg->id);
        smmFreeMsg(*msg);
        return VRM_FAILED;
    }
    gOverflow.push_back(*msg);
    return VRM_OK;
}

u32 VRM_SMM_SendMsg(const tagVRM_MSG* msg) {
    if (msg == nullptr) return VRM_FAILED;
    if (!IsUop(*msg) || tlsOnTask) return VRM_SMM_PostMsg(msg);
    // The host's own operation waits for room, a slice at a time, so that the
    // wait ends with the navigator. It goes in under the list's lock, so a
    // flush that is putting earlier operations back cannot be overtaken.
    for (;;) {
        {
            OverflowLock lock;
            if (!lock.held() || gsSmmHandle.ulQueue == 0 || !gsVrmHandle.ulSmmInit.load()) return VRM_FAILED;
            if (gOverflow.empty()) {
                const int status = OS_MsgQSend(gsSmmHandle.ulQueue, msg, sizeof *msg, OS_NO_WAIT, 0);
                if (status == OS_OK) return VRM_OK;
                if (status != OS_TIMEOUT) return VRM_FAILED;
            }
        }
        (void)OS_TaskDelayMsec(kHostSendSliceMsec);
    }
}

u32 VRM_SMM_FlushMsg(void) {
    OverflowLock lock;
    if (!lock.held()) return static_cast<u32>(OS_ERROR);
    int status = OS_TIMEOUT;
    std::deque<tagVRM_MSG> all = TakeAllLocked(&status);
    // The host was told its operations were accepted: they stay, in order.
    for (const auto& msg : all) {
        if (IsUop(msg))
            gOverflow.push_back(msg);
        else
            smmFreeMsg(msg);
    }
    if (gsSmmHandle.ulQueue != 0) MoveOverflowLocked();
    return status == OS_OK ? static_cast<u32>(OS_TIMEOUT) : static_cast<u32>(status);
}

void smmFreeMsg(const tagVRM_MSG& msg) {
    if (IsUop(msg) && (msg.id == VRM_MSG_PG_THUMBNAIL || msg.id == VRM_MSG_PL_THUMBNAIL))
        OS_MemFree(reinterpret_cast<void*>(msg.a1));
}

u32 smmStillTimerCallback(void) {
    (void)VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_STILL_TIMEOUT);
    return 0;
}

u32 smmStillTrickTimerCallback(void) {
    (void)VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_STILL_TIMEOUT);
    return 0;
}
