// What the API calls and the task "spu_app" share beyond the decoder record:
// the task's entry, the wake-up marker and the guard of "spusem".
#pragma once

#include "os/os.h"
#include "spu/spu_decoder.h"
#include "util/types.h"

class cStream;

// Entry of "spu_app"; its argument is the decoder record.
u32 SPUTask(void* decoder);

// Ends a receive the task is blocked in: a zeroed message without payload goes
// to the stream's full list. Nothing is posted when no free message is left
// (the task then has messages to receive anyway).
void SPUPostWakeUp(cStream* input);

// Holds "spusem" for its scope; the wait is tracked at the caller's place.
class SpuSemGuard {
public:
    explicit SpuSemGuard(const _tagSPU_DECODER* d, const char* file = __builtin_FILE(),
                         int line = __builtin_LINE())
        : sem_(d->sem) {
        OS_SemTakeTrack(sem_, OS_WAIT_FOREVER, file, line);
    }
    ~SpuSemGuard() { OS_SemGive(sem_); }
    SpuSemGuard(const SpuSemGuard&) = delete;
    SpuSemGuard& operator=(const SpuSemGuard&) = delete;

private:
    u32 sem_;
};
