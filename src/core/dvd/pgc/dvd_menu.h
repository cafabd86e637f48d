// Entry into the two menu domains: the VMG menu (title menu) and a title
// set's menus, in the language unit that matches the menu language.
#pragma once

#include "util/types.h"

// Menu ids of a VTS menu call.
constexpr u8 kMenuRoot = 3;
constexpr u8 kMenuSubpicture = 4;
constexpr u8 kMenuAudio = 5;
constexpr u8 kMenuAngle = 6;
constexpr u8 kMenuChapter = 7;

// 0 loaded; kMenuNoTarget when the language unit holds no such menu or PGC
// (nothing loaded, the domain unchanged); otherwise the load failed.
constexpr int kMenuNoTarget = -1;
int dvd_vts_menu(u8 menu, u8 vtsn, u16 vts_ttn, u16 pgcn);
int dvd_title_menu(u16* pgcn);
