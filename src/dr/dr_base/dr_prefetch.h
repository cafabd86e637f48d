// The base of every prefetcher: one object per attached reader stream, with
// one task ("DR Prefetch Task") that carries out play commands one after the
// other. The base owns what does not depend on the format: the one-deep
// command queue that DRPlay fills, the task loop that hands each command to
// the subclass's dataRetrieve, the send path with flow control against the
// consumer, the timing information, flush, abort and stop, the status queries
// and the tear-down. A subclass adds the reading of its format.
//
// What the task loop requires of every dataRetrieve: give the queue gate back
// once the command has started (OpenQueueGate), poll abort_ in every loop that
// can last (TakePayload, drSendStream and drReadSectorsAV do so), and send only
// through drSendStream and drSendTimingInfo.
//
// A subclass's destructor ends the command under way first (Stop(1)) while its
// own dataRetrieve still exists; the base then ends the task.
//
// Objects live in host memory (OS_MemAlloc); `new` yields null on failure.
#pragma once

#include <atomic>
#include <cstddef>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "dr/dr_base/dr.h"
#include "dr/dr_base/dr_play_cmd.h"
#include "os/os.h"
#include "util/types.h"

// One slot of the command queue: the semaphore to give once the task has
// taken the command (0: none), then the command behind an 8-byte header.
struct tagPlayCmdMessage {
    u32 semaphore;
    u32 unused;
    tagPlayCmd command;
};
static_assert(sizeof(void*) != 4 || sizeof(tagPlayCmdMessage) == 1080, "1,080-byte slots on a 32-bit target");

inline constexpr u32 kPrefetchPriority = 184;
inline constexpr u32 kPrefetchStackSize = 16384;
inline constexpr u32 kBaseBufferingLevel = 1000;
inline constexpr u32 kContextRingEntryBytes = 1040;
inline constexpr u32 kDriveSectorBytes = 2048;
inline constexpr u32 kDriveCapabilityWords = 5;

class DRPrefetch {
public:
    DRPrefetch();

    DRPrefetch(const DRPrefetch&) = delete;
    DRPrefetch& operator=(const DRPrefetch&) = delete;

    static void* operator new(std::size_t size) noexcept { return OS_MemAlloc(static_cast<u32>(size)); }
    static void operator delete(void* object) noexcept { OS_MemFree(object); }

    // Virtual operations, in slot order.
    virtual u32 GetPlayRate();
    virtual u32 GetStackSize();
    virtual void* GetContext();
    virtual void* GetNextContext();  // the queued command's context, null when none
    virtual u32 GetCellPosition();
    virtual u32 GetBufferingLevel();  // the send waits while more messages are queued
    virtual u32 Flush(u32 keep, void* unused);
    virtual ~DRPrefetch();
    // 0; -3 already configured; -1 after a logged failure, everything made torn
    // down again. The command queue starts disabled.
    [[nodiscard]] virtual i32 Configure(void* loader, cStream* output, DR_EVENT_HANDLER callback,
                                        void* context);
    virtual void ResetParams();
    virtual i32 AngleChange(tagAngleCmd* command);
    virtual i32 StopAtChangePoint(int mode, u32* point, void** context);
    virtual i32 SetSpeed(tagSpeedCmd* command);
    virtual i32 dataRetrieve(tagPlayCmd command) = 0;
    virtual u32 getTimestamp(u32 time, int kind);

    // Queues the command (waiting for the one slot); with block set returns
    // only once the task has taken it.
    void Play(const tagPlayCmd& command, int block);
    // 0 enable, 1 disable, 2 drop queued commands: 0, or -1 when there was
    // nothing to do.
    [[nodiscard]] i32 QueueControl(tagDR_QUEUE_CMD command);
    // 0, -4 for a null out; commands of 6 and above answer 0 without writing.
    [[nodiscard]] i32 GetStatus(_tagDR_STATCMD command, uintptr_t* out);
    // Ends the command under way (returns once busy is 0) and drops queued
    // ones; the queue-enabled value found on entry.
    u32 Abort();
    void Stop(int reset);
    // Returns sent messages of the stream and their payloads until at most
    // `keep` are queued; 0 for a null stream, else 1. The packetizer's flush
    // is the same.
    static u32 FlushStream(u32 keep, cStream* stream);
    // Gives a handle back to its pool under the scheduler lock.
    static void ReleasePayloadLocked(cPayload* payload);
    // The one send path (null stream: the output). The caller keeps its own
    // handle on the payload; 0, or -1 (abort, or a failed send).
    [[nodiscard]] i32 drSendStream(cPEStreamMessage message, cPayload* payload, cStream* stream);
    // A type-2 information message; 0, or -1 when an abort ended the wait for
    // a pool buffer.
    [[nodiscard]] i32 drSendTimingInfo(u8 firstCode, u8 secondCode, u32 start, u32 end, void* context,
                                       cStream* stream);

    void SetCapabilities(const u32 capabilities[kDriveCapabilityWords]);
    bool TaskRunning() const { return task_ != 0; }

    // The class-wide semaphore that serialises drive reads (0 while no
    // prefetcher has been configured).
    static u32 DeviceSemaphore() { return deviceSemaphore_.load(std::memory_order_acquire); }

protected:
    // A pool buffer, waiting (with "SYSTEM OUT OF PAYLOADS!!" every 100 ms)
    // while none is free; null once a stop has been asked for.
    cPayload* TakePayload();
    // Gives the queue gate back: every dataRetrieve does so once it has started.
    void OpenQueueGate() { OS_SemGive(PlayQueueEnabled_); }
    // Reads 2048-byte sectors under the device semaphore. 0; -1 with nothing
    // read when a stop is pending; otherwise the drive's code, after
    // DR_EVENT_ERROR with data 0 has gone to the handler.
    [[nodiscard]] i32 drReadSectorsAV(u32 sector, void* buffer, u32 count);
    // The same read without the event, for a read whose failure is no error.
    [[nodiscard]] i32 drReadSectorsQuiet(u32 sector, void* buffer, u32 count);
    // Reads CD sectors (LoaderCDRead of `kind` with `flags`) under the device
    // semaphore, halving the count after each failure down to one sector;
    // every failed read logs `errorLine` (a format taking the first sector as
    // unsigned long) and raises DR_EVENT_ERROR (0). The sectors read: 0 when
    // not even one could be, or a stop came first. `lastCount` receives the
    // count of the last read tried.
    u32 drReadCdHalving(u32 sector, u32 count, u32 kind, u32 flags, void* buffer, u32 size,
                        const char* errorLine, u32& lastCount);
    // Raises an event through the callback given to Configure; -1 without one.
    u32 drNotify(_tagDR_EVENT_CODE code, intptr_t data);

    // Fields, in the order of the base record.
    std::atomic<u32> busy_{0};  // a command is under way
    u32 task_ = 0;
    u32 PlayBlock_ = 0;
    u32 capabilities_[kDriveCapabilityWords] = {};
    cStream* output_ = nullptr;
    cStream* commandStream_ = nullptr;  // "DR_DATAQUEUE", depth 1
    u8* commandBlock_ = nullptr;
    void* loader_ = nullptr;  // non-null marks the prefetcher as configured
    DR_EVENT_HANDLER callback_ = nullptr;
    void* context_ = nullptr;  // the DR handle
    u8 instance_ = 0;
    std::atomic<u32> exit_{0};
    std::atomic<u32> abort_{0};  // the command under way must end now
    u32 PlayQueueEnabled_ = 0;   // the gate of the command queue
    u32 NotifyFull_ = 0;
    std::atomic<u32> queueEnabled_{0};
    std::atomic<void*> currentContext_{nullptr};
    std::atomic<u32> dataRate_{0};  // set by the subclasses that compute a buffering level from it
    u8 contextRingCount_ = 0;
    u8 contextRingIndex_ = 0;
    u8* contextRing_ = nullptr;  // contextRingCount_ entries of kContextRingEntryBytes

private:
    static u32 TaskEntry(void* self);
    void TaskLoop();
    void destroy();
    static void DeleteDeviceSemaphore();  // under OS_TaskLock

    static std::atomic<u32> deviceSemaphore_;
    static std::atomic<u32> liveObjects_;
    static std::atomic<u8> instanceCounter_;
};

// Gives the semaphore whose id it is passed: the level notification of the send path.
u32 notifyFull_cb(void* semaphore);

// Holds the class-wide device semaphore for a scope (when it exists).
class DeviceLock {
public:
    DeviceLock();
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    u32 held_ = 0;
};
