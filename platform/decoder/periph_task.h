// A thread of the stand-in's HDMI, CEC and audio areas and of the BD virtual
// file system stand-in: one OS task reading one OS queue, so that the virtual
// clock schedules it and its callbacks into the engine. Stopping queues an
// exit message ahead of the rest and waits until the task has ended.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "os/os_types.h"

namespace standin {

class PeriphTask {
public:
    using Entry = u32 (*)(void* argument);

    // false (and nothing left behind) when the queue or the task cannot be made.
    bool start(const char* name, u32 depth, u32 messageSize, Entry entry, void* argument);
    // From another thread than the task's own.
    void stop(const void* exitMessage, u32 size);
    // Without waiting; false when the queue is full or the task is not running.
    bool post(const void* message, u32 size);
    u32 queue() const { return queue_.load(); }

private:
    std::atomic<u32> task_{0};
    std::atomic<u32> queue_{0};
};

// The engine callback a stand-in task is running, kept under the area's lock,
// so that a call which withdraws the callback returns only after a run that
// already started has ended: the engine may free the callback's context
// right after the withdrawal.
class CallbackInFlight {
public:
    // Under the area's lock, just before and just after the call.
    void begin(void (*fn)(void*), void* context) {
        fn_ = fn;
        context_ = context;
        thread_ = std::this_thread::get_id();
        ++runs_;
    }
    void end() { fn_ = nullptr, context_ = nullptr; }

    // Called after the area's settings changed, without its lock held: when
    // a run of (fn, context) began before and `installed` now says the pair
    // is withdrawn, waits through OS calls (so the virtual clock runs the
    // task) until that run is over. A withdrawal from inside the callback
    // itself does not wait.
    template <class Installed>
    void awaitWithdrawn(std::mutex& lock, Installed installed) {
        u64 run = 0;
        {
            std::lock_guard lk(lock);
            if (!fn_ || thread_ == std::this_thread::get_id() || installed(fn_, context_)) return;
            run = runs_;
        }
        for (;;) {
            Pause();
            std::lock_guard lk(lock);
            if (!fn_ || runs_ != run) return;
        }
    }

private:
    static void Pause();
    void (*fn_)(void*) = nullptr;
    void* context_ = nullptr;
    std::thread::id thread_{};
    u64 runs_ = 0;
};

}  // namespace standin
