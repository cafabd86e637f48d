// The reader's and the engine's events for the audio CD navigator: positions
// keep the current track and sector up to date, the end of each played range
// decides what plays next, and a finished prefill restarts decoding. Runs on
// the reader's and the engine's tasks; every decision reaches "CDDATask" as
// a message, and nothing here waits on a stream-control call.
#include "core/cdda/cdda_app_nav.h"
#include "dr/dr_base/cd_address.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "util/log.h"

namespace {

constexpr u32 kReaderEventLimit = 6;
constexpr uintptr_t kQueueNotEmpty = 2;

tagCDDAAPPMESSAGE Message(u8 command, u8 track = 0) {
    tagCDDAAPPMESSAGE m{};
    m.command = command;
    m.track = track;
    m.queued = 1;
    return m;
}

void Post(const tagCDDAAPPMESSAGE& m, i32 timeout = OS_NO_WAIT) {
    const int result = OS_MsgQSend(CddaAppControl.queue, &m, sizeof m, timeout, OS_MSG_PRI_NORMAL);
    if (result != 0)
        AppLog("\n%s(): ERROR (0x%lX): OS_MsgQSend.\n", "CddaAppEventHandler",
               static_cast<unsigned long>(u32(result)));
}

void PostStop() {
    Post(Message(CDDA_CMD_STOP));
    Post(Message(CDDA_CMD_STOP));
}

void Position(u32 position) {
    tagCDDAAPPCONTROL& c = CddaAppControl;
    const u8 track = c.currentTrack;
    if (c.repeatMode == CDDA_REPEAT_AB && c.abState == 2 && track < c.toc.lastTrack) {
        // An A-B loop across a track boundary: the track shown follows it.
        if (CdSecondsOfSector(position) >= CdSecondsOfSector(cddaTrackStartSector(u8(track + 1)))) {
            c.currentTrack = u8(track + 1);
            cddaLoadTrackSectors();
        }
        c.ulCurrentPETime = position;
    } else {
        c.ulCurrentPETime = track == c.lastPositionTrack ? position : 0;
    }
    c.lastPositionTrack = track;
}

void EndOfStream() {
    tagCDDAAPPCONTROL& c = CddaAppControl;
    c.ulCurrentPETime = 0;
    uintptr_t queues = 0;
    (void)DRGetStatus(c.reader, DR_STREAM_0, DR_STAT_QUEUES, &queues);
    if (queues & kQueueNotEmpty) {
        AppLog("\n%s(): Unexpected uiStatus %lu: DR status queue buffer is non-empty\n",
               "CddaAppEventHandler", static_cast<unsigned long>(queues));
        const tagCDDAAPPMESSAGE stop = Message(CDDA_CMD_STOP);
        Post(stop);
        // Waits for the task at most a second: a flush in the task's stop may
        // be waiting for the very thread this runs on.
        Post(stop, i32(OS_GetTickRate()));
        return;
    }
    const u8 track = c.currentTrack;
    const u8 first = c.toc.firstTrack;
    const u8 last = c.toc.lastTrack;
    const u32 repeat = c.repeatMode;
    switch (c.playState.load()) {
        case CDDA_STATE_FAST_BACKWARD:
            if (repeat == CDDA_REPEAT_TRACK) return Post(Message(CDDA_CMD_PLAY_TRACK, track));
            if (track <= first) return Post(Message(CDDA_CMD_PLAY));
            return Post(Message(CDDA_CMD_FAST_BACKWARD, u8(track - 1)));
        case CDDA_STATE_FAST_FORWARD:
            if (repeat == CDDA_REPEAT_TRACK) return Post(Message(CDDA_CMD_PLAY_TRACK, track));
            if (track >= last)
                return repeat == CDDA_REPEAT_ALL ? Post(Message(CDDA_CMD_PLAY_TRACK, first)) : PostStop();
            return Post(Message(CDDA_CMD_FAST_FORWARD, u8(track + 1)));
        default:
            break;
    }
    if (repeat == CDDA_REPEAT_AB && c.abState != 1) {
        c.currentTrack = c.aTrack.load();
        c.ulCurrentPETime = c.ulRepeatATime.load();
        cddaLoadTrackSectors();
        return Post(Message(CDDA_CMD_AB));
    }
    if (repeat == CDDA_REPEAT_AB) {
        if (track >= last) return PostStop();
        tagCDDAAPPMESSAGE next = Message(CDDA_CMD_NEXT);
        next.keepAB = 1;
        return Post(next);
    }
    if (repeat == CDDA_REPEAT_TRACK) return Post(Message(CDDA_CMD_PLAY_TRACK, track));
    if (c.randomFlag) return Post(Message(CDDA_CMD_PLAY_TRACK, cddaShuffleNext()));
    if (track < last) return Post(Message(CDDA_CMD_NEXT));
    if (repeat == CDDA_REPEAT_ALL) return Post(Message(CDDA_CMD_PLAY_TRACK, first));
    PostStop();
}

i32 EngineEvent(u32 event, void* data) {
    switch (event) {
        case PE_EVENT_POSITION:
            if (data) Position(*static_cast<const u32*>(data));
            return 0;
        case PE_EVENT_END_OF_STREAM:
            EndOfStream();
            return 0;
        case PE_EVENT_ASYNC_PREFILL: {
            // The task resumes and runs the engine: a flush on the engine's
            // command task waits for the thread this runs on.
            tagCDDAAPPMESSAGE m{};
            m.command = CDDA_CMD_PREFILL_DONE;
            Post(m);
            return 0;
        }
        case PE_EVENT_BEG_OF_STREAM:
        case 0x8:
        case PE_EVENT_DECODE_DONE:
        case PE_EVENT_PRES_START:
            return 0;
        default:
            AppLog("\n%s(): ERROR: Invalid or non-applicable PE event code (0x%X) received.\n",
                   "CddaAppEventHandler", event);
            return -1;
    }
}

}  // namespace

extern "C" {

i32 CddaAppEventHandler(tagCDDAAPPEVENTSOURCE source, u32 event, void* data) {
    if (source == CDDA_EVENT_SOURCE_DR) {
        if (event <= DR_EVENT_COMMAND_ERROR) return 0;
        AppLog("\n%s(): Unknown DR event (0x%X) received\n", __func__, event);
        return -1;
    }
    if (source == CDDA_EVENT_SOURCE_PE) return EngineEvent(event, data);
    AppLog("\n%s(): Invalid event source\n", __func__);
    return -1;
}

u32 cddaDrEventCallback(void*, _tagDR_EVENT_CODE event, void* data) {
    if (event >= kReaderEventLimit) {
        AppLog("%s(): ERROR: Invalid event code.\n", __func__);
        return 0xFFFFFFFF;
    }
    return CddaAppEventHandler(CDDA_EVENT_SOURCE_DR, event, data) != 0 ? 0xFFFFFFFF : 0;
}

u32 cddaPEEventCallback(void*, u64 event, void* data) {
    constexpr u32 kRefused = 0x80000001;
    if ((event >> 32) != 0 || u32(event) > 0x80000000u) {
        AppLog("%s(): ERROR: Invalid event code.\n", __func__);
        return kRefused;
    }
    return CddaAppEventHandler(CDDA_EVENT_SOURCE_PE, u32(event), data) != 0 ? kRefused : 0;
}

}  // extern "C"
