// What the prefetchers that play through the platform repackager share: the
// repackager object and its pending input request, packing the PES data it
// hands back into pool buffers, driving its process loop and offering it a
// piece until it takes it, and closing it again. The media-file, DivX and
// ASF prefetchers derive from it; each keeps its own file access and its
// own answers to the events they treat differently.
//
// Everything here runs on the prefetch task: the repackager calls back only
// from within its own calls.
#pragma once

#include "decoder/bdvd_repackage.h"
#include "dr/dr_base/dr_prefetch.h"
#include "util/log.h"

// Milliseconds as 45 kHz ticks; a duration from a file too long for 32 bits
// of ticks is cut to the longest time short of the open end (0xFFFFFFFF).
inline u32 ClipTicks(u32 milliseconds) {
    const u64 ticks = static_cast<u64>(milliseconds) * 45;
    return ticks < 0xFFFFFFFFull ? static_cast<u32>(ticks) : 0xFFFFFFFEu;
}

class DRPrefetchRepackager : public DRPrefetch {
protected:
    // Ten milliseconds: the pause after a busy answer.
    static u32 TenMs() { return OS_GetTickRate() / 100; }

    // The context every message of the command carries.
    virtual void* CommandContext() const = 0;
    // Called before each process call (the media-file prefetcher answers a
    // waiting time-stamp request there).
    virtual void BeforeProcess() {}

    // The events all three treat alike: input request, output, memory
    // request, input buffer released, all data received, idle. False for
    // any other type, which the caller answers itself.
    bool HandleCommonEvent(bdvd_repackage_callback_params* params, bool informationOnly);

    // Packs `length` bytes into pool buffers, sending each one that fills;
    // with the all-data flag set, what is left goes too, with the end of
    // stream (a payloadless message when no buffer is left to carry it).
    // Returns the bytes taken; fewer when the pool gave no buffer.
    u32 ReceiveOutput(const u8* data, u32 length, bool informationOnly);
    // Sets the all-data flag and flushes what is packed.
    void FlushAllData(bool informationOnly);
    void SendOutputBuffer(bool endOfStream);

    // Processes until the repackager is idle, the command is aborted or all
    // data arrived; a busy answer waits 10 ms.
    void Pump(bool endOfInput);
    // Offers one piece (ours until the repackager takes it) again and again,
    // pumping between tries; freed when the command ends first.
    void FeedPiece(u8* buffer, u32 size, u32 tag, bool endOfInput);
    // Stops and closes the repackager and gives back the output buffer.
    void CloseRepackager();

    // The DivX and ASF prefetchers play a file command alike: the queue let
    // go at once, the command's start and read interval kept, its file
    // opened and read to the end; a file that does not open still ends the
    // stream. `label` names the command in the log.
    template <class Self, class Command>
    i32 RetrieveFile(Self* self, const char* label, const Command& c, u32& startPosition, u32& readInterval,
                     i32 (Self::*open)(const Command&), i32 (Self::*loop)(const Command&),
                     void (Self::*finish)()) {
        OpenQueueGate();
        startPosition = c.startPosition;
        readInterval = c.readInterval;
        AppLog("%s -- file=%s, start_pos=%d, skip=%d\n", label, c.fileName ? c.fileName : "(null)",
               static_cast<int>(startPosition), static_cast<int>(readInterval));
        i32 result = (self->*open)(c);
        if (result == 0) {
            result = (self->*loop)(c);
        } else {
            FlushAllData(false);
        }
        (self->*finish)();
        return result;
    }

    bool Aborted() const { return abort_.load() != 0; }
    void ResetPlumbing();

    bdvd_repackage_api* repackager_ = nullptr;
    u32 allDataReceived_ = 0;
    i64 requestSize_ = 0;
    i64 requestOffset_ = 0;
    u32 swapWidth_ = 0;
    bool requestPending_ = false;
    cPayload* outputBuffer_ = nullptr;
};
