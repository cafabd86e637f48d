// Sub-picture state of the output configuration, and showing and hiding
// subtitles through whichever decoder stream control made for the current
// stream type: what the engine object asks before it zooms or changes the
// video output format.
#pragma once

#include "util/types.h"

// Bits of the sub-picture state word.
enum : u32 {
    PE_SUBPIC_STATE_VALID = 0x1,        // always set when the state could be read
    PE_SUBPIC_STATE_SHOWN = 0x4,        // the sub-picture is shown
    PE_SUBPIC_STATE_HIGHLIGHT = 0x8,    // a button highlight is active
    PE_SUBPIC_STATE_FORCED_OFF = 0x10,  // forced sub-pictures are switched off
};

extern "C" {

// PE_INVALID_HANDLE, PE_NULL_POINTER, PE_FAILURE when the sub-picture decoder
// cannot tell; state 0 with success while no stream control exists.
u32 PEiConfigureGetSubPicState(void* pe, u32* state);

// 0 when the decoder did it; PE_INVALID_HANDLE for a null PE handle;
// PE_INVALID_STATE without stream control, for a stream type no decoder
// serves, and on BDAV while its graphics decoder is not running;
// PE_FAILURE when the decoder refused.
u32 PEiConfigureShowSubPic(void* pe);
u32 PEiConfigureHideSubPic(void* pe);

}  // extern "C"
