// XSUB packets as the plug-in's tests write them: the time text, the seven
// header fields, the colours (and alpha), and each field's lines as the
// run-length codes they are made of, each code at the width a test asks for.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "util/types.h"

namespace mst_test {

// A line of a field as its codes: each run with its colour and the width of
// its code in bits (4, 8, 12 or 16); run 0 is the fill code.
struct Code {
    u32 run;
    u8 index;
    u32 bits;
};
using Line = std::vector<Code>;

inline std::string Field(const std::vector<Line>& lines) {
    std::string out;
    for (const Line& line : lines) {
        u32 nibbles = 0;
        u64 acc = 0;
        const auto put = [&](u32 value, u32 bits) {
            acc = acc << bits | value;
            nibbles += bits / 4;
            while (nibbles >= 2) {
                out += static_cast<char>(acc >> ((nibbles - 2) * 4));
                nibbles -= 2;
            }
        };
        for (const Code& c : line) put(c.run << 2 | c.index, c.bits);
        if (nibbles) put(0, 4);  // each line ends on a byte boundary
    }
    return out;
}

struct Packet {
    std::string times = "[00:00:01.500-00:00:03.000]";
    std::array<u16, 7> header{8, 4, 10, 20, 17, 23, 0};  // width, height, left, top, right, bottom, offset
    std::array<std::array<u8, 3>, 4> rgb{{{10, 20, 30}, {200, 100, 50}, {255, 255, 255}, {1, 2, 3}}};
    std::optional<std::array<u8, 4>> alpha;  // the alpha form
    std::string top, bottom;
    bool autoOffset = true;  // the bottom field offset is the top field's length

    std::string bytes() const {
        std::string out = times;
        std::array<u16, 7> h = header;
        if (autoOffset) h[6] = static_cast<u16>(top.size());
        for (u16 v : h) {
            out += static_cast<char>(v & 0xFF);
            out += static_cast<char>(v >> 8);
        }
        for (const auto& c : rgb) out.append(reinterpret_cast<const char*>(c.data()), 3);
        if (alpha) out.append(reinterpret_cast<const char*>(alpha->data()), 4);
        return out + top + bottom;
    }
};

// A bitmap of width 8 whose lines are all one run.
inline std::vector<Line> Runs(std::initializer_list<u8> indices) {
    std::vector<Line> lines;
    for (u8 i : indices) lines.push_back({{8, i, 8}});
    return lines;
}

}  // namespace mst_test
