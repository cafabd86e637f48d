#include <cstring>

#include "cStream.h"
#include "os/os.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"

std::atomic<u8> peiStrmReplyIndex{0};

namespace {

// Under the handle mutex. The index advances with every command, so without
// waiting callers the choice is the plain rotation; a semaphore that still
// belongs to a waiting caller is passed over, and the caller's unit of
// semReplyFree guarantees that one is free.
u32 ChooseReply(tagISTREAMCTRLHANDLE* h, bool reserve) {
    u8 index = static_cast<u8>((peiStrmReplyIndex.load(std::memory_order_relaxed) + 1) %
                               PE_ISTREAMCTRL_REPLY_SEMAPHORES);
    if (reserve) {
        for (u32 tries = 0; tries < PE_ISTREAMCTRL_REPLY_SEMAPHORES && (h->replyReserved & (1u << index));
             ++tries)
            index = static_cast<u8>((index + 1) % PE_ISTREAMCTRL_REPLY_SEMAPHORES);
        h->replyReserved = static_cast<u16>(h->replyReserved | (1u << index));
    }
    peiStrmReplyIndex.store(index, std::memory_order_relaxed);
    return index;
}

void Unreserve(tagISTREAMCTRLHANDLE* h, u32 index) {
    OS_SemTakeTrack(h->semHandleMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    h->replyReserved = static_cast<u16>(h->replyReserved & ~(1u << index));
    OS_SemGive(h->semHandleMutex);
    OS_SemGive(h->semReplyFree);
}

}  // namespace

u32 peiStrmSendCommand(tagISTREAMCTRLHANDLE* handle, u32 code, uintptr_t a1, uintptr_t a2, uintptr_t a3,
                       uintptr_t a4, uintptr_t a5, uintptr_t a6, u32 wait) {
    if (!handle || !handle->pCmdStream) return PE_FAILURE;
    const bool waits = wait == 1;
    // Taken first, before the caller waits for a message: the deletion waits
    // for every unit, so while a synchronous caller holds one the streams and
    // semaphores stay. With all nine owned by waiting callers this waits for
    // one of them to read its result. It fails only when the deletion has
    // deleted it, after the streams are gone: nothing of the handle may be
    // touched then.
    if (waits && OS_SemTakeTrack(handle->semReplyFree, OS_WAIT_FOREVER, __FILE__, __LINE__) != 0)
        return PE_FAILURE;
    cStream* stream = handle->pCmdStream;
    u8* message = stream->GetMsg(OS_WAIT_FOREVER);
    if (!message) {
        if (waits) OS_SemGive(handle->semReplyFree);
        return PE_FAILURE;
    }
    std::memset(message, 0, stream->msgSize_);

    OS_SemTakeTrack(handle->semHandleMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const u32 index = ChooseReply(handle, waits);
    OS_SemGive(handle->semHandleMutex);

    i32 result = 0;
    tagPE_ISTREAMCTRL_CMD cmd{};
    cmd.code = code;
    cmd.a1 = a1;
    cmd.a2 = a2;
    cmd.a3 = a3;
    cmd.a4 = a4;
    cmd.a5 = a5;
    cmd.a6 = a6;
    const u32 reply = waits ? handle->semReply[index] : 0;
    if (waits) {
        cmd.semReply = reply;
        cmd.pResult = &result;
    }
    std::memcpy(message, &cmd, sizeof cmd);

    if (stream->SendMsg(message, 0) != 0) {
        stream->ReleaseMsg(message);
        if (waits) Unreserve(handle, index);
        return PE_FAILURE;
    }
    if (!waits) return 0;
    // The deletion answers every queued command and waits for this caller's
    // unit of semReplyFree, so the reply semaphore is never deleted under a
    // waiting caller; should it fail all the same, never report success.
    if (OS_SemTakeTrack(reply, OS_WAIT_FOREVER, __FILE__, __LINE__) != 0) return PE_FAILURE;
    const u32 answer = static_cast<u32>(result);
    // The last touch of the handle: the deletion may release it right after.
    Unreserve(handle, index);
    return answer;
}
