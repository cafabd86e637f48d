// Inspection of the stand-in's closed captions on the analog outputs'
// vertical blanking interval, for tests. Not part of the platform contract.
// Both switches start off at every bdvd_init and need no bdvd_init to be set.
#pragma once

#include "decoder/bdvd_vbi.h"

namespace standin::vbi {

struct Captions {
    bool enabled = false;  // extracted from the primary video
    bool muted = false;    // held back from the outputs
    u32 enable_calls = 0;
    u32 mute_calls = 0;
};
Captions State();

}  // namespace standin::vbi
