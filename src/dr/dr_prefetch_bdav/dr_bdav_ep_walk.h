// The EP-map walk of BDAV trick play: which I-pictures of a clip's range are
// read at a given speed and direction, and which bytes of each. The walk runs
// across the EP map's records (one per EP-map stream) and is kept apart from
// the prefetcher so that its choices can be seen without a drive: it hands
// every read to a callback and tells another one where it enters a record.
#pragma once

#include <functional>

#include "core/bdav/database/bdav_clpinfodb.h"
#include "util/types.h"

// An entry point of the map: record (EP-map stream), coarse and fine index.
struct BdavEpPoint {
    u32 record = 0;
    u32 coarse = 0;
    u32 fine = 0;
};

struct BdavTrickPlay {
    const tagBDAV_CLPI_EP_MAP_STREAM* records = nullptr;
    u32 recordCount = 0;
    BdavEpPoint first;  // the entries of the range's first and last SPN
    BdavEpPoint last;
    u64 firstByte = 0;  // first SPN x 192
    u64 lastByte = 0;   // last SPN x 192
    u32 inTime = 0;     // 45 kHz; entries before it are not read
    bool reverse = false;
    u8 speed = 0;  // 0: every entry
    // The clip's information starts with 2: the first entry starts at the
    // first byte, and at speed 0 each entry is read in two pieces.
    bool wholeEntries = false;
};

// One read the walk asks for: [start, end) of the clip file.
struct BdavTrickRead {
    u64 start;
    u64 end;
    bool flush;
    bool pictureMark;  // it ends at its I-picture's end
};

// The reader returns false when the walk must end (a stop).
using BdavTrickReader = std::function<bool(const BdavTrickRead&)>;
// Called with the time of the entry where the walk enters another record.
using BdavRecordEntered = std::function<void(u32 time)>;

// 0 when the walk ran to its end or the reader ended it; -1 when the range's
// records or coarse entries lie outside the map. Fine indexes outside their
// coarse entry's range are brought into it (logged), and coarse entries
// whose fine range cannot be bounded are skipped (logged): no entry outside
// the tables is ever read.
[[nodiscard]] i32 BdavWalkEntryPoints(const BdavTrickPlay& play, const BdavTrickReader& read,
                                      const BdavRecordEntered& entered);
