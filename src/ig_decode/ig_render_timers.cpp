// The callbacks of the three timers that the renderer arms: button
// animation, the user-selection time-out and the activated button's
// animation. Nothing arms them until compositions are presented, so each
// has nothing to do yet.
#include "ig_decode/ig_info.h"

u32 IGOnAnimation(void*) { return 0; }
u32 IGOnUserSelectionTimeout(void*) { return 0; }
u32 IGAnimateAndProcessCommands(void*) { return 0; }
