// The presentation engine's and the disc reader's callbacks. Neither takes
// musicSem: they log, run the engine after the prefill, copy the media header
// for the waiting start, and post the end of a file to the task.
#include <cstring>

#include "core/music/music_app.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kUnknownEvent = 0x80000001u;
constexpr u32 kReaderEvents = 6;

}  // namespace

u32 MusicApp_peEventCb(void* context, u64 event, void* data) {
    return static_cast<MusicApp*>(context)->peEvent(event, data);
}

u32 MusicApp::peEvent(u64 event, void* data) {
    switch (event) {
        case PE_EVENT_POSITION:
            AppLog("%s: PE_EVENT_POSITION\n", "peEvent");
            return 0;
        case PE_EVENT_BEG_OF_STREAM:
            AppLog("%s: PE_EVENT_BEG_OF_STREAM\n", "peEvent");
            return 0;
        case PE_EVENT_END_OF_STREAM: {
            u32 words[2] = {};
            if (data) std::memcpy(words, data, sizeof words);
            AppLog("%s: PE_EVENT_END_OF_STREAM: %d\n", "peEvent", static_cast<int>(words[1]));
            return 0;
        }
        case PE_EVENT_ASYNC_PREFILL:
            AppLog("%s: PE_EVENT_ASYNC_PREFILL\n", "peEvent");
            if (PEiStreamCtrlRun(peHandle) != 0) AppLog("*** MusicApp: PEiStreamCtrlRun failed!");
            AppLog("%s: called PEiStreamCtrlRun() \n", "peEvent");
            return 0;
        case PE_EVENT_PTS:
            return 0;
        case PE_EVENT_DECODE_DONE: {
            AppLog("%s: PE_EVENT_DECODE_DONE \n", "peEvent");
            const Command done{DECODE_DONE, 0, 0, false, 0, 0};
            if (OS_MsgQSend(queueId.load(), &done, sizeof done, OS_NO_WAIT, OS_MSG_PRI_NORMAL) != OS_OK)
                AppLog("%s: OS_MsgQSend DECODE_DONE FAILED\n", "peEvent");
            return 0;
        }
        case PE_EVENT_PRES_START:
            AppLog("%s: PE_EVENT_PRES_START\n", "peEvent");
            return 0;
        case PE_EVENT_MEDIA_HEADER:
            AppLog("%s: PE_EVENT_MEDIA_HEADER\n", "peEvent");
            if (data) std::memcpy(&mediaHeader, data, sizeof mediaHeader);
            (void)OS_SemGive(mediaInfoSem);
            return 0;
        default:
            AppLog("%s:*** ERROR (line: %d): Unknown event = 0x%.8llx\n", "peEvent", __LINE__,
                   static_cast<unsigned long long>(event));
            return kUnknownEvent;
    }
}

u32 DREventCallback(void*, _tagDR_EVENT_CODE code, void*) {
    if (static_cast<u32>(code) < kReaderEvents) {
        AppLog("DREventCallback(): event = 0x%08x\n", static_cast<unsigned>(code));
        return 0;
    }
    AppLog("*** ERROR (line: %d): Unknown event = %d\n", __LINE__, static_cast<int>(code));
    return 0xFFFFFFFFu;
}
