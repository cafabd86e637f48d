// What the navigator interface's files share: the source path their log
// lines carry, the not-running answer of the queries, the host report, and
// the count of callbacks under way that the teardown waits for.
#pragma once

#include <atomic>
#include <cstdint>

#include "util/types.h"

inline constexpr const char* kDvdAppFile = "src/core/dvd/dvd_app";

// True while the navigator runs; otherwise logs "<query>: dvd nav not running!".
bool DvdAppRunning(const char* query);
// Reports a status event to the host, logging a refused report with `line`.
void DvdAppReport(u32 type, uintptr_t p1, int line);

// A callback that got past the fKillNavTasks test may still post or take
// nvpck_sem; the teardown deletes neither until this count is back at 0.
extern std::atomic<u32> dvdCallbacksInFlight;
