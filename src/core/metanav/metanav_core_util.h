// What the engine object's own files share: the source path its log lines
// name, and the status-event record it sends.
#pragma once

#include <cstdint>

#include "usrapi/usrapi.h"
#include "util/types.h"

inline constexpr const char* kMetaNavLogPath = "src/core/metanav/metanav";

// UsrEventHandler's result: 0 when the registry took the event.
inline i32 MetaNavSendStatus(u32 type, uintptr_t p1 = 0, uintptr_t p2 = 0) {
    ZEBU_STATUS_EVENT event{type, p1, p2, 0};
    return UsrEventHandler(&event);
}
