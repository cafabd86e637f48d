// The callback of the user-selection time-out's timer. Nothing arms it
// until compositions are presented, so it has nothing to do yet.
#include "ig_decode/ig_info.h"

u32 IGOnUserSelectionTimeout(void*) { return 0; }
