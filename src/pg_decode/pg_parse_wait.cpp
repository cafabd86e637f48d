// The decoding and presentation time waits. PGUpdateTimeStamp gives the
// semaphore once the current time reaches the target, a stop gives it to end
// the wait; a give left over from an earlier wait only makes the loop look
// at the time again.
#include <atomic>

#include "os/os.h"
#include "pg_decode/pg_info.h"
#include "util/log.h"

namespace {

bool Reached(const tag_PGInfo* info, u32 time) { return time <= info->currentTime; }

// The flag is set after the target and before the time is looked at, and the
// decoder-event task stores the time before it looks at the flag: one of the
// two always sees the other.
void Wait(tag_PGInfo* info, u32 time, std::atomic<u8>& pending, std::atomic<u32>& target, u32 semaphore) {
    target = time;
    pending = 1;
    while (!Reached(info, time) && PGRunning(info))
        OS_SemTakeTrack(semaphore, OS_WAIT_FOREVER, __FILE__, __LINE__);
    pending = 0;
    target = 0;
}

bool Wrapped(const tag_PGInfo* info, const char* function) {
    if (!info->ptsWrapped) return false;
    AppLog("%s() - not waiting since PTS wrapped\n", function);
    return true;
}

}  // namespace

void PGWaitForDTS(tag_PGInfo* info, u32 time, u32 view) {
    if (Wrapped(info, "PGWaitForDTS") || Reached(info, time)) return;
    tag_PGPARSE* parser = info->parsers[view];
    Wait(info, time, parser->dtsWaitPending, parser->dtsWaitTarget, parser->parseWait);
}

void PGWaitForPTS(tag_PGInfo* info, u32 time) {
    if (Wrapped(info, "PGWaitForPTS") || Reached(info, time)) return;
    Wait(info, time, info->renderWaitPending, info->renderWaitTarget, info->renderWait);
}
