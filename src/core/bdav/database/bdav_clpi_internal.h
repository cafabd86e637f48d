// Inside the recorded-disc clip-information database: the handle with its
// buffer, the entry, the bump allocator and the segment loaders.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <type_traits>

#include "core/bdav/database/bdav_clpinfodb.h"
#include "util/byte_reader.h"

inline constexpr u32 kBdavClpiMaxClips = 200;
inline constexpr std::size_t kBdavClpiBufferBytes = 0x280000;
inline constexpr std::size_t kBdavClpiAlign = 8;

struct tagBDAV_CLPI_DB_ENTRY {
    u8 directory_number;
    u32 clip_number;
    tagBDAV_CLPI_CLIP_DATA data;
};

struct tagBDAV_CLPI_DB {
    u8* buffer;
    std::size_t fill;
    u32 count;
    std::array<tagBDAV_CLPI_DB_ENTRY*, kBdavClpiMaxClips> entries;
};

extern tagBDAV_CLPI_DB* hClpiDB;

// The lines of this database: "*** ERROR - " or "*** WARNING - ", the source
// path and the line, then the message.
void bdavclpiError(int line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void bdavclpiWarning(int line, const char* format, ...) __attribute__((format(printf, 2, 3)));

// n bytes from the buffer, aligned and cleared; null (logged) without a
// database or when the block would take the fill level to the buffer's end.
void* bdavclpiAllocMemory(std::size_t n);

// Room for `count` records of T, cleared; null for a count of 0 (no table, and
// `full` false) and when the buffer is full (`full` true, logged).
template <class T>
T* bdavclpiAllocTable(std::size_t count, bool& full) {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= kBdavClpiAlign);
    full = false;
    if (count == 0) return nullptr;
    void* block = bdavclpiAllocMemory(sizeof(T) * count);
    full = block == nullptr;
    return static_cast<T*>(block);
}

// The segment start addresses of a file's header: ClipInfo at 40, then those
// the header gives.
inline constexpr std::size_t kBdavClpiSegments = 6;
using BdavClpiStarts = std::array<u32, kBdavClpiSegments>;

// The 28-byte header of one file: false when it cannot be read. Type and
// version only warn.
[[nodiscard]] bool bdavclpiReadHeader(std::span<const u8> file, BdavClpiStarts& starts, bool warn);

// The segment loaders: each reads its segment at `start` of `file` into
// `entry` and returns 0 or a negative code. They fill their records aside and
// store them only when the whole segment was read.
using BdavClpiSegmentLoader = int (*)(std::span<const u8> file, u32 start, tagBDAV_CLPI_DB_ENTRY* entry);
int bdavclpiLoadClipInfo(std::span<const u8> file, u32 start, tagBDAV_CLPI_DB_ENTRY* entry);
int bdavclpiLoadSequenceInfo(std::span<const u8> file, u32 start, tagBDAV_CLPI_DB_ENTRY* entry);
int bdavclpiLoadProgramInfo(std::span<const u8> file, u32 start, tagBDAV_CLPI_DB_ENTRY* entry);
int bdavclpiLoadCPI(std::span<const u8> file, u32 start, tagBDAV_CLPI_DB_ENTRY* entry);

// A segment's reader placed at its start plus `skip`; a failed reader (the
// seek line logged with the segment's name) when the file ends before that.
[[nodiscard]] bool bdavclpiSeek(ByteReader& in, std::span<const u8> file, u32 start, std::size_t skip,
                                const char* segment, int line);
// 0, or -2 (logged) for a null entry.
[[nodiscard]] int bdavclpiCheckEntry(const tagBDAV_CLPI_DB_ENTRY* entry);
// The read-failure line, -4.
int bdavclpiReadFailed(int line);
