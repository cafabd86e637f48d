// The demultiplexer's owner calls: creation, the routing table, start, stop
// and deletion. The task is in demux_task.cpp.
#include "demux/demux.h"

#include <cstring>

#include "demux/ps_parser.h"
#include "util/log.h"
#include "util/poll_wake.h"
#include "util/stated_wait.h"

namespace {

constexpr u8 kNoRemap = 0xFF;

// Zeroes the caller's handle, so a second call on it does nothing; Delete can therefore follow an
// earlier Delete or a failed Create.
void DeleteSemaphore(u32& sem) {
    if (sem) OS_SemDelete(sem);
    sem = 0;
}

}  // namespace

cDemux::cDemux() {
    // outputs_ and remap_ have no default initialisers in the class, so they are filled here.
    for (tOutputEntry& entry : outputs_)
        entry = {0, 0xFF, 0, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_SUBPICTURE, nullptr};
    std::memset(remap_, kNoRemap, sizeof remap_);
}

cDemux::~cDemux() { (void)Delete(); }

u32 cDemux::Create(char* name, DEMUX_STREAM_TYPE type) {
    if (task_) return 1;
    // Each creation is tried only if the one before succeeded, so a non-zero remapLock_ proves
    // that all three required semaphores exist.
    updateLock_ = OS_SemBCreateNamed(0, 1, "DmxUpdatePin");
    if (updateLock_) syncCounter_ = OS_SemCCreateNamed(0, 0, "DmxSyncPin");
    if (syncCounter_) remapLock_ = OS_SemCCreateNamed(0, 1, "DmxRemapUpdate");
    // Without it the owner's looks are plain sleeps, as before.
    if (remapLock_) stopAcked_ = OS_SemBCreateNamed(0, 0, "DmxStopAcked");
    if (remapLock_) ownerWake_ = OS_SemBCreateNamed(0, 0, "DmxOwnerWake");
    if (!remapLock_) {
        DeleteSemaphore(updateLock_);
        DeleteSemaphore(syncCounter_);
        return 1;
    }
    std::memset(remap_, kNoRemap, sizeof remap_);
    remapPending_ = 0;
    // Any value other than MPEG1, DEMUX_STREAM_NONE included, becomes MPEG2.
    type_ = type == DEMUX_STREAM_MPEG1 ? DEMUX_STREAM_MPEG1 : DEMUX_STREAM_MPEG2;
    // Set before the spawn, because the new task may read the state at once and would end on
    // kExit.
    state_ = kIdle;
    const u32 task = OS_TaskSpawnParam(name, 200, 8192, &cDemux::TaskEntry, this, 0);
    if (task == OS_INVALID_HANDLE || task == 0) {
        AppLog("ERROR: Could not create Demux thread!");
        // All three: the remap lock would otherwise outlive the failed creation.
        DeleteSemaphore(updateLock_);
        DeleteSemaphore(syncCounter_);
        DeleteSemaphore(remapLock_);
        DeleteSemaphore(stopAcked_);
        DeleteSemaphore(ownerWake_);
        type_ = DEMUX_STREAM_NONE;
        return 1;
    }
    task_ = task;
    return 0;
}

u32 cDemux::AttachInputStream(cStream* input) {
    if (!input) {
        AppLog("DEMUX: Input stream pointer is NULL!");
        return 1;
    }
    input_ = input;
    return 0;
}

// The owner's looks at a stop not yet acknowledged come every 100 ms, and
// the task's acknowledgement ends the one under way.
void cDemux::AwaitStopAcknowledged() {
    // The state decides and the semaphore only shortens a look: a give left from an earlier stop
    // costs one extra check, not an early return.
    StatedWaitScope tally(StatedWait::kDemuxStopAck);
    while (state_ == kStopRequested) PollLook(stopAcked_, OS_GetTickRate() / 10);
}

u32 cDemux::DetachInputStream() {
    AwaitStopAcknowledged();
    input_ = nullptr;
    return 0;
}

u32 cDemux::AttachOutputStream(u8 streamId, u8 subStreamId, DEMUX_TIMESTAMP_TYPE timestampType,
                               tagOUTPUT_STREAM_TYPE kind, cStream* output) {
    OS_SemTakeTrack(updateLock_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    u32 result = 1;
    if (outputCount_ >= kDemuxMaxOutputs) {
        AppLog("DEMUX: Maximum number of output pins have been assigned!");
    } else if (!output) {
        AppLog("DEMUX: Output stream pointer is NULL!");
    } else {
        outputs_[outputCount_++] = {streamId, subStreamId, 1, timestampType, kind, output};
        // Raised under the lock, since the task's Refresh copies the table and clears this flag
        // under the same lock; no change can slip between the two.
        routingChanged_ = 1;
        result = 0;
    }
    OS_SemGive(updateLock_);
    return result;
}

u32 cDemux::DetachOutputStream(cStream* output) {
    OS_SemTakeTrack(updateLock_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    u32 result = 1;
    for (i32 i = 0; i < outputCount_; ++i) {
        if (outputs_[i].output != output) continue;
        // Keeps the order, on which first-match routing depends. With A, B, C and A removed, B and
        // C move to 0 and 1, the count drops to 2 and entry 2 is emptied.
        for (i32 j = i; j + 1 < outputCount_; ++j) outputs_[j] = outputs_[j + 1];
        --outputCount_;
        outputs_[outputCount_] = {0, 0xFF, 0, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_SUBPICTURE, nullptr};
        routingChanged_ = 1;
        result = 0;
        break;
    }
    OS_SemGive(updateLock_);
    return result;
}

u32 cDemux::Start() {
    if (!input_) return 1;
    // Storing kRunning over a pending stop would cancel it before the outputs were told.
    AwaitStopAcknowledged();
    state_ = kRunning;
    PollEnd(ownerWake_);
    return 0;
}

u32 cDemux::Stop() {
    u32 running = kRunning;
    // Only a running task can be stopped; a stop while idle, already stopping or exiting changes
    // nothing, so kExit is not overwritten.
    if (state_.compare_exchange_strong(running, kStopRequested)) PollEnd(ownerWake_);
    return 0;
}

u32 cDemux::Delete() {
    // Comes before the join because kExit ends the task's loop and its waits for free messages and
    // payload handles. The semaphores go after the join, as the task uses them until then.
    state_ = kExit;
    PollEnd(ownerWake_);
    if (task_) {
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
        task_ = 0;
    }
    DeleteSemaphore(updateLock_);
    DeleteSemaphore(syncCounter_);
    DeleteSemaphore(remapLock_);
    DeleteSemaphore(stopAcked_);
    DeleteSemaphore(ownerWake_);
    state_ = kIdle;
    return 0;
}

// Holds one request: a second call before the task's RemapCheck replaces the first. The lock keeps
// the four bytes consistent for that reader.
bool cDemux::RemapStream(u8 sourceStreamId, u8 sourceSubStreamId, u8 targetStreamId, u8 targetSubStreamId) {
    OS_SemTakeTrack(remapLock_, OS_WAIT_FOREVER, __FILE__, __LINE__);
    remap_[0] = sourceStreamId;
    remap_[1] = sourceSubStreamId;
    remap_[2] = targetStreamId;
    remap_[3] = targetSubStreamId;
    remapPending_ = 1;
    OS_SemGive(remapLock_);
    return false;
}

u32 cDemux::DemuxGetStatus() const {
    // Delete leaves type_ set, so after it the task_ test is what yields 0.
    if (!task_ || (type_ != DEMUX_STREAM_MPEG1 && type_ != DEMUX_STREAM_MPEG2)) return 0;
    return gDemuxCounters.errorCount;
}

// Needs no task: the count outlives Delete until the next task zeroes it in Run.
u32 cDemux::MPEGDemuxGetErrorCnt() const { return gDemuxCounters.errorCount; }
