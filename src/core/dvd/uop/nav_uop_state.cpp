/*
 * Defines, with starting values, the globals the user-operation handlers keep between messages.
 */
#include "core/dvd/uop/nav_uop.h"

u8 prev_apstb = 0xFF;
u32 resume_prev_state = 0;
u8 tmp_disc_type = 0;
u8 stepDir = 0;
u8 zoom_cursor_flg = 0;
u8 pre_menu_next_pgn = 0;
