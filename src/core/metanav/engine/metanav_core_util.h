// What the engine object's own files share: the source path its log lines
// name and its requests to the power device.
#pragma once

#include <cstdint>

#include "power/power_device.h"
#include "usrapi/usrapi.h"
#include "util/types.h"

inline constexpr const char* kMetaNavLogPath = "src/core/metanav/metanav";

// One request to the power device (the engine's descriptor `fd`); -1 without it.
int MetaNavPowerRequest(int fd, PowerRequest& record);
