// The "IG Render Task": takes the display sets the parse task hands over
// until the decoder is deleted.
#include "ig_decode/ig_info.h"
#include "os/os.h"
#include "util/log.h"

u32 IGRender(void* argument) {
    tag_IGInfo* info = static_cast<tag_IGInfo*>(argument);
    while (info->taskControl != IG_TASKS_END) {
        u8* raw = info->renderQueue->ReceiveMsg(OS_WAIT_FOREVER);
        if (!raw) {
            AppLog("IGRender(): No message from the render queue");
            OS_TaskDelay(OS_GetTickRate() / 20);
            continue;
        }
        info->renderQueue->ReleaseMsg(raw);
    }
    return 0;
}
