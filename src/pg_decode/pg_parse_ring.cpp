// The ring of a view between the feeder and its parse task: waiting for room
// for the next unit, the copies into it and the parse message of each unit.
#include <cstring>

#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "util/log.h"

namespace {

constexpr u32 kPollMsec = 20;

// Polls until `ready` holds; false when the decoder left the running state first.
template <class Ready>
bool WaitUntil(const tag_PGInfo* info, Ready ready) {
    while (!ready()) {
        if (!PGRunning(info)) return false;
        OS_TaskDelayMsec(kPollMsec);
    }
    return PGRunning(info);
}

}  // namespace

PGRoom PGWaitForBufferSpace(tag_PGInfo* info, u32 bytes, u32 view) {
    tag_PGPARSE* parser = info->parsers[view];
    const u32 size = parser->parseBufferSize;
    // A unit has to fit between offset 1 and the end, or it would wait for ever.
    if (bytes >= size - 1) return PGRoom::TooLarge;
    const u32 w = parser->input.writeOffset;
    const auto& r = parser->readOffset;
    if (w + bytes < size) {
        if (r <= w) return PGRunning(info) ? PGRoom::Ready : PGRoom::Stopped;
        // The parser is still on the previous lap. It may also catch up with
        // the writer (r == w) after the last unit before the end: waiting for
        // r < w alone would then wait for ever.
        return WaitUntil(info, [&] { return r > w + bytes || r <= w; }) ? PGRoom::Ready : PGRoom::Stopped;
    }
    if (r > w) {
        const u32 atEntry = r;
        if (!WaitUntil(info, [&] { return r < atEntry; })) return PGRoom::Stopped;
    }
    if (!WaitUntil(info, [&] { return r > bytes + 1 || r == w; })) return PGRoom::Stopped;
    parser->input.writeOffset = 1;
    return PGRoom::Ready;
}

void PGRingWrite(tag_PGInfo* info, tag_PGPARSE* parser, const u8* data, u32 count) {
    u8* to = parser->parseBuffer + parser->input.writeOffset;
    if (info->hwRle) {
        if (bdvd_graphics_memcpy(to, data, count) != 0)
            AppLog("PGAddData: Failed to copy into the parse buffer");
    } else {
        std::memcpy(to, data, count);
    }
    parser->input.writeOffset += count;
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
