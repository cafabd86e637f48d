// Emptying both queues when the decoder stops, and releasing every task that
// waits for a time stamp.
#include <cstring>

#include "ig_decode/ig_render.h"
#include "os/os.h"

namespace {

// The views parsed in this run: the dependent one only when stereoscopic.
u32 ParsedViews(const tag_IGInfo* info) { return info->stereoscopic && info->parsers[1] ? 2 : 1; }

// Every byte becomes 0xFF, unlike the zeros of IGGraphicsCreateAllPalettes. Only the records
// change; the DirectFB palettes keep their colours until IGGraphicsSetPalette runs.
void ResetPalettes(tag_IGInfo* info) {
    for (tag_Palette& palette : info->palettes) {
        palette.version = 0;
        std::memset(palette.entries, 0xFF, sizeof palette.entries);
    }
}

}  // namespace

// Waiting messages are given back unread; the loop ends when a receive without waiting finds the
// queue empty.
void IGFlushRenderQ(tag_IGInfo* info) {
    while (u8* message = info->renderQueue->ReceiveMsg(OS_NO_WAIT)) info->renderQueue->ReleaseMsg(message);
}

void IGFlushParseQ(tag_IGPARSE* parser) {
    while (u8* message = parser->queue->ReceiveMsg(OS_NO_WAIT)) parser->queue->ReleaseMsg(message);
}

u32 IGFlush(tag_IGInfo* info) {
    IGFlushRenderQ(info);
    for (u32 view = 0; view < ParsedViews(info); ++view) {
        tag_IGPARSE* parser = info->parsers[view];
        IGFlushParseQ(parser);
        // The parse task sets `idle` just before it waits on its queue. Until then it may be
        // blocked on a semaphore, so all three are given again on each pass, 50 times a second.
        while (!parser->idle) {
            OS_SemGive(info->renderWait);
            OS_SemGive(parser->parseWait);
            OS_SemGive(info->icsWait);
            OS_TaskDelay(OS_GetTickRate() / 50);
        }
    }
    info->compositionTimeout = 0;
    info->selectionTimeout = 0;
    IGTakeLock(info->icsLock);
    OS_TimerStop(info->timerAnimation);
    OS_TimerStop(info->timerUserSelection);
    // The invalidation is reported while the composition still exists; it is freed just below.
    if (info->current[0]) (void)IGToPEICSInValid(info);
    for (u32 view = 0; view < kIgViews; ++view) {
        IGFreeICS(info->current[view]);
        info->current[view] = nullptr;
        info->latest[view] = nullptr;
    }
    // These must not outlive the freed composition, so they are cleared before the ICS lock is
    // given back.
    info->activePage = nullptr;
    info->selectedButton = nullptr;
    info->pendingEnable = nullptr;
    (void)IGGraphicsClearBuffer(info, nullptr, 0);
    // Lets the flip timer publish the planes just cleared.
    OS_TimerSet(info->flipTimer, 1);
    OS_TaskYield();
    for (u32 view = 0; view < ParsedViews(info); ++view) IGFreeObjects(info, view);
    ResetPalettes(info);
    info->activationCount = 0;
    OS_SemGive(info->icsLock);
    return IG_STATUS_OK;
}
