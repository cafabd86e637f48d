// The "IG Parse Task" of one view: takes the units the input stage posts and
// gives each back once it is done with it; the end of its loop comes with
// the decoder's deletion.
#include "ig_decode/ig_info.h"
#include "os/os.h"
#include "util/log.h"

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
        const IGParseMessage* message = reinterpret_cast<const IGParseMessage*>(raw);
        if (info->state == IG_STATE_RUNNING && message->data)
            parser->readOffset = static_cast<u32>(message->data + message->count - parser->ring);
        parser->queue->ReleaseMsg(raw);
    }
    return 0;
}
