// What the modules of the OS layer tell each other: live counts for the
// accounting call, and the path mapping of the file calls.
#pragma once

#include <string>

#include "os/os_types.h"

namespace os {

u32 LiveTasks();
u32 LiveQueues();
u32 LiveSemaphores();
u32 LiveTimers();
u32 LivePools();
u32 LiveAllocations(u64* bytes);
u32 LiveFiles();

}  // namespace os

namespace os {
// A log line of the OS layer itself ("app ", the time string, a blank, the
// message). Safe to call with the layer's lock held.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace os

namespace os {
struct WaitObject;
// "semaphore 0x30000002 "fullSem"": how a deadlock report names an object.
std::string Describe(const WaitObject& object);
}  // namespace os
