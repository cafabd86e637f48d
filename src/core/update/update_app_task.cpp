// The update navigator's interface and "UpdateTask": the handle, the queue,
// the state machine with its steps, and the status events of the course.
//
// Open cases, as decided here:
// - Exit (message 5) ends the task in every state it reads its queue in; a
//   download takes it in its write callback and aborts as for a decline, a
//   flash is never interrupted and the exit is seen once it is over. So
//   UpdateAppExit's join always returns.
// - Posts are first in, first out (the OS layer's normal priority, no wait
//   for room): an urgent post would overtake a queued accept with a stop.
// - Whether a task runs is the handle's own flag, set by the start and
//   cleared by the task as it ends: the state alone reads 0 both before the
//   task has set it and after a failed attempt.
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/metanav/command_map/nav_command_map.h"
#include "core/update/update_app_internal.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "sys/sys.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace update {
namespace {

constexpr u32 kTaskPriority = 128;
constexpr u32 kTaskStack = 64 * 1024;
constexpr u32 kSysInfoDeviceName = 51;
constexpr u32 kSysInfoVersion = 2;
constexpr u32 kSysInfoDate = 4;
// Pause between the first flash progress event, at 0 percent, and the start of the flash itself.
constexpr u32 kFlashPauseMsec = 1000;
// A waiting sender looks again this often whether the task still runs: a task
// that ended on its own (a refused event) no longer answers.
constexpr u32 kSenderSliceMsec = 100;
// UpdateAppExit joins in slices of this length so that, between two of them, it can post again an
// exit that a full queue refused.
constexpr u32 kJoinSliceMsec = 100;

// Both values mean that there is no task: 0 is what the handle holds while none is recorded, and
// OS_INVALID_HANDLE is the OS layer's own mark.
bool TaskMade(u32 id) { return id != 0 && id != OS_INVALID_HANDLE; }

UpdateAppHandle* HandleOf(void* handle) { return static_cast<UpdateAppHandle*>(handle); }

// Never blocks: a full queue or a missing one gives -1 at once. A sem of 0 means that nobody waits
// for the message to be handled.
i32 Post(const UpdateAppHandle& h, u32 id, u32 sem = 0) {
    if (h.msgQueue == 0) return -1;
    const UpdateAppMsg msg{id, sem};
    return OS_MsgQSend(h.msgQueue, &msg, sizeof msg, OS_NO_WAIT, OS_MSG_PRI_NORMAL) == OS_OK ? 0 : -1;
}

// Posts and waits for the task to have acted; false when the post failed.
bool PostAndWait(UpdateAppHandle& h, u32 id, const char* semName, const char* function) {
    // Made empty, so the first take succeeds only after a give from the task's side. This function
    // owns the semaphore and deletes it on every way out.
    const u32 sem = OS_SemBCreateNamed(0, 0, semName);
    if (sem == 0 || Post(h, id, sem) != 0) {
        AppLog("%s::%s() OS_MsgQSend failed\n", kLogPath, function);
        if (sem) (void)OS_SemDelete(sem);
        return false;
    }
    for (;;) {
        if (OS_SemTakeMsec(sem, kSenderSliceMsec) == OS_OK) {
            // Back for TaskReplyWait, which also forgets the reply's result.
            (void)OS_SemGive(sem);
            (void)TaskReplyWait(sem);
            break;
        }
        if (!h.taskRunning.load()) {
            // The task ended without taking the message: take it back, or
            // find it was given meanwhile.
            (void)OS_SemTakeMsec(sem, 0);
            break;
        }
    }
    (void)OS_SemDelete(sem);
    // True says that the message was posted, not that it was acted on: the loop is also left when
    // the task ended first.
    return true;
}

// For events whose loss changes nothing in the course, such as progress and the closing events.
// The task's own status sends do not use it, because there a refused event ends the task.
void SendOrLog(u32 type, uintptr_t p1, uintptr_t p2, uintptr_t p3, const char* function) {
    if (UsrSendStatusEvent(type, p1, p2, p3) != 0)
        AppLog("%s::%s() failed to send status event\n", kLogPath, function);
}

// out must have room for kTextSize characters. The string from SysInfoGet is freed here, and a
// null one leaves an empty text.
void CopySysInfo(char* out, u32 item) {
    char* text = SysInfoGet(static_cast<int>(item));
    CopyText(out, kTextSize, text ? text : "");
    free(text);
}

// The body of "UpdateTask" over the handle.
class UpdateTask {
public:
    explicit UpdateTask(UpdateAppHandle& h) : h_(h) {}

    // The handle outlives the task, so what an earlier task left in it is reset before the loop
    // starts. A successful flash is recorded in flashed, which later picks the final state.
    void Run() {
        h_.keyService = SysKeyServiceCreate();
        h_.upeInstance = nullptr;
        h_.keyBuffer = nullptr;
        h_.keyFilled = false;
        h_.commandFile = nullptr;
        h_.commandLength = 0;
        h_.keptCount = 0;
        h_.flashed = false;
        h_.result = UpdateAppResult{UPDATE_RESULT_OK, 0, h_.currentVersion, h_.updateMedium.type};
        // Nothing is prepared for a host that refuses this event. End still has to run, to give
        // back the key service and clear taskRunning.
        if (UsrSendStatusEvent(USR_EVENT_PLAYING, 0, 0, 0) != 0) {
            AppLog("%s::%s() failed to send status event\n", kLogPath, "UpdateAppTask");
            End();
            return;
        }
        CopySysInfo(h_.deviceName, kSysInfoDeviceName);
        CopySysInfo(h_.currentVersion, kSysInfoVersion);
        CopySysInfo(h_.currentDate, kSysInfoDate);
        // For the network, source already holds the URL stored by UpdateAppInitialize. For every
        // other medium the medium's path replaces it, and UpdateAppPrepare searches there.
        if (h_.updateMedium.type == kUpdateMediumNetwork) {
            h_.state.store(UPDATE_STATE_DOWNLOAD);
        } else {
            h_.state.store(UPDATE_STATE_PREPARE);
            CopyText(h_.source, kTextSize, h_.updateMedium.path);
        }
        // Makes the first call of Next run the opening state's step before any message is read.
        stepDue_ = true;

        // The lambda tells the loop which semaphore belongs to a message, so that its sender can
        // be released once Act has handled it.
        TaskLoop<UpdateAppMsg> loop(h_.msgQueue,
                                    TaskLoopPolicy{"UpdateTask", ReceiveFailure::End, &LogReceiveFailure},
                                    [](const UpdateAppMsg& m) { return m.sem; });
        loop.Run([this](UpdateAppMsg& msg, TaskReply&) { return Act(msg) ? LoopStep::End : LoopStep::Next; },
                 [this] { return Next(); }, [this] { return NothingCame(); });
        // The loop can also stop without End having run, as on a failed receive. The flag keeps
        // the release from happening twice.
        if (!ended_) End();
    }

private:
    static void LogReceiveFailure(int) {
        AppLog("%s::%s() message receive failed\n", kLogPath, "UpdateAppTask");
    }

    // Before each receive: the step of a state just reached, its event, and
    // the messages a download kept.
    ReceiveStep Next() {
        // Repeats until no step, event or kept message is left, because each can produce the next:
        // a message may enter a state whose step then leaves an event. Only after that does the
        // task go back to its queue.
        for (;;) {
            if (stepDue_) {
                stepDue_ = false;
                Step();
                // A step can end the task itself, as Flash does when its first event is refused.
                if (ended_) return ReceiveStep{.stop = true};
            }
            if (pendingKind_ != 0) {
                const u32 kind = pendingKind_;
                pendingKind_ = 0;
                if (UsrSendStatusEvent(USR_EVENT_UPDATE_STATUS, kind, pendingRecord_, pendingSize_) != 0) {
                    AppLog("%s::%s() failed to send status event\n", kLogPath, "UpdateAppTask");
                    End();
                    return ReceiveStep{.stop = true};
                }
                // Once the host has been told something, the task waits for its answer. If the
                // flag stayed set, the next receive would find an empty queue and NothingCame
                // would move on before the host could reply.
                waitNone_ = false;
            }
            // These were taken off the queue during the transfer, so they are older than anything
            // still in it and go first. The state is still the download's at this point, so only
            // an exit has an effect; for the others Act does nothing and their senders are
            // released.
            if (keptNext_ < h_.keptCount) {
                UpdateAppMsg msg = h_.kept[keptNext_++];
                const bool ends = Act(msg);
                TaskReply(msg.sem).Complete();
                if (ends) {
                    // The rest never ran; their senders wake all the same.
                    while (keptNext_ < h_.keptCount)
                        TaskReply(h_.kept[keptNext_++].sem).Complete(kTaskReplyStopped);
                    return ReceiveStep{.stop = true};
                }
                continue;
            }
            h_.keptCount = keptNext_ = 0;
            // A step may have entered another state, as Prepare does when its accept finds no
            // room. That state's step has to run before the task waits.
            if (!stepDue_) break;
        }
        return ReceiveStep{.wait = waitNone_ ? OS_NO_WAIT : OS_WAIT_FOREVER};
    }

    // The queue was empty when the task did not wait.
    LoopStep NothingCame() {
        const u32 s = h_.state.load();
        if (s == UPDATE_STATE_PREPARE || s == UPDATE_STATE_FLASH) {
            Enter(UPDATE_STATE_FINISHED);
        } else if (s == UPDATE_STATE_DOWNLOAD) {
            // Uses what Download recorded: 0 goes on to prepare the files, any other code goes
            // straight to the result.
            Enter(downloadResult_ == 0 ? UPDATE_STATE_PREPARE : UPDATE_STATE_RESULT);
        }
        return LoopStep::Next;
    }

    // Only marks the step as due. Next runs it later, so Act returns before a long step such as
    // the flash begins.
    void Enter(u32 state) {
        h_.state.store(state);
        stepDue_ = true;
    }

    // Keeps the record's address, not its contents, so the record must still exist when Next sends
    // the event. The callers pass records that live in the handle. A null record always goes with
    // size 0.
    void Pending(u32 kind, const void* record, std::size_t size) {
        pendingKind_ = kind;
        pendingRecord_ = reinterpret_cast<uintptr_t>(record);
        pendingSize_ = record ? size : 0;
    }

    void Step() {
        switch (h_.state.load()) {
            case UPDATE_STATE_DOWNLOAD:
                Download();
                break;
            case UPDATE_STATE_PREPARE:
                Prepare();
                break;
            case UPDATE_STATE_FLASH:
                Flash();
                break;
            case UPDATE_STATE_FINISHED:
                // A disc keeps the finished state and waits there, and a stop then takes it to the
                // result. Other media have no such pause and report their result at once.
                if (h_.updateMedium.type == MEDIUM_DISC) {
                    Pending(UPDATE_EVENT_DISC_DONE, nullptr, 0);
                } else {
                    // Stored directly and not through Enter: a due step for the result state would
                    // send the same event a second time.
                    h_.state.store(UPDATE_STATE_RESULT);
                    Pending(UPDATE_EVENT_RESULT, &h_.result, sizeof h_.result);
                }
                break;
            case UPDATE_STATE_RESULT:
                Pending(UPDATE_EVENT_RESULT, &h_.result, sizeof h_.result);
                break;
            default:
                break;
        }
    }

    // Two stages have to succeed, the transfer and then the mapping of what was fetched. Their
    // outcome goes to downloadResult_ for NothingCame. A transfer code of -10, for example,
    // records UPDATE_RESULT_HTTP_STATUS and leads to the result state without any preparation.
    void Download() {
        i32 detail = 0;
        const i32 code = UpdateAppNetworkGetFile(&h_, &detail);
        if (code != 0) {
            AppLog("%s::%s() UpdateAppNetworkGetFile failed\n", kLogPath, "UpdateAppTask");
            if (code == -5) {
                h_.result.result = UPDATE_RESULT_DECLINED;
                AppLog("%s::%s() Update by Network file get aborted\n", kLogPath, "UpdateAppTask");
            } else {
                h_.result.result = ResultOfTransferCode(code);
                AppLog("%s::%s() Update by Network file get failed - result:%d:%d\n", kLogPath,
                       "UpdateAppTask", static_cast<int>(h_.result.result), static_cast<int>(detail));
            }
            h_.result.detail = detail;
            downloadResult_ = code;
        } else if (const i32 walk = UpdateAppNetworkMapDownloadBuffer(&h_); walk != 0) {
            AppLog("%s::%s() UpdateAppNetworkMapDownloadbuffer failed\n", kLogPath, "UpdateAppTask");
            h_.result.result = ResultOfTransferCode(walk);
            // The detail describes a transfer, and here the transfer itself succeeded.
            h_.result.detail = 0;
            downloadResult_ = walk;
        } else {
            downloadResult_ = 0;
        }
        // Makes the next receive a poll, so the course goes on by itself unless a message is
        // already queued.
        waitNone_ = true;
        pendingKind_ = 0;
    }

    void Prepare() {
        const i32 code = UpdateAppPrepare(h_);
        if (code != 0) {
            // The sign tells where the code came from: -11 from the image search becomes
            // UPDATE_RESULT_NOT_FOUND, 101 from the command file becomes
            // UPDATE_RESULT_COMMAND_FILE.
            h_.result.result = code < 0 ? ResultOfTransferCode(code) : ResultOfServiceCode(code);
            // A failed preparation has no question for the host. The poll lets NothingCame go on
            // to the finished state, from where the result is reported.
            waitNone_ = true;
            pendingKind_ = 0;
            return;
        }
        if (h_.updateMedium.type == kUpdateMediumNetwork) {
            // A network update flashes without the host's word, behind what
            // the host queued; with no room for the accept it is taken at once.
            if (Post(h_, UPDATE_MSG_ACCEPT) != 0) {
                AppLog("%s::%s() OS_MsgQSend failed\n", kLogPath, "UpdateAppTask");
                Enter(UPDATE_STATE_FLASH);
            }
            return;
        }
        // From here a medium other than the network waits for the host: accept starts the flash,
        // while decline and stop record UPDATE_RESULT_DECLINED.
        Pending(UPDATE_EVENT_INFO, &h_.info, sizeof h_.info);
    }

    void Flash() {
        const UpdateAppProgress start{0, 0};
        // Sent directly and not through Pending, because Next would send a pending event only
        // after the whole flash was over. If the host refuses it, the task ends with nothing
        // flashed.
        if (UsrSendStatusEvent(USR_EVENT_UPDATE_STATUS, UPDATE_EVENT_FLASH_PROGRESS,
                               reinterpret_cast<uintptr_t>(&start), sizeof start) != 0) {
            AppLog("%s::%s() failed to send status event\n", kLogPath, "UpdateAppTask");
            End();
            return;
        }
        (void)OS_TaskDelayMsec(kFlashPauseMsec);
        const i32 code = UpdateAppFlash(h_);
        if (code == 0) {
            h_.result.result = UPDATE_RESULT_OK;
            h_.result.version = h_.updateVersion;
            // Read in two places: a later restart then goes to the finished state and does not
            // prepare again, and End stores UPDATE_STATE_COMPLETE, after which UpdateAppStartNav
            // refuses to start.
            h_.flashed = true;
        } else {
            h_.result.result = ResultOfServiceCode(code);
        }
        waitNone_ = true;
        pendingKind_ = 0;
    }

    // A message by the table of states; true when it ended the task.
    bool Act(const UpdateAppMsg& msg) {
        const u32 s = h_.state.load();
        switch (msg.id) {
            case UPDATE_MSG_ACCEPT:
                // In any other state an accept is dropped, so a second one that arrives after the
                // flash has no effect.
                if (s == UPDATE_STATE_PREPARE) Enter(UPDATE_STATE_FLASH);
                break;
            case UPDATE_MSG_DECLINE:
                if (s == UPDATE_STATE_PREPARE) {
                    h_.result.result = UPDATE_RESULT_DECLINED;
                    Enter(UPDATE_STATE_FINISHED);
                }
                break;
            // Each stop moves one stage towards the end, so from the preparing state it takes two:
            // the first records a decline and shows the result, the second ends the task. After a
            // flash the recorded result is kept. A stop handled in the download state changes
            // nothing.
            case UPDATE_MSG_STOP:
                if (s == UPDATE_STATE_PREPARE) {
                    h_.result.result = UPDATE_RESULT_DECLINED;
                    Enter(UPDATE_STATE_RESULT);
                } else if (s == UPDATE_STATE_FLASH || s == UPDATE_STATE_FINISHED) {
                    Enter(UPDATE_STATE_RESULT);
                } else if (s == UPDATE_STATE_RESULT) {
                    AppLog("%s::%s() exiting\n", kLogPath, "UpdateAppTask");
                    End();
                    return true;
                }
                break;
            // Taken only in the result state. After a failed or declined attempt it prepares
            // again; after a flash it only returns to the finished state.
            case UPDATE_MSG_RESTART:
                if (s == UPDATE_STATE_RESULT)
                    Enter(h_.flashed ? UPDATE_STATE_FINISHED : UPDATE_STATE_PREPARE);
                break;
            case UPDATE_MSG_EXIT:
                // The range test relies on the values from UPDATE_STATE_DOWNLOAD to
                // UPDATE_STATE_RESULT being the working states in one unbroken run. The exit is
                // accepted in each of them.
                if (s >= UPDATE_STATE_DOWNLOAD && s <= UPDATE_STATE_RESULT) {
                    End();
                    return true;
                }
                break;
            default:
                break;
        }
        return false;
    }

    // The end of the task; the final state is stored before the semaphore of
    // the message that ended it is given.
    void End() {
        // Tells Next to stop and Run not to end the task again.
        ended_ = true;
        UpdateAppReleasePrepared(h_);
        UpdateAppNetworkReleaseDownloadBuffer(&h_);
        if (h_.keyService) SysKeyServiceDestroy(h_.keyService);
        h_.keyService = nullptr;
        h_.state.store(h_.flashed ? UPDATE_STATE_COMPLETE : UPDATE_STATE_IDLE);
        // Cleared after the state is stored, so that a caller who sees the task as over also reads
        // its final state.
        h_.taskRunning.store(false);
    }

    UpdateAppHandle& h_;
    bool stepDue_ = false;
    bool waitNone_ = false;
    bool ended_ = false;
    // Starts as a failure, so that only a completed download can lead on to the preparation.
    i32 downloadResult_ = -1;
    u32 pendingKind_ = 0;
    uintptr_t pendingRecord_ = 0;
    std::size_t pendingSize_ = 0;
    std::size_t keptNext_ = 0;
};

// The UpdateTask object lives on this task's stack, so its step and event flags start afresh with
// each task while the handle carries on.
u32 UpdateAppTask(void* argument) {
    UpdateTask(*HandleOf(argument)).Run();
    return 0;
}

using CommandAction = void (*)(UpdateAppHandle& h, uintptr_t parameter);
using CommandRow = navcmd::NavCommand<CommandAction>;

// The only stop parameter acted on here. A stop command with any other value does nothing.
constexpr u32 kStopExitParameter = 2;
constexpr u32 kAnswerAccept = 0;
constexpr u32 kAnswerDecline = 1;

constexpr std::array kCommands{
    CommandRow{ZEBU_COMMAND_STOP,
               [](UpdateAppHandle& h, uintptr_t p) {
                   // Blocks the caller until the update task has been joined.
                   if (p == kStopExitParameter) (void)UpdateAppExit(&h);
               }},
    CommandRow{ZEBU_COMMAND_ACTIVATE,
               [](UpdateAppHandle& h, uintptr_t p) {
                   // Values other than the two answers are ignored, so an unexpected parameter can
                   // neither start a flash nor decline one.
                   if (p != kAnswerAccept && p != kAnswerDecline) return;
                   if (Post(h, p == kAnswerAccept ? UPDATE_MSG_ACCEPT : UPDATE_MSG_DECLINE) != 0)
                       AppLog("%s::%s() OS_MsgQSend failed\n", kLogPath, "UpdateAppCommandHandler");
               }},
};
// A command listed twice fails the build, so there is never a question of which row applies.
static_assert(navcmd::EachCommandOnce<CommandAction>(kCommands));
constexpr navcmd::NavCommandMap<CommandAction> kCommandMap{kCommands, navcmd::kSilentlyDropped};

}  // namespace

// Cuts the text to fit and always terminates it: ten characters into a size of 8 leave seven and
// the terminator. Null text counts as empty. A size of 0 returns first, since size - 1 would wrap.
void CopyText(char* out, std::size_t size, const char* text) {
    if (!out || size == 0) return;
    if (!text) text = "";
    std::size_t n = std::strlen(text);
    if (n > size - 1) n = size - 1;
    // memmove and not memcpy, so source and destination may overlap.
    std::memmove(out, text, n);
    out[n] = '\0';
}

// 67 stands for a state this table does not know. UpdateAppGetNavState tests for it to log the
// state, and returns the same value for a null handle.
u32 PlayStateOf(u32 state) {
    switch (state) {
        case UPDATE_STATE_IDLE:
            return 56;
        case UPDATE_STATE_DOWNLOAD:
        case UPDATE_STATE_FLASH:
            return 2;
        case UPDATE_STATE_PREPARE:
            return 1;
        case UPDATE_STATE_FINISHED:
        case UPDATE_STATE_RESULT:
        case UPDATE_STATE_COMPLETE:
            return 4;
        default:
            return 67;
    }
}

u32 SourceKindOf(u32 mediumType) {
    if (mediumType == MEDIUM_DISC) return UPDATE_SOURCE_DISC;
    // Inclusive at both ends, so it relies on the order of the medium constants: one added between
    // these two would count as a file system.
    if (mediumType >= MEDIUM_USB_A && mediumType <= MEDIUM_MEMORY_CARD) return UPDATE_SOURCE_FILE_SYSTEM;
    if (mediumType == kUpdateMediumNetwork) return UPDATE_SOURCE_NETWORK;
    return UPDATE_SOURCE_OTHER;
}

// For the negative codes of the download and of the image search. A code without its own case
// becomes UPDATE_RESULT_OTHER.
u32 ResultOfTransferCode(i32 code) {
    switch (code) {
        case 0:
            return UPDATE_RESULT_OK;
        case -3:
            return UPDATE_RESULT_NO_PARAMETER;
        case -5:
            return UPDATE_RESULT_DECLINED;
        case -9:
            return UPDATE_RESULT_TRANSFER_SETUP;
        case -10:
            return UPDATE_RESULT_HTTP_STATUS;
        case -11:
            return UPDATE_RESULT_NOT_FOUND;
        case -13:
            return UPDATE_RESULT_NO_BUFFER;
        case -15:
            return UPDATE_RESULT_NOT_ARCHIVE;
        default:
            return UPDATE_RESULT_OTHER;
    }
}

// For the positive codes of UpdateAppPrepare and UpdateAppFlash. Several codes share a result,
// such as 101 and 103, and 13, used for failed allocations, has no case and becomes
// UPDATE_RESULT_OTHER.
u32 ResultOfServiceCode(i32 code) {
    switch (code) {
        case 0:
            return UPDATE_RESULT_OK;
        case 101:
        case 103:
            return UPDATE_RESULT_COMMAND_FILE;
        case 102:
            return UPDATE_RESULT_OLDER;
        case 104:
            return UPDATE_RESULT_OTHER_DEVICE;
        case 105:
        case 106:
            return UPDATE_RESULT_IMAGE;
        case 110:
            return UPDATE_RESULT_SIGNATURE;
        default:
            return UPDATE_RESULT_OTHER;
    }
}

}  // namespace update

using update::kLogPath;

extern "C" {

// Returns 0 on every path, so the host has to look at the handle to learn of a failure: it is null
// for an invalid storage medium or when memory ran out. If only the queue could not be made, a
// handle is still given out; UpdateAppStartNav refuses it and UpdateAppUnInitialize frees it.
i32 UpdateAppInitialize(void*, void** handle, ZEBU_MEDIUM_INFO updateMedium, const char* url,
                        ZEBU_MEDIUM_INFO storageMedium, i32 allowRollback, i32 ignoreDeviceName) {
    if (!handle) return 0;
    *handle = nullptr;
    if (storageMedium.type == MEDIUM_NONE || storageMedium.path[0] == '\0') {
        AppLog("%s::%s() Invalid storage medium\n", kLogPath, "UpdateAppInitialize");
        return 0;
    }
    void* memory = OS_MemAlloc(sizeof(UpdateAppHandle));
    if (!memory) {
        AppLog("%s::%s() creating application handle failed\n", kLogPath, "UpdateAppInitialize");
        return 0;
    }
    std::memset(memory, 0, sizeof(UpdateAppHandle));
    auto* h = new (memory) UpdateAppHandle;
    h->msgQueue = OS_MsgQCreate(update::kQueueDepth, sizeof(update::UpdateAppMsg), 0);
    if (h->msgQueue == 0) {
        AppLog("%s::%s() Message queue creation failed\n", kLogPath, "UpdateAppInitialize");
        *handle = h;
        return 0;
    }
    h->updateMedium = updateMedium;
    h->allowRollback = allowRollback;
    h->ignoreDeviceName = ignoreDeviceName;
    if (url) update::CopyText(h->source, update::kTextSize, url);
    *handle = h;
    return 0;
}

// Takes one of three ways: a running task gets a restart message, a handle whose firmware is
// already flashed is refused, and otherwise the previous task is cleared away and a new one
// started.
i32 UpdateAppStartNav(void* handle) {
    UpdateAppHandle* h = update::HandleOf(handle);
    if (!h) {
        AppLog("%s::%s() Contect handle is NULL!\n", kLogPath, "UpdateAppStartNav");
        return -1;
    }
    if (h->msgQueue == 0) {
        // Its first receive would fail and end it: nothing to start.
        AppLog("%s::%s() no message queue\n", kLogPath, "UpdateAppStartNav");
        return -1;
    }
    if (h->taskRunning.load()) {
        return update::PostAndWait(*h, UPDATE_MSG_RESTART, "UpdateAppStartNav", "UpdateAppStartNav") ? 0 : -1;
    }
    if (h->state.load() == UPDATE_STATE_COMPLETE) {
        // The firmware is flashed and a restart is due: nothing flashes twice.
        AppLog("%s::%s() update already flashed, restart due\n", kLogPath, "UpdateAppStartNav");
        return -1;
    }
    // A task that ended by itself still has to be joined and deleted. The exchange takes the id
    // out of the handle first, so it is not found there again afterwards.
    if (const u32 old = h->taskId.exchange(0); update::TaskMade(old)) {
        (void)OS_TaskJoin(old);
        (void)OS_TaskDelete(old);
    }
    // What was posted while no task ran (an answer to an earlier attempt)
    // is not for the new one.
    (void)OS_MsgQReset(h->msgQueue);
    // Set before the spawn, because the new task may run and end before the spawn call returns.
    // Setting it afterwards would overwrite the task's own false and leave the handle marked as
    // running for good.
    h->taskRunning.store(true);
    const u32 id = OS_TaskSpawnParam("UpdateTask", update::kTaskPriority, update::kTaskStack,
                                     &update::UpdateAppTask, h, 0);
    if (!update::TaskMade(id)) {
        // No task exists to clear the flag, so it is taken back here and a later start can try
        // again.
        h->taskRunning.store(false);
        AppLog("%s::%s() Task creation failed\n", kLogPath, "UpdateAppStartNav");
        return -1;
    }
    h->taskId.store(id);
    return 0;
}

// Sends a single stop and waits for it, so one call may only move the task to its result state.
// The complete event follows only once the task has ended after a successful flash.
i32 UpdateAppStopNav(void* handle) {
    UpdateAppHandle* h = update::HandleOf(handle);
    if (!h) return 0;
    if (h->taskRunning.load())
        (void)update::PostAndWait(*h, UPDATE_MSG_STOP, "UpdateAppStopNav", "UpdateAppStopNav");
    if (h->state.load() == UPDATE_STATE_COMPLETE)
        update::SendOrLog(USR_EVENT_UPDATE_STATUS, UPDATE_EVENT_COMPLETE, 0, 0, "UpdateAppStopNav");
    return 0;
}

// Returns 0 whether or not the command was known or its message could be posted; a failed post is
// only logged.
i32 UpdateAppCommandHandler(void* handle, ZEBU_COMMAND command, u32 parameter) {
    UpdateAppHandle* h = update::HandleOf(handle);
    if (!h) return 0;
    (void)navcmd::NavCommandDispatch(update::kCommandMap, command, parameter,
                                     [h](const update::CommandAction& action, uintptr_t p) {
                                         action(*h, p);
                                         return 0;
                                     });
    return 0;
}

u32 UpdateAppGetNavState(void* handle) {
    const UpdateAppHandle* h = update::HandleOf(handle);
    if (!h) {
        AppLog("%s::%s() update navigator not created\n", kLogPath, "UpdateAppGetNavState");
        return 67;
    }
    const u32 state = h->state.load();
    const u32 play = update::PlayStateOf(state);
    if (play == 67)
        AppLog("%s::%s() invalid state %d\n", kLogPath, "UpdateAppGetNavState", static_cast<int>(state));
    return play;
}

i32 UpdateAppExit(void* handle) {
    UpdateAppHandle* h = update::HandleOf(handle);
    if (!h) return 0;
    // An exit is posted only to a live task. With none running it would just lie in the queue.
    const bool running = h->taskRunning.load();
    bool posted = false;
    if (h->msgQueue != 0 && running) {
        posted = update::Post(*h, UPDATE_MSG_EXIT) == 0;
        if (!posted) AppLog("%s::%s() OS_MsgQSend failed\n", kLogPath, "UpdateAppExit");
    }
    // Done even when the task is no longer running, because an ended task also has to be joined
    // and deleted.
    if (const u32 task = h->taskId.load(); update::TaskMade(task)) {
        // A full queue refused the exit: the task empties it in time, and
        // the exit goes in then.
        while (OS_TaskJoinMsec(task, update::kJoinSliceMsec) == OS_TIMEOUT)
            if (!posted) posted = update::Post(*h, UPDATE_MSG_EXIT) == 0;
        (void)OS_TaskDelete(task);
        h->taskId.store(0);
    }
    // Read after the join, so it is the state the task stored as it ended. A flashed update
    // reports completion in place of the ordinary stopped event.
    if (h->state.load() == UPDATE_STATE_COMPLETE) {
        AppLog("%s::%s() restart\n", kLogPath, "UpdateAppExit");
        update::SendOrLog(USR_EVENT_UPDATE_STATUS, UPDATE_EVENT_COMPLETE, 0, 0, "UpdateAppExit");
    } else {
        update::SendOrLog(USR_EVENT_STOPPED, 1, 0, 0, "UpdateAppExit");
    }
    return 0;
}

// The exit comes first because it joins the task: the queue and the handle are in use until then
// and can be released only afterwards.
i32 UpdateAppUnInitialize(void* handle) {
    UpdateAppHandle* h = update::HandleOf(handle);
    if (!h) return 0;
    (void)UpdateAppExit(h);
    if (h->msgQueue != 0) (void)OS_MsgQDelete(h->msgQueue);
    h->msgQueue = 0;
    // The handle was built by placement new in memory from OS_MemAlloc, so its destructor is
    // called by hand and the memory goes back separately.
    h->~UpdateAppHandle();
    OS_MemFree(h);
    return 0;
}

void UpdateAppDownloadProgressIndicationCb(int percent, int seconds) {
    // Splits the remaining seconds for display: 125 prints as 02:05.
    if (QAPrint(0, 1) == 0) AppLogBare("Download - time remaining %02d:%02d \n", seconds / 60, seconds % 60);
    const UpdateAppProgress progress{percent, seconds};
    update::SendOrLog(USR_EVENT_UPDATE_STATUS, UPDATE_EVENT_DOWNLOAD_PROGRESS,
                      reinterpret_cast<uintptr_t>(&progress), sizeof progress,
                      "UpdateAppDownloadProgressIndicationCb");
}

// Receives the handle that UpdateAppFlash passes along but does not need it, as the event carries
// only percent and seconds.
void UpdateAppFlashProgressIndicationCb(void*, int percent, int seconds) {
    if (QAPrint(0, 1) == 0)
        AppLogBare("Update Flash - time remaining %02d:%02d \n", seconds / 60, seconds % 60);
    const UpdateAppProgress progress{percent, seconds};
    update::SendOrLog(USR_EVENT_UPDATE_STATUS, UPDATE_EVENT_FLASH_PROGRESS,
                      reinterpret_cast<uintptr_t>(&progress), sizeof progress,
                      "UpdateAppFlashProgressIndicationCb");
}

}  // extern "C"
