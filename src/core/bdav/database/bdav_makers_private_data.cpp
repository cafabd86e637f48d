/*
 * Parses one makers private data segment from file bytes already in memory, and releases what that
 * parse allocated. Loading checks the range of every entry in a first pass and copies blocks in a
 * second, so bad content is refused before any allocation. Failures past the null check go through
 * the unload routine, so the record must arrive cleared.
 */
#include "core/bdav/database/bdav_makers_private_data.h"

#include <cstring>

#include "os/os.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {


int Fail(tagBDAV_MAKERS_PRIVATE_DATA* record, unsigned line, const char* what, int code) {
    AppLog("%s, %u: %s\n", "BDAVLoadMakersPrivateData", line, what);
    (void)BDAVUnloadMakersPrivateData(record);
    return code;
}

}  // namespace

int BDAVLoadMakersPrivateData(std::span<const u8> file, u64 start, tagBDAV_MAKERS_PRIVATE_DATA* record) {
    if (!record) return -2;
    ByteReader in(file);
    if (start > file.size() || !in.seek(static_cast<std::size_t>(start)))
        return Fail(record, __LINE__, "Failed to seek in file", -4);
    const u32 length = in.be32();
    if (!in.ok()) return Fail(record, __LINE__, "Failed to read file", -4);
    // A zero length is a valid empty segment: success, with the record left as it came.
    if (length == 0) return 0;
    const u32 dataStart = in.be32();
    in.skip(3);
    const u8 count = in.be8();
    if (!in.ok()) return Fail(record, __LINE__, "Failed to read file", -4);
    if (count > kBdavMakersEntriesMax) return Fail(record, __LINE__, "Invalid number of maker entries", -6);
    // Stored before the entries are read, because unloading walks this many slots when a later
    // step fails.
    record->number_of_entries = count;
    u32 starts[kBdavMakersEntriesMax] = {};
    for (u8 k = 0; k < count; ++k) {
        record->maker_ID[k] = in.be16();
        record->maker_model_code[k] = in.be16();
        starts[k] = in.be32();
        record->length[k] = in.be32();
        if (!in.ok()) return Fail(record, __LINE__, "Failed to read file", -4);
        // In 64 bits: a start and length near 2^32 must not wrap into range.
        const u64 end = u64{starts[k]} + record->length[k];
        // Offsets count from the segment's start, and length excludes its own 4 bytes. With length
        // 100, a block at 40 of 64 bytes ends at 104 and passes; 65 bytes fails.
        if (starts[k] < dataStart || end > u64{length} + 4 || start + end > file.size())
            return Fail(record, __LINE__, "Invalid data length/address", -6);
    }
    for (u8 k = 0; k < count; ++k) {
        if (record->length[k] == 0) continue;
        auto* block = static_cast<u8*>(OS_MemAlloc(record->length[k]));
        if (!block) return Fail(record, __LINE__, "Failed to allocate memory for data block", -3);
        std::memcpy(block, file.data() + start + starts[k], record->length[k]);
        record->data[k] = block;
    }
    return 0;
}

int BDAVUnloadMakersPrivateData(tagBDAV_MAKERS_PRIVATE_DATA* record) {
    if (!record) return 0;
    for (u8 k = 0; k < record->number_of_entries && k < kBdavMakersEntriesMax; ++k) {
        OS_MemFree(record->data[k]);
        record->data[k] = nullptr;
    }
    return 0;
}
