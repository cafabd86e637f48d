// Recording doubles of the calls playlist start, stop and completion make:
// the reader, stream control, the output configuration, the host's status
// events, the clip-information loads, the engine's queue and the
// neighbouring playlist-control functions. Every call lands in one ordered
// log of readable lines ("DRStop", "ClpInfoMgrLoad(31)", "Event(38,126480)")
// so that a test can check what happened and in which order; scripted
// answers stand in where a test needs another outcome.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"

namespace plstart {

struct Script {
    // The library's clip-information loader runs unless this answers nonzero.
    std::function<int(u32 clip)> clipLoad;
    int configVideo = 0;
    int ssOutputMode = 0;
    u32 popupOn = 0;
    int igCommand = 0;
    u32 ssModeStatus = 0;
    u8 ssMode = 0;
    u32 ssConfiguration = 0;
    int queueControl = 0;
    int engineSend = 0;
    u8 offsetId = 255;
    int offsetIdGet = 0;
    int offsetIdSet = 0;
    u8 applicationType = 1;
    // The mark index of (item, time, mask); by default the item's number.
    std::function<i32(u16 item, u32 time, u8 mask)> markIndex;
    int playListTime = 0;
    u32 playListTimeValue = 0;
    // Applied to a copy of each play item the database hands out.
    std::function<void(u16 n, tagPLAYITEM_db& item)> patchPlayItem;
    // When set, the play-item lookup fails.
    bool playItemFails = false;
    // When above 0, the database claims this many sub paths, each an empty
    // one, and every sub-path lookup is logged "MPLSGetSubPath(n)".
    u32 subPaths = 0;
};

// Back to the default script and an empty log.
void Reset();
Script& Scripted();

std::vector<std::string> Log();
// The log lines that start with `head`.
std::vector<std::string> Lines(const std::string& head);
// The index of the first line equal to `line` (from `from` on), -1 if none.
int Find(const std::string& line, int from = 0);

// What the doubles saw at the moment of a call.
u32 AbortPendingAtDRStop();
bool AbortSafeHeldAtPost();
std::vector<tag_PE_SS_CONFIG> SSConfigurations();

// The event callback for the handle: "Event(code,value)", the value being
// what the data points to (a byte for event 16), "-" for no data; with the
// PSRs 5, 7 and 8 as they are when the event is raised.
void RecordEvent(void* context, u32 event, void* data);
struct EventSeen {
    u32 event;
    bool hasData;
    u32 value;
    u32 psr5, psr7, psr8;
};
std::vector<EventSeen> Events();

}  // namespace plstart
