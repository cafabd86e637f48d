// Task "spu_app": plays units while the decoder runs and drains its input
// after a stop or a flush.
#include "spu/spu_task.h"

#include <cstring>

#include "cPEStreamMessage.h"
#include "cStream.h"
#include "os/os.h"
#include "spu/spu_decoder.h"
#include "spu/spu_render/spu_render.h"
#include "util/log.h"
#include "util/poll_wake.h"

namespace {

// Every message still queued goes back with its payload; then the display is
// cleared as the stop or flush asks.
void Drain(_tagSPU_DECODER* d, u32 state) {
    cStream* input = d->input;
    while (u8* slot = input->ReceiveMsg(OS_NO_WAIT))
        SPUReleaseMessage(input, reinterpret_cast<cPEStreamMessage*>(slot));
    (void)OS_TaskDelay(OS_GetTickRate() / 50);
    {
        SpuSemGuard hold(d);
        d->highlight = 0;
    }
    if (state == SPU_STATE_STOPPING) {
        // A caller may have asked for something else meanwhile: only the
        // request drained here is completed.
        u32 expected = SPU_STATE_STOPPING;
        d->state.compare_exchange_strong(expected, SPU_STATE_STOPPED);
        PollEnd(d->drainWake);
        return;
    }
    {
        SpuSemGuard hold(d);
        d->show = 0;
        SPUDecoderProcessData(d, SPU_CMD_STOP);
        d->highlight = 0;
    }
    u32 expected = SPU_STATE_FLUSHING;
    d->state.compare_exchange_strong(expected, SPU_STATE_RUNNING);
    PollEnd(d->drainWake);
}

}  // namespace

u32 SPUTask(void* decoder) {
    auto* d = static_cast<_tagSPU_DECODER*>(decoder);
    while (!d->exitFlag.load()) {
        const u32 state = d->state.load();
        if (state < SPU_STATE_STOPPING) {
            // One second between looks at the state, cut short by a stop, a
            // flush or the detach: neither a shutdown nor a consumer waiting
            // for a drain waits out the rest of the second.
            if (d->idleWake)
                (void)OS_SemTakeTrack(d->idleWake, static_cast<i32>(OS_GetTickRate()), __FILE__, __LINE__);
            else
                (void)OS_TaskDelay(OS_GetTickRate());
        } else if (state == SPU_STATE_RUNNING) {
            if (SPUDecoderGetNextSPU(d) == 0 && SPUDecoderDecodeSPU(d) != 0)
                AppLogBare("SPDecoderProcessData() - Could not decode SPU");
        } else {
            Drain(d, state);
        }
    }
    return 0;
}

void SPUPostWakeUp(cStream* input) {
    u8* slot = input->GetMsg(OS_NO_WAIT);
    if (!slot) return;
    std::memset(slot, 0, input->msgSize_);
    // A marker that could not be posted is not lost to the stream.
    if (input->SendMsg(slot, OS_NO_WAIT) != 0) input->ReleaseMsg(slot);
}
