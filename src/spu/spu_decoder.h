// The sub-picture decoder's record and the operations its files share: the
// API (spu_app.cpp), unit assembly and the display-control walk
// (spu_decoder.cpp) and the renderer (spu_render/).
#pragma once

#include <atomic>

#include "spu/spu.h"
#include "util/types.h"

class cStream;
struct cPEStreamMessage;

// Display states.
enum : u32 {
    SPU_DISPLAY_DRAWN = 0,    // the unit is on the layer
    SPU_DISPLAY_WAITING = 1,  // decoded, not drawn because hidden
    SPU_DISPLAY_NONE = 2,     // nothing shown
};

// Display commands of SPUDecoderProcessData.
enum : u8 { SPU_CMD_FORCED_START = 0, SPU_CMD_START = 1, SPU_CMD_STOP = 2 };

inline constexpr u32 kSpuBufferSize = 409600;  // one sub-picture unit
inline constexpr u32 kSpuLineControlEntries = 575;
inline constexpr u32 kSpuChangePoints = 8;
inline constexpr u32 kSpuLineEnd = 0x0FFFFFFF;  // ends the line-control list
inline constexpr u32 kSpuLayerWidth = 1920;
inline constexpr u32 kSpuLayerHeight = 1080;
inline constexpr u32 kSpuStandardLineLimit = 720;
inline constexpr u32 kSpuExtendedLineLimit = 1920;

// One change point of a CHG_COLCON line-control entry: from this column on,
// pixel value p takes colours[p].
struct tagSPU_CHANGE_POINT {
    u32 startColumn;
    u32 colours[4];  // 0xAARRGGBB for pixel values 0..3
};

struct tagSPU_LINE_CONTROL {
    u32 word;  // bits 26-16 start line, 15-12 change points, 10-0 end line; kSpuLineEnd ends the table
    tagSPU_CHANGE_POINT points[kSpuChangePoints];
};

// Built by SPUCreate in zeroed OS_MemAlloc memory. "spusem" guards the
// display fields (flags, areas, colours, display state) against the API
// callers and the task; the words SPUGetStatus reads without it, and the
// state and exit words the task polls, are atomics.
struct _tagSPU_DECODER {
    u32 hwDecoder;  // always 0: all decoding is done in software
    std::atomic<u32> state;
    std::atomic<u32> exitFlag;  // 1 tells the task to end
    u32 hwDecode;               // always 0
    u32 task;                   // OS task id of "spu_app"
    u32 unitPts;                // 90 kHz PTS of the unit being decoded
    cStream* input;             // null when none is bound
    u8* buffer;                 // kSpuBufferSize bytes
    u16 savedHighlightArea[4];  // x start, y start, x end, y end
    u32 dcsqTimeout;
    std::atomic<u32> forcedOff;  // status bit 0x20
    std::atomic<u32> show;       // status bit 0x10
    u32 forcedUnit;              // the unit last started by the forced start command
    std::atomic<u32> highlight;  // status bit 0x40
    u32 sync;                    // 0 when "spu_no_sync" was set at create
    std::atomic<u32> displayState;
    u32 extended;        // the unit uses the 32-bit size form
    u32 lineWidthLimit;  // 720 standard, 1920 extended
    u32 colours[256];    // 0xAARRGGBB of pixel values 0..3 (background, pattern, emphasis 1, 2)
    u32 field;           // 0 top, 1 bottom: the run-length decoder's cursor
    u32 topFieldOffset;
    u32 bottomFieldOffset;
    u32 highlightColours[256];       // first 4 used
    u32 savedHighlightColours[256];  // first 4 used
    u16 highlightArea[4];            // x start, x end, y start, y end
    SPU_SYNC_CALLBACK syncCallback;
    void* syncContext;
    u32 dcsqOffset;    // first display-control sequence of the unit last decoded
    u32 unitSize;      // its size
    u32 area[4];       // display area on the layer: x, y, width, height
    u32 shownArea[4];  // the area last drawn or to be erased
    tagSPU_LINE_CONTROL lineControl[kSpuLineControlEntries];
    u32 sem;  // "spusem"
    // Given by the detach once the exit flag is set, so that a task idling
    // in its one-second look (state below 4) ends at once instead of at the
    // end of that second; exists while the task does.
    u32 idleWake;
    // Given by the task after each drain (SPUWaitDrained); exists while the task does.
    u32 drainWake;
};

extern "C" {

// Display commands 0 (forced start), 1 (start) and 2 (stop); "spusem" held.
void SPUDecoderProcessData(_tagSPU_DECODER* d, u8 command);

// Collects the next unit into the buffer: 0 with the unit PTS set, else -1.
int SPUDecoderGetNextSPU(_tagSPU_DECODER* d);
// Runs the unit's display-control sequences: 0 at its end, -1 when the
// decoder left state 6, -7 for a malformed unit or a failed bitmap decode.
int SPUDecoderDecodeSPU(_tagSPU_DECODER* d);

// Returns the message's payload to the pool (task switching locked), gives
// its semaphore when it carries one and gives the message back to the stream.
void SPUReleaseMessage(cStream* input, cPEStreamMessage* message);

}  // extern "C"
