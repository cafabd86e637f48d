// The key handlers come with the DVD playback work; uop_prohibited_msg is
// built in nav_prohibited.cpp.
#include "core/dvd/nav_keys.h"
#include "util/not_built.h"

void pause_key() { NotBuiltYet("pause_key", 0); }
void still_off_key() { NotBuiltYet("still_off_key", 0); }
int check_for_repeat() { return NotBuiltYet("check_for_repeat", 0); }
void rsm_from_zoom() { NotBuiltYet("rsm_from_zoom", 0); }
