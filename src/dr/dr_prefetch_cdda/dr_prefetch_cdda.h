// The audio CD prefetcher: carries out the play commands of
// DRPlay(_tagDR_PARAMS_CD) by reading CD-DA sectors (2352 bytes, user data
// only) of a range, forwards or backwards at the requested speed, and posting
// them in pool buffers. Each data message follows an information message with
// the drive's Q sub-channel (the current position), from which the navigator
// learns the playing time and track.
//
// Positions are signed while a command runs: a backward start 16 sectors
// early, a backward step or the skip past an unreadable sector that would go
// below sector 0 ends the range there instead of wrapping to the far end of
// the disc. The skip past an unreadable sector follows the direction of play.
#pragma once

#include "dr/dr_base/dr_prefetch.h"

inline constexpr u32 kCddaSectorBytes = 2352;
inline constexpr u32 kCddaNormalChunk = 8;      // sectors per buffer in normal play
inline constexpr u32 kCddaTrickChunk = 16;      // sectors per read at any other speed
inline constexpr i64 kCddaBadSectorSkip = 150;  // two seconds of audio

class DRPrefetch_CDDA : public DRPrefetch {
public:
    ~DRPrefetch_CDDA() override;

    static DRPrefetch* Make() { return new DRPrefetch_CDDA; }

    // 0 once the range was played or a stop ended it; -4 for addressing 2;
    // -1 for a sector kind other than CD-DA.
    i32 dataRetrieve(tagPlayCmd command) override;

    // One Q sub-channel information message {5, 12, 0, 12 Q bytes}: 0 when
    // sent or when the drive has no Q data yet; -1 on another drive error or
    // when a stop ended the wait for a pool buffer.
    i32 drSendQData();

private:
    struct tagCddaWalk {
        i64 lower;
        i64 upper;
        i64 current;    // first sector of the next read
        i64 step;       // added after each read, on top of the sectors read
        i64 direction;  // +1 forward, -1 backward
        u32 count;      // sectors of the next read; a failed read halves it for the next buffer
        bool msf;
        bool normal;  // speed 1
        bool flush;
        bool first;
    };

    // Reads one buffer's sectors at the current position and moves it on; a
    // failed read is tried again with half the count, down to one sector.
    void ReadInto(tagCddaWalk& walk, cPayload* payload);
    bool Outside(const tagCddaWalk& walk) const {
        return walk.current < walk.lower || walk.current > walk.upper;
    }
};
