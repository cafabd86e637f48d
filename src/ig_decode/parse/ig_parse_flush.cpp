// Emptying both queues when the decoder stops, and releasing every task that
// waits for a time stamp.
#include <cstring>

#include "ig_decode/render/ig_render.h"
#include "os/os.h"

namespace {

// The views parsed in this run: the dependent one only when stereoscopic.
u32 ParsedViews(const tag_IGInfo* info) { return info->stereoscopic && info->parsers[1] ? 2 : 1; }

}  // namespace

void IGResetAllPalettes(tag_IGInfo* info) {
    for (tag_Palette& palette : info->palettes) {
        palette.version = 0;
        std::memset(palette.entries, 0xFF, sizeof palette.entries);
    }
}

void IGFlushRenderQ(tag_IGInfo* info) {
    IGTakeLock(info->icsLock);
    while (u8* raw = info->renderQueue->ReceiveMsg(OS_NO_WAIT)) {
        const auto* message = reinterpret_cast<const IGRenderMessage*>(raw);
        // A reset's pair is not the message's; what is current stays with
        // its owner.
        if (!message->again)
            for (tag_InteractiveCompositionSegment* ics : {message->base, message->dependent})
                if (ics != info->current[0] && ics != info->current[1]) IGFreeICS(ics);
        info->renderQueue->ReleaseMsg(raw);
    }
    OS_SemGive(info->icsLock);
}

void IGFlushParseQ(tag_IGPARSE* parser) {
    while (u8* message = parser->queue->ReceiveMsg(OS_NO_WAIT)) parser->queue->ReleaseMsg(message);
}

u32 IGFlush(tag_IGInfo* info) {
    // The render task may wait for a time stamp with the parse tasks idle.
    if (info->renderWaitTime != 0) OS_SemGive(info->renderWait);
    IGFlushRenderQ(info);
    for (u32 view = 0; view < ParsedViews(info); ++view) {
        tag_IGPARSE* parser = info->parsers[view];
        IGFlushParseQ(parser);
        while (!parser->idle) {
            OS_SemGive(info->renderWait);
            OS_SemGive(parser->parseWait);
            OS_SemGive(info->icsWait);
            OS_TaskDelay(OS_GetTickRate() / 50);
        }
    }
    info->icsArrived = 0;
    info->compositionTimeout = 0;
    info->selectionTimeout = 0;
    IGTakeLock(info->icsLock);
    OS_TimerStop(info->timerAnimation);
    OS_TimerStop(info->timerUserSelection);
    if (info->current[0]) (void)IGToPEICSInValid(info);
    for (u32 view = 0; view < kIgViews; ++view) {
        IGFreeICS(info->current[view]);
        info->current[view] = nullptr;
        info->latest[view] = nullptr;
    }
    info->activePage = nullptr;
    info->selectedButton = nullptr;
    info->pendingEnable = nullptr;
    (void)IGGraphicsClearBuffer(info, nullptr, 0);
    OS_TimerSet(info->flipTimer, 1);
    OS_TaskYield();
    for (u32 view = 0; view < ParsedViews(info); ++view) IGFreeObjects(info, view);
    IGResetAllPalettes(info);
    info->activationCount = 0;
    OS_SemGive(info->icsLock);
    return IG_STATUS_OK;
}
