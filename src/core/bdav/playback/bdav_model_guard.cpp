#include "core/bdav/playback/bdav_model_guard.h"

#include <atomic>

#include "os/os.h"
#include "util/log.h"

namespace {

// counter: guards the reader count; room: taken by the first reader in and
// given by the last one out, or held by the writer.
std::atomic<u32> counterSem{0};
std::atomic<u32> roomSem{0};
std::atomic<u32> users{0};
u32 readers = 0;  // under counterSem

bool Take(u32 sem) { return sem != 0 && OS_SemTakeTrack(sem, OS_WAIT_FOREVER, __FILE__, __LINE__) == 0; }

}  // namespace

void BDAVModelGuard::Attach() {
    if (users.fetch_add(1) != 0) return;
    const u32 counter = OS_SemBCreateNamed(0, 1, "BDAVModelCount");
    const u32 room = OS_SemBCreateNamed(0, 1, "BDAVModelRoom");
    if (counter == 0 || room == 0) {
        AppLog("BDAVModelGuard: failed to create its semaphores\n");
        if (counter) OS_SemDelete(counter);
        if (room) OS_SemDelete(room);
        return;
    }
    readers = 0;
    counterSem.store(counter);
    roomSem.store(room);
}

void BDAVModelGuard::Detach() {
    if (users.load() == 0 || users.fetch_sub(1) != 1) return;
    // A reader waiting on either wakes with a failed take and holds nothing.
    if (const u32 room = roomSem.exchange(0)) OS_SemDelete(room);
    if (const u32 counter = counterSem.exchange(0)) OS_SemDelete(counter);
}

BDAVModelSharedLock::BDAVModelSharedLock() {
    const u32 counter = counterSem.load();
    if (!Take(counter)) return;
    bool entered = true;
    if (++readers == 1) entered = Take(roomSem.load());
    if (!entered) --readers;
    OS_SemGive(counter);
    held_ = entered;
}

BDAVModelSharedLock::~BDAVModelSharedLock() {
    if (!held_) return;
    const u32 counter = counterSem.load();
    if (!Take(counter)) return;
    if (--readers == 0) OS_SemGive(roomSem.load());
    OS_SemGive(counter);
}

BDAVModelExclusiveLock::BDAVModelExclusiveLock() {
    const u32 room = roomSem.load();
    if (Take(room)) room_ = room;
}

BDAVModelExclusiveLock::~BDAVModelExclusiveLock() {
    if (room_) OS_SemGive(room_);
}
