// The callbacks of the two timers that the renderer arms for animation:
// button animation and the activated button's animation. Nothing arms them
// until compositions are presented, so each has nothing to do yet.
#include "ig_decode/ig_info.h"

u32 IGOnAnimation(void*) { return 0; }
u32 IGAnimateAndProcessCommands(void*) { return 0; }
