// Task "divx_subtitle": its state table, the packet ring and the tick that
// shows each packet at its start and erases it at its end.
#include <cstring>

#include "dst/dst_internal.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr const char* kFile = "src/dst/dst_dec";
#define DST_ASSERT(cond) DST_ASSERT_IN(kFile, cond, #cond)

// The decoder that runs; one exists at a time.
DST_CONTEXT* g_dstContext = nullptr;

void ClearDecodeState(DST_CONTEXT* ctx) { ctx->decode = DST_DECODE_STATE{}; }

void EmptyRing(DST_CONTEXT* ctx) {
    ctx->readIndex = 0;
    ctx->writeIndex = 0;
}

int Queued(const DST_CONTEXT* ctx) {
    return (ctx->writeIndex - ctx->readIndex + static_cast<int>(DST_RING_SLOTS)) %
           static_cast<int>(DST_RING_SLOTS);
}

// Whether the clock has reached `t` (45 kHz); the clock counts 90 kHz. A
// failing clock ends the wait: a packet is better shown early than never.
bool Reached(DST_CONTEXT* ctx, u32 t) {
    DST_ASSERT(NULL != ctx->settings.pSTCFuncCB);
    if (!ctx->settings.pSTCFuncCB) return true;
    u32 stc = 0;
    if (ctx->settings.pSTCFuncCB(ctx->settings.pSTCContext, &stc) != 0) {
        AppLog("DST STC function call failed");
        return true;
    }
    if (stc == 0) return false;
    return stc >= 2u * t;
}

// Idle: the next packet's header, or nothing.
void ParseNext(DST_CONTEXT* ctx) {
    const DST_SLOT* slot = DSTCDB_GetChunk(ctx);
    if (!slot || slot->size == 0) return;
    xsub::XsubRules rules;
    rules.reader = xsub::Reader::Dst;
    rules.alphaForm = ctx->settings.alphaForm == 1;
    rules.premultiply = xsub::Premultiply::None;
    rules.startBeforeEnd = ctx->settings.immediateMode != 1;
    DST_DECODE_STATE& d = ctx->decode;
    if (xsub::ReadHeader(std::span<const u8>(slot->data, slot->size), slot->size, rules, d.header) !=
        xsub::ReadResult::Ok) {
        ClearDecodeState(ctx);
        return;
    }
    d.left = d.header.left;
    d.top = d.header.top;
    d.width = d.header.width;
    d.height = d.header.height;
    d.slot = slot;
    d.tickState = DST_TICK_WAIT_START;
}

void Draw(DST_CONTEXT* ctx) { (void)DSTRenderDraw(ctx); }
void Erase(DST_CONTEXT* ctx) { (void)DSTRenderErase(ctx); }

void Tick(DST_CONTEXT* ctx) {
    DST_DECODE_STATE& d = ctx->decode;
    const bool immediate = ctx->settings.immediateMode == 1;
    switch (d.tickState) {
        case DST_TICK_IDLE:
            ParseNext(ctx);
            break;
        case DST_TICK_WAIT_START:
            if (!immediate && !Reached(ctx, d.header.start)) break;
            // Hidden at its start, it is marked at the next tick and drawn
            // when shown before its end.
            if (ctx->show == 1) Draw(ctx);
            if (immediate)
                ClearDecodeState(ctx);
            else
                d.tickState = DST_TICK_WAIT_END;
            break;
        case DST_TICK_WAIT_END:
            if (Reached(ctx, d.header.end)) {
                Erase(ctx);
                ClearDecodeState(ctx);
                ctx->isChanged = 0;
            } else if (ctx->show != 1) {
                // Erased once on hiding; a flip every tick while hidden would
                // only repeat it.
                if (!ctx->isChanged) Erase(ctx);
                ctx->isChanged = 1;
            } else if (ctx->isChanged) {
                Draw(ctx);
                ctx->isChanged = 0;
            }
            break;
        default:
            DST_ASSERT(d.tickState <= DST_TICK_WAIT_END);
            break;
    }
}

int Invalid(DST_CONTEXT* ctx) {
    // Closed, a call that needs a stream is the caller's ordinary mistake; in
    // any other state the table was broken.
    DST_ASSERT(ctx->state == DST_STATE_CLOSED);
    return DST_FAILURE;
}

int DoOpen(DST_CONTEXT* ctx, const DST_OPEN_SETTINGS* settings) {
    if (!settings) {
        AppLog("DoOpen, NULL param");
        return DST_FAILURE;
    }
    ClearDecodeState(ctx);
    EmptyRing(ctx);
    ctx->settings = *settings;
    ctx->state = DST_STATE_OPEN;
    ctx->show = settings->initialShow;
    ctx->isChanged = 0;
    return DST_SUCCESS;
}

int DoClose(DST_CONTEXT* ctx) {
    ClearDecodeState(ctx);
    EmptyRing(ctx);
    ctx->isChanged = 0;
    const int ret = DSTRenderErase(ctx);
    DST_ASSERT(ret == DST_SUCCESS);
    ctx->state = DST_STATE_CLOSED;
    return DST_SUCCESS;
}

int DoExit(DST_CONTEXT* ctx) {
    // Deleting with a stream open closes it first: refusing the exit would
    // leave the deleting caller joining a task that never ends.
    if (ctx->state == DST_STATE_OPEN) (void)DoClose(ctx);
    ctx->exitFlag = 1;
    ctx->state = DST_STATE_ENDED;
    return DST_SUCCESS;
}

int DoShow(DST_CONTEXT* ctx, u32 show) {
    if (show == 0) {
        ctx->show = 0;
        Erase(ctx);
        // What is on screen comes back when shown again.
        if (ctx->decode.tickState == DST_TICK_WAIT_END) ctx->isChanged = 1;
    } else {
        ctx->show = 1;
    }
    return DST_SUCCESS;
}

int DoStatus(DST_STATUS* status) {
    if (!status) {
        AppLog("DoStatus, NULL param");
        return DST_FAILURE;
    }
    return DST_SUCCESS;
}

int DoAddData(DST_CONTEXT* ctx, const DST_CDB_DATA* data) {
    if (!data) {
        AppLog("DoAddData, NULL param");
        return DST_FAILURE;
    }
    DST_ASSERT(NULL != data->pBuffer);
    if (!data->pBuffer) return DST_FAILURE;
    return DSTCDB_PutChunk(ctx, data->pBuffer, data->size);
}

enum Action : u8 { kInvalid, kNothing, kOpen, kClose, kExit, kShow, kStatus, kTick, kAddData };

// States by events: open, close, exit, show, status, tick, add data.
constexpr Action kTable[DST_STATE_COUNT][DST_EVENT_COUNT] = {
    {kInvalid, kInvalid, kInvalid, kInvalid, kInvalid, kInvalid, kInvalid},
    {kOpen, kInvalid, kExit, kInvalid, kInvalid, kNothing, kNothing},
    {kInvalid, kClose, kExit, kShow, kStatus, kTick, kAddData},
};

u32 EventOf(u32 type) {
    constexpr u32 kEvents[] = {DST_EVENT_EXIT, DST_EVENT_OPEN,   DST_EVENT_CLOSE,
                               DST_EVENT_SHOW, DST_EVENT_STATUS, DST_EVENT_ADD_DATA};
    return type < sizeof kEvents / sizeof kEvents[0] ? kEvents[type] : DST_EVENT_COUNT;
}

}  // namespace

int DSTCDB_PutChunk(DST_CONTEXT* ctx, const u8* data, u32 size) {
    if (Queued(ctx) >= static_cast<int>(DST_RING_SLOTS) - 1) {
        AppLog("DST CDB full");
        return DST_FAILURE;
    }
    if (size > DST_SLOT_BYTES) return DST_FAILURE;
    DST_SLOT& slot = ctx->ring[ctx->writeIndex];
    if (size) std::memcpy(slot.data, data, size);
    slot.size = size;
    ctx->writeIndex = static_cast<i8>((ctx->writeIndex + 1) % static_cast<int>(DST_RING_SLOTS));
    return DST_SUCCESS;
}

const DST_SLOT* DSTCDB_GetChunk(DST_CONTEXT* ctx) {
    if (ctx->readIndex == ctx->writeIndex) return nullptr;
    const DST_SLOT* slot = &ctx->ring[ctx->readIndex];
    ctx->readIndex = static_cast<i8>((ctx->readIndex + 1) % static_cast<int>(DST_RING_SLOTS));
    return slot;
}

int DSTProcessEvent(DST_CONTEXT* ctx, u32 event, uintptr_t arg0, uintptr_t) {
    if (ctx->state >= DST_STATE_COUNT || event >= DST_EVENT_COUNT) {
        AppLog("DST state or event out of range (0x%08lx) (0x%08lx) (0x%08lx)\n",
               static_cast<unsigned long>(ctx->state), static_cast<unsigned long>(event),
               static_cast<unsigned long>(ctx->marker));
        return DST_FAILURE;
    }
    switch (kTable[ctx->state][event]) {
        case kInvalid:
            return Invalid(ctx);
        case kNothing:
            return DST_SUCCESS;
        case kOpen:
            return DoOpen(ctx, reinterpret_cast<const DST_OPEN_SETTINGS*>(arg0));
        case kClose:
            return DoClose(ctx);
        case kExit:
            return DoExit(ctx);
        case kShow:
            return DoShow(ctx, static_cast<u32>(arg0));
        case kStatus:
            return DoStatus(reinterpret_cast<DST_STATUS*>(arg0));
        case kTick:
            Tick(ctx);
            return DST_SUCCESS;
        case kAddData:
            return DoAddData(ctx, reinterpret_cast<const DST_CDB_DATA*>(arg0));
    }
    return DST_FAILURE;
}

u32 DivxSubtitleTask(void* context) {
    auto* ctx = static_cast<DST_CONTEXT*>(context);
    g_dstContext = ctx;
    DST_ASSERT(ctx != NULL);
    if (!ctx) return 0;
    ctx->state = DST_STATE_CLOSED;
    ctx->marker = DST_MARKER;
    ctx->exitFlag = 0;
    ctx->show = 0;
    (void)DSTRenderInit();

    // A tick every 5 ms whatever the commands do: each receive waits only
    // until the next tick is due.
    const u32 period = OS_GetTickRate() / 1000 * DST_TICK_MSEC;
    u32 due = OS_GetTicks() + period;
    TaskLoopPolicy policy;
    policy.name = "divx_subtitle";
    policy.onFailure = ReceiveFailure::Retry;
    policy.retryMsec = DST_TICK_MSEC;
    TaskLoop<DST_COMMAND> loop(ctx->commandQueue, policy);
    auto next = [&] {
        if (ctx->exitFlag) return ReceiveStep{0, std::nullopt, true};
        u32 now = OS_GetTicks();
        if (static_cast<i32>(OS_TickDiff(due, now)) <= 0) {
            (void)DSTProcessEvent(ctx, DST_EVENT_TICK, 0, 0);
            now = OS_GetTicks();
            due = now + period;
        }
        return ReceiveStep{static_cast<i32>(OS_TickDiff(due, now)), std::nullopt, false};
    };
    auto handle = [&](const DST_COMMAND& cmd) {
        DST_RESPONSE rsp{cmd.type, DST_FAILURE};
        const u32 event = EventOf(cmd.type);
        if (event == DST_EVENT_COUNT) {
            AppLog("unknown command type in DIVX subtitle decoder");
            DST_ASSERT(event != DST_EVENT_COUNT);
        } else {
            rsp.result = DSTProcessEvent(ctx, event, cmd.arg0, cmd.arg1);
        }
        const int os_ret = OS_MsgQSend(ctx->responseQueue, &rsp, sizeof rsp, OS_NO_WAIT, OS_MSG_PRI_NORMAL);
        DST_ASSERT(OS_OK == os_ret);
        return ctx->exitFlag ? LoopStep::End : LoopStep::Next;
    };
    (void)loop.Run(handle, next);

    (void)DSTRenderUninit();
    g_dstContext = nullptr;
    return 0;
}
