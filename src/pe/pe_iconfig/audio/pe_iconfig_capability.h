// What the audio outputs can carry, as the engine object reports it to the
// host: a fixed set of formats every player decodes, plus the ones the
// platform's outputs add.
#pragma once

#include "util/types.h"

// Bits of the capability word.
enum : u32 {
    PE_AUDIO_CAPABILITY_BASE = 0x7F,      // always present
    PE_AUDIO_CAPABILITY_EXTRA_A = 0x100,  // the platform's bit 0x40
    PE_AUDIO_CAPABILITY_EXTRA_B = 0x200,  // the platform's bit 0x20 or 0x04
};

// The platform's capability bits that are read.
enum : u32 {
    PE_PLATFORM_AUDIO_CAPABILITY_A = 0x40,
    PE_PLATFORM_AUDIO_CAPABILITY_B = 0x20,
    PE_PLATFORM_AUDIO_CAPABILITY_C = 0x04,
};

extern "C" {

// 0; PE_INVALID_HANDLE for a null PE handle, PE_NULL_POINTER for a null out.
u32 PEiConfigureGetAudioCapability(void* pe, u32* capability);
// The same answer as PEiConfigureGetAudioCapability.
u32 PEiConfigureGetSurroundCapability(void* pe, u32* capability);

}  // extern "C"
