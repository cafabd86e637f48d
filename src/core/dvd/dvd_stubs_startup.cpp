// Placeholders of the start-up module until its real definitions land.
#include "core/dvd/nav_startup.h"
#include "util/not_built.h"

// Start-up calls answer with fixed fallbacks, and the disc identifier stays zeroed. Locations
// passed in are neither applied nor saved.
u8 nav_disc_id[kNavDiscIdBytes];

// The cast makes the deduced template type u8, since a bare 255 would be int.
u8 init_nav() { return NotBuiltYet("init_nav", static_cast<u8>(255)); }
void set_location(tagNAV_DVD_LOCATION*) { NotBuiltYet("set_location", 0); }
void save_location_file(const tagNAV_DVD_LOCATION*) { NotBuiltYet("save_location_file", 0); }
void play_location(tagNAV_DVD_LOCATION*) { NotBuiltYet("play_location", 0); }
int normalize() { return NotBuiltYet("normalize", 1); }
void clear_nav_state() { NotBuiltYet("clear_nav_state", 0); }
void logo_display() { NotBuiltYet("logo_display", 0); }
