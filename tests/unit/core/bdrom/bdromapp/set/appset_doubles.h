// The settings-and-queries tests' stand-ins for what the BD-ROM application
// asks: the module manager's configuration calls and queries, playback
// control's stereoscopic switches and the index check. Each forwards to the
// engine until a test gives it an answer; every call is noted, so a test can
// tell which calls were made, with which value, and which were not.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "util/types.h"

namespace appsettest {

// The answer of a stand-in, from its one word argument (0 for a call that
// takes none).
using Answer = std::function<i64(u32 argument)>;

// Back to forwarding everything, with no calls noted.
void Reset();
// From now on `name` answers `answer` instead of forwarding.
void Script(const std::string& name, Answer answer);
inline void Script(const std::string& name, i64 value) {
    Script(name, [value](u32) { return value; });
}
// MPLSGetPlayItem answers `item` (null: -1) for every play item once
// "MPLSGetPlayItem" is scripted to 0; the item stays the caller's.
void ScriptPlayItem(tagPLAYITEM_db* item);
// The calls made, "<name>(<argument in hex>)" or "<name>()", in order.
std::vector<std::string> Calls();
// Only those of `name`.
std::vector<std::string> CallsOf(const std::string& name);

}  // namespace appsettest
