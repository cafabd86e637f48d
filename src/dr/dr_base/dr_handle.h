// The disc reader's handle record and the helpers its calls share.
#pragma once

#include <atomic>
#include <map>

#include "dr/dr_base/dr.h"
#include "dr/dr_base/dr_prefetch.h"
#include "os/os.h"
#include "util/callback_calls.h"

struct tDRHandle {
    // State word: 0 created; 1 drive attached; identified: 0xT0N0 plus
    // attachments, T the prefetcher class (bits 12-15), then the attached
    // streams (bits 8-11) and the streams that may still be attached (4-7).
    std::atomic<u32> state{0};
    u32 mutex = 0;
    void* loader = nullptr;
    // Read by the prefetch tasks without the mutex.
    std::atomic<DR_EVENT_HANDLER> handler{nullptr};
    std::atomic<void*> context{nullptr};
    CallbackCalls handlerCalls;  // a detach waits for the handler's calls to end
    std::atomic<DRPrefetch*> prefetchers[DR_STREAMS] = {};
    u32 capabilities[kDriveCapabilityWords] = {};
    std::map<_tagDR_STREAM, cStream*> streams;
    bool stereoscopicNotified = false;  // the drive was told of 3D media since the last identification
};

inline constexpr u32 kStateCreated = 0;
inline constexpr u32 kStateDriveAttached = 1;
inline constexpr u32 kStateStreamStep = 0xF0;  // one more attached, one fewer free

inline u32 StatePrefetchClass(u32 state) { return state >> 12 & 0xF; }
inline u32 StateAttached(u32 state) { return state >> 8 & 0xF; }
inline u32 StateFree(u32 state) { return state >> 4 & 0xF; }

inline tDRHandle* AsHandle(void* handle) { return static_cast<tDRHandle*>(handle); }

// The prefetcher of a stream; null for an empty slot or an index past the four.
inline DRPrefetch* SlotOf(const tDRHandle& h, u32 stream) {
    return stream < DR_STREAMS ? h.prefetchers[stream].load(std::memory_order_acquire) : nullptr;
}

// Raises DR_EVENT_COMMAND_ERROR with a command id when a handler is attached.
inline void CommandError(void* handle, _tagDR_COMMAND_ID id) {
    (void)drNotifyEvent(handle, DR_EVENT_COMMAND_ERROR, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
}

// The handle's mutex for one call, given back on every path.
class DrMutex {
public:
    explicit DrMutex(const tDRHandle& h) : sem_{h.mutex} {
        OS_SemTakeTrack(sem_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    }
    ~DrMutex() { OS_SemGive(sem_); }
    DrMutex(const DrMutex&) = delete;
    DrMutex& operator=(const DrMutex&) = delete;

private:
    u32 sem_;
};

// Tells the drive what kind of medium the identified disk type is; 0, or -1
// after a logged failure (also without a drive).
i32 drSetLoaderDiscType(tDRHandle& h, u32 diskType);
