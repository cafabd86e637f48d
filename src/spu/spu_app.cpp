// The decoder's life cycle: create and delete, binding the input stream and
// the sync callback, start, stop and flush, and the status word.
#include <cstring>
#include <new>

#include "cStream.h"
#include "os/os.h"
#include "spu/spu.h"
#include "spu/spu_decoder.h"
#include "spu/spu_render/spu_render.h"
#include "spu/spu_task.h"
#include "util/env.h"
#include "util/log.h"
#include "util/poll_wake.h"

namespace {

constexpr u32 kTaskPriority = 1;
constexpr u32 kTaskStack = 8192;
constexpr u16 kNoCoordinate = 0xFFFF;

_tagSPU_DECODER* Record(void* handle) { return static_cast<_tagSPU_DECODER*>(handle); }

// Undoes SPUCreate's allocations; each part may be missing.
void FreeRecord(_tagSPU_DECODER* d) {
    if (d->sem) OS_SemDelete(d->sem);
    OS_MemFree(d->buffer);
    d->~_tagSPU_DECODER();
    OS_MemFree(d);
}

u32 BoundState(const _tagSPU_DECODER* d) {
    bool callback = false;
    {
        SpuSemGuard hold(d);
        callback = d->syncCallback != nullptr;
    }
    return d->input && callback ? SPU_STATE_BOUND : SPU_STATE_CREATED;
}

// The task's one-second look at an idle state would otherwise hold a stop or
// a flush (and whoever waits for its drain) until that second ran out. A
// give the task does not need costs it one extra look.
void EndIdleLook(const _tagSPU_DECODER* d) {
    if (d->idleWake) OS_SemGive(d->idleWake);
}

}  // namespace

extern "C" {

int SPUCreate(void** out, tag_SPU_MODE) {
    if (!out) return -2;
    void* memory = OS_MemAlloc(sizeof(_tagSPU_DECODER));
    if (!memory) return -4;
    std::memset(memory, 0, sizeof(_tagSPU_DECODER));
    auto* d = new (memory) _tagSPU_DECODER{};
    AppLogBare("(*) SPU Software RLE Decode");
    d->buffer = static_cast<u8*>(OS_MemAlloc(kSpuBufferSize));
    d->sync = 1;
    if (EnvIsSet("spu_no_sync")) {
        d->sync = 0;
        AppLogBare("(*) SPU not using PE Sync");
    }
    d->sem = OS_SemBCreateNamed(0, 1, "spusem");
    if (!d->buffer || !d->sem) {
        FreeRecord(d);
        *out = nullptr;
        return -1;
    }
    d->lineWidthLimit = kSpuStandardLineLimit;
    d->displayState = SPU_DISPLAY_NONE;
    for (int i = 0; i < 4; ++i) d->highlightArea[i] = d->savedHighlightArea[i] = kNoCoordinate;
    if (SPURenderHwInit(d) != 0) {
        AppLogBare("SPUCreate: SPURenderHwInit() failed");
        FreeRecord(d);
        *out = nullptr;
        return -1;
    }
    d->state = SPU_STATE_CREATED;
    *out = d;
    return 0;
}

int SPUDelete(void* handle) {
    _tagSPU_DECODER* d = Record(handle);
    if (!d) return -2;
    if (d->input) {
        AppLog("SPUDelete: MUST FIRST CALL SPUDetachInputStream()");
        return -8;
    }
    FreeRecord(d);
    (void)SPURenderHwUninit();
    return 0;
}

int SPUGetStatus(void* handle, unsigned int* status) {
    const _tagSPU_DECODER* d = Record(handle);
    if (!d || !status) return -2;
    u32 word = d->state.load() & SPU_STATUS_STATE_MASK;
    if (d->highlight.load() == 1) word |= SPU_STATUS_HIGHLIGHT_SHOWN;
    if (d->show.load()) word |= SPU_STATUS_SHOWN;
    if (d->forcedOff.load()) word |= SPU_STATUS_FORCED_OFF;
    if (d->displayState.load() != SPU_DISPLAY_NONE) word |= SPU_STATUS_DISPLAY_NOT_IDLE;
    *status = word;
    return 0;
}

int SPUAttachInputStream(void* handle, cStream* input) {
    _tagSPU_DECODER* d = Record(handle);
    if (!d || !input) return -2;
    if (d->state.load() >= SPU_STATE_BOUND) return -8;
    if (d->input) return -1;
    d->input = input;
    d->exitFlag = 0;
    d->idleWake = OS_SemBCreateNamed(0, 0, "spu_app idle");
    d->drainWake = OS_SemBCreateNamed(0, 0, "spu_app drained");
    const u32 task = OS_TaskSpawnParam("spu_app", kTaskPriority, kTaskStack, &SPUTask, d, 0u);
    if (task == 0 || task == OS_INVALID_HANDLE) {
        AppLogBare("SPUCreate: OS_TaskSpawnParam() failed");
        if (d->idleWake) OS_SemDelete(d->idleWake);
        if (d->drainWake) OS_SemDelete(d->drainWake);
        d->idleWake = 0;
        d->drainWake = 0;
        d->input = nullptr;
        return -1;
    }
    d->task = task;
    d->state = BoundState(d);
    return 0;
}

int SPUDetachInputStream(void* handle) {
    _tagSPU_DECODER* d = Record(handle);
    if (!d) return -2;
    if (!d->input) return 0;
    d->exitFlag = 1;
    d->state = SPU_STATE_FLUSHING;
    SPUPostWakeUp(d->input);
    if (d->idleWake) OS_SemGive(d->idleWake);
    OS_TaskJoin(d->task);
    OS_TaskDelete(d->task);
    d->task = 0;
    if (d->idleWake) OS_SemDelete(d->idleWake);
    if (d->drainWake) OS_SemDelete(d->drainWake);
    d->idleWake = 0;
    d->drainWake = 0;
    d->state = SPU_STATE_CREATED;
    d->input = nullptr;
    return 0;
}

int SPUAttachSyncCallback(void* handle, SPU_SYNC_CALLBACK callback, void* context) {
    _tagSPU_DECODER* d = Record(handle);
    if (!d || !callback || !context) return -2;
    if (d->state.load() >= SPU_STATE_BOUND) return -8;
    {
        // The task reads the pair under "spusem" before each wait.
        SpuSemGuard hold(d);
        if (d->syncCallback) return -1;
        d->syncCallback = callback;
        d->syncContext = context;
    }
    d->state = BoundState(d);
    return 0;
}

int SPUDetachSyncCallback(void* handle) { return handle ? 0 : -2; }

int SPUStart(void* handle) {
    _tagSPU_DECODER* d = Record(handle);
    if (!d) {
        AppLogBare("SPUStart: NULL HANDLE");
        return -2;
    }
    if (d->state.load() == SPU_STATE_NOT_SET_UP) return -8;
    // The look is left to run out: the first units after a start are taken
    // up at the next look, as the timing of sub-pictures at the start of a
    // play has always found them.
    d->state = SPU_STATE_RUNNING;
    return 0;
}

int SPUStop(void* handle) {
    _tagSPU_DECODER* d = Record(handle);
    if (!d) return -2;
    if (d->state.load() < SPU_STATE_FLUSHING) return 0;
    d->state = SPU_STATE_STOPPING;
    if (d->input) SPUPostWakeUp(d->input);
    EndIdleLook(d);
    return 0;
}

int SPUFlush(void* handle) {
    _tagSPU_DECODER* d = Record(handle);
    if (!d) {
        AppLogBare("SPUFlush: Invalid decoder handle");
        return -2;
    }
    const u32 state = d->state.load();
    if (state < SPU_STATE_BOUND) return -8;
    // Without a bound input no task would drain: the display is cleared at once.
    if (state == SPU_STATE_RUNNING && d->input) {
        // The task drains its input, clears the display and runs again.
        d->state = SPU_STATE_FLUSHING;
        SPUPostWakeUp(d->input);
        EndIdleLook(d);
        return 0;
    }
    SpuSemGuard hold(d);
    d->show = 0;
    SPUDecoderProcessData(d, SPU_CMD_STOP);
    d->highlight = 0;
    (void)SPURenderSetPixelControlData(d, nullptr, 0);
    return 0;
}

int SPUWaitDrained(void* handle, u32 ticks) {
    const _tagSPU_DECODER* d = Record(handle);
    if (!d) return -2;
    PollLook(d->drainWake, ticks);
    return 0;
}

int SPUSetDCSQTimeout(void* handle, u32 timeout) {
    _tagSPU_DECODER* d = Record(handle);
    if (!d) return -2;
    if (d->state.load() == SPU_STATE_NOT_SET_UP) return -8;
    d->dcsqTimeout = timeout;
    return 0;
}

}  // extern "C"
