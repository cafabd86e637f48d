// The entry-point walk of BD-ROM trick play: which I-pictures of a clip's
// range are read at a given speed and direction, and which bytes of each.
// Kept apart from the prefetcher so that its choices can be seen without a
// drive: it hands every read to a callback.
#pragma once

#include <functional>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "util/types.h"

// The main clip's EP tables and the indexes of its range, as the clip
// information gives them (nothing checked yet).
struct BdromEpTables {
    const tagCOARSEINFO* coarse = nullptr;
    u32 coarseCount = 0;
    const tagFINEINFO* fine = nullptr;
    u32 fineCount = 0;
    u32 firstCoarse = 0, lastCoarse = 0;
    u32 firstFine = 0, lastFine = 0;
};

struct BdromTrickPlay {
    u64 firstByte = 0;  // the range's first SPN x 192
    u64 lastByte = 0;   // its last SPN x 192
    u32 inTime = 0;     // 45 kHz; entries before it are not read
    bool backward = false;
    u8 speed = 0;
    u8 applicationType = 0;
};

// One read the walk asks for: [start, end) of the clip file; pictureMark when
// it ends at its I-picture's end.
struct BdromTrickRead {
    u64 start;
    u64 end;
    bool pictureMark;
};

// The reader returns false when the walk must end (an abort).
using BdromTrickReader = std::function<bool(const BdromTrickRead&)>;

// Bytes from an entry's first byte to the end of its I-picture, by
// I_end_position_offset; 0 for the codes that give none.
inline u64 BdromIPictureBytes(u32 code) { return u64{kClpiIEndPackets[code & 7]} * 192; }

// 0 when the walk ran to its end or the reader ended it; -1 when the tables
// or the range's indexes do not fit together (every index is checked before
// it is used; a coarse entry whose fine range runs backwards or past the fine
// table ends the walk so).
[[nodiscard]] i32 BdromWalkEntryPoints(const BdromEpTables& tables, const BdromTrickPlay& play,
                                       const BdromTrickReader& read);
