// A program chain's bytes as a disc holds them, built field by field, and the
// way the tests put them into the navigator's window.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/dvd/ifo/dvd_pgci_window.h"
#include "core/dvd/ifo/dvd_sector_buffer.h"
#include "util/types.h"

namespace dvdpgc_test {

struct CellSpec {
    u8 category0 = 0;
    u8 category1 = 0;
    u8 still = 0;
    u8 command = 0;
    u32 first = 0, last = 0;
    u16 vob = 1;
    u8 id = 1;
};

// General part, then the command table, the program map, the cell playback
// and the cell position tables, back to back.
class PgciBytes {
public:
    PgciBytes(std::vector<u8> program_map, std::vector<CellSpec> cells, u16 pre = 0, u16 post = 0,
              u16 cell_cmds = 0)
        : bytes_(0xEC, 0) {
        bytes_[2] = static_cast<u8>(program_map.size());
        bytes_[3] = static_cast<u8>(cells.size());
        const u32 commands = static_cast<u32>(pre) + post + cell_cmds;
        if (commands) {
            put16(0xE4, static_cast<u16>(bytes_.size()));
            for (u16 v : {pre, post, cell_cmds, static_cast<u16>(7 + commands * 8)}) push16(v);
            // Command n (from 1 over the three lists) holds n in each byte.
            for (u32 n = 1; n <= commands; ++n) bytes_.insert(bytes_.end(), 8, static_cast<u8>(n));
        }
        if (!program_map.empty()) {
            put16(0xE6, static_cast<u16>(bytes_.size()));
            bytes_.insert(bytes_.end(), program_map.begin(), program_map.end());
        }
        if (!cells.empty()) {
            put16(0xE8, static_cast<u16>(bytes_.size()));
            for (const CellSpec& c : cells) {
                for (u8 b : {c.category0, c.category1, c.still, c.command}) bytes_.push_back(b);
                push32(0x00010203);  // playback time
                push32(c.first);
                push32(0);
                push32(c.last);
                push32(c.last);
            }
            put16(0xEA, static_cast<u16>(bytes_.size()));
            for (const CellSpec& c : cells) {
                push16(c.vob);
                bytes_.push_back(0);
                bytes_.push_back(c.id);
            }
        }
    }
    std::vector<u8>& bytes() { return bytes_; }
    void put16(std::size_t at, u16 v) {
        bytes_[at] = static_cast<u8>(v >> 8);
        bytes_[at + 1] = static_cast<u8>(v);
    }

    // Puts the PGC at `base` of the window, which then holds `window` bytes.
    void place(u32 base, u32 window) const {
        std::memset(lbuf, 0, window);
        std::memcpy(lbuf + base, bytes_.data(), std::min<std::size_t>(bytes_.size(), window - base));
        set_pgci_window_bytes(window);
    }

private:
    void push16(u16 v) {
        bytes_.push_back(static_cast<u8>(v >> 8));
        bytes_.push_back(static_cast<u8>(v));
    }
    void push32(u32 v) {
        push16(static_cast<u16>(v >> 16));
        push16(static_cast<u16>(v));
    }
    std::vector<u8> bytes_;
};

}  // namespace dvdpgc_test
