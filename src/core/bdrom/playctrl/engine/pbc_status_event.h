// A status event playback control sends to the host (the video set-up, the
// waits around clip loading, the secondary streams' availability). Its
// delivery result is not examined.
#pragma once

#include <cstdint>

#include "usrapi/usrapi.h"

inline constexpr u32 kPbcStatusVideoSetup = 58;
// Loading of clip data starts and ends (the host shows a wait).
inline constexpr u32 kPbcStatusLoadingStart = 15;
inline constexpr u32 kPbcStatusLoadingEnd = 16;

inline void PbcSendStatusEvent(u32 type, uintptr_t p1 = 0) {
    ZEBU_STATUS_EVENT event{type, p1, 0, 0};
    (void)UsrEventHandler(&event);
}
