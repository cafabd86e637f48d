// A stand-in for the playback engine in this binary: PbcEngineCreate and
// PbcEngineDelete succeed without a task, and every command posted through
// PbcEngineProcessCmd is recorded and answered by the test's handler, so the
// interface's own work (creation, the command table, the special wrappers)
// is seen on its own. The interposers are in engine_double.cpp.
#pragma once

#include <functional>
#include <vector>

#include "core/bdrom/playctrl/engine/pbc_commands.h"

namespace engine_double {

struct Posted {
    u32 code;
    PbcParam p1, p2, p3;
    bool wait;
    bool operator==(const Posted&) const = default;
};

// Back to the start: no commands recorded, every command answered 0, the
// next create succeeds.
void Reset();
// Answers each posted command; the default answers 0.
void SetHandler(std::function<int(const Posted&)> handler);
// The next PbcEngineCreate fails.
void FailNextCreate();
std::vector<Posted> TakePosted();
// PbcEngineCreate and PbcEngineDelete calls since Reset.
int Creates();
int Deletes();

}  // namespace engine_double
