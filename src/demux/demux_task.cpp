// The demultiplexer's task.
#include "demux/demux.h"

u32 cDemux::TaskEntry(void* self) {
    (void)self;
    OS_TaskExit();
    return 0;
}
