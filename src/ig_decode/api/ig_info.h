// The IG decoder's own records: the decoder handle, the per-view parse
// context with its input stage, the planes, the queue messages, and the calls
// the decoder's files make of one another.
//
// Words that the tasks, the feeder, the decoder-event task and the timers
// share without a lock are atomics; everything else belongs to one task or is
// guarded by the lock named beside it.
#pragma once

#include <directfb.h>

#include <atomic>

#include "bd_graphics/bdg_palette.h"
#include "bd_graphics/bdg_pes_input.h"
#include "bd_graphics/bdg_ring.h"
#include "cStream.h"
#include "decoder/bdvd_graphics.h"
#include "ig_decode/api/ig_decode.h"
#include "ig_decode/model/ig_model.h"
#include "message/messenger.h"
#include "os/os.h"
#include "util/types.h"

constexpr u32 kIgPaletteCount = 256;
constexpr u32 kIgViews = 2;
constexpr u32 kIgCleanupRects = 255;
// The palette index every plane and object treats as transparent.
constexpr u8 kIgTransparentIndex = 0xFF;

// The ring of one view: 6 MiB, in video memory (a LUT8 surface of
// 8192 x 769 pixels holds it).
constexpr u32 kIgRingBytes = 0x600000;
constexpr u32 kIgRingSurfaceWidth = 8192;
constexpr u32 kIgRingSurfaceHeight = 769;
constexpr u32 kIgParseQueueDepth = 5000;
constexpr u32 kIgRenderQueueDepth = 30;

// Surface heap of each view's surface manager, in bytes, when
// "player_ig_heap_size" is unset; the ring is added to it.
constexpr size_t kIgDefaultHeapBytes = 0x1040000;

// Segment types of the IG stream.
constexpr u8 kIgSegmentPalette = 0x14;
constexpr u8 kIgSegmentObject = 0x15;
constexpr u8 kIgSegmentComposition = 0x18;
constexpr u8 kIgSegmentEnd = 0x80;

// Levels of the IG display layer.
constexpr int IG_DISPLAY_LEVEL = 2;
constexpr int IG_DISPLAY_NO_SHOW = -1;

// States of the decoder.
enum : u32 { IG_STATE_DELETED = 0, IG_STATE_CREATED = 1, IG_STATE_RUNNING = 2, IG_STATE_STOPPED = 3 };

// The task-control word beside the state.
enum : u32 { IG_TASKS_RUN = 0, IG_TASKS_STOPPED = 1, IG_TASKS_END = 2, IG_TASKS_CREATED = 3 };

struct tag_IGInfo;
// The interactive composition of the composition model (ig_model.h).
struct tag_InteractiveCompositionSegment;

struct IGRect {
    i32 x;
    i32 y;
    i32 w;
    i32 h;
};

// One per view.
struct tag_IGPlane {
    IDirectFBSurface* surface;
    bdvd_dfb_surface_manager* surfaceManager;
    IDirectFBSurface* ringSurface;  // holds the view's parse ring
    // Something to flip only while x1 < x2 and y1 < y2.
    i32 flipX1;
    i32 flipY1;
    i32 flipX2;
    i32 flipY2;
    IGRect cleanup[kIgCleanupRects];
    u32 cleanupCount;
};

// One unit handed from the input stage to the parse task. All zero (data
// null) wakes the task. Its size follows the pointer width.
struct IGParseMessage {
    u32 pts;         // 45 kHz
    u32 dts;         // 0 when the PES header carried only a PTS
    u8 ptsDtsFlags;  // 2 PTS only, 3 PTS and DTS
    u8* data;        // first byte in the ring
    u32 count;
    u8 reassembled;  // 1: one segment joined from several PES packets
};

// What the parse task hands the render task at the end of a display set.
struct IGRenderMessage {
    tag_InteractiveCompositionSegment* base;
    tag_InteractiveCompositionSegment* dependent;
    u32 renderTime;
    // IGReset's: the pair was current when it was posted and is not owned
    // by the message; presented only if it still is current.
    u8 again;
};

constexpr u32 kIgLookAheadBytes = 15;
static_assert(kIgLookAheadBytes <= kBdgLookAheadBytes);

// What is known of the PES packet being read; cleared as one block at each
// start code.
// The feeder's side of a view, under the State lock.
struct IGInputState {
    u32 writeOffset;   // 1 after IGRun and after every wrap: offset 0 is never written
    u32 segmentStart;  // 1 after IGRun
    // The end of the room reserved for the open segment: no write passes it.
    u32 segmentLimit;
    u8 pending;  // a segment continues in the next PES packet
    u8 startRecorded;
    u8 sequenceFlags;  // bit 7 first in sequence, bit 6 last
    u8 segmentType;
    BdgPesInput pes;  // the look-ahead holds 0, 7, 12 or 15 bytes
    // The time stamps of the packet that started the open unit.
    u32 unitPts;
    u32 unitDts;
    u8 unitPtsDtsFlags;
};

struct tag_IGPARSE {
    u8 view;
    tag_IGInfo* info;
    IGInputState input;
    u32 task;
    cStream* queue;
    u8* queueBlock;
    u8* ring;
    bdvd_rle* rleChannel;
    u32 parseLock;
    std::atomic<u32> readOffset;  // written by the parse task only
    std::atomic<u8> idle;
    tag_InteractiveCompositionSegment* building;
    std::atomic<u32> waitTime;  // 0: none
    u32 parseWait;
    u8 epochStarted;
    u32 pixelBytesInUse;
    tag_Object_Definition_Segment objects[kIgObjectSlots];  // by object id
};

struct IGProfile {
    u32 enabled;
    std::atomic<u32> surfaceTicks;
    std::atomic<u32> rleTicks;
    std::atomic<u32> blitTicks;
    std::atomic<u32> flipTicks;
    std::atomic<u32> addDataTicks;
    std::atomic<u32> decodedPixels;
};

struct tag_IGInfo {
    tag_Palette palettes[kIgPaletteCount];
    IGProfile profile;
    std::atomic<u32> state;
    std::atomic<u8> stereoscopic;
    tag_IGPARSE* parsers[kIgViews];
    std::atomic<u8> popupOn;
    std::atomic<u8> stopEffects;
    std::atomic<u32> synchronize;
    u32 renderTask;
    cStream* renderQueue;
    u8* renderQueueBlock;
    u32 blitLock;
    u32 stateLock;
    u32 icsLock;
    u32 icsWait;
    u32 icsMutex;
    u32 renderWait;
    u32 timerAnimation;
    u32 timerUserSelection;
    u32 flipTimer;
    u32 timerAnimateActivated;
    // The two views' end segments meet here in a stereoscopic run (under the
    // ICS mutex): set by the first to arrive, with its composition's PTS.
    u8 icsArrived;
    u32 icsArrivalPts;
    std::atomic<u32> compositionTimeout;  // 0: none
    std::atomic<u32> selectionTimeout;    // 0: none
    std::atomic<u32> renderWaitTime;      // 0: none
    std::atomic<u32> taskControl;
    std::atomic<u32> currentTime;
    IDirectFB* dfb;
    IDirectFBDisplayLayer* layer;
    u32 width;
    u32 height;
    size_t heapBytes;
    tag_IGPlane* planes[kIgViews];
    tag_InteractiveCompositionSegment* current[kIgViews];  // under the ICS lock
    tag_InteractiveCompositionSegment* latest[kIgViews];
    // What the renderer shows, under the ICS lock; both point into current[0].
    IGPage* activePage;
    _tag_Button* selectedButton;
    _tag_Button* pendingEnable;       // an enable waiting for an activation to end
    IGActivation* pendingActivation;  // its activated animation has still to end
    u32 savedUserTimeout;             // milliseconds left when the user time-out was paused
    std::atomic<u8> selectionTimedOut;
    std::atomic<u32> activationCount;
    std::atomic<u32> colorSpace;  // 1 BT.709, 0 BT.601
    u32 misauthored;
    std::atomic<u32> countdown;
    u8 hwRle;
    u8 depGraphicsOnBase;
    // Set by stream control before the first event and cleared after the
    // last (ig_api_events.cpp).
    std::atomic<IG_EVENT_CALLBACK> callback;
    std::atomic<void*> callbackContext;
    CommandMessenger<u32>* messenger;
};

// Views that are in use: the base view, and the dependent view in 2-plane mode.
inline u32 IGViewCount(const tag_IGInfo* info) { return info->parsers[1] ? 2 : 1; }
// Views drawn in this run: the dependent one only when stereoscopic.
inline u32 IGDrawnViews(const tag_IGInfo* info) { return info->stereoscopic && info->planes[1] ? 2 : 1; }

// False for a real handle; a null one is logged as "<name>: Invalid handle".
bool IGInvalidHandle(const tag_IGInfo* info, const char* name);

// The decoder's locks are taken without a time-out.
inline void IGTakeLock(u32 semaphore) { OS_SemTakeTrack(semaphore, OS_WAIT_FOREVER, __FILE__, __LINE__); }

// Parse contexts (ig_api_parser.cpp).
[[nodiscard]] u32 IGCreateParser(tag_IGInfo* info, u8 view);
u32 IGFreeParseBuffer(tag_IGInfo* info, bool dependent);
void IGSendEmptyMessageToStream(cStream* queue);

// Input stage (ig_parse_input.cpp, ig_parse_ring.cpp).
[[nodiscard]] BdgRoom IGWaitForBufferSpace(tag_IGInfo* info, tag_IGPARSE* parser, u32 bytes);
// Copies into the ring at the write offset, through the platform (video memory).
void IGRingWrite(tag_IGPARSE* parser, const u8* data, u32 count);
u32 IGAddParseMessage(tag_IGInfo* info, u32 offset, u32 count, u32 dts, u32 pts, u8 ptsDtsFlags,
                      u8 reassembled, bool dependent);

// Task bodies and the timers' callbacks.
u32 IGParseTask(void* parser);
u32 IGRender(void* info);
u32 IGOnAnimation(void* info);
// The user time-out's expiry, on "IGMessengerTask": its timer's callback
// (IGOnUserTimeoutTimer) hands it there.
u32 IGOnUserSelectionTimeout(void* info);
u32 IGOnUserTimeoutTimer(void* info);
// The activated animation itself, on "IGMessengerTask": its timer's callback
// (IGOnAnimateActivatedTimer) hands it there.
u32 IGAnimateAndProcessCommands(void* info);
u32 IGOnAnimateActivatedTimer(void* info);

// The parse task's end of a display set (ig_parse_handover.cpp): the view's
// composition under construction handed to the render task.
void IGHandOverDisplaySet(tag_IGInfo* info, tag_IGPARSE* parser);

// Queues (ig_parse_flush.cpp).
u32 IGFlush(tag_IGInfo* info);
void IGFlushParseQ(tag_IGPARSE* parser);
void IGFlushRenderQ(tag_IGInfo* info);

// Events to the attached callback (ig_api_events.cpp); always 0x70000.
u32 IGToPEPageSelect(tag_IGInfo* info, IG_PAGE_SELECT* record, bool flagged);
u32 IGToPEICSInValid(tag_IGInfo* info);

// Graphics (ig_graphics_*.cpp).
[[nodiscard]] u32 IGGraphicsCreateAllPalettes(tag_IGInfo* info);
u32 IGGraphicsDeleteAllPalettes(tag_IGInfo* info);
u32 IGGraphicsClearScreen(tag_IGInfo* info);
u32 IGGraphicsClearBuffer(tag_IGInfo* info, int* unused, int lockHeld);
u32 IGGraphicsFlip(tag_IGInfo* info, bool region);
u32 IGGraphicsFlipCb(void* info);
// The view's flip region, kept inside the plane (ig_graphics_region.cpp).
void IGSetViewFlipRegion(const tag_IGInfo* info, tag_IGPlane* plane, i32 x1, i32 y1, i32 x2, i32 y2);
