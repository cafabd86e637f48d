// One shared/exclusive guard over the clip paths and the playmarks. The
// messenger task unloads and loads them (exclusive, inside the managers'
// Load and Unload); the host's queries, the audio polling task and the
// engine's callbacks read them and hold the guard shared across what they
// read. Its waits are the OS layer's semaphores, so the virtual clock sees
// them. A holder never waits on stream control.
//
// Readers are preferred: a reader that already holds the guard may take it
// again (a query that calls another query) without waiting for a writer. The
// messenger task reads without it, since it is the only writer; code running
// under the exclusive guard must not take it shared.
#pragma once

#include "util/types.h"

class BDAVModelGuard {
public:
    // The clip and playmark managers attach at construction and detach at
    // destruction (both on the thread that makes and deletes the interfaces);
    // the semaphores live while one of them does.
    static void Attach();
    static void Detach();
};

// Held for a scope; before the managers exist (or once they are gone, even
// under the feet of a waiting reader) there is nothing to hold, and held()
// says the model must not be touched.
class BDAVModelSharedLock {
public:
    BDAVModelSharedLock();
    ~BDAVModelSharedLock();
    BDAVModelSharedLock(const BDAVModelSharedLock&) = delete;
    BDAVModelSharedLock& operator=(const BDAVModelSharedLock&) = delete;
    bool held() const { return held_; }

private:
    bool held_ = false;
};

class BDAVModelExclusiveLock {
public:
    BDAVModelExclusiveLock();
    ~BDAVModelExclusiveLock();
    BDAVModelExclusiveLock(const BDAVModelExclusiveLock&) = delete;
    BDAVModelExclusiveLock& operator=(const BDAVModelExclusiveLock&) = delete;

private:
    u32 room_ = 0;
};
