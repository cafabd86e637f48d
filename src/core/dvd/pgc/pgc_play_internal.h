// What the parts of the program chain player share: its log path, the
// checked entry cells of the loaded PGC, the title lookups of a PGC, and the
// steps several entries end with.
#pragma once

#include "usrapi/usrapi.h"
#include "util/types.h"

namespace pgc_play_detail {

inline constexpr const char* kSourcePath = "src/core/dvd/pgc_play";

// A status event of the player; a failed send is logged with `line`.
void report(u32 type, uintptr_t p1, int line);

// Titles of the disc (the search-pointer table's count, at most its room).
u32 disc_titles();
// The entry cell of program pgn of the loaded PGC when it is a cell of the
// PGC (1..number of cells), else 0: a map entry 0 or beyond the cells never
// becomes a cell to play.
u16 playable_entry_cell(u32 pgn);
bool cell_in_pgc(u32 cell);
bool at_last_cell();
bool has_post_or_cell_commands();

// The VTS title number that the search pointer of title-domain PGC pgcn
// names (0 read as 1); 0 for a PGC outside the table.
u32 vts_ttn_of_pgc(u16 pgcn);
// The disc title of the loaded title set with that VTS title number; 0 when
// none has it (or outside the title domain).
u16 title_of_pgc(u16 pgcn);

// Result 0x200, a previous PGC loaded: its pre-commands next, but a disc
// without a first-play PGC stops there with every user operation allowed.
void start_loaded_pgc();
// A title or PGC that could not be entered stops playback; it is a disc error
// unless the parental check refused it or the read was aborted (255).
void stop_after_failed_load(int result);
// Before a search or the next title replaces what plays: the next command
// waits, and the reader and decoder path are reset.
void prepare_jump();

}  // namespace pgc_play_detail
