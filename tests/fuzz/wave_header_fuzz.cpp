// The effect-audio WAVE header reader on arbitrary file beginnings: the first
// four bytes give the file's size (at least the bytes given), so that data
// chunks that claim more than the file holds are cut to it.
#include <cstdint>
#include <span>

#include "dr/dr_prefetch_hddvd/wave_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const std::span<const u8> bytes(data + 4, size - 4);
    const u64 claimed = static_cast<u64>(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3];
    const u64 fileSize = bytes.size() + claimed;
    tagWaveHeader header{};
    if (!drReadWaveHeader(bytes, fileSize, header)) return 0;
    // The samples lie inside the file, and start inside the bytes read.
    if (header.dataPosition > bytes.size() || u64{header.dataPosition} + header.dataLength > fileSize)
        __builtin_trap();
    return 0;
}
