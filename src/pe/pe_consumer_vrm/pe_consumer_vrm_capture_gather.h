// The capture task's gathering of one picture, apart from its stream and its
// consumer: what each capture-stream message does to the 1 MiB buffer and
// which answer, if any, it gives. Before anything is handed to a decoder the
// gathered bytes pass the capture check (pe_capture_check.h).
#pragma once

#include "util/types.h"

inline constexpr u32 kVrCaptureBufferBytes = 0x100000;  // 1 MiB

// A capture-stream message as the gathering sees it.
struct VrCaptureMessage {
    bool beginOfStream = false;
    bool endOfStream = false;
    bool stop = false;            // the flush-marker word: a close or a demultiplexer restart
    const u8* payload = nullptr;  // null: no data
    u32 length = 0;
    bool mayGather = false;  // the consumer runs and is not flushing
    void* context = nullptr;  // the play context of the request the message serves
};

enum class VrCaptureAnswer : u8 {
    None,    // nothing to report
    Done,    // the picture decoded: done, with the message's context
    Failed,  // failed, with the message's context (a stop's: its capture's)
    Stopped  // failed, with the context of the capture the stop ends
};

// The picture being gathered: `fill` bytes of `buffer` so far.
struct VrCaptureGather {
    u8* buffer = nullptr;
    u32 capacity = kVrCaptureBufferBytes;
    u32& fill;
    bool overflow = false;
    // The request the picture is gathered for, from the last message that
    // named one: a stop carries none of its own, and may be taken only after
    // a newer request opened, so it answers the one it ends, not the newest.
    // Null when no message of the capture arrived before its stop.
    void* context = nullptr;
};

// The decoder behind the gathering: true when the bytes decoded.
using VrCaptureDecode = bool (*)(void* decoder, u8* data, u32 size);

// One message through the gathering: a begin of stream starts a picture, an
// end of stream checks and decodes it, a stop fails it, and the payload, if
// any may be gathered, is appended unless it would overflow the buffer. A
// stop's answer, whichever it is, goes with `context`, which the caller then
// clears for the next capture.
VrCaptureAnswer VrCaptureTake(VrCaptureGather& gather, const VrCaptureMessage& message,
                              VrCaptureDecode decode, void* decoder);
