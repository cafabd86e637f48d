// The BDAV prefetcher: carries out the play commands of
// DRPlay(_tagDR_PARAMS_BDAV) on one of the three reader streams of a recorded
// disc. Each command names one clip of a BDAV directory and its IN and OUT
// points; the clip information gives the range of source packets, which is
// read from "/mnt/cdrom/BDAV%.0u/STREAM/%.5u.m2ts" in 6,144-byte aligned
// units, with a bridge clip's part before or after it, framed by a
// begin-of-stream and an end-of-stream message. Trick play reads only the
// I-pictures along the clip's EP map and reports where the walk enters
// another EP-map stream (DR_EVENT_CLIP_READ).
//
// The clip information is the recorded-disc clip database's (BDAV_ClpInfo).
// Byte positions are SPN x 192 in 64 bits: clip files pass 4 GiB.
#pragma once

#include <atomic>

#include "core/bdav/database/bdav_clpinfodb.h"
#include "dr/dr_base/dr_chunk_reader.h"
#include "dr/dr_base/dr_prefetch.h"

// What one context-ring slot holds here: each data message points at the
// entry that describes where its data begins.
struct tagDR_BDAV_RING_ENTRY {
    void* context;
    u32 spn;
    u32 clipNumber;  // the clip whose file is read
};
static_assert(sizeof(tagDR_BDAV_RING_ENTRY) <= kContextRingEntryBytes);

// The record DR_EVENT_CLIP_READ carries, allocated with OS_MemAlloc; the
// receiver frees it with OS_MemFree.
struct tagDR_BDAV_CLIP_READ {
    u32 pts;      // 45 kHz: the entry where the walk entered the EP-map stream
    u32 reverse;  // 1 when the walk runs backwards
};
static_assert(sizeof(tagDR_BDAV_CLIP_READ) == 8);

inline constexpr u32 kBdavLevelSecondary = 8;  // stream index 1
inline constexpr u32 kBdavLevelMain = 48;
inline constexpr u32 kBdavLevelMainFast = 72;  // the last drive capability word set

class DRPrefetch_BDAV : public DRPrefetch {
public:
    DRPrefetch_BDAV() = default;
    ~DRPrefetch_BDAV() override;

    static DRPrefetch* Make() { return new DRPrefetch_BDAV; }

    u32 GetBufferingLevel() override;
    // 0, or -1 after a failure (logged).
    i32 dataRetrieve(tagPlayCmd command) override;

    // Reads one clip between two source packet numbers, linearly or along
    // its EP map: 0 or -1.
    [[nodiscard]] i32 ReadClip(const char* path, BDAV_ClpInfo* clip, u32 firstSpn, u32 lastSpn, bool flush,
                               void* context);
    // Plays the part of a bridge clip in ATC sequence `atcIndex`: 0 (also for
    // an empty window), -1, or -4 for null arguments.
    [[nodiscard]] i32 PlayBridgeClip(const char* path, BDAV_ClpInfo* bridge, u8 atcIndex, void* context);
    // Reads [first, last) of an open file into pool buffers and sends each:
    // the number sent, negated after an error.
    [[nodiscard]] i32 GetAndSend(u32 file, u64 first, u64 last, bool flush, bool markLast, void* context);

protected:
    // A new context-ring entry {context, spn, clip read}; null without a ring.
    tagDR_BDAV_RING_ENTRY* TakeRingEntry(void* context, u32 spn);
    tagDR_BDAV_RING_ENTRY* CurrentRingEntry();

    // Members, in the order of the record.
    u32 inTime_ = 0;
    u32 outTime_ = 0;
    u32 reverse_ = 0;
    u8 speed_ = 0;
    // Read by GetBufferingLevel on the tasks that query the status too.
    std::atomic<u32> streamIndex_{0};
    BDAV_ClpInfo clip_{};
    u32 clipRead_ = 0;  // the number of the clip whose file is read

private:
    // The EP-map reading of ReadClip on an open file.
    // 0, or -1 when the range has no entries in the map or lies outside it.
    [[nodiscard]] i32 ReadEntryPoints(BDAV_ClpInfo* clip, u32 file, u32 firstSpn, u32 lastSpn, u8 firstByte,
                                      void* context);
    void SendFraming(bool begin, void* context);
};
