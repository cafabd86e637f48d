// Recording stand-ins for everything title switching calls outside its own
// files: playback control's commands and settings, the HDMV module, stream
// control and output configuration, the BD-J module, the virtual file
// system's title number, the module manager's clean-ups, queries and BD-J
// open. Each call is noted in order as "<Name> <args...>", prefixed "sem:"
// while the caller holds the playback-control semaphore; register writes and
// clears are noted and then done in the real register file. Status events to
// the host are noted as "status <type> <p1> <p2>" in the same list.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "util/types.h"

namespace titletest {

// What the stand-ins answer; Reset() puts back these defaults.
struct Answers {
    u32 engineState = 0;     // PlayCtrlGetState
    u32 capability3D = 0;    // PlayCtrlGet3DCapability
    u64 uopMask = 0;         // PlayCtrlGetUOPMaskTable
    u32 igModel = 0;         // PEiStreamCtrlGetIGUserInterfaceModel: 0 always-on, 1 pop-up
    u32 popupOn = 0;         // PEiStreamCtrlIsPopupOn
    u32 topMenu = 0;         // ModMgrIsTopMenu
    u32 mplsLoaded = 0;      // ModMgrMPLSDBLoaded
    i32 vfsResult = 0;       // ModMgrVFSTitleChange
    u32 suspendInfo = 0x5A;  // what HdmvModSuspendMobj writes
    u32 discUnbound = 0;     // what BDJ_LoadBDJO writes
    bool bdjMenuCallMask = false;
    bool bdjTitleSearchMask = false;
    // When set, ModMgrStartTitle is noted and answers startResult instead of
    // running: for the user operations that end in a title start.
    bool recordStartTitle = false;
    i32 startResult = 0;
};

Answers& Answer();
std::vector<std::string> Calls();
// Whether any BD-J module function was called.
bool AnyBDJCall();
void Reset();
void ClearCalls();
// The stand-in of this function name (e.g. "HdmvModProcessMobj") fails
// (answers -1, or its failure code) from now on.
void Fail(const std::string& name);
// The handle's title type when BDJ_LoadBDJO was last called (0 none yet).
u32 TitleTypeAtLoad();
// A status event to the host, noted as "status <type> <p1> <p2>".
void NoteStatus(u32 type, u32 p1, u32 p2);

}  // namespace titletest
