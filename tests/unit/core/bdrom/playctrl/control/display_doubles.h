// Stand-ins for the output configuration's display queries and stream
// control's interactive-graphics queries, so that a test chooses the TV
// (its 3D capability bits and maximum width) and the menu shown without a
// presentation engine. While a script is set each answers its value (a
// failure answer is scriptable too); with none they are the library's own,
// for the other tests of this binary.
#pragma once

#include "os/os_types.h"

namespace display_doubles {

struct Script {
    u32 capabilityStatus = 0;  // 0 success
    u32 capability = 0;
    u32 sizeStatus = 0;
    u32 maxHorizontalSize = 0;
    u32 modelStatus = 0;
    u32 model = 0;  // 1 a pop-up menu
    u32 popupOn = 0;
};

void Set(const Script& script);
// Back to the library's functions.
void Clear();

}  // namespace display_doubles
