// Which disc sector carried the picture the decoder presents now. The
// consumer notes the time stamp of every video PES packet it hands on with
// the sector the packet came from; the decoder's presentation time then names
// the sector of the picture on the screen, also after the last payload went
// out and while the decoder still shows what it buffered.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "util/types.h"

class VcdPresentedSectors {
public:
    // A new stream: what was noted belongs to pictures that will not be shown.
    void Clear();
    // Notes the video time stamps of one payload of whole Video CD sectors
    // (their 2,324 user-data bytes each) whose first sector is `firstSector`.
    void Note(std::span<const u8> payload, u32 firstSector);
    // The sector of the latest-stamped packet at or before `pts90` (90 kHz,
    // 33 bits); nothing when no packet noted since the last Clear is.
    std::optional<u32> SectorAt(u64 pts90) const;
    bool Empty() const { return count_ == 0; }

    static constexpr u32 kSectorBytes = 2324;

private:
    struct Stamp {
        u64 pts90;
        u32 sector;
    };
    void Add(u64 pts90, u32 sector);

    // About two minutes of pictures; the oldest go first.
    static constexpr size_t kStamps = 4096;
    std::array<Stamp, kStamps> stamps_{};
    size_t next_ = 0;
    size_t count_ = 0;
};
