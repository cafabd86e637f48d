// The Video CD and Super Video CD prefetcher: carries out the play commands
// of DRPlay(_tagDR_PARAMS_CD) for the Video CD playback control. It reads a
// sector range in the sector kind the command names; for Mode 2 Form 2 it
// keeps the 2324-byte user data of the sectors that carry the program stream
// and ends a message at a trigger sector or at the end of a record or file of
// a non-zero channel. In trick play only buffers in which an I-frame begins go
// out, and reading jumps speed x 100 sectors from one I-frame to the next.
//
// Positions are signed: a jump or skip below sector 0 ends the range instead
// of wrapping, and an unreadable sector is skipped in the direction of play.
#pragma once

#include "dr/dr_base/dr_prefetch.h"
#include "dr/dr_prefetch_vcd/vcd_form2.h"
#include "dr/dr_prefetch_vcd/vcd_search.h"

// Sectors skipped past one that cannot be read.
inline constexpr i64 kVcdSkipSectors = 150;

class DRPrefetch_VCD : public DRPrefetch {
public:
    DRPrefetch_VCD() = default;
    ~DRPrefetch_VCD() override;

    static DRPrefetch* Make() { return new DRPrefetch_VCD; }

    // 0 at the end of the range or on a stop (-1 when the stop came while
    // waiting for the Form 2 read buffer); -4 for addressing 2; -1 for a
    // sector kind that does not exist.
    i32 dataRetrieve(tagPlayCmd command) override;

private:
    struct tagVcdWalk;

    // One output buffer: read, extract, search, send. False once the command has ended.
    bool FillAndSend(tagVcdWalk& walk, cPayload* out);
    // Reads up to `count` sectors at walk.current into `into`, halving on
    // failure; the sectors read (0 after a skip past an unreadable sector).
    u32 ReadSectors(tagVcdWalk& walk, u32 count, u8* into, u32 room);
    // The data message (null payload: an end of stream without data); the
    // first one sent carries the flush point and the begin of stream.
    void SendMessage(tagVcdWalk& walk, cPayload* payload, bool endOfStream, const VcdForm2Walk& ended);

    VcdSearch search_;
};
