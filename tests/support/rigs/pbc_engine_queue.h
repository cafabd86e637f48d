// The playback-control engine stood in for by its record: the message queue
// the handlers post to, with no task taking from it, and the "AbortSafe"
// semaphore the abort-complete post takes; and the arguments of one
// play-item start as a double of it records them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/bdrom/playctrl/engine/pbc_engine_internal.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "os/os.h"

class PbcEngineQueue {
public:
    // Gives `handle` its semaphore and publishes the record.
    void Start(tagPBC_HANDLE* handle) {
        handle_ = handle;
        handle->abortSafe = OS_SemBCreate(0, 1);
        ASSERT_NE(handle->abortSafe, 0u);
        engine_.queue = OS_MsgQCreate(kPbcEngineQueueDepth, sizeof(tagPBCENGINE_MSG), 0);
        ASSERT_NE(engine_.queue, 0u);
        pbcEngineSet(&engine_);
    }
    void Stop() {
        pbcEngineSet(nullptr);
        (void)OS_MsgQDelete(engine_.queue);
        if (handle_) (void)OS_SemDelete(handle_->abortSafe);
    }
    // The messages queued, oldest first, taken out.
    std::vector<uintptr_t> Queued() {
        std::vector<uintptr_t> types;
        tagPBCENGINE_MSG msg{};
        while (OS_MsgQReceive(engine_.queue, &msg, sizeof msg, OS_NO_WAIT) == 0) types.push_back(msg.type);
        return types;
    }

private:
    tagPBC_HANDLE* handle_ = nullptr;
    PbcEngine engine_{};
};

// PbcPLCtrlPlayPlayitem's arguments after the handle.
struct PbcPlayItemCall {
    u16 previous, item;
    u32 time, backward, rate;
    u8 index;
    u32 forceSubReload, advanceRing, connection, configure, notifySuppressed;
};
