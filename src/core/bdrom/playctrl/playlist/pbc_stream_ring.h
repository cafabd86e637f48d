// The four rings of six stream contexts, one per reader stream and input. A
// context handed to the reader and the presentation engine stays valid until
// its slot comes round again six fills later.
#pragma once

#include "core/bdrom/playctrl/engine/pbc_handle.h"

// The context at the ring's current index.
tagPBC_STREAM_CONTEXT* PbcRingCurrent(tagPBC_HANDLE* handle, u32 ring);
// Moves the ring on by one and links the context it leaves to the new one,
// which it returns.
tagPBC_STREAM_CONTEXT* PbcRingAdvance(tagPBC_HANDLE* handle, u32 ring);
// Every field zero: the start of every fill.
void PbcClearContext(tagPBC_STREAM_CONTEXT* context);
