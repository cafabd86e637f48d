// DVD menu buttons: the highlight of a VOBU's buttons, their selection and
// activation.
#pragma once

#include "util/types.h"

extern u8 button_num;     // 0-based index into the NAV pack's button table
extern u8 button_offset;  // table index of the first button of the group in use

// The presentation engine's status.
u32 enable_spu();
// 0 when only selected, 1 when an auto-action button's command ran.
int select_or_active_button();
void right_button();
void left_button();
void upper_button();
void lower_button();
void change_button_num(u32 n);
// The button command buffer, holding the activated button's command.
u8* activate_selected_button();
void forcedly_activate_button();
// No further highlight from this pack (a menu or a jump leaves its buttons):
// its button count in nvpck becomes 0.
void clear_button_count();
// A button whose command branches: the trick state is left, the reader and
// engine reset, and the pack's buttons done with before the command runs.
void prepare_button_branch();
void enter_key();
