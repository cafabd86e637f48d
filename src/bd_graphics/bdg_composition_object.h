// The composition object that the PG and IG decoders share: (part of) an
// object placed on the plane, in a window.
#pragma once

#include "util/types.h"

struct tag_CompositionObject {
    u16 objectId;
    u8 windowId;
    u8 cropped : 1;
    u8 forced : 1;
    u16 x;
    u16 y;
    u16 cropX;
    u16 cropY;
    u16 cropWidth;
    u16 cropHeight;
};
