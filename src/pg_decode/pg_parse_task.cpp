// The parse task of one view and the flush of a stop: the task takes units
// off its queue and hands them to the decoding; a flush empties the queues,
// wakes every wait until each task is back at its queue, and clears what the
// display sets left.
#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "util/log.h"

namespace {

constexpr u32 kIdleMsec = 50;
constexpr u32 kFlushPollMsec = 20;

bool IsEndMessage(const u8* message) {
    return reinterpret_cast<const PGParseMessage*>(message)->data == nullptr;
}

void ReleaseIfAny(tag_PGInfo* info, tag_PresentationCompositionSegment*& composition) {
    if (!composition) return;
    (void)ReleasePCS(info, composition);
    composition = nullptr;
}

}  // namespace

u32 PGParseTask(void* argument) {
    tag_PGPARSE* parser = static_cast<tag_PGPARSE*>(argument);
    tag_PGInfo* info = parser->info;
    while (info->parserControl != PG_PARSER_END) {
        parser->waitingOnQueue = 1;
        u8* message = parser->queue->ReceiveMsg(OS_WAIT_FOREVER);
        parser->waitingOnQueue = 0;
        if (!message || IsEndMessage(message)) {
            if (message) parser->queue->ReleaseMsg(message);
            OS_TaskDelayMsec(kIdleMsec);
            continue;
        }
        if (info->state == PG_STATE_RUNNING)
            (void)PGDecodeData(info, reinterpret_cast<PGParseMessage*>(message), parser->view);
        parser->queue->ReleaseMsg(message);
    }
    return 0;
}

void PGFlushParseQ(tag_PGPARSE* parser) {
    while (u8* message = parser->queue->ReceiveMsg(OS_NO_WAIT)) {
        const bool end = IsEndMessage(message);
        parser->queue->ReleaseMsg(message);
        if (end) break;
    }
}

void PGFlush(tag_PGInfo* info) {
    for (u32 view = 0; view < PGActiveViews(info); ++view) {
        tag_PGPARSE* parser = info->parsers[view];
        PGFlushParseQ(parser);
        while (!parser->waitingOnQueue) {
            OS_SemGive(parser->parseWait);
            OS_SemGive(info->renderWait);
            OS_SemGive(info->pcsWait);
            OS_TaskDelayMsec(kFlushPollMsec);
        }
    }
    info->pairToggle = 0;
    u8 cleared = 0;
    (void)PGGraphicsClearBuffer(info, &cleared, 0);
    if (cleared) PGFlipSoon(info);
    for (u32 view = 0; view < PGActiveViews(info); ++view) PGFreeObjects(info, view);
    PGClearPalettes(info);
    for (u32 view = 0; view < PGActiveViews(info); ++view) {
        PGReleaseDisplayed(info, view);
        // Handed over but never shown.
        ReleaseIfAny(info, info->pending[view]);
        ReleaseIfAny(info, info->parsers[view]->currentPCS);
    }
}

void PGReleaseDisplayed(tag_PGInfo* info, u32 view) {
    if (info->pending[view] == info->displayed[view]) info->pending[view] = nullptr;
    ReleaseIfAny(info, info->displayed[view]);
}

void PGFreeObjects(tag_PGInfo* info, u32 view) {
    tag_PGPARSE* parser = info->parsers[view];
    if (!parser) return;
    for (tag_ObjectDefinitionSegment& slot : parser->objects) {
        if (!slot.loaded) continue;
        if (slot.surface) slot.surface->Release(slot.surface);
        slot = tag_ObjectDefinitionSegment{};
    }
}

u32 ReleasePCS(tag_PGInfo*, tag_PresentationCompositionSegment* composition) {
    if (!composition) {
        AppLog("ReleasePCS() -- null pointer!");
        return PG_STATUS_FAILURE;
    }
    OS_MemFree(composition->objects);
    OS_MemFree(composition);
    return PG_STATUS_OK;
}
