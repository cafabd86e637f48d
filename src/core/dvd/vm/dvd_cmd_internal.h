// What the parts of the command interpreter share: the lookups in the loaded
// tables, each checked before it indexes, and the loading of a target PGC.
#pragma once

#include <span>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "util/byte_reader.h"
#include "util/types.h"

namespace dvd_cmd_detail {

inline constexpr const char* kSourcePath = "src/core/dvd/dvd_cmd";

// A command's eight bytes, and the six after its two type bytes that the
// branch operations take their operands from.
inline std::span<const u8> command_bytes(const u8* command) { return {command, kCommandBytes}; }
inline std::span<const u8> branch_bytes(const u8* branch) { return {branch, kCommandBytes - 2}; }

// Programs of the loaded PGC (the low 7 bits, at most the program map's room).
u32 number_of_programs();
// The entry cell of program pgn of the loaded PGC; 0 when there is none.
u16 entry_cell(u32 pgn);
// The program of the loaded PGC that holds cell `cell`.
u8 program_of_cell(u32 cell);
// The program to start loaded PGC pgcn at: chapter pttn's of VTS title
// vts_ttn when that chapter lies in this PGC, else the one holding `cell`.
u8 program_of_chapter_or_cell(u32 vts_ttn, u32 pttn, u16 pgcn, u32 cell);
// Random or shuffle play of the loaded PGC.
bool random_play();

struct Chapter {
    u16 pgcn;
    u8 pgn;
};
// Chapter pttn of VTS title vts_ttn of the loaded title set; false when the
// tables hold no such chapter.
bool vts_chapter(u32 vts_ttn, u32 pttn, Chapter* out);
// The first title (1-based) of title set vtsn with VTS title vts_ttn; 0 none.
u16 find_title(u32 vtsn, u32 vts_ttn);
// The title's search pointer, or null for a number outside the table.
const TT_SRP* title_srp(u32 ttn);
// PGCs of `domain` in the loaded tables (the menus' in language unit
// lang_index; the first-play domain has one when the disc has it).
u32 pgcs_of(u16 domain);

// In the title domain: SPRM 7 = the chapter of next_pgcn / next_pgn, and the
// sequential-title word of the time display.
void chapter_lookup();
// The sequential-title word from the playback type of title ttn.
void set_seq_title_word(u32 ttn);
void set_time_words(u32 title, u32 seq_title);

// Loading a PGC of `domain`: 0 loaded (*pgcn may have been replaced by the
// parental check), kNoTarget when the number lies outside the domain's table
// (nothing changed), otherwise the load's failure.
inline constexpr int kNoTarget = -1;
int load_pgc(u16 domain, u16* pgcn);
// The first-play PGC of the VMGI: 0, or kNoTarget when the disc has none.
int load_first_play();
// next_pgn = 1, next_cell its entry cell, and SPRM 6 with the chapter lookup
// in the title domain.
void start_pgc();
// Loads pgcn in the current domain and starts it: ok, 0x100 when the load
// failed, 0xFFFF when the PGC is not in the table.
u16 enter_pgc(u16 pgcn, u16 ok);

// Cancels an A-B repeat that has a point set (before a jump or call).
void cancel_ab_repeat();
// The line every operation without a defined target logs.
void log_path_error(int line);

}  // namespace dvd_cmd_detail
