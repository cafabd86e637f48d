// The interposers behind engine_double.h.
#include "engine_double.h"

#include <mutex>
#include <utility>

#include "core/bdrom/playctrl/engine/pbc_engine.h"

namespace engine_double {
namespace {

// Keeps what the interface posts in globals behind one lock, and answers in the caller's own
// thread, whether or not the command asks to wait. The state outlives a test, so Reset has to come
// before the interface is created.
std::mutex gLock;
std::vector<Posted> gPosted;
std::function<int(const Posted&)> gHandler;
bool gFailCreate = false;
int gCreates = 0;
int gDeletes = 0;

}  // namespace

void Reset() {
    std::lock_guard lk(gLock);
    gPosted.clear();
    gHandler = nullptr;
    gFailCreate = false;
    gCreates = gDeletes = 0;
}

void SetHandler(std::function<int(const Posted&)> handler) {
    std::lock_guard lk(gLock);
    gHandler = std::move(handler);
}

void FailNextCreate() {
    std::lock_guard lk(gLock);
    gFailCreate = true;
}

std::vector<Posted> TakePosted() {
    std::lock_guard lk(gLock);
    // Hands the list over and empties it, so a second call sees just the commands posted since.
    return std::exchange(gPosted, {});
}

int Creates() {
    std::lock_guard lk(gLock);
    return gCreates;
}

int Deletes() {
    std::lock_guard lk(gLock);
    return gDeletes;
}

}  // namespace engine_double

using namespace engine_double;

int PbcEngineCreate(tagPBC_HANDLE*) {
    std::lock_guard lk(gLock);
    ++gCreates;
    return std::exchange(gFailCreate, false) ? -1 : 0;
}

int PbcEngineDelete(tagPBC_HANDLE*) {
    std::lock_guard lk(gLock);
    ++gDeletes;
    return 0;
}

int PbcEngineProcessCmd(tagPBC_HANDLE*, u32 code, PbcParam p1, PbcParam p2, PbcParam p3, bool wait) {
    const Posted posted{code, p1, p2, p3, wait};
    std::function<int(const Posted&)> handler;
    {
        std::lock_guard lk(gLock);
        gPosted.push_back(posted);
        // Copied so that it runs after the lock is released; a handler that calls back into this
        // double would otherwise deadlock on the mutex.
        handler = gHandler;
    }
    return handler ? handler(posted) : 0;
}
