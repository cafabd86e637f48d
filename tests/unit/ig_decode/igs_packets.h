// The IG fixtures' PES packets as a decoder meets them: each packet must be
// one whole segment (anything else fails the test), and a composition split
// over several segments is joined as the input stage joins it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace igs_packets {

struct Packet {
    uint32_t pts, dts;  // dts = pts when the packet has none
    std::size_t pesLength;
    uint8_t type;
    std::vector<uint8_t> body;
};

inline uint32_t Be(const std::vector<uint8_t>& b, std::size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
    return v;
}

inline uint32_t TimeStamp(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint32_t>((uint64_t{b.at(at)} >> 1 & 7) << 30 | uint64_t{Be(b, at + 1, 2)} >> 1 << 15 |
                                 Be(b, at + 3, 2) >> 1);
}

// Every packet must be one whole segment: anything else fails the test.
inline std::vector<Packet> ReadPackets(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<Packet> packets;
    for (std::size_t at = 0; at < b.size();) {
        EXPECT_EQ(Be(b, at, 4), 0x000001BDu) << "at " << at;
        const std::size_t length = Be(b, at + 4, 2), header = b.at(at + 8), flags = b.at(at + 7);
        if (Be(b, at, 4) != 0x000001BDu || at + 6 + length > b.size() || length < 3 + header + 3) {
            ADD_FAILURE() << "bad packet at " << at;
            return packets;
        }
        Packet p{};
        p.pesLength = length;
        EXPECT_TRUE(flags == 0x80 || flags == 0xC0) << "PTS (and DTS) flags at " << at;
        p.pts = p.dts = TimeStamp(b, at + 9);
        if (flags == 0xC0) p.dts = TimeStamp(b, at + 14);
        const std::size_t segment = at + 9 + header, end = at + 6 + length;
        p.type = b.at(segment);
        EXPECT_EQ(Be(b, segment + 1, 2), end - segment - 3) << "segment length at " << at;
        p.body.assign(b.begin() + static_cast<std::ptrdiff_t>(segment + 3),
                      b.begin() + static_cast<std::ptrdiff_t>(end));
        packets.push_back(std::move(p));
        at = end;
    }
    return packets;
}

// Joins one set's composition, checks its fixed fields, and returns its body.
inline std::vector<uint8_t> JoinComposition(const std::vector<Packet>& packets) {
    std::vector<uint8_t> body;
    for (const Packet& p : packets) {
        if (p.type != 0x18) continue;
        const bool first = p.body.at(8) & 0x80;
        EXPECT_EQ(first, body.empty());
        if (!first) {
            EXPECT_TRUE(std::equal(p.body.begin(), p.body.begin() + 8, body.begin()))
                << "a continuation repeats the fields before the sequence flags";
        }
        // A continuation repeats the descriptors and sequence flags, not the length.
        body.insert(body.end(), p.body.begin() + (first ? 0 : 9), p.body.end());
    }
    return body;
}

}  // namespace igs_packets
