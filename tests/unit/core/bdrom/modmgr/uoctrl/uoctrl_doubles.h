// Recording stand-ins for what user-operation control asks of playback
// control, the playlist database and the BD-J module, in the plain test
// binary. Each call is noted as "<Name> <args...>", prefixed "sem:" while the
// caller holds the playback-control semaphore; the semaphore itself is noted
// as "take" and "give". Queries are named "Get...": Commands() leaves them
// out. The answers come from Answers(), which every Reset() restores.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "util/types.h"

namespace uodoubles {

// The BD-J handle the doubles expect the notices on.
inline constexpr int kBDJHandle = 7;

struct Player {
    int maskResult = 0;
    u64 mask = 0;
    u16 entryMarks = 10;
    u32 durationTicks = 45000u * 600;  // ten minutes
    u8 applicationType = 1;            // a movie
    u32 repeatMode = 0;
    u32 pointWritten = 42;                          // what the point operations write out
    std::map<u32, u32> psr;                         // a PSR not listed fails to read
    std::map<u16, tagPLAYITEM_db> playItems;        // by play item id
    std::map<u16, tagPLAYLISTMARK_ENTRY_db> marks;  // entry marks by index
};

Player& Answers();
void Reset();
// The stand-in of this call name (e.g. "LinkMark") answers -1 from now on.
void Fail(const std::string& name);

std::vector<std::string> Calls();
std::vector<std::string> Commands();
// Takes minus gives so far.
int SemaphoreDepth();

}  // namespace uodoubles
