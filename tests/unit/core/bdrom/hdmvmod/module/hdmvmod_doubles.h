// The HDMV module tests' stand-ins for the playback-control calls the module
// and its programs make. The threads binary interposes them
// (hdmvmod_doubles_threads_test.cpp, named so that it joins that binary):
// each call is noted in order, with whether the playback-control semaphore
// was held, and then forwarded to playback control (tests over the real
// engine) or answered 0 (tests with a register file only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe/pe_app/pe_events.h"
#include "util/types.h"

namespace hdmvdoubles {

struct Step {
    std::string call;  // "sound", "complete", "stop", "event"
    uintptr_t value;   // the sound id, the activation, the event code
    u32 parameter;     // the event's parameter
    bool semaphoreHeld;
};

void Reset(bool forward);
std::vector<Step> Steps();
std::vector<Step> StepsOf(const std::string& call);
void Note(const std::string& call, uintptr_t value, u32 parameter = 0);
void ClearSteps();

// A round trip through the module's queue without a program: an activation
// completion that the doubles answer themselves. Returns once everything
// posted before it has been handled; its own step is not kept.
void Sync();

// An activation that the doubles complete themselves, never the decoder:
// for button programs the test makes up.
void* LocalActivation();

// While closed, PlayCtrlWaitForSound holds its caller (waiting through the
// OS layer) until it opens.
void CloseSoundGate();
void OpenSoundGate();
bool SoundGateHolds();  // a caller is held

// Called on the engine's thread for every PLAYCTRL_EVENT_PROCESS_BOBJ, with
// the decoder's record, before the listener the engine was created with.
using BobjTap = void (*)(const tagPE_EVENT_IG_BUTTON_ACTIVATED* record);
void SetBobjTap(BobjTap tap);

}  // namespace hdmvdoubles
