// The playback-control callback tests' stand-ins for the calls it makes
// outside the BD-J module and the host's status events: the HDMV module,
// stream control and output configuration, the activation completion and
// the title query. Each call is noted in order; results are the test's.
#pragma once

#include <string>
#include <vector>

#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "util/types.h"

namespace pbcevt {

struct Answers {
    u32 hdmvState = 1;  // HdmvModGetState
    int playbackComplete = 0;
    int navTimerExpire = 0;
    int alloc = 0;  // HdmvModAllocBobjBuffer: non-zero refuses (no buffer)
    int processBobj = 0;
    int streamStop = 0;  // PEiStreamCtrlStop
    u32 title = 1;       // ModMgrGetTitle (PSR 4)
};

// A button program as the HDMV module received it.
struct Program {
    std::vector<tagMVOBJ_NAV_COMMAND> commands;  // copied at the call; empty without a buffer
    bool hadBuffer = false;
    u32 count = 0;
    u32 sound = 0;
    void* activation = nullptr;
};

// Forgets the calls and sets the answers; `pe` is the handle the calls are
// expected to name ("pe" in the notes, anything else "other").
void Reset(const Answers& answers, void* pe);
Answers& Current();

// "HdmvModPlaybackComplete()", "PEiStreamCtrlStop(pe, 0)",
// "PEiConfigureSetVideoPlaneVisible(pe, 1, 0)", "HdmvModProcessBobj",
// "HdmvModFreeBobjBuffer", "PlayCtrlActivateButtonComplete", ... (queries
// of the HDMV module's and the title state are not noted).
std::vector<std::string> Calls();
std::vector<Program> Programs();
std::vector<void*> Completed();  // PlayCtrlActivateButtonComplete's arguments, in order
// Buffers handed out and not given back through HdmvModFreeBobjBuffer, less
// those a successful HdmvModProcessBobj took.
int BuffersOutstanding();

}  // namespace pbcevt
