// Deadlines on the 25 ms command timer's counter. The counter goes from
// 0xFFFFFFFE straight to 0 and 0xFFFFFFFF marks a disarmed deadline, so a
// deadline that would land on or past the wrap is moved two further on: it
// never reads as disarmed and never as a value the counter just left.
#pragma once

#include "core/dvd/trickmode.h"
#include "util/types.h"

inline u32 nav_deadline_in(u32 ticks) {
    constexpr u64 kLastCount = 0xFFFFFFFE;
    u64 at = static_cast<u64>(nav_timer_counter.load()) + ticks;
    if (at > kLastCount) at += 2;
    return static_cast<u32>(at);
}

// The command timer ticks every 25 ms; presentation times run at 90 kHz.
constexpr u32 kPtsPerTick = 2250;
