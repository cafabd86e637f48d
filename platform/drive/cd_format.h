// Byte images a CD drive hands out: the full table of contents, CD-Text packs,
// the Q sub-channel position and the raw sector header. Pure functions.
#pragma once

#include <string>
#include <vector>

#include "os/os_types.h"

namespace drive {

constexpr u32 kCdRawSectorBytes = 2352;
constexpr u32 kCdLbaOffset = 150;  // LBA 0 is MSF 00:02:00
constexpr u8 kCdControlData = 0x4;
constexpr u8 kCdDiscTypeCdda = 0x00;  // CD-DA or CD-ROM
constexpr u8 kCdDiscTypeXa = 0x20;    // CD-ROM XA

struct Msf {
    u8 m, s, f;
};
Msf MsfFromLba(u32 lba);  // with the 150-frame offset
inline u8 Bcd(u8 v) { return static_cast<u8>((v / 10) << 4 | (v % 10)); }

// One track as the table of contents sees it.
struct TocTrack {
    u8 number;
    u8 control;  // CONTROL nibble
    u32 start;   // LBA of index 1
    u8 session = 1;
};

// One session: its number (from 1), where its lead-out begins and the disc
// type its A0 descriptor gives (kCdDiscTypeXa for a Mode 2 session).
struct TocSession {
    u8 number;
    u32 leadOut;
    u8 discType;
};

// The READ TOC format 2 response of MMC: header {length, first session 1,
// last session}, then for each session from `fromSession` on its
// descriptors A0, A1, A2 and one per track, byte 0 the session number.
std::vector<u8> FullToc(const std::vector<TocTrack>& tracks, const std::vector<TocSession>& sessions,
                        u8 fromSession);

// CD-Text of one disc: index 0 the disc, n track n (first..last track).
struct CdText {
    std::vector<std::string> titles;
    std::vector<std::string> performers;
    bool empty() const;
};
// The 18-byte packs of block 0 (ISO 8859-1, English): the title packs, the
// performer packs, then the three size-information packs; each with its CRC.
std::vector<u8> CdTextPacks(const CdText& text, u8 firstTrack, u8 lastTrack);
// CRC of a pack's first 16 bytes as stored in its last two (inverted CCITT).
u16 CdTextCrc(const u8* pack16);

// The 12 bytes of the current-position Q data for `lba` inside `track`,
// whose pregap (index 0) begins at `pregapStart`.
void QPosition(const TocTrack& track, u32 pregapStart, u32 lba, bool msf, u8 out[12]);

// Sync pattern and header (mode byte) of a raw sector.
void RawSectorHeader(u32 lba, u8 mode, u8 out[16]);

}  // namespace drive
