// The BDAV application's services that other subsystems call.
#pragma once

#include "pe/pe_consumer/pe_types.h"

extern "C" {

// Stores the channel layout with the current audio stream of the playing
// BDAV clip. 0, or -1 (logged) while the application does not run or the
// clip, its streams or the current audio stream cannot be found.
int BDAVAppSetPrimaryAudioAttributes(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels);

}  // extern "C"
