// The module manager's presentation-engine handle as the runtime services
// see it, chosen by the test (g_rtPe): the services run here without a
// module manager. Included by exactly one source of each test binary.
#pragma once

#include <atomic>

std::atomic<void*> g_rtPe{nullptr};

extern "C" void* ModMgrGetPEHandle(void) { return g_rtPe.load(); }
