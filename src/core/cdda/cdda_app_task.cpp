// "CDDATask": receives the navigator's messages one at a time and hands each
// to the command handling; also the posting, status-event and track-sector
// helpers that the commands and the event handling share.
#include "core/cdda/cdda_app_nav.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

int cddaPost(const char* function, const tagCDDAAPPMESSAGE& message, i32 timeout) {
    const int result =
        OS_MsgQSend(CddaAppControl.queue, &message, sizeof message, timeout, OS_MSG_PRI_NORMAL);
    if (result != 0) AppLog("%s(): ERROR (0x%X): OS_MsgQSend.\n", function, unsigned(result));
    return result;
}

void cddaSendStatus(u32 type, uintptr_t p1, uintptr_t p2) {
    if (UsrSendStatusEvent(type, p1, p2, 0) != 0) AppLog("%s(): Failed to send status event!\n", __func__);
}

void cddaLoadTrackSectors() {
    tagCDDAAPPCONTROL& c = CddaAppControl;
    const u8 track = c.currentTrack;
    c.trackStart = cddaTrackStartSector(track);
    c.trackEnd = cddaTrackEndSector(track);
}

namespace {

void LogReceiveFailure(int status) {
    AppLog("%s(): ERROR (0x%X): OS_MsgQReceive.\n", "cddaAppTask", unsigned(status));
}

}  // namespace

u32 cddaAppTask(void*) {
    TaskLoop<tagCDDAAPPMESSAGE> loop(CddaAppControl.queue, {.name = "cddaAppTask",
                                                            .onFailure = ReceiveFailure::Retry,
                                                            .logFailure = LogReceiveFailure,
                                                            .retryMsec = 50});
    (void)loop.Run([](const tagCDDAAPPMESSAGE& message) {
        if (message.command == CDDA_CMD_END) return LoopStep::End;
        cddaRunMessage(message);
        return LoopStep::Next;
    });
    return 0;
}
