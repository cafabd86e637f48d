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
