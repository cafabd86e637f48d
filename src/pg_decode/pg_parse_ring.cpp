// The ring of a view between the feeder and its parse task: waiting for room
// for the next unit, the copies into it and the parse message of each unit.
#include <cstring>

#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "util/log.h"

namespace {

constexpr u32 kPollMsec = 20;

BdgRing RingOf(tag_PGPARSE* parser) {
    return {parser->parseBuffer, parser->parseBufferSize, parser->input.writeOffset, parser->readOffset};
}

}  // namespace

BdgRoom PGWaitForBufferSpace(tag_PGInfo* info, u32 bytes, u32 view) {
    return BdgWaitForRoom(
        RingOf(info->parsers[view]), bytes, [info] { return PGRunning(info); },
        [] { OS_TaskDelayMsec(kPollMsec); });
}

void PGRingWrite(tag_PGInfo* info, tag_PGPARSE* parser, const u8* data, u32 count) {
    // Software decoding reads the ring with the CPU; the hardware channel
    // reads it from video memory, written through the platform.
    if (!BdgRingWrite(RingOf(parser), data, count, info->hwRle))
        AppLog("PGAddData: Failed to copy into the parse buffer");
}

u32 PGAddToParseQ(tag_PGInfo* info, u32 unitStart, u32 unitLength, u32 dts, u32 pts, u8 ptsDtsFlags,
                  u8 assembled, u32 view) {
    tag_PGPARSE* parser = info->parsers[view];
    u8* message = nullptr;
    for (;;) {
        message = parser->queue->GetMsg(OS_NO_WAIT);
        if (!PGRunning(info)) {
            if (message) parser->queue->ReleaseMsg(message);
            return PG_STATUS_OK;
        }
        if (message) break;
        OS_TaskDelayMsec(kPollMsec);
    }
    std::memset(message, 0, sizeof(PGParseMessage));
    PGParseMessage* unit = reinterpret_cast<PGParseMessage*>(message);
    unit->pts = pts;
    unit->dts = dts;
    unit->ptsDtsFlags = ptsDtsFlags;
    unit->data = parser->parseBuffer + unitStart;
    unit->length = unitLength;
    unit->assembled = assembled;
    if (parser->queue->SendMsg(message, OS_NO_WAIT) == 0) return PG_STATUS_OK;
    AppLog("Msg add failed, release message (Parser can't keep up)");
    parser->queue->ReleaseMsg(message);
    return PG_STATUS_FAILURE;
}
