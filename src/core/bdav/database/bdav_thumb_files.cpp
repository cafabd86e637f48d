/*
 * Reads pieces of the thumbnail index and data files through the OS file calls: a run of bytes,
 * the table of picture entries, or one picture block. The table loader builds its entries in
 * memory it allocates and hands them over only after each has passed its checks, so a failed load
 * leaves the caller's table as it was and another file can be tried.
 */
#include <cstring>

#include "core/bdav/database/bdav_thumb_internal.h"
#include "os/os.h"
#include "util/byte_reader.h"

namespace {

constexpr u32 kHeadBytes = 28;
constexpr u32 kEntryBytes = 12;
constexpr u16 kBlockKiB = 16;

}  // namespace

bool bdavthumbdbRead(u32 file, u64 offset, u8* buffer, u32 size) {
    if (OS_FileSeek(file, OS_SEEK_SET, offset) != 0) return false;
    u32 got = 0;
    return OS_FileRead(file, buffer, size, &got) == 0 && got == size;
}

int bdavthumbdbLoadThumbTable(u32 file, u32 offset, tagBDAV_THUMB_TABLE& table) {
    constexpr const char* kWho = "bdavthumbdbLoadThumbTable";
    if (OS_FileSeek(file, OS_SEEK_SET, offset) != 0) {
        bdavthumbdbLog(kWho, __LINE__, "Failed to seek in file");
        return -4;
    }
    // Ten of these bytes are decoded, but all 28 are read so that the file stands at the first
    // entry: for a table at 44, that is 72.
    u8 head[kHeadBytes];
    u32 got = 0;
    if (OS_FileRead(file, head, kHeadBytes, &got) != 0 || got != kHeadBytes) {
        bdavthumbdbLog(kWho, __LINE__, "Failed to read file");
        return -4;
    }
    ByteReader in(head);
    const u16 first = in.be16(), firstBlocks = in.be16(), second = in.be16(), secondBlocks = in.be16();
    if (in.be16() != kBlockKiB) {
        bdavthumbdbLog(kWho, __LINE__, "Invalid thumbnail block size");
        return -6;
    }
    const u32 count = u32{first} + second;
    // The table is left untouched here, so the caller must pass it zeroed to get an empty one.
    if (count == 0) return 0;
    auto* entries = static_cast<tagBDAV_THUMB_ENTRY*>(OS_MemAlloc(count * sizeof(tagBDAV_THUMB_ENTRY)));
    if (!entries) {
        bdavthumbdbLog(kWho, __LINE__, "Failed to allocate memory");
        return -3;
    }
    const auto fail = [&](int line, const char* what, int code) {
        bdavthumbdbLog(kWho, static_cast<unsigned>(line), what);
        OS_MemFree(entries);
        return code;
    };
    for (u32 k = 0; k < count; ++k) {
        u8 raw[kEntryBytes];
        if (OS_FileRead(file, raw, kEntryBytes, &got) != 0 || got != kEntryBytes)
            return fail(__LINE__, "Failed to read file", -4);
        ByteReader e(raw);
        tagBDAV_THUMB_ENTRY& entry = entries[k];
        entry = {};
        entry.thumbnail_index = e.be16();
        entry.block_number = e.be16();
        entry.header.picture_size = e.be32();
        entry.header.value_1 = e.be16();
        entry.header.value_2 = e.be16();
        entry.header.in_first_file = k < first ? 1 : 0;
        // Block numbers count from 0 within their own file: with 2 blocks in the first file, its
        // entries may name block 0 or 1, and 2 is refused.
        if (entry.block_number >= (k < first ? firstBlocks : secondBlocks))
            return fail(__LINE__, "Invalid thumbnail block ID", -6);
        // Every picture is read as one block: a larger one would be cut.
        if (entry.header.picture_size > kBdavThumbBlockBytes)
            return fail(__LINE__, "Invalid thumbnail picture size", -6);
    }
    // From here the caller owns the entries and frees them with OS_MemFree.
    table.pictures_in_first_file = first;
    table.pictures_in_second_file = second;
    table.entries = entries;
    return 0;
}

int bdavthumbdbLoadTNBlock(u32 file, u64 offset, u8* buffer) {
    constexpr const char* kWho = "bdavthumbdbLoadTNBlock";
    if (OS_FileSeek(file, OS_SEEK_SET, offset) != 0) {
        bdavthumbdbLog(kWho, __LINE__, "Failed to seek in file");
        return -4;
    }
    u32 got = 0;
    // The buffer must hold 16384 bytes whatever the picture's size, and a short read fails.
    if (OS_FileRead(file, buffer, kBdavThumbBlockBytes, &got) != 0 || got != kBdavThumbBlockBytes) {
        bdavthumbdbLog(kWho, __LINE__, "Failed to read file");
        return -4;
    }
    return 0;
}
