// Recording doubles of what the angle and secondary video changes call: the
// reader, stream control, the engine's queue and the neighbouring
// playlist-control and stream-change functions. Every call lands in one
// ordered log of readable lines ("DRStopAtPoint(1)", "Event(8,2)") with
// the PSR 14 value at the moment of the call where it matters; a script
// gives the answers a test needs.
#pragma once

#include <string>
#include <vector>

#include "core/bdrom/playctrl/engine/pbc_handle.h"

namespace angletest {

struct Script {
    tagPBC_STREAM_CONTEXT* current = nullptr;  // DRGetStatus item 2
    tagPBC_STREAM_CONTEXT* next = nullptr;     // DRGetStatus item 3
    int getStatus = 0;
    int dropped = -1;  // DRQueueControl operation 2: 0 a queued command was dropped, -1 none was queued
    int stopAtPoint = 0;
    u32 changePoint = 0;
    tagPBC_STREAM_CONTEXT* concerned = nullptr;
    u32 videoPts = 0;
    u32 trickFlag = 0;
    int playItem = 0;
    int linkTime = 0;
    int subPlayItem = 0;
    int configSecondaryVideo = 0;
    int startStopSecondary = 0;
};

void Reset();
Script& Scripted();

std::vector<std::string> Log();
// The log lines that start with `head`.
std::vector<std::string> Lines(const std::string& head);
// The index of the first line equal to `line` from `from` on, -1 if none.
int Find(const std::string& line, int from = 0);
// Whether `lines` appear in this order (not necessarily next to each other).
bool InOrder(const std::vector<std::string>& lines);

// abortPending as it was when ABORT_COMPLETE was posted, and whether the
// poster held abortSafe.
u32 AbortPendingAtPost();
bool AbortSafeHeldAtPost();

// The handle's event callback: "Event(code,value)".
void RecordEvent(void* context, u32 event, void* data);

}  // namespace angletest
