// Ends one view's IG parse task, so that the caller takes the units off its
// parse queue in its place (the input tests, and the consumer tests that
// check what reached each view).
#pragma once

#include "ig_decode/api/ig_info.h"
#include "os/os.h"

inline void IgEndParseTask(tag_IGInfo* ig, tag_IGPARSE* parser) {
    const u32 control = ig->taskControl;
    ig->taskControl = IG_TASKS_END;
    IGSendEmptyMessageToStream(parser->queue);
    OS_TaskJoin(parser->task);
    OS_TaskDelete(parser->task);
    parser->task = 0;
    parser->idle = 1;
    ig->taskControl = control;
}
