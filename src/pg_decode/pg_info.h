// The PG decoder's own records: the decoder handle, the per-view parser with
// its input stage, planes, palettes, object slots and compositions, and the
// calls the decoder's files make of one another.
//
// Words that the parse tasks, the feeder, the decoder-event task and the
// flip timer share without a lock are atomics; everything else belongs to
// one task or is guarded by the lock named beside it.
#pragma once

#include <directfb.h>

#include <atomic>

#include "bd_graphics/bdg_composition_object.h"
#include "bd_graphics/bdg_palette.h"
#include "bd_graphics/bdg_pes_input.h"
#include "bd_graphics/bdg_ring.h"
#include "cStream.h"
#include "decoder/bdvd_graphics.h"
#include "os/os.h"
#include "pg_decode/pg_decode.h"
#include "util/types.h"

constexpr u32 kPgPaletteCount = 8;
constexpr u32 kPgPaletteEntries = kPaletteEntries;
constexpr u32 kPgObjectSlots = 64;
constexpr u32 kPgWindows = 2;
constexpr u32 kPgCleanupRects = 64;
constexpr u32 kPgViews = 2;

// The ring of one view: software decoding keeps it in host memory, hardware
// decoding gets it from the platform's run-length channel.
constexpr u32 kPgSoftwareRingBytes = 1048576;
constexpr u32 kPgHardwareRingBytes = 4194304;
constexpr u32 kPgParseQueueDepth = 400;
constexpr u32 kPgSurfacePoolBytes = 4195328;

// Segment types of the PG stream.
constexpr u8 kPgSegmentPalette = 0x14;
constexpr u8 kPgSegmentObject = 0x15;
constexpr u8 kPgSegmentComposition = 0x16;
constexpr u8 kPgSegmentWindow = 0x17;
constexpr u8 kPgSegmentEnd = 0x80;

// Parser control word.
enum : u32 { PG_PARSER_RUN = 0, PG_PARSER_STOPPED = 1, PG_PARSER_END = 2, PG_PARSER_CREATED = 3 };

struct tag_PGInfo;

struct PGRect {
    i32 x;
    i32 y;
    i32 w;
    i32 h;
};

struct tag_PGPlane {
    IDirectFBSurface* surface;
    bdvd_dfb_surface_manager* surfaceManager;
    // Something to flip only while x1 < x2 and y1 < y2.
    i32 flipX1;
    i32 flipY1;
    i32 flipX2;
    i32 flipY2;
    PGRect cleanup[kPgCleanupRects];
    u32 cleanupCount;
};

struct tag_ObjectDefinitionSegment {
    u8 version;
    u32 dataLength;  // 24-bit
    u16 width;
    u16 height;
    u8 loaded;
    IDirectFBSurface* surface;
    u32 pitch;
};

struct tag_PresentationCompositionSegment {
    u32 forced;  // some object has the forced flag
    u16 videoWidth;
    u16 videoHeight;
    u8 compositionState : 2;
    u8 paletteUpdate;
    u8 paletteId;
    u8 objectCount;
    tag_CompositionObject* objects;
    u32 pts;
};

struct PGWindow {
    u16 x;
    u16 y;
    u16 width;
    u16 height;
};

// One unit handed from the input stage to the parse task. All zero (data
// null) ends the task. Its size follows the pointer width.
struct PGParseMessage {
    u32 pts;  // 45 kHz, 0 when absent
    u32 dts;
    u8 ptsDtsFlags;  // 2 PTS only, 3 PTS and DTS, else none
    u8* data;        // first byte of the unit in the ring
    u32 length;
    u8 assembled;  // 1: one object joined from its fragments
};

constexpr u32 kPgObjectHeaderBytes = 14;
constexpr u32 kPgFragmentHeaderBytes = 7;

static_assert(kPgObjectHeaderBytes <= kBdgLookAheadBytes);

struct PGInputState {
    u32 writeOffset;  // 1 after PGRun and after every wrap: offset 0 is never written
    u32 unitStart;
    // The end of the room reserved for the open unit: no write passes it.
    u32 unitLimit;
    u8 objectContinuation;
    u8 unitStartRecorded;
    u8 sequenceFlags;
    BdgPesInput pes;  // cleared as one block at each start code
};

struct tag_PGPARSE {
    tag_ObjectDefinitionSegment objects[kPgObjectSlots];
    PGWindow windows[kPgWindows];
    u8 view;
    tag_PGInfo* info;
    u32 task;
    cStream* queue;
    u8* queueBlock;
    std::atomic<u8> dtsWaitPending;
    std::atomic<u32> dtsWaitTarget;
    u32 parseWait;
    tag_PresentationCompositionSegment* currentPCS;
    u8* parseBuffer;
    u32 parseBufferSize;
    std::atomic<u32> readOffset;  // written by the parse task only
    PGInputState input;           // the feeder's, under the state lock
    std::atomic<u8> waitingOnQueue;
    u8 epochStarted;
    bdvd_rle* rleChannel;
};

struct PGProfile {
    u32 enabled;
    std::atomic<u32> surfaceTicks;
    std::atomic<u32> rleTicks;
    std::atomic<u32> blitTicks;
    std::atomic<u32> flipTicks;
    std::atomic<u32> addDataTicks;
    std::atomic<u32> frameDrops;
    std::atomic<u32> parseMsgDrops;
    std::atomic<u32> rleFailures;
    std::atomic<u32> decodedPixels;
};

struct PGConnection {
    std::atomic<u32> kind;  // 5 seamless, else 0
    std::atomic<u32> inTime;
    std::atomic<u32> outTime;
    std::atomic<u32> previousOutTime;
    std::atomic<u32> reportedTime;
};

constexpr u32 kPgSeamlessConnection = 5;

struct tag_PGInfo {
    tag_Palette palettes[kPgPaletteCount];
    PGProfile profile;
    std::atomic<u32> state;
    std::atomic<u8> twoPlane;
    tag_PGPARSE* parsers[kPgViews];
    u32 renderLock;
    std::atomic<u8> renderWaitPending;
    std::atomic<u32> renderWaitTarget;
    u32 renderWait;
    std::atomic<u32> currentTime;
    std::atomic<u32> showMode;
    IDirectFB* dfb;
    IDirectFBDisplayLayer* layer;
    bdvd_dfb_ext_layer* extLayer;
    u32 width;
    u32 height;
    u32 directFlip;
    tag_PGPlane* planes[kPgViews];
    tag_PresentationCompositionSegment* displayed[kPgViews];
    u8 pairToggle;
    u32 pairPts;
    u32 pcsWait;
    u32 pcsMutex;
    tag_PresentationCompositionSegment* pending[kPgViews];
    std::atomic<u32> colorSpace;  // 1 BT.709, 0 BT.601
    std::atomic<u32> parserControl;
    u32 blitLock;
    u32 stateLock;
    u32 flipTimer;
    u32 frameDropping;
    u8 hwRle;
    PGConnection connection;
    std::atomic<u8> ptsWrapped;
};

// Views that are in use: the base view, and the dependent view in 2-plane mode.
inline u32 PGActiveViews(const tag_PGInfo* info) { return info->twoPlane ? 2 : 1; }

inline bool PGRunning(const tag_PGInfo* info) { return info->state == PG_STATE_RUNNING; }

// The decoder's locks are taken without a time-out.
inline void PGTakeLock(u32 semaphore) { OS_SemTakeTrack(semaphore, OS_WAIT_FOREVER, __FILE__, __LINE__); }

// Parsers (pg_api_parser.cpp).
[[nodiscard]] u32 PGCreateParser(tag_PGInfo* info, u8 view);
void PGDeleteParser(tag_PGInfo* info, u8 view);

// The parse task and its queue (pg_parse_task.cpp).
u32 PGParseTask(void* parser);
void PGFlush(tag_PGInfo* info);
void PGFlushParseQ(tag_PGPARSE* parser);
void PGFreeObjects(tag_PGInfo* info, u32 view);
u32 ReleasePCS(tag_PGInfo* info, tag_PresentationCompositionSegment* composition);
// Decodes one unit and sets the read offset to its end.
u32 PGDecodeData(tag_PGInfo* info, PGParseMessage* message, u32 view);
// Releases the view's displayed composition, which the pending pointer may
// share, and forgets it. The caller holds the render lock or no task renders.
void PGReleaseDisplayed(tag_PGInfo* info, u32 view);

// Segments (pg_parse_*.cpp). `segment` points at the type byte; `length`
// counts the bytes after the 3-byte header, all of them inside the unit.
constexpr u32 kPgSegmentHeaderBytes = 3;
void PGDecodeComposition(tag_PGInfo* info, const PGParseMessage* message, const u8* segment, u32 length,
                         u32 view);
u32 PGParse(tag_PGInfo* info, const u8* segment, u32 length, u32 pts, u8 ptsDtsFlags, u32 view);
void PGDecodePalette(tag_PGInfo* info, const PGParseMessage* message, const u8* segment, u32 length,
                     u32 view);
void PGDecodeObject(tag_PGInfo* info, const PGParseMessage* message, const u8* segment, u32 length, u32 view);
// `length`: the bytes after the segment header (for a joined object, the unit's length - 3).
u32 PGLoadObject(tag_PGInfo* info, const u8* segment, u32 length, u32 view);
void PGDecodeWindows(tag_PGInfo* info, const PGParseMessage* message, const u8* segment, u32 length,
                     u32 view);
void PGDecodeEnd(tag_PGInfo* info, const PGParseMessage* message, u32 view);
// 2-plane mode: the first view's END waits for the other's.
void PGParseSync(tag_PGInfo* info, u32 pts);

// Time waits (pg_parse_wait.cpp): return once the current time reaches the
// time, the decoder leaves the running state, or the display set's time
// stamps wrapped.
void PGWaitForDTS(tag_PGInfo* info, u32 time, u32 view);
void PGWaitForPTS(tag_PGInfo* info, u32 time);

// Input stage (pg_parse_input.cpp, pg_parse_ring.cpp).
[[nodiscard]] BdgRoom PGWaitForBufferSpace(tag_PGInfo* info, u32 bytes, u32 view);
u32 PGAddToParseQ(tag_PGInfo* info, u32 unitStart, u32 unitLength, u32 dts, u32 pts, u8 ptsDtsFlags,
                  u8 assembled, u32 view);
// Copies into the ring at the write offset (through the platform in hardware mode).
void PGRingWrite(tag_PGInfo* info, tag_PGPARSE* parser, const u8* data, u32 count);

// Graphics (pg_graphics_*.cpp).
[[nodiscard]] u32 PGGraphicsCreateAllPalettes(tag_PGInfo* info);
u32 PGGraphicsDeleteAllPalettes(tag_PGInfo* info);
void PGClearPalettes(tag_PGInfo* info);
[[nodiscard]] u32 PGGraphicsCreatePlane(tag_PGInfo* info, u32 view);
void PGGraphicsDeletePlane(tag_PGInfo* info, u32 view);
u32 PGGraphicsClearScreen(tag_PGInfo* info);
u32 PGGraphicsClearBuffer(tag_PGInfo* info, u8* cleared, u32 blitLockHeld);
u32 PGGraphicsInlineFlip(tag_PGInfo* info);
u32 PGGraphicsFlip(tag_PGInfo* info);
u32 PGGraphicsFlipCb(void* info);
u32 PGGraphicsLockExtLayer(tag_PGInfo* info);
u32 PGGraphicsUnlockExtLayer(tag_PGInfo* info);
// An object surface from the view's surface manager, into the slot.
u32 PGGraphicsCreateLUT8Surface(tag_PGInfo* info, const DFBSurfaceDescription* description,
                                tag_ObjectDefinitionSegment* slot, u32 view);
// `entries`: `count` PDS entries of 5 bytes {id, Y, Cr, Cb, T}; space 1 BT.709, else BT.601.
u32 PGGraphicsSetPaletteColors(tag_PGInfo* info, u32 paletteId, const u8* entries, u32 count, u8 zeroFirst,
                               u32 space);

// What was drawn and what is to flip (pg_graphics_cleanup.cpp).
void PGResetFlipRegion(const tag_PGInfo* info, tag_PGPlane* plane);
void PGWidenFlipRegion(tag_PGPlane* plane, const PGRect& rect);
void PGAddToCleanupList(tag_PGInfo* info, i32 x, i32 y, i32 width, i32 height, u32 view);
void PGGraphicsBuildFlipRegion(tag_PGInfo* info, u32 view);

// Drawing (pg_graphics_plane_palette.cpp, pg_graphics_draw.cpp, pg_graphics_render.cpp).
// The caller of these holds the blit lock; renders also hold the render lock.
u32 PGGraphicsSetPalette(tag_PGInfo* info, const tag_Palette* palette, u32 view);
u32 PGGraphicsDrawCompObj(tag_PGInfo* info, const tag_CompositionObject* object, u32 view);
// Draws a display set; `pair` may be the displayed pair itself (a redraw).
u32 RenderPCS(tag_PGInfo* info, tag_PresentationCompositionSegment** pair);

// After a render or a clear: flips at once with the direct-flip option, else
// arms the flip timer for one tick so that the flip runs on its thread.
void PGFlipSoon(tag_PGInfo* info);

constexpr u32 kPgFlipNothing = 0x405;
constexpr u32 kPgFlipFailed = 0x406;
