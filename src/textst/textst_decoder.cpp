// Creation, deletion, start and stop of the text-subtitle decoder task.
#include <directfb.h>

#include <new>

#include "os/os.h"
#include "textst/textst_decoder_internal.h"
#include "util/log.h"

// Keeps the one decoder state that the font and drawing code reach through this pointer, and
// drives the task that works on it. Control passes to the task through fields of that state and
// two semaphores: waitSemaphore wakes the task, syncSemaphore brings its acknowledgement back. A
// create has to come first, and a second one is refused until a delete has cleared the pointer.
tag_TextSTDecoderInfo* textstDecoderState = nullptr;

namespace {

constexpr u32 kTaskPriority = 64;
constexpr u32 kTaskStack = 16384;

// Also undoes a half-finished create, hence the test of each semaphore. The pointer is cleared
// last because textstdecoderReleaseFonts finds the fonts through it and does nothing once it is
// null. The explicit destructor call matches the placement new over OS_MemAlloc memory.
void Free(tag_TextSTDecoderInfo* d) {
    if (d->waitSemaphore) OS_SemDelete(d->waitSemaphore);
    if (d->syncSemaphore) OS_SemDelete(d->syncSemaphore);
    for (u8 slot = 0; slot < kTextSTFontSlots; ++slot) textstdecoderReleaseFonts(slot);
    d->~tag_TextSTDecoderInfo();
    OS_MemFree(d);
    textstDecoderState = nullptr;
}

bool HasTask(const tag_TextSTDecoderInfo* d) { return d->task && d->task != OS_INVALID_HANDLE; }

}  // namespace

int TextSTDecoderCreate(tag_TextSTInfo* info) {
    if (textstDecoderState) {
        AppLog("TextSTDecoderCreate: Already created!");
        return -1;
    }
    void* memory = OS_MemAlloc(sizeof(tag_TextSTDecoderInfo));
    if (!memory) {
        AppLog("TextSTDecoderCreate: Failure creating local handle!");
        return -1;
    }
    tag_TextSTDecoderInfo* d = new (memory) tag_TextSTDecoderInfo{};
    // Set before the spawn, so the state is in place by the time the task can run.
    textstDecoderState = d;
    d->waitSemaphore = OS_SemBCreate(0, 0);
    if (!d->waitSemaphore) {
        AppLog("TextSTDecoderCreate: Failure creating waiting semaphore!");
        Free(d);
        return -1;
    }
    d->syncSemaphore = OS_SemBCreate(0, 0);
    if (!d->syncSemaphore) {
        AppLog("TextSTDecoderCreate: Failure creating synch semaphore!");
        Free(d);
        return -1;
    }
    d->task = OS_TaskSpawnParam("TextSTDecoderTask", kTaskPriority, kTaskStack, TextSTDecoderTask, info);
    if (!HasTask(d)) {
        AppLog("TextSTDecoderCreate: Failure spawning task!");
        d->task = 0;
        Free(d);
        return -1;
    }
    return 0;
}

int TextSTDecoderDelete() {
    tag_TextSTDecoderInfo* d = textstDecoderState;
    if (!d) {
        AppLog("TextSTDecoderDelete: Not created!");
        return -1;
    }
    if (HasTask(d)) {
        d->stop = 1;
        d->quit = 1;
        OS_SemGive(d->waitSemaphore);
        // The state may be freed only after the task has ended, since its semaphores and fonts go
        // with it.
        OS_TaskJoin(d->task);
        OS_TaskDelete(d->task);
    }
    Free(d);
    return 0;
}

int TextSTDecoderStart(u32 first, u32 last) {
    tag_TextSTDecoderInfo* d = textstDecoderState;
    if (!d) {
        AppLog("TextSTDecoderStart: TextST Decoder not created!");
        return -1;
    }
    d->currentDialog = first;
    d->lastDialog = last;
    d->quit = 0;
    d->stop = 0;
    // Given last, so that the woken task finds the new range and both flags already cleared. The
    // call returns without waiting for any decoding.
    OS_SemGive(d->waitSemaphore);
    return 0;
}

int TextSTDecoderStop() {
    tag_TextSTDecoderInfo* d = textstDecoderState;
    if (!d) {
        AppLog("TextSTDecoderStop: TextST Decoder not created!");
        return -1;
    }
    d->stop = 1;
    // A range that ended on its own left its acknowledgement behind; only one
    // given after this stop says the task has left the range it is in.
    (void)OS_SemTakeTrack(d->syncSemaphore, OS_NO_WAIT, __FILE__, __LINE__);
    // Wakes a task that is idle between ranges; the take below has no timeout and would otherwise
    // wait on a task that is itself waiting.
    OS_SemGive(d->waitSemaphore);
    OS_SemTakeTrack(d->syncSemaphore, OS_WAIT_FOREVER, __FILE__, __LINE__);
    return 0;
}

int TextSTDecoderUnloadFonts() {
    if (!textstDecoderState) {
        AppLog("TextSTDecoderUnloadFonts: TextST Decoder not created!");
        return -2;
    }
    for (u8 slot = 0; slot < kTextSTFontSlots; ++slot) textstdecoderReleaseFonts(slot);
    return 0;
}

int TextSTDecoderFlush() {
    AppLog("TextSTDecoderFlush: stubbed");
    return -6;
}
