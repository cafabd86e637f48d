// The BDAV capture's walk over the batches of its packet channel, apart from
// the consumer: a batch is a run of video PES packets (stream 0xE0) of the
// captured PID, and only their payload bytes are collected, so that the
// buffer ends up holding the video elementary stream. Bounded packets are
// taken by their lengths across batch ends; an unbounded one (length 0) byte
// by byte up to the next video PES header. The batches come from the disc:
// no length they name moves a read or a write outside the batch or the
// buffer.
#pragma once

#include "util/types.h"

inline constexpr u32 kBdavCaptureBufferBytes = 0x400000;  // 4 MiB

// What has been collected of the picture so far.
struct BdavCaptureWalk {
    u8* buffer = nullptr;
    u32 capacity = kBdavCaptureBufferBytes;
    u32 fill = 0;
    u32 pesRemaining = 0;  // payload of the current bounded packet still to come
    u32 skip = 0;          // header bytes of the current packet still to come
    bool unbounded = false;
    bool overflow = false;  // a batch did not fit: nothing more until the next picture
};

// Where the first MPEG-2 sequence header of the collected bytes begins, or
// `fill` when there is none. What comes before it is the end of a picture of
// the section before, which the channel hands over only when the next
// picture's packet begins.
u32 BdavCapturePictureAt(const BdavCaptureWalk& walk);

// Collects one batch. A batch that would take the fill past the capacity is
// dropped whole and sets the overflow, after which every batch is dropped.
void BdavCaptureLoad(BdavCaptureWalk& walk, const u8* data, u32 length);
