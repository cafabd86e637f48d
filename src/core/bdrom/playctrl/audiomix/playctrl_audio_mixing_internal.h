// What the interactive-audio calls share: the presentation engine of the
// playback-control handle, the sound-id check and the selector's mixer input.
#pragma once

#include "os/os_types.h"
#include "pe/pe_app/pe_status.h"

// The handle's presentation engine; null (logged with `function`) when the
// playback-control engine or its presentation engine does not exist.
void* amPresentationEngine(const char* function);
// False (logged with `function`) for a sound id outside the effect slots.
bool amSoundIdValid(const char* function, i32 soundId);
// Logs `function`'s null-pointer line; -2.
int amNullPointer(const char* function);
// The mixer input of a selector; false (logged) when selector 1 names no
// effect slot.
bool amMixerInput(const char* function, u32 selector, i32 soundId, u32* input);
// The reservation of effect slots that every opener of a sound in slots 2
// to 9 takes part in: playback control's opens (the engine's button sounds)
// and the BD-J runtime's play services. A slot is taken only by the opener
// that set its bit, and only after reading it closed once the bit is held: a
// slot another opener found closed a moment earlier has either its bit still
// set or its sound open. The bit is given back once the open succeeded or
// failed.
bool amReserveSlot(u32 slot);  // false when another opener holds it
void amReleaseSlot(u32 slot);
// True when the mixer reports the slot closed (free).
bool amSlotClosed(void* pe, u32 slot);

// A mixer call's status as the interactive-audio result: 0 or -1.
inline int amResult(u32 peStatus) { return peStatus == PE_SUCCESS ? 0 : -1; }
