// A thread of the stand-in's HDMI, CEC and audio areas: one OS task reading
// one OS queue, so that the virtual clock schedules it and its callbacks into
// the engine. Stopping queues an exit message ahead of the rest and waits
// until the task has ended.
#pragma once

#include <atomic>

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

}  // namespace standin
