// What the cell sequencing, the angle changes, the cell requests, A-B repeat
// and the time search share: the cell table's category bits read through
// checked cell numbers, the sector base and extent of the domain's VOB set,
// and the one way a cell request reaches the reader.
#pragma once

#include "core/dvd/navpack/parstask.h"
#include "util/types.h"

namespace nav_cell {

constexpr u32 kNone = 0xFFFFFFFF;                // ptt_v1, tt_v1, vts_tt_v1
constexpr u32 kNoAngleDestination = 0x7FFFFFFF;  // low 31 bits of an angle destination

// Cells of the loaded PGC (at most the table's room).
u32 cells();
// 1 <= cell <= cells().
bool valid_cell(u32 cell);

// Category bits of a valid cell: block mode (1 first, 3 last), angle block,
// interleaved, seamless playback, seamless angle change; VOBU still and
// access restriction from the second byte.
u8 block_mode(u32 cell);
bool in_block(u32 cell);
bool in_angle_block(u32 cell);
bool interleaved(u32 cell);
bool interleaved_angle_cell(u32 cell);
bool seamless_playback(u32 cell);
bool seamless_angle(u32 cell);
bool vobu_still(u32 cell);
bool restricted(u32 cell);
bool has_still_or_command(u32 cell);

// The first cell (category high nibble 5) of the angle block that holds
// `cell`, going back without leaving the block; 0 when there is none.
u32 angle_block_start(u32 cell);
// The cell of angle `angle` (1-9) of the angle block starting at `first`;
// 0 when the block has no such cell.
u32 angle_cell(u32 first, u32 angle);
// The first cell of the block that holds `cell`, going back to block mode 1
// but not below `floor`.
u32 block_start(u32 cell, u32 floor);

// Entry cell of program pgn of the loaded PGC; 0 none. Programs of the PGC.
u32 entry_cell(u32 pgn);
u32 programs();

// The sector base B of the current domain's VOB set (0 in first play and
// unknown domains).
u32 domain_base();

// A request in sectors relative to the VOB set; `cell` gives the VOBU-still
// word and the last-cell words.
struct Request {
    u32 mode;
    u32 cell;
    u32 first;
    u32 last;
    u32 position;
};
// The sectors first .. last (relative to the VOB set) lie inside the current
// domain's VOB set, and the domain has one.
bool inside_vob_set(u32 first, u32 last);
constexpr int kRefused = -1;
// Adds B, checks that every sector lies inside the domain's VOB set (a request
// that does not is logged and refused with kRefused), applies the two known
// end-address corrections when `corrections` is set, runs is_last_cell and
// calls DRPlay; a failing DRPlay is logged. Its result, or kRefused.
int send_request(const Request& request, bool corrections);
// The cell's own request: first VOBU start, last VOBU end, position as given.
Request cell_request(u32 mode, u32 cell, u32 position);

// `position` moved by a non-seamless angle destination (bit 31 backwards, low
// 31 bits the distance); unchanged and false when the destination is none.
bool move_by_destination(u32 position, u32 destination, u32* moved);
// `position` clamped to the cell's first VOBU start .. last VOBU start.
u32 clamp_to_cell(u32 cell, u32 position);

// The first chapter of the loaded title set's chapter table (VTS titles in
// order) that starts program pgn of PGC pgcn; false when none does.
bool chapter_of(u32 pgcn, u32 pgn, u32* vts_ttn, u32* pttn);

// A copy of the NAV pack being presented, taken under its lock.
NVPCK nav_pack();

// Status event {type, p1} logged on failure with `file` and `line`.
void report(u32 type, u32 p1, const char* file, int line);

}  // namespace nav_cell
