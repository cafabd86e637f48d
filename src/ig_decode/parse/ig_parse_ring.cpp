// The ring of a view between the feeder and its parse task: waiting for room
// for the next segment, the copies into it and the parse message of each
// unit.
#include <cstring>

#include "ig_decode/api/ig_info.h"
#include "os/os.h"
#include "util/log.h"

namespace {

bool Running(const tag_IGInfo* info) { return info->state == IG_STATE_RUNNING; }

// Polls until `ready` holds; false when the decoder left the running state first.
template <class Ready>
bool WaitUntil(const tag_IGInfo* info, Ready ready) {
    while (!ready()) {
        if (!Running(info)) return false;
        OS_TaskDelay(OS_GetTickRate() / 50);
    }
    return Running(info);
}

}  // namespace

IGRoom IGWaitForBufferSpace(tag_IGInfo* info, tag_IGPARSE* parser, u32 bytes) {
    // Room has to fit between offset 1 and the end, or it would wait for ever.
    if (bytes >= kIgRingBytes - 1) return IGRoom::TooLarge;
    const u32 w = parser->input.writeOffset;
    const auto& r = parser->readOffset;
    if (w + bytes < kIgRingBytes) {
        if (r <= w) return Running(info) ? IGRoom::Ready : IGRoom::Stopped;
        // The reader is still on the previous lap; it may also catch up with
        // the writer (r == w), which a wait for r < w alone would miss.
        return WaitUntil(info, [&] { return r > w + bytes || r <= w; }) ? IGRoom::Ready : IGRoom::Stopped;
    }
    if (r > w) {
        const u32 atEntry = r;
        if (!WaitUntil(info, [&] { return r < atEntry; })) return IGRoom::Stopped;
    }
    if (!WaitUntil(info, [&] { return r > bytes + 1 || r == w; })) return IGRoom::Stopped;
    // Writing restarts at offset 1, never 0.
    parser->input.writeOffset = 1;
    return IGRoom::Ready;
}

void IGRingWrite(tag_IGPARSE* parser, const u8* data, u32 count) {
    if (bdvd_graphics_memcpy(parser->ring + parser->input.writeOffset, data, count) != 0)
        AppLog("IGAddData(): Failed to copy into the parse buffer");
    parser->input.writeOffset += count;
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
