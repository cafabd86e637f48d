// What the medium's files share: the name its log lines carry and the status
// event path.
#pragma once

#include <cstdint>

#include "util/types.h"

namespace medium {

inline constexpr const char* kFile = "src/core/metanav/medium";

// The empty notice is how a medium object ends its USB task; when that task
// had already ended (the host sent one, or a receive failed), the notice is
// still queued and would end the next object's task at once. Called before a
// USB task is started: drops every queued empty notice and puts the others
// back in their order.
void DropLeftoverEmptyNotices();

}  // namespace medium
