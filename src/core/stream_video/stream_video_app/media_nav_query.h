// The synchronous query of a media navigator's task: the caller's thread
// posts a message that carries a semaphore of its own and the address of its
// result, and sleeps until the task has written the answer and given it.
//
// The task answers through its task loop (TaskLoop with the message's
// semaphore as its reply), so a message that never runs (the loop ended, or
// the navigator's stop drained it) still wakes its sender.
#pragma once

#include "message/task_loop.h"
#include "os/os.h"
#include "util/log.h"

enum MediaNavQueryResult : int {
    kMediaNavQueryAnswered = 0,
    kMediaNavQueryNotQueued = 1,   // no semaphore, or the queue refused the message
    kMediaNavQueryNotRunning = 2,  // no task, or it ended before the message ran
};

// A queue that its task has stopped reading may still hold a message that
// nobody will give back; between two looks at running() the wait sleeps this long.
inline constexpr i32 kMediaNavQuerySliceMsec = 1000;

// `make(semaphore)` builds the query's message; `running()` says whether the
// navigator's task still runs (its stop clears it only after the join, the
// drain of what was queued and the deletion of the queue). `query` names the
// query in the line of a refused post. On kMediaNavQueryNotQueued the caller
// writes its default; on kMediaNavQueryNotRunning the output is untouched.
template <class Msg, class Make, class Running>
[[nodiscard]] int mediaNavSyncQuery(u32 queue, Make&& make, Running&& running, const char* query) {
    if (!running()) return kMediaNavQueryNotRunning;
    const u32 semaphore = OS_SemBCreate(0, 0);
    if (semaphore == 0) {
        AppLog("%s: OS_SemBCreate FAILED\n", query);
        return kMediaNavQueryNotQueued;
    }
    const Msg message = make(semaphore);
    if (OS_MsgQSend(queue, &message, sizeof message, OS_NO_WAIT, OS_MSG_PRI_NORMAL) != OS_OK) {
        AppLog("%s: OS_MsgQSend FAILED\n", query);
        (void)OS_SemDelete(semaphore);
        return kMediaNavQueryNotQueued;
    }
    int result = kMediaNavQueryAnswered;
    for (;;) {
        const int taken = OS_SemTakeMsec(semaphore, kMediaNavQuerySliceMsec);
        if (taken == OS_OK) {
            // The reply's result is read by the task loop's own wait: hand the
            // give back to it, which then returns at once.
            (void)OS_SemGive(semaphore);
            if (TaskReplyWait(semaphore) == kTaskReplyStopped) result = kMediaNavQueryNotRunning;
            break;
        }
        // Once the task is gone its queue is deleted and nobody gives the
        // semaphore any more: a message posted just before the deletion ends here.
        if (taken != OS_TIMEOUT || !running()) {
            result = kMediaNavQueryNotRunning;
            break;
        }
    }
    (void)OS_SemDelete(semaphore);
    return result;
}
