// The module manager query tests' stand-ins for the few calls whose answers
// no register file or loaded database decides: the IG decoder's user
// interface model, the BD-J module's disc-unbound answer and the clip's
// application type. Each forwards to the engine until a test scripts it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/types.h"

namespace queriestest {

struct Script {
    // PEiStreamCtrlGetIGUserInterfaceModel: its result and the model it writes.
    std::optional<u32> igModelResult;
    u32 igModel = 0;
    // BDJ_IsDiscUnboundApp: its result and the flag it writes.
    std::optional<int> unboundResult;
    u32 unbound = 0;
    // A value the task stores in disc_unbound_app while the module answers.
    std::optional<u32> taskStoresDuringCall;
    // PlayCtrlGetCurrentApplicationType.
    std::optional<u8> applicationType;
};

// Back to forwarding everything, with no calls noted.
void Reset();
Script& Scripted();
// The scripted calls made, "<name>(<BD-J handle or engine pointer>)", in
// order.
std::vector<std::string> Calls();

}  // namespace queriestest
