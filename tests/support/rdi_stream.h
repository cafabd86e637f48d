// The RDI packs of the DVD-VR-style fixture stream (tools/fixtures/make_dvd_vr.sh),
// read from the file itself: where each is and the times it carries, and its
// packet as the RDI-pack output of the demultiplexer hands it on.
#pragma once

#include <cstddef>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "os/os_types.h"

namespace rdistream {

constexpr std::size_t kPackBytes = 2048;

struct RdiPack {
    u32 pack = 0;  // the pack's index in the stream (its 2048-byte sector)
    u32 syncTime = 0;
    u32 startTime = 0;
    u32 endTime = 0;
    std::vector<u8> packet;  // from its PES start code to the end of the pack
};

inline std::string StreamPath() { return std::string(METANAV_FIXTURES_DIR) + "/vr_rdi.mpg"; }

// Throws when the file is missing (the fixtures target makes it).
inline std::vector<u8> ReadStream() {
    std::ifstream in(StreamPath(), std::ios::binary);
    if (!in) throw std::runtime_error(StreamPath() + " is missing: build the fixtures target");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline u32 Be32(const u8* p) { return u32{p[0]} << 24 | u32{p[1]} << 16 | u32{p[2]} << 8 | p[3]; }

// The RDI packs of a stream of whole 2048-byte packs, in stream order: a pack
// whose first packet after its pack header and system header is private
// stream 2 with sub-stream 0x50. Throws on a stream that is not whole packs.
inline std::vector<RdiPack> ReadRdiPacks(const std::vector<u8>& stream) {
    if (stream.size() % kPackBytes != 0) throw std::runtime_error("not a stream of 2048-byte packs");
    std::vector<RdiPack> packs;
    for (std::size_t p = 0; p < stream.size() / kPackBytes; ++p) {
        const u8* pack = stream.data() + p * kPackBytes;
        std::size_t at = 14 + (pack[13] & 0x07);
        if (at + 6 <= kPackBytes && pack[at + 3] == 0xBB) at += 6 + (pack[at + 4] << 8 | pack[at + 5]);
        if (at + 27 > kPackBytes) continue;
        const u8* rdi = pack + at;
        if (rdi[0] != 0 || rdi[1] != 0 || rdi[2] != 1 || rdi[3] != 0xBF || rdi[6] != 0x50) continue;
        packs.push_back({static_cast<u32>(p), Be32(rdi + 9), Be32(rdi + 19), Be32(rdi + 23),
                         std::vector<u8>(rdi, pack + kPackBytes)});
    }
    return packs;
}

}  // namespace rdistream
