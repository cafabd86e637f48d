// Time spent in the waits whose periods the design fixes, summed per kind
// across the process, so that a benchmark can tell them apart from the rest
// of a latency (a chapter skip passes through several of them in turn).
// Pure bookkeeping: nothing in the engine behaves differently because of it.
#pragma once

#include "util/types.h"

enum class StatedWait : u32 {
    kDrQueueGate,       // disabling a prefetcher's command queue while its task polls the empty queue
    kDrAbortBusy,       // an abort's looks at the command under way, every 20 ms
    kConsumerFlushAck,  // a consumer's flush until its data task has parked, looks every 40 ms
    kDemuxStopAck,      // a demultiplexer restart until its task has acknowledged the stop, 100 ms looks
    kDvdSubTaskFlush,   // a DVD consumer's flush until its playback and pack tasks took the marker, 50 ms looks
    kSpuDrain,          // a DVD consumer until the sub-picture decoder has drained a stop or flush, 100 ms looks
    kCount
};

struct StatedWaitTotal {
    u64 usec = 0;   // time spent in the waits of this kind so far
    u64 waits = 0;  // waits of this kind that took any time
};

StatedWaitTotal StatedWaitRead(StatedWait kind);
const char* StatedWaitName(StatedWait kind);

// Adds the OS time from its construction to its end to `kind`.
class StatedWaitScope {
public:
    explicit StatedWaitScope(StatedWait kind);
    ~StatedWaitScope();
    StatedWaitScope(const StatedWaitScope&) = delete;
    StatedWaitScope& operator=(const StatedWaitScope&) = delete;

private:
    StatedWait kind_;
    u32 begun_;
};
