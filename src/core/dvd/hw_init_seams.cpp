// The decoder set-up comes with the DVD playback work.
#include "core/dvd/hw_init.h"
#include "util/not_built.h"

void change_video_mode() { NotBuiltYet("change_video_mode", 0); }
