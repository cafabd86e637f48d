// What the engine object's own files share: the source path its log lines
// name, the status-event record it sends, and its requests to the power device.
#pragma once

#include <cstdint>

#include "power/power_device.h"
#include "usrapi/usrapi.h"
#include "util/types.h"

inline constexpr const char* kMetaNavLogPath = "src/core/metanav/metanav";

// UsrEventHandler's result: 0 when the registry took the event.
inline i32 MetaNavSendStatus(u32 type, uintptr_t p1 = 0, uintptr_t p2 = 0) {
    ZEBU_STATUS_EVENT event{type, p1, p2, 0};
    return UsrEventHandler(&event);
}

// One request to the power device (the engine's descriptor `fd`); -1 without it.
int MetaNavPowerRequest(int fd, PowerRequest& record);
