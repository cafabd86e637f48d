// The chunk reader of the transport-stream prefetchers: one byte range of an
// open clip file, read from its 6,144-byte aligned unit in chunks of one pool
// buffer, each checked for its sync byte and posted as a data message, with
// the context ring kept in step. Reading naps while the prefetcher says there
// is no room, and shares the drive with every other prefetcher through the
// class-wide device semaphore, which it lets go only for those naps.
//
// The prefetcher sends the data messages (drSendStream) and lends what
// differs between formats (its room test, its ring entries) and what the
// base keeps protected through a DRChunkPort.
#pragma once

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "util/types.h"

class DRPrefetch;

inline constexpr u32 kChunkSourcePacketBytes = 192;
inline constexpr u32 kChunkAlignedUnitBytes = 6144;

struct DRChunkRange {
    u32 handle;
    u64 start;         // first byte
    u64 end;           // not included
    bool flush;        // the first message sent carries the flush flag
    bool pictureMark;  // the message that ends the range carries the last-piece byte
    cStream* stream;
    // True: each send moves the ring's SPN on by the packets handed on.
    // False: every ring entry names ringSpn.
    bool ringFollows;
    u32 ringSpn;  // the SPN of the aligned start
    void* context;
    const char* seekError;  // the line a failed seek logs
};

class DRChunkPort {
public:
    virtual bool Stopped() = 0;
    // Room for one more chunk, `burst` chunks read since the last nap.
    virtual bool Room(u16 burst) = 0;
    // DR_EVENT_ERROR with data 0.
    virtual void ReadError() = 0;
    // A pool buffer, waiting while none is free; null once stopped.
    virtual cPayload* TakePayload() = 0;
    // The next ring entry, filled with {context, spn, ...}; null without a ring.
    virtual void* TakeRingEntry(void* context, u32 spn) = 0;
    virtual void* CurrentRingEntry() = 0;

protected:
    ~DRChunkPort() = default;
};

// The number of messages sent, negated when an error ended the read; 0 when
// the seek fails or the range is empty (the ring still names its start).
[[nodiscard]] i32 DRSendChunks(const DRChunkRange& range, DRPrefetch& sender, DRChunkPort& port);
