// The chunk reader of the file-reading prefetchers: one byte range of an open
// file, read from an aligned start in chunks of one pool buffer, each checked
// as the format's data and posted as a data message, with the context ring
// kept in step. Reading naps while the prefetcher says there is no room, and
// shares the drive with every other prefetcher through the class-wide device
// semaphore, which it lets go only for those naps.
//
// The prefetcher sends the data messages (drSendStream) and lends what
// differs between formats (its room test, its ring entries, where the bytes
// come from and what they must look like) and what the base keeps protected
// through a DRChunkPort. By default the bytes come from an OS file of
// transport-stream source packets: the BD-ROM and BDAV clip files.
#pragma once

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "util/types.h"

class DRPrefetch;

inline constexpr u32 kChunkSourcePacketBytes = 192;
inline constexpr u32 kChunkAlignedUnitBytes = 6144;

struct DRChunkRange {
    u32 handle;        // the OS file the port's default reads use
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
    // Reading starts at the multiple of `alignment` at or before `start`.
    u32 alignment = kChunkAlignedUnitBytes;
    // The data's unit: a chunk holds whole units, and each read starts on one.
    u32 unitBytes = kChunkSourcePacketBytes;
};

// What one read of a chunk gave.
struct DRChunkRead {
    u32 got = 0;         // bytes in the buffer
    bool send = false;   // the bytes are handed on
    bool error = false;  // the read failed: the range ends here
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

    // Where the bytes come from; by default the range's OS file. True when
    // the file is at `position`.
    virtual bool Seek(const DRChunkRange& range, u64 position);
    // One read of `length` wanted bytes (`asked`: rounded up to whole drive
    // sectors on the range's last chunk) with its lines and events. Moves
    // `position` on past what was read, to the range's end when the file
    // ended before it.
    virtual DRChunkRead Read(const DRChunkRange& range, u8* into, u32 asked, u32 length, u64& position);
    // True when the `used` bytes read are the format's data; logs its line
    // when not. By default the sync byte of the first source packet.
    virtual bool DataGood(const u8* bytes, u32 used);

protected:
    ~DRChunkPort() = default;
};

// The room test of the readers paced by their buffering level alone: a free
// message slot, and fewer messages queued on `stream` than `level`.
[[nodiscard]] bool DRChunkRoomBelowLevel(cStream& stream, u32 level);

// The number of messages sent, negated when an error ended the read; 0 when
// the seek fails or the range is empty (the ring still names its start).
[[nodiscard]] i32 DRSendChunks(const DRChunkRange& range, DRPrefetch& sender, DRChunkPort& port);
