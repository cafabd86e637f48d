// What AV presentation's handlers share among themselves and with the rest
// of playback control: the reader contexts a change rewrites, the rule that
// trick play defers decoder changes, the hold on the reader's command
// queues while contexts are rewritten, the secondary sub-path that reader
// stream 1 reads, and the switch of the presented subtitle. The handlers
// themselves are in pbc_commands.h; PbcAvPresVideoBB, a handler too, is also
// called directly as PbcAvPresVideoBB(handle, on, requester bits, 0).
#pragma once

#include "core/bdrom/playctrl/engine/pbc_handle.h"

// 1 when PSR 2 bit 30 and PSR 14 bit 31 are set and the secondary video in
// PSR 14 has PiP PG/TextST streams; else 0.
u32 PbcAvPresIsPipSTValid(tagPBC_HANDLE* handle);

// ---- the common procedure of a stream change --------------------------------------

// The contexts of reader stream 0: the one presented now and the one queued
// after it (null when nothing is queued). current is never null on success.
// Logs "<caller>: DRGetStatus Failure!" on failure. 0 or -1.
int pbcAvPresGetContexts(tagPBC_HANDLE* handle, const char* caller, tagPBC_STREAM_CONTEXT** current,
                         tagPBC_STREAM_CONTEXT** next);

// PSR n read under registerLock; 0 when it cannot be read.
u32 pbcAvPresReadPsr(tagPBC_HANDLE* handle, u32 n);

// Whether stream control runs a trick mode (the trick word of its rate
// record): decoder changes then wait for the next start.
bool pbcAvPresInTrickMode(tagPBC_HANDLE* handle);

// Keeps the reader from starting a queued item while a change rewrites the
// contexts: disables the command queues of reader stream 0 and of `stream`
// (PBC_DR_STREAM_*; none or 0 disables only stream 0) and enables them again
// when it goes out of scope, on every exit.
class PbcAvPresQueueHold {
public:
    PbcAvPresQueueHold(tagPBC_HANDLE* handle, u32 stream);
    ~PbcAvPresQueueHold();
    PbcAvPresQueueHold(const PbcAvPresQueueHold&) = delete;
    PbcAvPresQueueHold& operator=(const PbcAvPresQueueHold&) = delete;

private:
    void Control(u32 command) const;
    tagPBC_HANDLE* handle_;
    u32 stream_;
};

// ---- the secondary input (reader stream 1) -----------------------------------------

// The stream numbers in force of each kind a sub path can carry.
struct PbcAvPresSelection {
    u32 audio;
    u32 ig;
    u32 subtitle;  // PG/TextST, main and PiP entries counted together
    u32 secondaryVideo;
    u32 secondaryAudio;
};

// The sub path reader stream 1 must read for `selection` over the STN table
// of the play item in PSR 7; 255 for none.
u32 pbcAvPresGetSecondarySubpathID(tagPBC_HANDLE* handle, const PbcAvPresSelection& selection);

// Switches reader stream 1 when changing the stream of `kind` (PBC_KIND_*
// 1 to 5) to `stream` moves the selection to another sub path; on the same
// sub path it only rewrites stream 1's contexts. 0 or -1.
int pbcAvPresStartStopSecondary(tagPBC_HANDLE* handle, u32 kind, u32 stream);

// ---- subtitles ----------------------------------------------------------------------

// Makes the decoders present subtitle stream `stream` (a PG/TextST number,
// the PiP entries counted after the main ones; pip 1 when it is the PiP
// subtitle, which the number already tells): switches the secondary input,
// starts the text-subtitle sub-play-item or configures the decoders, and
// records it as activeSubtitleStream. 0 or -1.
int pbcAvPresSubtitlePresentationChange(tagPBC_HANDLE* handle, u32 pip, u32 stream);
