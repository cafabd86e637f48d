// The one playback-control handle of the process.
#include "core/bdrom/playctrl/engine/pbc_handle.h"

namespace {
std::atomic<tagPBC_HANDLE*> g_handle{nullptr};
}

tagPBC_HANDLE* PbcGetHandle() { return g_handle.load(); }
void PbcSetHandle(tagPBC_HANDLE* handle) { g_handle.store(handle); }
