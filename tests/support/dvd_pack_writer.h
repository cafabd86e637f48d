// NAV and RDI packs as the DVD-family demultiplexer hands them to the pack
// tasks (from the first packet's start code, 2,010 bytes), with the fields
// the pack tasks read set by name. For the pack tests and the fuzz seeds.
#pragma once

#include <cstddef>
#include <vector>

#include "util/types.h"

namespace dvdpack {

inline constexpr std::size_t kPackBytes = 2010;

inline void PutBe32(std::vector<u8>& bytes, std::size_t at, u32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<u8>(value >> (24 - 8 * i));
}

struct NavFields {
    u32 startPtm = 90000;
    u32 endPtm = 135000;
    u32 scr = 100000;  // above the start: the start is the sync time
    u32 firstReferenceEnd = 5;
};

inline std::vector<u8> NavPack(const NavFields& f = {}) {
    std::vector<u8> pack(kPackBytes, 0);
    const u8 pci[] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00};
    const u8 dsi[] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01};
    for (std::size_t i = 0; i < sizeof pci; ++i) pack[i] = pci[i];
    for (std::size_t i = 0; i < sizeof dsi; ++i) pack[986 + i] = dsi[i];
    PutBe32(pack, 19, f.startPtm);
    PutBe32(pack, 23, f.endPtm);
    PutBe32(pack, 993, f.scr);
    PutBe32(pack, 1005, f.firstReferenceEnd);
    return pack;
}

struct RdiFields {
    u32 sync = 90000;
    u32 start = 80000;
    u32 end = 170000;
};

inline std::vector<u8> RdiPack(const RdiFields& f = {}) {
    std::vector<u8> pack(kPackBytes, 0);
    const u8 header[] = {0x00, 0x00, 0x01, 0xBF, 0x07, 0xD4, 0x50};
    for (std::size_t i = 0; i < sizeof header; ++i) pack[i] = header[i];
    PutBe32(pack, 9, f.sync);
    PutBe32(pack, 19, f.start);
    PutBe32(pack, 23, f.end);
    return pack;
}

}  // namespace dvdpack
