// Not built yet: the audio-output action callback and tasks. They keep the
// configuration's life cycle whole (the tasks start, serve or sleep, and end
// with the handle) and say what they do not do yet.
#include "pe/pe_iconfig/pe_iconfig_seams_tasks.h"

#include <cstring>

#include "cStream.h"
#include "os/os.h"
#include "util/not_built.h"

extern "C" {

void peiConfigAudioOutput_cb(bdvd_audio_output_action_e, void*, void*) {
    (void)NotBuiltYet("peiConfigAudioOutput_cb", 0);
}

void peiConfigAudioOutputActionProcessingTask(tagICONFIGUREHANDLE* handle) {
    cStream* queue = handle ? handle->audioActionQueue : nullptr;
    while (queue && !handle->exitFlag) {
        u8* message = queue->ReceiveMsg(OS_WAIT_FOREVER);
        if (!message) break;  // the queue is gone: nothing left to serve
        u32 action = 0;
        std::memcpy(&action, message, sizeof action);
        if (action != kPeAudioActionExit && !handle->exitFlag)
            (void)NotBuiltYet("peiConfigAudioOutputActionProcessingTask", 0);
        queue->ReleaseMsg(message);
        if (action == kPeAudioActionExit) break;
    }
}

void peiConfigAudioOutputAudioPollingTask(tagICONFIGUREHANDLE* handle) {
    while (handle && !handle->exitFlag) (void)OS_TaskDelayMsec(kPeAudioPollingMsec);
}

}  // extern "C"
