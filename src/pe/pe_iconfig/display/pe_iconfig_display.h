// The display task "PEiConfigDisplayTask" and its messages. Platform callbacks
// and stream control's decoder-event callback do no output work on their own
// threads: they post a display message (peSendDisplayMsg, declared in
// pe_iconfig.h) and the task runs the handler. The task also holds the HDMI
// connection state (hdmiState): a hot-plug is acted on only while
// disconnected, a disconnect only while connected.
#pragma once

#include <stdint.h>

#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/types.h"

// "PE_Display": 64 messages of nine 32-bit words (36 bytes) on the target.
// Here the status address and the parameters are pointer-sized: message 3
// carries a heap record and message 11 a stream-control handle and one of
// its messages.
inline constexpr u32 kPeDisplayQueueDepth = 64;

struct tagICONFIG_DISPLAY_MSG {
    u32 code;          // tagICONFIG_DISPLAY_MESSAGE
    u32 replySem;      // given once handled, or 0
    u32* status;       // receives the handler's result, or null
    uintptr_t param1;  // first parameter
    uintptr_t param2;  // second parameter
};
// At least the target's 36 bytes, rounded up so that every message of the
// block is aligned for its pointer-sized words (40 on this host).
inline constexpr u32 kPeDisplayMsgSize = [] {
    constexpr u32 size = sizeof(tagICONFIG_DISPLAY_MSG) > 36 ? u32{sizeof(tagICONFIG_DISPLAY_MSG)} : 36u;
    constexpr u32 align = alignof(tagICONFIG_DISPLAY_MSG);
    return (size + align - 1) / align * align;
}();

inline constexpr u32 kPeDisplayTaskPriority = 127;
inline constexpr u32 kPeDisplayTaskStack = 32 * 1024;

extern "C" {

// Body of "PEiConfigDisplayTask"; the argument is the configuration handle.
// Returns when the task ends (after message 0 or once exitFlag is seen).
void peiConfigDisplayTask(tagICONFIGUREHANDLE* handle);

}  // extern "C"

// Name of an HDMI state as the task's lines print it.
const char* PeHdmiStateName(u32 state);

class cStream;
// Stores (or with null withdraws) "PE_Display" in the handle; the creation and
// the teardown own the field, senders on every thread read it.
void PePublishDisplayQueue(tagICONFIGUREHANDLE* handle, cStream* queue);
// For the teardown, once the task has ended and the queue is withdrawn: takes
// every message still queued without handling it, but frees what it owns
// (message 3's record) and passes message 11's presentation start on to
// stream control, which waits for it.
void PeDrainDisplayQueue(cStream* queue);
