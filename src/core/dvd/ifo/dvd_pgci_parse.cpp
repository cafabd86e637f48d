/*
 * Decodes one program chain from the window's bytes into the shared records pgc_gi, pgc_pgmap,
 * pgc_cmdti with its command buffers, c_pbi and c_posi. Each table gets its own bounded reader,
 * and running past the window ends in a log line and kPgciMalformed. The general part has to be
 * parsed first, because its program and cell counts size the map and the cell tables. The last two
 * functions then tidy the loaded records: one may lower the cell count, the other clears numbers
 * beyond the final counts.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_pgci_window.h"
#include "util/byte_reader.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr u32 kCellPlaybackBytes = 24;
constexpr u32 kCellPositionBytes = 4;
constexpr u32 kColourBytes = 4;
constexpr u32 kProgramCountMask = 0x7F;

// The reader at `base + offset` of the window; a position past it fails the
// reader at once.
ByteReader window_at(u32 base, u32 offset) {
    ByteReader in{pgci_window()};
    in.seek(static_cast<std::size_t>(base) + offset);
    return in;
}

int malformed(const char* table, u32 base, u32 offset) {
    AppLog("%s: %s at %u + %u runs past the PGC's bytes", kPgciLogPath, table, base, offset);
    return kPgciMalformed;
}

// Copies at most kMaxCommands commands and returns that kept count even when the reader fails
// midway, so the caller has to check in.ok() before using it. Commands beyond the limit are left
// unread for the caller to skip.
u32 read_commands(ByteReader& in, u16 count, u8 (*buffer)[kCommandBytes]) {
    const u32 kept = std::min<u32>(count, kMaxCommands);
    for (u32 i = 0; i < kept; ++i) {
        const auto bytes = in.bytes(kCommandBytes);
        if (!in.ok()) return kept;
        std::memcpy(buffer[i], bytes.data(), kCommandBytes);
    }
    return kept;
}

}  // namespace

// Fills a local copy and assigns pgc_gi only once the whole part was read, so a short read leaves
// the earlier general part as it was. Fields are taken in disc order; moving one shifts those
// after it.
int parse_pgci_gi(u32 base) {
    ByteReader in = window_at(base, 0);
    PGC_GI gi{};
    gi.reserved[0] = in.be8();
    gi.reserved[1] = in.be8();
    gi.number_of_programs = in.be8();
    gi.number_of_cells = in.be8();
    gi.playback_time = in.be32();
    for (u8& b : gi.uop) b = in.be8();
    for (auto& word : gi.audio_control)
        for (u8& b : word) b = in.be8();
    for (auto& word : gi.subp_control)
        for (u8& b : word) b = in.be8();
    gi.next_pgcn = in.be16();
    gi.prev_pgcn = in.be16();
    gi.goup_pgcn = in.be16();
    gi.playback_mode = in.be8();
    gi.still_time = in.be8();
    // Each entry is four bytes and the first is not kept. It is indexed only after in.ok() has
    // shown that all four were there.
    for (PGC_COLOUR& c : gi.colour) {
        const auto entry = in.bytes(kColourBytes);
        if (in.ok()) c = {entry[1], entry[2], entry[3]};
    }
    gi.cmd_table_offset = in.be16();
    gi.program_map_offset = in.be16();
    gi.cell_playback_offset = in.be16();
    gi.cell_position_offset = in.be16();
    if (!in.ok()) return malformed("general part", base, 0);
    pgc_gi = gi;
    return 0;
}

int parse_pgc_cmdti(u16 offset, u32 base) {
    // Cleared first, so a chain without a command table, or with one that fails, has zero counts
    // and old buffer contents are not reached through them.
    pgc_cmdti = {};
    if (offset == 0) return 0;
    ByteReader in = window_at(base, offset);
    const u16 pre = in.be16();
    const u16 post = in.be16();
    const u16 cell = in.be16();
    const u16 end = in.be16();
    // Counts past the buffers are kept at the limit, so no reader of the
    // counts walks past a buffer; each list starts where the disc puts it.
    const u32 pre_kept = read_commands(in, pre, pre_cmd_buff);
    // With pre = 130, 128 commands are kept and 2 * 8 = 16 bytes skipped, which puts the reader on
    // the first post command.
    in.skip((static_cast<std::size_t>(pre) - pre_kept) * kCommandBytes);
    const u32 post_kept = read_commands(in, post, post_cmd_buff);
    in.skip((static_cast<std::size_t>(post) - post_kept) * kCommandBytes);
    const u32 cell_kept = read_commands(in, cell, c_cmd_buff);
    if (!in.ok()) return malformed("command table", base, offset);
    pgc_cmdti = {static_cast<u16>(pre_kept), static_cast<u16>(post_kept), static_cast<u16>(cell_kept), end};
    return 0;
}

int parse_pgc_pgmap(u16 offset, u32 base) {
    std::memset(pgc_pgmap, 0, sizeof pgc_pgmap);
    if (offset == 0) return 0;
    ByteReader in = window_at(base, offset);
    // A count byte of 0x83 means 3 programs. Seven bits can still say 127, so the limit of 99
    // keeps the loop inside pgc_pgmap.
    const u32 programs = std::min<u32>(pgc_gi.number_of_programs & kProgramCountMask, kMaxPrograms);
    for (u32 i = 0; i < programs; ++i) pgc_pgmap[i] = in.be8();
    if (!in.ok()) return malformed("program map", base, offset);
    return 0;
}

int parse_c_pbi(u16 offset, u32 base) {
    std::memset(c_pbi, 0, sizeof c_pbi);
    if (offset == 0) return 0;
    ByteReader in = window_at(base, offset);
    // number_of_cells is one byte, so i stays below 255, the size of c_pbi.
    for (u32 i = 0; i < pgc_gi.number_of_cells; ++i) {
        if (in.left() < kCellPlaybackBytes) return malformed("cell playback table", base, offset);
        C_PBI& cell = c_pbi[i];
        cell.category[0] = in.be8();
        cell.category[1] = in.be8();
        cell.still_time = in.be8();
        cell.cell_cmd = in.be8();
        cell.playback_time = in.be32();
        cell.first_vobu_start = in.be32();
        cell.first_ilvu_end = in.be32();
        cell.last_vobu_start = in.be32();
        cell.last_vobu_end = in.be32();
    }
    return in.ok() ? 0 : malformed("cell playback table", base, offset);
}

int parse_c_posit(u16 offset, u32 base) {
    std::memset(c_posi, 0, sizeof c_posi);
    if (offset == 0) return 0;
    ByteReader in = window_at(base, offset);
    for (u32 i = 0; i < pgc_gi.number_of_cells; ++i) {
        if (in.left() < kCellPositionBytes) return malformed("cell position table", base, offset);
        c_posi[i].vob_id = in.be16();
        in.skip(1);
        c_posi[i].cell_id = in.be8();
    }
    return in.ok() ? 0 : malformed("cell position table", base, offset);
}

// A few discs repeat their last cell; playing it twice shows as a stutter.
void drop_duplicate_last_cell() {
    const auto misauthored = EnvGet("MISAUTHORED");
    if (!misauthored || *misauthored != "16") return;
    const u32 cells = pgc_gi.number_of_cells;
    if (cells < 2) return;
    const C_POSI& last = c_posi[cells - 1];
    const C_POSI& before = c_posi[cells - 2];
    // Only the count drops; the records stay. If the fifth of 5 cells repeats the fourth, the
    // count becomes 4, and clear_dangling_numbers then clears a map entry of 5.
    if (last.vob_id == before.vob_id && last.cell_id == before.cell_id) --pgc_gi.number_of_cells;
}

// The callers index the cell and command tables with these numbers: one that
// names no loaded cell or command becomes 0 (none) here.
void clear_dangling_numbers() {
    const u32 cells = pgc_gi.number_of_cells;
    for (u8& entry : pgc_pgmap) {
        // Cell numbers are 1-based, so an entry equal to the count is valid, and 0 passes as none.
        if (entry <= cells) continue;
        AppLog("%s: program map entry %u past the %u cells, taken as none", kPgciLogPath, entry, cells);
        entry = 0;
    }
    for (u32 i = 0; i < cells; ++i) {
        if (c_pbi[i].cell_cmd <= pgc_cmdti.cell_count) continue;
        AppLog("%s: cell %u command %u past the %u cell commands, taken as none", kPgciLogPath, i + 1,
               c_pbi[i].cell_cmd, pgc_cmdti.cell_count);
        c_pbi[i].cell_cmd = 0;
    }
}
