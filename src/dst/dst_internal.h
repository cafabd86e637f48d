// What the decoder's files share: its context, the commands, the checks and
// the renderer's entry points. Included by src/dst only.
#pragma once

#include <atomic>
#include <cstdint>

#include "dst/dst.h"
#include "util/types.h"
#include "xsub/xsub_packet.h"

enum : u32 {
    DST_RING_SLOTS = 40,  // one stays free: 39 queued make it full
    DST_SLOT_BYTES = 0x40000,
    DST_MARKER = 0x12345678,
    DST_TASK_PRIORITY = 127,
    DST_TASK_STACK = 8192,
    DST_TICK_MSEC = 5,
};

enum : i32 { DST_SUCCESS = 0, DST_FAILURE = -1 };

enum DST_STATE : u32 { DST_STATE_ENDED = 0, DST_STATE_CLOSED = 1, DST_STATE_OPEN = 2, DST_STATE_COUNT = 3 };

enum DST_EVENT : u32 {
    DST_EVENT_OPEN = 0,
    DST_EVENT_CLOSE = 1,
    DST_EVENT_EXIT = 2,
    DST_EVENT_SHOW = 3,
    DST_EVENT_STATUS = 4,
    DST_EVENT_TICK = 5,
    DST_EVENT_ADD_DATA = 6,
    DST_EVENT_COUNT = 7,
};

enum DST_COMMAND_TYPE : u32 {
    DST_CMD_DELETE = 0,
    DST_CMD_OPEN = 1,
    DST_CMD_CLOSE = 2,
    DST_CMD_SHOW = 3,
    DST_CMD_STATUS = 4,
    DST_CMD_ADD_BUFFER = 5,
};

enum DST_TICK_STATE : u8 { DST_TICK_IDLE = 0, DST_TICK_WAIT_START = 1, DST_TICK_WAIT_END = 2 };

// The arguments carry pointers: pointer-sized words, and the queue is made
// with this record's size.
struct DST_COMMAND {
    u32 type;
    uintptr_t arg0;
    uintptr_t arg1;
};

struct DST_RESPONSE {
    u32 type;
    i32 result;
};

struct DST_SLOT {
    u8 data[DST_SLOT_BYTES];
    u32 size;
};

// The packet being shown or waited for; cleared as one.
struct DST_DECODE_STATE {
    u8 tickState;
    xsub::XsubHeader header;       // text, the seven fields, colours, start and end
    u32 left, top, width, height;  // placement fields as the packet gives them
    const DST_SLOT* slot;
};

struct DST_CONTEXT {
    std::atomic<u32> initialised;
    u32 task;
    u32 commandQueue;
    u32 responseQueue;
    u32 apiSem;  // "dstsem": one API call from its send to its reply
    u32 marker;
    u32 state;  // the task's only
    u32 exitFlag;
    u32 show;
    DST_OPEN_SETTINGS settings;
    DST_DECODE_STATE decode;
    // The shown subtitle was erased for hiding and is drawn again when shown.
    u32 isChanged;
    i8 readIndex;
    i8 writeIndex;
    DST_SLOT ring[DST_RING_SLOTS];
};

// A failed internal check: the condition, the file and the line on the
// error stream, then the platform's failure report; the caller goes on.
void DstAssertFailed(const char* condition, const char* file, int line);
// Each file names itself: #define DST_ASSERT(cond) DST_ASSERT_IN(kFile, cond, #cond),
// so that the condition is printed as written.
#define DST_ASSERT_IN(file, cond, text)                     \
    do {                                                    \
        if (!(cond)) DstAssertFailed(text, file, __LINE__); \
    } while (0)

// The task's entry ("divx_subtitle") and one event through its state table.
u32 DivxSubtitleTask(void* context);
int DSTProcessEvent(DST_CONTEXT* ctx, u32 event, uintptr_t arg0, uintptr_t arg1);

// The ring: 0, or -1 when full or the packet too large.
int DSTCDB_PutChunk(DST_CONTEXT* ctx, const u8* data, u32 size);
const DST_SLOT* DSTCDB_GetChunk(DST_CONTEXT* ctx);

// The renderer: its own DirectFB objects on the sub-picture layer.
int DSTRenderInit(void);
int DSTRenderUninit(void);
int DSTRenderDraw(const DST_CONTEXT* ctx);
int DSTRenderErase(const DST_CONTEXT* ctx);
// One field into rows `row`, `row` + 2, ...: 0 when every line decoded, 1
// when a run passed its line or the code needed bytes past the packet.
// Both fields of a parsed packet into an indexed surface, filled with 255
// first: the top field into even rows, then (when it decoded) the bottom
// field into odd rows, each failure logged. 0 when both decoded.
int DSTRenderDecodeFields(const u8* packet, u32 packetSize, const xsub::XsubHeader& header, u8* surface,
                          u32 pitch, u32 rows);
int DSTRenderDecodeRLE(const u8* packet, u32 packetSize, u32 start, u8* surface, u32 surfacePitch,
                       u32 surfaceRows, u32 firstRow, u32 width, u32 lines);

struct _IDirectFBPalette;
namespace dst_render {
// The palette the packet's colours are loaded into (entry 255 never set).
extern struct _IDirectFBPalette* dstpalette;
}  // namespace dst_render
