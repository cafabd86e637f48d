#include "message/task_loop.h"

#include <mutex>
#include <unordered_map>

#include "util/log.h"

namespace {

// Results on their way to a woken sender, by its semaphore. The give writes
// before it wakes and the wait reads after it woke, so an entry lives only
// between the two; no OS call is made under the lock.
struct Replies {
    std::mutex lock;
    std::unordered_map<u32, i32> results;
};

Replies& TheReplies() {
    static Replies replies;
    return replies;
}

}  // namespace

void TaskReplyGive(u32 semaphore, i32 result) {
    if (!semaphore) return;
    {
        Replies& r = TheReplies();
        const std::lock_guard<std::mutex> hold(r.lock);
        if (result == kTaskReplyDone)
            r.results.erase(semaphore);
        else
            r.results[semaphore] = result;
    }
    (void)OS_SemGive(semaphore);
}

i32 TaskReplyWait(u32 semaphore) {
    if (!semaphore) return kTaskReplyDone;
    (void)OS_SemTakeTrack(semaphore, OS_WAIT_FOREVER, __FILE__, __LINE__);
    Replies& r = TheReplies();
    const std::lock_guard<std::mutex> hold(r.lock);
    const auto found = r.results.find(semaphore);
    if (found == r.results.end()) return kTaskReplyDone;
    const i32 result = found->second;
    r.results.erase(found);
    return result;
}

bool task_loop_detail::Failed(const TaskLoopPolicy& policy, ReceiveFailure onFailure, int status,
                              u32& inARow) {
    if (policy.logFailure) policy.logFailure(status);
    ++inARow;
    if (inARow >= policy.failureLimit) {
        AppLog("%s: queue failed %u times in a row, task ends", policy.name, static_cast<unsigned>(inARow));
        return true;
    }
    switch (onFailure) {
        case ReceiveFailure::GoOn:
            return false;
        case ReceiveFailure::Retry:
            (void)OS_TaskDelay(OS_GetTickRate() * policy.retryMsec / 1000);
            return false;
        case ReceiveFailure::End:
            break;
    }
    return true;
}
