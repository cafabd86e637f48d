// The DTS sync-word scanner of the CD audio consumer: it tells a DTS-coded
// audio CD track from 16-bit samples by finding two DTS Coherent Acoustics
// frame headers (normal frame, deficit-sample count 31) in either packing a
// DTS-CD uses: 16-bit words (sync 0x7FFE 0x8001) or 14-bit words (sync
// 0x1FFF 0xE800 0x07Fx). The data are read as 16-bit little-endian words, as
// the disc holds them; its state carries over from payload to payload.
//
// A 14-bit header's block count runs on into the word after it. When that
// word is the next payload's first, the header waits for it (state
// kDtsSyncHeld, the word kept in m_DtsHeldWord) and is counted then; a begin
// of stream (Reset) drops it.
#pragma once

#include "util/types.h"

// States of the scanner.
enum : u32 {
    kDtsSyncIdle = 0,      // looking for a sync word
    kDtsSync16First = 1,   // 0x7FFE seen
    kDtsSync16Second = 2,  // 0x7FFE 0x8001 seen
    kDtsSync14First = 3,   // 0x1FFF seen
    kDtsSync14Second = 4,  // 0x1FFF 0xE800 seen
    kDtsSyncHeld = 5       // a 14-bit header word waits for the next payload's first word
};

struct DtsSyncScan {
    i32 m_Dts14Count = 0;  // frames found in the 14-bit packing
    i32 m_Dts16Count = 0;  // frames found in the 16-bit packing
    u32 m_DtsSyncState = kDtsSyncIdle;
    u16 m_DtsHeldWord = 0;  // the header word of state kDtsSyncHeld

    void Reset() { *this = DtsSyncScan{}; }
    bool Complete() const { return m_Dts16Count >= 2 || m_Dts14Count >= 2; }

    // Scans `size` bytes (an odd last byte is no word). True once two frames
    // of one packing were found; *frameSamples then holds the samples per
    // frame of the last frame found. Stops at the second frame.
    bool Scan(const u8* data, u32 size, int* frameSamples);

private:
    void Word(u16 word, int* frameSamples);
    void Found14(u16 header, u16 next, int* frameSamples);
};
