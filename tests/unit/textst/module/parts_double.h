// Stand-ins for the decoder and the presentation controller, so that the
// module's own work (states, preload, loading, dialog search, timing and
// the order of its steps) is seen call by call without their tasks. Each
// call is journalled by name with its arguments; a chosen call can be made
// to fail.
#pragma once

#include <string>
#include <vector>

#include "textst/textst_info.h"

namespace parts_double {

// "DecoderStart(3,4294967295)", "Erase(1)", "Release(shown)", ...
std::vector<std::string>& Journal();
// The calls of the journal whose name starts with `prefix`.
std::vector<std::string> Calls(const std::string& prefix);
// `name` (as journalled, without arguments) answers `result` from now on.
void Fail(const std::string& name, int result = -1);
// Empties the journal and makes every call succeed.
void Reset();
// Compositions released so far, and how many times each.
int ReleasedTimes(const tag_TextSTCompInfo* comp);

}  // namespace parts_double
