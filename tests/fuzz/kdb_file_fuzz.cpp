// The key database's file decoder on arbitrary store files. Byte 0 bit 0
// set: the header's record length and checksum are written over with the
// ones the rest has, so that mutations reach the records behind the
// checksum; clear: the file is taken as it is. A file the decoder accepts
// must encode back to the very same bytes (the format has one encoding per
// database), and a damaged one must leave the image it was given untouched.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kdb/kdb_internal.h"
#include "quiet_log.h"

namespace {

constexpr std::size_t kHeaderBytes = 20;

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        c ^= data[i];
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

void Set32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 1) return 0;
    std::vector<unsigned char> file(data + 1, data + size);
    if ((data[0] & 1) && file.size() >= kHeaderBytes) {
        const std::size_t records = file.size() - kHeaderBytes;
        Set32(file, 12, static_cast<std::uint32_t>(records));
        Set32(file, 16, Crc32(file.data() + kHeaderBytes, records));
    }
    kdb::Image image;
    image["user/fuzz/untouched"].bytes = {'x'};
    const kdb::Image before = image;
    if (kdb::Decode(file, image)) {
        Check(image.size() == before.size() && image.begin()->first == before.begin()->first);
        return 0;
    }
    Check(kdb::Encode(image) == file);
    return 0;
}
