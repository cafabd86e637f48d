// The reader's queue status and the engine's decode-done request as the
// navigation task sees them: scripted by a test, passed on to the library
// otherwise (interposers in reader_status_doubles.cpp).
#pragma once

#include <cstdint>

#include "util/types.h"

namespace reader_status {

// DRGetStatus(DR_STAT_QUEUES) answers 0 with `bits` until Clear.
void ScriptQueueBits(uintptr_t bits);
// The number of PEiStreamCtrlRequestDecodeDoneEvent calls since Script/Clear;
// while scripted they answer 0 without reaching the engine.
u32 DecodeDoneRequests();
void Clear();

}  // namespace reader_status
