// What the renderer's files share: the check of a DirectFB result and the
// making of the box's fonts.
#pragma once

#include <directfb.h>

#include "util/dfb_check.h"
#include "util/types.h"

namespace extst_render {

// A failed DirectFB call is logged with its text and DirectFB's reason and
// gives false; the drawing goes on with its next step, as a failure never
// ends the process.
#define EXTST_DFB(call) DFB_CHECKED("src/externalst/Source/ExternalST_render", call)

// A font of the player's font folder, the path joined to the platform
// root. Null, with the failed call logged, when it cannot be made.
IDirectFBFont* MakeFont(IDirectFB* dfb, const char* playerPath, DFBFontDescription description);

// The description of every font the engine makes: height 55 and width 40
// (unused unless the flags ask for it), the platform's attribute bits mapped.
DFBFontDescription Description(u32 flags, u32 platformAttributes);

}  // namespace extst_render
