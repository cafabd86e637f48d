// The event manager tests' stand-ins for what the event manager calls:
// user-operation control, the module manager's user operations and queries,
// the playback-control semaphore, time-out, mask and rate, the BD-J module's
// key calls and the host's status events. With `realUOCtrl` the UOCtrl*
// calls go to user-operation control itself, and the playback-control calls
// and BD-J notices it makes are the ones stood in for. Each call is noted in order as
// text ("UOCtrlChapterSearch(3)"), marked "[held]" when made while the
// playback-control semaphore was taken; results and query answers are the
// test's.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "util/types.h"

namespace evdoubles {

using StatusEvent = std::array<uintptr_t, 4>;  // type, p1, p2, p3

struct World {
    // Results of operations by function name; 0 when not named.
    std::map<std::string, i32> results;
    bool realUOCtrl = false;
    // What user-operation control reads of playback control.
    u16 entryMarks = 9;
    u8 applicationType = 1;
    u32 pbcRepeatMode = 0;
    // Queries.
    u32 playState = 2;
    u32 repeatMode = 0;
    u32 buttonSelected = 0;
    u32 title = 1;
    u32 popupOn = 0;
    u32 topMenu = 0;
    i32 playRate = 1000;
    u64 uopMask = 0;
    int maskResult = 0;
    // What the point operations store.
    u32 point = 0;
    // The BD-J application's key-interest table and its read's result.
    u32 keyInterest = 0;
    int keyInterestResult = 0;
    // The host interface's answers.
    i32 statusResult = 0;
    i32 prohibitedResult = 0;
};

// Puts the world back to the defaults above and clears the notes.
void Reset();
World& Set();

std::vector<std::string> Calls();
// The calls except the semaphore, time-out, query and BD-J key-table reads:
// the operations.
std::vector<std::string> Operations();
std::vector<StatusEvent> StatusEvents();
int SemaphoreDepth();

}  // namespace evdoubles
