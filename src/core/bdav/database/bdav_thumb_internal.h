// Inside the thumbnail database: the handle, its log line and the file
// readers.
#pragma once

#include <array>

#include "core/bdav/database/bdav_thumbdb.h"

inline constexpr unsigned kBdavThumbDirectories = 5;
inline constexpr unsigned kBdavThumbSlots = kBdavThumbDirectories * 2;

struct tagBDAV_THUMB_DB {
    std::array<tagBDAV_THUMB_TABLE*, kBdavThumbSlots> headers;
    std::array<u8*, kBdavThumbSlots> caches;
    u8 block[kBdavThumbBlockBytes];
};

extern tagBDAV_THUMB_DB* hThumbDB;

// "<function>, <line>: <message>".
void bdavthumbdbLog(const char* function, unsigned line, const char* message);

// The family's file name stem: "menu" or "mark".
const char* bdavthumbdbStem(tagBDAV_THUMBNAIL_TYPE type);

// Reads the table head and entries at 44 of an open index file into `table`
// (entries from host memory); 0 or the code, logged.
[[nodiscard]] int bdavthumbdbLoadThumbTable(u32 file, u32 offset, tagBDAV_THUMB_TABLE& table);
// Reads the 16 KiB block at `offset` of an open data file; 0 or -4, logged.
[[nodiscard]] int bdavthumbdbLoadTNBlock(u32 file, u64 offset, u8* buffer);
// Reads `size` bytes at `offset`; false when fewer are there.
[[nodiscard]] bool bdavthumbdbRead(u32 file, u64 offset, u8* buffer, u32 size);
