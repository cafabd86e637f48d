// sound.bdmv, loaded into the database and parsed as a caller's image: every
// sound given out must lie inside the memory it points into.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/bdrom/sounddb/sounddb.h"
#include "quiet_log.h"

namespace {

// Runs each input through two routes, the module's own database and then a record held here, and
// reads both ends of every sound handed out. Bytes that fail to load or parse are no error; a trap
// means the lookups contradicted each other or the entry count. The sink is volatile so the reads
// are not optimised away.
volatile u32 sink = 0;

void touch(const u8* data, u32 length) {
    // With length 0, length - 1 would wrap to 0xFFFFFFFF and index far outside the sound.
    if (length == 0) return;
    sink = sink + data[0] + data[length - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    const std::span<const u8> file(data, size);
    if (SOUNDDBCreate() != 0) return 0;
    (void)SOUNDDBLoadFromBytes(file);
    // The load result is ignored, so lookups also run after a refused file. The counter is u32
    // because a u8 would wrap from 255 to 0 and never end the loop.
    for (u32 n = 0; n < 256; ++n) {
        u8 attributes[3];
        u8* samples = nullptr;
        u32 length = 0;
        const bool info = SOUNDDBGetSoundInfo(static_cast<u8>(n), attributes) == 0;
        const bool found = SOUNDDBGetSoundData(static_cast<u8>(n), &samples, &length) == 0;
        if (info != found) __builtin_trap();
        if (!found) break;
        touch(samples, length);
    }
    (void)SOUNDDBDelete();

    std::vector<u8> image(data, data + size);
    tagSOUNDDB_db record{};
    if (SOUNDDBParseFromBytes(image, &record) == 0) {
        for (u32 n = 0; n < record.number_of_sound_entries; ++n) {
            u8* samples = nullptr;
            u32 length = 0;
            if (SOUNDDBGetParsedSoundData(&record, static_cast<u8>(n), &samples, &length) != 0)
                __builtin_trap();
            touch(samples, length);
        }
    }
    // Also reached when parsing failed, with a record that began zeroed.
    SOUNDDBParsedFree(&record);
    return 0;
}
