// The per-VOBU step comes with the DVD playback work; parse_nvpck is built in
// parstask_parse.cpp.
#include "core/dvd/parstask.h"
#include "util/not_built.h"

int proc_nvpck() { return NotBuiltYet("proc_nvpck", 0); }
