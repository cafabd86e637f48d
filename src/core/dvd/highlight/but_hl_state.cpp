/*
 * Defines the button in use and its group's table offset, both zero-based.
 */
#include "core/dvd/highlight/but_hl.h"

u8 button_num = 0;
u8 button_offset = 0;
