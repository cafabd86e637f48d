// One parser per view: its ring, parse-wait semaphore, queue and task. A
// parser that failed half-way is deleted by the same code as a whole one.
#include <cstring>
#include <new>

#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "util/log.h"

namespace {

constexpr u32 kParseTaskPriority = 128;
constexpr u32 kParseTaskStack = 16384;
constexpr u32 kParseMessageBytes = sizeof(PGParseMessage);

bool OpenRing(tag_PGInfo* info, tag_PGPARSE* parser) {
    if (info->hwRle) {
        const bdvd_rle_settings settings{parser->view, kPgHardwareRingBytes, 0};
        void* buffer = nullptr;
        if (bdvd_rle_open(&settings, &parser->rleChannel, &buffer) != 0) parser->rleChannel = nullptr;
        parser->parseBuffer = static_cast<u8*>(buffer);
        parser->parseBufferSize = buffer ? kPgHardwareRingBytes : 0;
    } else {
        parser->parseBuffer = static_cast<u8*>(OS_MemAlloc(kPgSoftwareRingBytes));
        parser->parseBufferSize = parser->parseBuffer ? kPgSoftwareRingBytes : 0;
    }
    if (parser->parseBuffer) return true;
    AppLog("PGCreateParser(): Could not alloc ParseBuffer %d\n", parser->view);
    return false;
}

bool OpenQueue(tag_PGPARSE* parser) {
    parser->queueBlock = static_cast<u8*>(OS_MemAlloc(kPgParseQueueDepth * kParseMessageBytes));
    parser->queue = parser->queueBlock ? new cStream : nullptr;
    if (parser->queue && parser->queue->Initialize(parser->queueBlock, kParseMessageBytes, kPgParseQueueDepth,
                                                   "PG_PARSE_Q") == 0)
        return true;
    AppLog("PGCreateParser: Unable to create PG Parse Q!");
    return false;
}

bool SpawnTask(tag_PGPARSE* parser) {
    const u32 task =
        OS_TaskSpawnParam("PG Parse Task", kParseTaskPriority, kParseTaskStack, PGParseTask, parser);
    if (task != 0 && task != 0xFFFFFFFF) {
        parser->task = task;
        return true;
    }
    AppLog("PGCreateParser:  Unable to create PG Parse thread!");
    return false;
}

// Hands the task its end message; waits as long as it takes for a free one.
void PGSendEmptyMessageToStream(tag_PGPARSE* parser) {
    u8* message = parser->queue->GetMsg(OS_WAIT_FOREVER);
    if (!message) {
        AppLog("Failed to get message on PGSendEmptyMessageToStream() Parse");
        return;
    }
    std::memset(message, 0, kParseMessageBytes);
    if (parser->queue->SendMsg(message, OS_WAIT_FOREVER) != 0) {
        AppLog("Failed to write blank message to PGPARSEQ");
        parser->queue->ReleaseMsg(message);
    }
}

}  // namespace

u32 PGCreateParser(tag_PGInfo* info, u8 view) {
    void* memory = OS_MemAlloc(sizeof(tag_PGPARSE));
    if (!memory) return PG_STATUS_FAILURE;
    tag_PGPARSE* parser = new (memory) tag_PGPARSE{};
    parser->view = view;
    parser->info = info;
    info->parsers[view] = parser;
    if (!OpenRing(info, parser)) return PG_STATUS_FAILURE;
    parser->parseWait = OS_SemBCreate(0, 0);
    if (!parser->parseWait) {
        AppLog("PGCreateParser: Failed to create Parsewait semaphore");
        return PG_STATUS_FAILURE;
    }
    if (!OpenQueue(parser) || !SpawnTask(parser)) return PG_STATUS_FAILURE;
    return PG_STATUS_OK;
}

void PGDeleteParser(tag_PGInfo* info, u8 view) {
    tag_PGPARSE* parser = info->parsers[view];
    if (!parser) return;
    info->parserControl = PG_PARSER_END;
    if (parser->task) {
        PGSendEmptyMessageToStream(parser);
        OS_TaskJoin(parser->task);
        OS_TaskDelete(parser->task);
    }
    StreamTearDown(parser->queue, parser->queueBlock);
    if (parser->rleChannel)
        bdvd_rle_close(parser->rleChannel);
    else if (!info->hwRle)
        OS_MemFree(parser->parseBuffer);
    if (parser->parseWait) OS_SemDelete(parser->parseWait);
    parser->~tag_PGPARSE();
    OS_MemFree(parser);
    info->parsers[view] = nullptr;
}
