// The makers private data record that info.bdav and the playlist files carry;
// every loaded clip holds an empty one.
#pragma once

#include "util/types.h"

inline constexpr u8 kBdavMakersEntriesMax = 5;

struct tagBDAV_MAKERS_PRIVATE_DATA {
    u8 number_of_entries;  // 0 to 5
    u16 maker_ID[kBdavMakersEntriesMax];
    u16 maker_model_code[kBdavMakersEntriesMax];
    u32 length[kBdavMakersEntriesMax];
    u8* data[kBdavMakersEntriesMax];  // null when not read
};

#include <span>

// Reads the makers private data segment at `start` of a file's bytes into a
// cleared record, every data block from host memory; 0 or -3, -4, -6, logged,
// with nothing left allocated on failure. Each block must lie within the
// segment and within the file before it is allocated.
[[nodiscard]] int BDAVLoadMakersPrivateData(std::span<const u8> file, u64 start,
                                            tagBDAV_MAKERS_PRIVATE_DATA* record);
// Frees the record's data blocks and clears their pointers; 0.
int BDAVUnloadMakersPrivateData(tagBDAV_MAKERS_PRIVATE_DATA* record);
