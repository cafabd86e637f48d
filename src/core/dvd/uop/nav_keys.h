// The key handlers of the navigation task (pause, still off, leaving zoom)
// and the prohibited-operation report.
#pragma once

#include "util/types.h"

void pause_key();
void still_off_key();
// 1 when it restarted a chapter or a title.
int check_for_repeat();
void rsm_from_zoom();
// Status event {0, p}.
void uop_prohibited_msg(u32 p);
