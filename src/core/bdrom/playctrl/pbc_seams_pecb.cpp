// Not built yet: interactive-graphics control's restore of the stereoscopic
// settings after a pop-up, which the presentation-engine callback calls.
// The stub logs "<name>: not built yet" and answers its failure; the module
// that builds it deletes it here (and this file with it).
#include "core/bdrom/playctrl/pbc_ig.h"
#include "util/not_built.h"

int PbcIGPopUpRestoreSSSettings(tagPBC_HANDLE*) { return NotBuiltYet("PbcIGPopUpRestoreSSSettings", -1); }
