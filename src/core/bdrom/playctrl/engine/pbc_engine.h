// The playback engine: "PbcEngineTask", its queue of engine messages, the
// replies of synchronous commands, the one-second navigation tick and the
// disc reader's event handler.
#pragma once

#include <cstdint>

#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "dr/dr_base/dr.h"

enum PBCENGINE_MSGTYPE : uintptr_t {
    PBCENGINE_MSGTYPE_QUIT = 0,
    PBCENGINE_MSGTYPE_COMMAND = 1,
    PBCENGINE_MSGTYPE_BEG_STREAM = 2,
    PBCENGINE_MSGTYPE_END_STREAM = 3,
    PBCENGINE_MSGTYPE_ABORT_COMPLETE = 4,
    PBCENGINE_MSGTYPE_PLAYLIST_COMPLETE = 5,
    PBCENGINE_MSGTYPE_NAV_TICK = 6,
    PBCENGINE_MSGTYPE_PREFILL_COMPLETE = 7,
    PBCENGINE_MSGTYPE_BUTTON_SOUND = 8,
    // The stereoscopic settings after a pop-up menu timed out: the restore
    // changes subtitles and reader contexts, which only the engine task does.
    PBCENGINE_MSGTYPE_POPUP_RESTORE = 9,
};

// One engine message, copied by value into the queue. Every word is
// pointer-sized: the code word carries a stream context and the parameters
// may carry the caller's pointers.
struct tagPBCENGINE_MSG {
    uintptr_t type;
    tagPBC_HANDLE* handle;
    uintptr_t code;  // command code, stream context, reason or sound id
    PbcParam p1;
    PbcParam p2;
    PbcParam p3;
    u32 replySemaphore;  // given when the message is done; 0 none
    int* result;         // where the result is stored before that; null none
};

int PbcEngineCreate(tagPBC_HANDLE* handle);
int PbcEngineDelete(tagPBC_HANDLE* handle);
int PbcEngineProcessCmd(tagPBC_HANDLE* handle, u32 code, PbcParam p1, PbcParam p2, PbcParam p3, bool wait);
// Never waits for room in the queue.
int pbcEngineSendMessage(PBCENGINE_MSGTYPE type, tagPBC_HANDLE* handle, uintptr_t code, PbcParam p1,
                         PbcParam p2, PbcParam p3, u32 replySemaphore = 0, int* result = nullptr);
// Drops the queued messages; a caller waiting on a dropped command gets -1.
int PbcEngineClearCmdQueue(tagPBC_HANDLE* handle);

u32 PbcEngineDRCallback(void* handle, _tagDR_EVENT_CODE event, void* data);
void PbcEngineNavTimerCallback(void* handle);
