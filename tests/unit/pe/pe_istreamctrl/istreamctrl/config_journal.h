// The output configuration's entry points that stream control calls, seen on
// their way through the test binary (config_journal.cpp defines them first for
// the dynamic linker and passes every call on): mute and un-mute reasons,
// plane visibility, and an injectable refusal of graphics memory.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

namespace config_journal {

// Starts recording: "+<reasons>" for a mute, "-<reasons>" for an un-mute,
// "plane<window>=<visible>" for a plane visibility change.
void Start();
// Stops recording and hands over what was recorded.
std::vector<std::string> Stop();

// While set, PEiConfigureAllocateGraphicsMemory refuses without asking the
// configuration.
void RefuseGraphicsMemory(bool refuse);

}  // namespace config_journal
