// The host's word for HD DVD time maps: loads a TMAP file into the engine's
// time-map store and prints what the store holds of it.
#pragma once

#include <optional>
#include <string>

#include "util/types.h"

// "tmap FILE [TIME]": the store is created when absent and keeps what it
// loaded until the host ends. Prints the layout, the search pointers and their
// entry counts and, for TIME (in the map's ticks), the entry holding it with
// its start and end packs and bit rate. False when the store refused the file
// or the time.
bool HostTmap(const std::string& path, std::optional<u32> time);
