// "MetaSimpleCmdTask": every change of what plays runs here, one record at a
// time; callers post a record and, for the synchronous requests, wait on a
// semaphore of their own until the task has handled it.
#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "usrapi/usrapi.h"
#include "util/log.h"
#include "vfs/ns_vfs.h"

namespace {

// Runs the command task and the way into it. SendLocalCommand packs a request into a record and
// posts it to m_hCmdQueue; SimpleCmdTask takes the records one by one and calls the matching Local
// method or ProcessCommands. A waiting caller puts its own semaphore in the record and deletes it
// after the reply. The queue must exist before CreateTasks, and DeleteTasks ends the loop with an
// exit record.
constexpr u32 kCmdTaskPriority = 128;
constexpr u32 kCmdTaskStack = 0x10000;

u32 CmdTaskEntry(void* self) {
    (void)static_cast<cMetaNav*>(self)->SimpleCmdTask();
    OS_TaskExit();
    return 0;
}

// A failed spawn may show as 0 or as OS_INVALID_HANDLE; CreateTasks turns both into 0, the value
// DeleteTasks tests for.
bool Spawned(u32 task) { return task != 0 && task != OS_INVALID_HANDLE; }

}  // namespace

u32 cMetaNav::CreateTasks() {
    m_hCmdTask =
        OS_TaskSpawnParam("MetaSimpleCmdTask", kCmdTaskPriority, kCmdTaskStack, CmdTaskEntry, this, 0);
    if (!Spawned(m_hCmdTask)) {
        m_hCmdTask = 0;
        return 1;
    }
    return 0;
}

u32 cMetaNav::DeleteTasks() {
    if (const u32 queue = m_hCmdQueue.load(); m_hCmdTask && queue) {
        tagSIMPLECMD_RECORD exit{};
        exit.command = SIMPLECMD_EXIT;
        // The join lets the task finish its work before it is deleted. It is tried only once the
        // exit record is queued, because without that record the loop would have no reason to end.
        if (OS_MsgQSend(queue, &exit, sizeof exit, OS_WAIT_FOREVER, OS_MSG_PRI_NORMAL) == 0)
            OS_TaskJoin(m_hCmdTask);
        else
            AppLog("%s::%s(): Could not send exit message!\n", kMetaNavLogPath, "DeleteTasks");
        OS_TaskDelete(m_hCmdTask);
        m_hCmdTask = 0;
    }
    if (!NS_VFS::CloseModule()) AppLog("cMetaNav:: NS_VFS::CloseModule() FAILURE!");
    return 0;
}

// Code already running on the command task must call the Local methods directly: waiting here
// would block the one task that can handle the record.
u32 cMetaNav::SendLocalCommand(tagSIMPLECMD command, int wait, u32 p1, u32 p2, u32 p3, u32 p4, void* pointer,
                               u32 size) {
    static constexpr const char* fn = "SendLocalCommand";
    const u32 queue = m_hCmdQueue.load();
    if (!queue) {
        AppLog("%s::%s() -- Q handle is null\n", kMetaNavLogPath, fn);
        return 1;
    }
    // The initialiser follows the field order of the record: command, semaphore, reserved,
    // pointer, size, then p1 to p4. The pointer is queued as it is, so what it points to must live
    // until the task has used it.
    tagSIMPLECMD_RECORD record{command, 0, 0, pointer, size, p1, p2, p3, p4};
    int posted;
    if (wait) {
        record.semaphore = OS_SemBCreateNamed(0, 0, "cMetaNav::SimpleCmdSerializeSem");
        if (!record.semaphore) AppLog("%s::%s() -- Failed creating Sem\n", kMetaNavLogPath, fn);
        posted = OS_MsgQSend(queue, &record, sizeof record, OS_WAIT_FOREVER, OS_MSG_PRI_NORMAL);
    } else {
        // Without waiting, a full queue makes the post fail at once and the caller gets 1; the
        // waiting form blocks until there is room.
        posted = OS_MsgQSend(queue, &record, sizeof record, OS_NO_WAIT, OS_MSG_PRI_NORMAL);
    }
    if (posted != 0) {
        AppLog("%s::%s() -- Failed Writing to Q\n", kMetaNavLogPath, fn);
        // The record never reached the task, so nobody else will use this semaphore.
        if (record.semaphore) OS_SemDelete(record.semaphore);
        return 1;
    }
    // With no semaphore this value stands, so 0 then means only that the record was queued.
    i32 reply = kTaskReplyDone;
    if (record.semaphore) {
        reply = TaskReplyWait(record.semaphore);
        OS_SemDelete(record.semaphore);
    }
    // Only a stopped task counts as failure; a command that failed inside its handler is not
    // reported here.
    return reply == kTaskReplyStopped ? 1 : 0;
}

i32 cMetaNav::SimpleCmdTask() {
    bool received = false;
    // Holds the outcome of the latest record only. If ProcessCommands fails and an exit record
    // follows, the exit resets it to false and the task ends with 0.
    bool lastFailed = false;
    // A failed receive ends the task. A waiter is never left behind, not even
    // by the exit record.
    TaskLoop<tagSIMPLECMD_RECORD> loop(m_hCmdQueue.load(),
                                       {.name = "SimpleCmdTask", .onFailure = ReceiveFailure::End},
                                       [](const tagSIMPLECMD_RECORD& record) { return record.semaphore; });
    (void)loop.Run([this, &received, &lastFailed](const tagSIMPLECMD_RECORD& record) {
        received = true;
        bool failed = false;
        switch (record.command) {
            case SIMPLECMD_EXIT:
                break;
            case SIMPLECMD_SPLASH:
                (void)UsrSendSplashScreenEvent(1);
                break;
            case SIMPLECMD_PROCESS:
                failed = ProcessCommands(record.p1, record.p2) != 0;
                break;
            case SIMPLECMD_START_NAV:
                (void)LocalStartNav(static_cast<tag_ZEBU_MEDIA_FORMAT>(record.p1), record.pointer,
                                    static_cast<ZEBU_MEDIUM_TYPE>(record.p2), record.p3);
                break;
            case SIMPLECMD_STOP_NAV:
                (void)LocalStopNav();
                break;
            case SIMPLECMD_BDLIVE_DEVICE:
                (void)LocalSetBDLiveStorageDevice(static_cast<ZEBU_MEDIUM_TYPE>(record.p2),
                                                  static_cast<int>(record.p3));
                break;
            case SIMPLECMD_MEDIUM_CHANGE:
                LocalMediumChange(static_cast<ZEBU_MEDIUM_TYPE>(record.p1));
                break;
            default:
                failed = true;
                break;
        }
        lastFailed = failed;
        return record.command == SIMPLECMD_EXIT ? LoopStep::End : LoopStep::Next;
    });
    // Reached with nothing received when the very first receive fails, which also counts as an
    // error.
    if (lastFailed || !received) {
        AppLog("%s::%s() -- ERROR\n", kMetaNavLogPath, "SimpleCmdTask");
        return -1;
    }
    return 0;
}

void cMetaNav::LocalMediumChange(ZEBU_MEDIUM_TYPE medium) {
    // Already on the task, so the Local method is called without a record. If the storage was on
    // this medium, it goes back to the internal one.
    if (m_BDLiveDevice.load() == medium) (void)LocalSetBDLiveStorageDevice(MEDIUM_INTERNAL, 1);
    // A medium record without formats: the medium has gone.
    if (GetActiveMedium() == medium && GetAvailableMediumInfo(medium).format == MEDIA_FORMAT_NONE)
        (void)LocalStopNav();
}
