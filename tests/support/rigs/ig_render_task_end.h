// Ends a fresh IG decoder's render task, so that the caller takes the
// display sets off the render queue in its place (the parse tests and the
// fuzzer read the model the parse task hands over).
#pragma once

#include "ig_decode/api/ig_info.h"
#include "os/os.h"

inline void IgEndRenderTask(tag_IGInfo* ig) {
    // A parse task that first looked at the task-control word while it says
    // "end" would end at once: each waits on its queue first.
    for (tag_IGPARSE* parser : ig->parsers)
        while (parser && !parser->idle) OS_TaskDelayMsec(1);
    const u32 control = ig->taskControl;
    ig->taskControl = IG_TASKS_END;
    IGSendEmptyMessageToStream(ig->renderQueue);
    OS_TaskJoin(ig->renderTask);
    OS_TaskDelete(ig->renderTask);
    ig->renderTask = 0;
    // A task that ended before it looked at its queue left the wake-up there.
    while (u8* raw = ig->renderQueue->ReceiveMsg(OS_NO_WAIT)) ig->renderQueue->ReleaseMsg(raw);
    ig->taskControl = control;
}
