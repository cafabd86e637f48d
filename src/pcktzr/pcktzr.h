// The packetizer: the host pushes elementary-stream data, which is wrapped
// into PES packets in pool buffers and sent as stream messages on a stream
// of the host's; the first data flagged for it also goes to the platform's
// header parser, whose result reaches the host as one media-header event.
// Only the host calls these; nothing in the engine does.
//
// Every call returns 0 on success and -1 on failure; a null handle is -4
// (PCKTZRReengage, PCKTZRFlush and PCKTZRDelete: -1).
#pragma once

#include <cstdint>

#include "pe/pe_app/pe_events.h"
#include "util/types.h"

class cStream;

extern "C" {

typedef void* PCKTZR_HANDLE;

// The host's fill-level callbacks: called with the context of the parameters.
typedef u32 (*PCKTZR_LEVEL_CALLBACK)(void* context);

// The creation parameters. On the 32-bit target these were eight words; the
// stream, the callbacks and the context are pointers here, so the record is
// laid out by field, never by word.
struct _tagPCKTZR_PARAMS {
    cStream* stream;  // the output, made and torn down by the host
    u32 unused;
    u32 resumeLevel;                       // percent of the stream's depth
    u32 fullLevel;                         // percent of the stream's depth
    PCKTZR_LEVEL_CALLBACK resumeCallback;  // the stream has drained to the resume level
    PCKTZR_LEVEL_CALLBACK fullCallback;    // a send brings the stream to the full level
    PE_EVENT_CALLBACK eventCallback;       // the media header (PE_EVENT_MEDIA_HEADER)
    void* context;                         // passed to all three callbacks
};

// The longest data run of one PES packet: with the longest header the
// platform's writer makes (14 bytes) it fills one 49,152-byte pool buffer.
inline constexpr u32 kPcktzrMaxChunk = 49138;

[[nodiscard]] int PCKTZRCreate(PCKTZR_HANDLE* handle, _tagPCKTZR_PARAMS* params);
// Stops the header task and frees the handle; the buffer being filled goes
// back to the pool, queued messages stay on the stream (their number is logged).
int PCKTZRDelete(PCKTZR_HANDLE handle);
// pts 0: the packets carry no time stamp. toParser: the data may be shown to
// the header parser. endOfStream 1: the current buffer goes out flagged as
// the stream's end.
[[nodiscard]] int PCKTZRPushPacket(PCKTZR_HANDLE handle, u8 streamId, u32 pts, void* data, u32 size,
                                   int toParser, int endOfStream);
// Sends what is buffered, then an information message of kind 2 with the two values.
[[nodiscard]] int PCKTZRPushTimingMarker(PCKTZR_HANDLE handle, u32 first, u32 second);
// Drops the buffer being filled and takes queued messages back until at most
// `keep` are left.
int PCKTZRFlush(PCKTZR_HANDLE handle, u32 keep, void* reserved);
// Arms the resume callback; calls it at once when the stream already holds no
// more than the resume level.
int PCKTZRReengage(PCKTZR_HANDLE handle);
int PCKTZRCallbackEnable(PCKTZR_HANDLE handle, int on);

}  // extern "C"
