#include "core/bdav/playback/bdav_model_host.h"

#include <atomic>

namespace {
// Read by the host's query threads and the engine's callbacks.
std::atomic<BDAVModelHost*> registered{nullptr};
}  // namespace

BDAVModelHost* BDAVModelHost::Instance() { return registered.load(std::memory_order_acquire); }

void BDAVModelHost::Register(BDAVModelHost* host) { registered.store(host, std::memory_order_release); }
