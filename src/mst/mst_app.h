// The container-subtitle manager's own records: the manager, its channels,
// the module-wide values the API sets for the task, and what the task and
// the input queue share. Included by the manager's files only.
#pragma once

#include <directfb.h>

#include <atomic>

#include "decoder/batom.h"
#include "decoder/bdvd_graphics.h"
#include "mst/mst.h"
#include "mst/mst_plugin.h"
#include "pe/pe_consumer/pe_types.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "util/types.h"

enum : u32 {
    MST_MAX_CHANNELS = 16,
    MST_INPUT_RING_SLOTS = 128,
    MST_PIECE_BYTES = 8192,
    MST_FACTORY_ATOMS = 256,
    MST_NO_INDEX = 0xFFFFFFFF,
    MST_LATEST_TIME = 0x80000000,
    MST_LAYER_WIDTH = 1920,
    MST_LAYER_HEIGHT = 1080,
    // Refused buffers that wait for the input buffers before them; more than the
    // packet channel ever has in flight.
    MST_DEFERRED_RELEASES = 32,
};

struct MST_DECODE_CHANNEL {
    u32 streamId;  // the PES stream_id byte of this stream's packets
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES streamAttributes;
    MST_DECODER_PLUGIN* plugin;
    batom_pipe* framePipe;  // this stream's frames, oldest first
};

// What each input atom keeps as its user data.
struct MST_INPUT_ATOM {
    const u8* data;
    u32 size;
    void* context;
    void* packet;
    void (*release)(const u8* data, u32 size, void* context, void* packet);
    struct MST_DECODE_MANAGER* manager;
    u32 ringIndex;
};

// A refused buffer given back once the newest piece queued before it is.
struct MST_DEFERRED_RELEASE {
    MST_DATA_ITEM item;
    u32 afterIndex;  // ring index of that piece
};

struct MST_DECODE_MANAGER {
    std::atomic<u32> initialised;
    std::atomic<u32> running;
    u32 task;
    u32 time;
    MST_DECODE_CHANNEL channels[MST_MAX_CHANNELS];
    MST_DECODE_CHANNEL* activeChannel;
    u32 channelCount;
    u32 appliedActiveId;
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES renderAttributes;
    batom_factory* factory;
    MST_FRAME_RECORD frameRecord;
    batom_accum* accumulator;
    u8 parseState;
    u32 lock;
    batom_t drawnFrame;
    batom_t frameToShow;
    batom_t shownFrame;
    batom_t inputRing[MST_INPUT_RING_SLOTS];
    u32 PendingInputAtomIndex;
    u32 PreviousInputAtomIndex;
    u32 BufferedBytes;
    u32 budget;
    u32 shownVisibility;
    bdvd_dfb_surface_manager* surfaceManager;
    IDirectFBSurface* channelSurface;
    IDirectFBPalette* palette;
    IDirectFBDisplayLayer* layer;
    IDirectFBSurface* layerSurface;
    IDirectFB* dfb;

    // Ours, past the record's own fields.
    u32 wakeQueue;       // the task's queue: only the stop message comes
    u32 scanWindow;      // the start-code scan's last four bytes
    u8 pesPrefix[5];     // packet length, flag bytes, header data length
    u32 liveInputAtoms;  // input atoms not yet freed
    u32 liveFrameAtoms;  // frame atoms not yet freed
    MST_DEFERRED_RELEASE deferred[MST_DEFERRED_RELEASES];
    u32 deferredCount;
};

// Module-wide values, written by the API from the callers' threads.
namespace mst {
extern std::atomic<u32> gActiveStreamId;
extern std::atomic<u32> gVisibility;
extern std::atomic<u32> gPresentationTime;
// Copies the pending render attributes out under their lock.
void PendingRenderAttributes(PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* out);
// Field by field: the record has padding whose bytes mean nothing.
bool SameRenderAttributes(const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES& a,
                          const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES& b);

MST_DECODE_CHANNEL* GetChannel(MST_DECODE_MANAGER* manager, u32 streamId);

// The lock of the manager's record.
void Lock(MST_DECODE_MANAGER* m);
void Unlock(MST_DECODE_MANAGER* m);

// Under the lock: releases a frame atom, clearing the manager's references.
void DropFrame(MST_DECODE_MANAGER* m, batom_t frame);

// What MSTRun does before it spawns the task: the run's state reset and its
// accumulator made (false when it could not be). A fuzz target that stands in
// for the task calls it and then Pass itself.
bool PrepareRun(MST_DECODE_MANAGER* m, u32 budget);
// One pass of the task, under the lock.
void Pass(MST_DECODE_MANAGER* m);

// The task's entry; MSTRun spawns it.
u32 SubtitleTask(void* manager);
// Posted to the task's queue by MSTStop.
struct TaskMessage {
    u32 code;
};
enum : u32 { kTaskExit = 1 };

// The parser's state after a run or a flush.
void ResetParser(MST_DECODE_MANAGER* m);
// One pass of the task's parsing: as far as the accumulated bytes go.
void ParseAccumulated(MST_DECODE_MANAGER* m);
}  // namespace mst
