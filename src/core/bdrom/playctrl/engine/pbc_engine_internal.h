// What the engine's files share: the one engine record, the handler table it
// is filled from, and the jobs the task loop hands its messages to.
#pragma once

#include <array>

#include "core/bdrom/playctrl/engine/pbc_engine.h"

inline constexpr u32 kPbcEngineQueueDepth = 20;
inline constexpr u32 kPbcReplySemaphores = 8;

struct PbcEngine {
    u32 task;
    u32 queue;
    u32 sendLock;  // guards replyInUse
    u32 replySemaphores[kPbcReplySemaphores];
    // Bit k set while reply semaphore k belongs to a waiting caller: one is
    // never handed to two callers at once (a caller beyond the eight gets a
    // semaphore of its own for the call).
    u8 replyInUse;
    u32 navTimer;
    PBC_COMMAND_HANDLER handlers[kPbcCommandCount];
};

// The engine, null when none exists.
PbcEngine* pbcEngineGet();
void pbcEngineSet(PbcEngine* engine);

// Codes 0 to 52 as creation copies them into the record; 14 is empty.
extern const std::array<PBC_COMMAND_HANDLER, kPbcCommandCount> kPbcEngineHandlers;

u32 PbcEngineTask(void* handle);
void pbcEngineNavTick(tagPBC_HANDLE* handle);
int pbcEngineButtonSound(PbcEngine* engine, const tagPBCENGINE_MSG& msg);
// Stops and closes the button sound now open, if any.
void pbcEngineCloseButtonSound(tagPBC_HANDLE* handle);
// Engine command 51: returns once the button sound has played out (always 0).
int pbcEngineWaitForSound(tagPBC_HANDLE* handle, PbcParam soundId, PbcParam, PbcParam);
