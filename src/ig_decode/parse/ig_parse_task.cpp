// The "IG Parse Task" of one view: takes the units the input stage posts,
// walks their segments (each waits for its decoding time stamp) and hands
// each to its loader; the end segment hands the display set to the render
// task. The end of its loop comes with the decoder's deletion.
#include "bd_graphics/bdg_segment.h"
#include "ig_decode/render/ig_render.h"
#include "os/os.h"
#include "util/log.h"

namespace {

bool Stopping(const tag_IGInfo* info) {
    return info->taskControl == IG_TASKS_STOPPED || info->taskControl == IG_TASKS_END;
}

// Until the presentation clock reaches `dts`, unless synchronised. The wait
// time is published before the clock is read again, so a time stamp that
// arrives in between is never missed; a stale give of Parsewait only costs
// one more look at the clock.
void WaitForDts(tag_IGInfo* info, tag_IGPARSE* parser, u32 dts) {
    if (info->currentTime >= dts || info->synchronize != 0) return;
    parser->waitTime = dts;
    while (info->currentTime < dts && info->synchronize == 0 && !Stopping(info))
        (void)OS_SemTakeTrack(parser->parseWait, OS_WAIT_FOREVER, __FILE__, __LINE__);
    parser->waitTime = 0;
}

bool KnownType(u8 type) {
    return type == kIgSegmentPalette || type == kIgSegmentObject || type == kIgSegmentComposition ||
           type == kIgSegmentEnd;
}

void EndOfDisplaySet(tag_IGInfo* info, tag_IGPARSE* parser) {
    if (parser->building && parser->epochStarted) {
        IGHandOverDisplaySet(info, parser);
    } else {
        IGFreeICS(parser->building);
    }
    parser->building = nullptr;
}

// The segments of one unit, while each lies inside it.
void DecodeData(tag_IGInfo* info, tag_IGPARSE* parser, const IGParseMessage& message) {
    const bool dependent = parser->view == 1;
    const std::span<const u8> unit{message.data, message.count};
    std::size_t at = 0;
    BdgSegment s;
    // Bytes too few for a segment header after the last segment are left.
    while (!Stopping(info)) {
        // A joined segment's own length counts only its first part.
        const BdgSegmentRead read = BdgReadSegment(unit.subspan(at), message.reassembled, s);
        if (read == BdgSegmentRead::Short) return;
        const u8 type = s.type;
        const u32 length = s.length;
        if (read == BdgSegmentRead::PastEnd) {
            AppLog("IGDecodeData(): segment 0x%x of %u bytes runs past its data, skipped\n", type, length);
            return;
        }
        const u8* body = s.body.data();
        if (!KnownType(type)) {
            AppLog("IGDecodeData(): unsupported type of segment, 0x%x\n", type);
            AppLog("IGDecodeData(): errout");
            return;
        }
        WaitForDts(info, parser, message.dts);
        if (Stopping(info)) return;
        if (type == kIgSegmentPalette) {
            if (parser->epochStarted && info->state == IG_STATE_RUNNING) IGLoadPalette(info, body, length);
        } else if (type == kIgSegmentObject) {
            if (parser->epochStarted) (void)IGLoadObject(info, body, length, dependent);
        } else if (type == kIgSegmentComposition) {
            (void)IGLoadICS(info, body, length, message.pts, message.ptsDtsFlags, dependent);
        } else {
            EndOfDisplaySet(info, parser);
        }
        if (message.reassembled) return;
        at += kBdgSegmentHeaderBytes + length;
    }
}

bool InsideRing(const tag_IGPARSE* parser, const IGParseMessage& message) {
    const u8* ring = parser->ring;
    if (message.data < ring) {
        AppLog("ERROR in parser, data start");
        return false;
    }
    if (message.count > kIgRingBytes || message.data - ring > kIgRingBytes - message.count) {
        AppLog("ERROR in parser, data end");
        return false;
    }
    return true;
}

}  // namespace

u32 IGParseTask(void* argument) {
    tag_IGPARSE* parser = static_cast<tag_IGPARSE*>(argument);
    tag_IGInfo* info = parser->info;
    while (info->taskControl != IG_TASKS_END) {
        parser->idle = 1;
        u8* raw = parser->queue->ReceiveMsg(OS_WAIT_FOREVER);
        parser->idle = 0;
        if (!raw) {
            AppLog("IGParseTask(): No message from the parse queue");
            OS_TaskDelay(OS_GetTickRate() / 20);
            continue;
        }
        const IGParseMessage message = *reinterpret_cast<const IGParseMessage*>(raw);
        // The empty message only wakes the task.
        if (info->state != IG_STATE_RUNNING || !message.data) {
            parser->queue->ReleaseMsg(raw);
            continue;
        }
        IGTakeLock(parser->parseLock);
        if (InsideRing(parser, message)) {
            DecodeData(info, parser, message);
            parser->readOffset = static_cast<u32>(message.data + message.count - parser->ring);
        }
        parser->queue->ReleaseMsg(raw);
        OS_SemGive(parser->parseLock);
    }
    return 0;
}
