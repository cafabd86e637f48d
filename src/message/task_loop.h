// A task's loop over its OS queue: one message at a time to its handler, a
// failed receive treated by the task's own rule, and every sender that waits
// woken exactly once, with kTaskReplyStopped when its message never ran.
//
// Every task of the engine that reads a queue reads it through here, so that a
// new task is a list of its messages and not one more hand-made loop.
#pragma once

#include <cstddef>
#include <optional>
#include <type_traits>

#include "os/os.h"
#include "util/types.h"

// What a task does when its queue refuses a receive.
enum class ReceiveFailure : u8 {
    GoOn,   // log and receive again at once
    End,    // log and end the loop
    Retry,  // log, pause retryMsec, receive again
};

// A handler's word to the loop.
enum class LoopStep : u8 { Next, End };

// Why Run returned.
enum class LoopEnd : u8 {
    Handler,      // a handler, the timeout handler or a stopping step said End
    Queue,        // a receive failed under ReceiveFailure::End
    BrokenQueue,  // the queue failed failureLimit times in a row
};

// However a task treats a failed receive, a queue that fails this many times
// in a row is broken for good: going on against it would only spin.
inline constexpr u32 kReceiveFailureLimit = 100;

// A waiting sender's result: its message ran (or the handler's own value), or
// the loop stopped before running it.
inline constexpr i32 kTaskReplyDone = 0;
inline constexpr i32 kTaskReplyStopped = -4;

struct TaskLoopPolicy {
    const char* name = "task";  // names the task in the broken-queue line
    ReceiveFailure onFailure = ReceiveFailure::End;
    // The task's own line for a failed receive, given the receive's status;
    // null logs nothing.
    void (*logFailure)(int status) = nullptr;
    u32 retryMsec = 0;  // ReceiveFailure::Retry's pause
    u32 failureLimit = kReceiveFailureLimit;
};

// The wait of one receive and what its failure means; a loop whose wait
// changes as it runs (a poll, a bounded wait while ending) returns one per
// receive.
struct ReceiveStep {
    i32 wait = OS_WAIT_FOREVER;
    std::optional<ReceiveFailure> onFailure = std::nullopt;  // none: the policy's
    bool stop = false;  // end the loop instead of receiving (a flag set from outside)
};

// The reply convention: a sender puts a binary semaphore of its own in its
// message and waits with TaskReplyWait; the loop gives it once with the result.
// A semaphore woken by anything else reads kTaskReplyDone.
void TaskReplyGive(u32 semaphore, i32 result);
[[nodiscard]] i32 TaskReplyWait(u32 semaphore);

// The reply of the message being handled: completed once, by the handler when
// it has a result of its own, else by the loop once the handler returned.
class TaskReply {
public:
    explicit TaskReply(u32 semaphore) : semaphore_(semaphore) {}
    void Complete(i32 result = kTaskReplyDone) {
        if (!pending()) return;
        done_ = true;
        TaskReplyGive(semaphore_, result);
    }
    bool pending() const { return semaphore_ != 0 && !done_; }

private:
    u32 semaphore_;
    bool done_ = false;
};

// A row of a task's message list.
template <class Code, class Handler>
struct HandlerRow {
    Code code;
    Handler handler;
};

// The row for `code`, or null when the task has none.
template <class Code, class Handler, std::size_t N>
const Handler* FindHandler(const HandlerRow<Code, Handler> (&rows)[N], Code code) {
    for (const auto& row : rows)
        if (row.code == code) return &row.handler;
    return nullptr;
}

namespace task_loop_detail {

// Logs the failure and counts it; true when the loop is to end.
[[nodiscard]] bool Failed(const TaskLoopPolicy& policy, ReceiveFailure onFailure, int status, u32& inARow);

}  // namespace task_loop_detail

template <class Msg>
class TaskLoop {
public:
    static_assert(std::is_trivially_copyable_v<Msg>, "a queue carries plain records");
    // The semaphore a waiting sender put into its message; 0 when none waits.
    using ReplyOf = u32 (*)(const Msg&);
    using Drop = void (*)(const Msg&);

    // `drop` frees what a message owns when it is drained unrun.
    TaskLoop(u32 queue, TaskLoopPolicy policy, ReplyOf replyOf = nullptr, Drop drop = nullptr)
        : queue_(queue), policy_(policy), replyOf_(replyOf), drop_(drop) {}

    // Receives and hands every message to `handle`, as handle(msg, reply) or
    // handle(msg), returning LoopStep or void (void: go on). Once the loop
    // ends, whatever is still queued is drained when its senders may wait.
    template <class Handle>
    LoopEnd Run(Handle&& handle) {
        return Run(handle, [] { return ReceiveStep{}; });
    }

    // As Run, with each receive's step from `next()`; `onTimeout()` runs when
    // a bounded wait ran out and says whether to go on.
    template <class Handle, class Next>
    LoopEnd Run(Handle&& handle, Next&& next) {
        return Run(handle, next, [] { return LoopStep::Next; });
    }
    template <class Handle, class Next, class OnTimeout>
    LoopEnd Run(Handle&& handle, Next&& next, OnTimeout&& onTimeout) {
        const LoopEnd end = Loop(handle, next, onTimeout);
        if (replyOf_) (void)Drain();
        return end;
    }

    // Takes what is queued, without waiting: each message goes to `each`, then
    // to the drop, and its waiting sender is woken with kTaskReplyStopped.
    // `endStatus`, when given, gets the receive status that ended the drain.
    template <class Each>
    u32 Drain(Each&& each, int* endStatus = nullptr) {
        u32 drained = 0;
        Msg msg{};
        int status = OS_OK;
        while ((status = OS_MsgQReceive(queue_, &msg, sizeof msg, OS_NO_WAIT)) == OS_OK) {
            ++drained;
            each(static_cast<const Msg&>(msg));
            if (drop_) drop_(msg);
            if (replyOf_) TaskReply(replyOf_(msg)).Complete(kTaskReplyStopped);
        }
        if (endStatus) *endStatus = status;
        return drained;
    }
    u32 Drain() {
        return Drain([](const Msg&) {});
    }

    u32 queue() const { return queue_; }

private:
    template <class Handle, class Next, class OnTimeout>
    LoopEnd Loop(Handle& handle, Next& next, OnTimeout& onTimeout) {
        u32 inARow = 0;
        for (;;) {
            const ReceiveStep step = next();
            if (step.stop) return LoopEnd::Handler;
            Msg msg{};
            const int status = OS_MsgQReceive(queue_, &msg, sizeof msg, step.wait);
            if (status == OS_TIMEOUT && step.wait != OS_WAIT_FOREVER) {
                inARow = 0;
                if (onTimeout() == LoopStep::End) return LoopEnd::Handler;
                continue;
            }
            if (status != OS_OK) {
                if (task_loop_detail::Failed(policy_, step.onFailure.value_or(policy_.onFailure), status,
                                             inARow))
                    return inARow >= policy_.failureLimit ? LoopEnd::BrokenQueue : LoopEnd::Queue;
                continue;
            }
            inARow = 0;
            if (Deliver(handle, msg) == LoopStep::End) return LoopEnd::Handler;
        }
    }

    template <class Handle>
    LoopStep Deliver(Handle& handle, Msg& msg) {
        TaskReply reply(replyOf_ ? replyOf_(msg) : 0);
        LoopStep step = LoopStep::Next;
        if constexpr (std::is_invocable_v<Handle&, Msg&, TaskReply&>) {
            if constexpr (std::is_void_v<std::invoke_result_t<Handle&, Msg&, TaskReply&>>)
                handle(msg, reply);
            else
                step = handle(msg, reply);
        } else if constexpr (std::is_void_v<std::invoke_result_t<Handle&, Msg&>>) {
            handle(msg);
        } else {
            step = handle(msg);
        }
        reply.Complete();
        return step;
    }

    u32 queue_;
    TaskLoopPolicy policy_;
    ReplyOf replyOf_;
    Drop drop_;
};
