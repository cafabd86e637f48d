// The ring of a view between the feeder and its parse task: waiting for room
// for the next segment, the copies into it and the parse message of each
// unit.
#include <cstring>

#include "ig_decode/api/ig_info.h"
#include "os/os.h"
#include "util/log.h"

namespace {

bool Running(const tag_IGInfo* info) { return info->state == IG_STATE_RUNNING; }

BdgRing RingOf(tag_IGPARSE* parser) {
    return {parser->ring, kIgRingBytes, parser->input.writeOffset, parser->readOffset};
}

}  // namespace

BdgRoom IGWaitForBufferSpace(tag_IGInfo* info, tag_IGPARSE* parser, u32 bytes) {
    return BdgWaitForRoom(
        RingOf(parser), bytes, [info] { return Running(info); }, [] { OS_TaskDelay(OS_GetTickRate() / 50); });
}

// The ring is in video memory: always written through the platform.
void IGRingWrite(tag_IGPARSE* parser, const u8* data, u32 count) {
    if (!BdgRingWrite(RingOf(parser), data, count, true))
        AppLog("IGAddData(): Failed to copy into the parse buffer");
}

u32 IGAddParseMessage(tag_IGInfo* info, u32 offset, u32 count, u32 dts, u32 pts, u8 ptsDtsFlags,
                      u8 reassembled, bool dependent) {
    tag_IGPARSE* parser = info->parsers[dependent ? 1 : 0];
    u8* message = parser->queue->GetMsg(static_cast<i32>(OS_GetTickRate() / 4));
    while (!message && Running(info)) {
        OS_TaskDelay(OS_GetTickRate() / 20);
        message = parser->queue->GetMsg(OS_NO_WAIT);
    }
    if (!Running(info)) {
        if (message) parser->queue->ReleaseMsg(message);
        return IG_STATUS_OK;
    }
    std::memset(message, 0, sizeof(IGParseMessage));
    IGParseMessage* unit = reinterpret_cast<IGParseMessage*>(message);
    unit->pts = pts;
    unit->dts = dts;
    unit->ptsDtsFlags = ptsDtsFlags;
    unit->data = parser->ring + offset;
    unit->count = count;
    unit->reassembled = reassembled;
    if (parser->queue->SendMsg(message, OS_NO_WAIT) == 0) return IG_STATUS_OK;
    AppLog("IGAddParseMessage(): Msg add failed, release message (Parser can't keep up)");
    parser->queue->ReleaseMsg(message);
    return IG_STATUS_FAILURE;
}
