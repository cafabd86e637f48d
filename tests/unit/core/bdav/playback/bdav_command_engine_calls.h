// The engine and reader calls of the BDAV manager and commands that
// bdav_engine_calls.h does not cover: stops, flushes, resumes, rates, the
// engine's state, the sub-picture and video-plane switches, and the event
// registrations. Each call is kept in order and answered 0 unless a test sets
// an answer; the registered callbacks are kept so a test can raise events.
// The doubles are in bdav_command_engine_calls.cpp and serve the whole binary.
#pragma once

#include <string>
#include <vector>

#include "bdav_engine_calls.h"
#include "dr/dr_base/dr.h"
#include "util/types.h"

namespace bdavhost {

using bdavcalls::Call;

// Clears the calls and answers; the engine is stopped (state 0) at normal
// forward rate.
void Reset();
std::vector<Call> Calls();
std::vector<std::string> Names();
std::vector<Call> Named(const std::string& name);
// Every later call of that name answers `result`.
void Answer(const std::string& name, i32 result);
// What PEiStreamCtrlGetState reports.
void SetEngineState(i32 state);
bool Registered();
u32 RaiseDR(_tagDR_EVENT_CODE code, void* data);

}  // namespace bdavhost
