#include "core/dvd/pgc/pgc_play.h"

u8 next_pgn_v1 = 0;
u16 old_cell = 0;
u32 ptt_v1 = 0xFFFFFFFF;
u32 vts_tt_v1 = 0xFFFFFFFF;
u32 tt_v1 = 0xFFFFFFFF;
u16 last_vobu_c_idn = 0;
u16 last_vobu_vob_idn = 0;
