// What the CEC task tests share: waits for the task to have handled
// everything, direct access to the CEC fields the task reads, and a bare
// configuration handle with the CEC mutex, queues and task.
#pragma once

#include <cstring>
#include <new>
#include <string>

#include "cStream.h"
#include "decoder/bdvd.h"
#include "decoder/bdvd_hdmi.h"
#include "decoder/standin_cec.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_hdmi.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_cec.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "runtime/wait_until.h"

namespace cec_test {

// Nothing waits in "PeCecTask" and the task handles nothing.
inline bool TaskSettled(tagICONFIGUREHANDLE* h) {
    return h->cecTaskQueue->NumFull() == 0 && h->cecTaskBusy.load() == 0;
}
inline bool WaitSettled(tagICONFIGUREHANDLE* h) {
    return WaitUntil([h] { return TaskSettled(h); });
}

inline u32 StateOf(tagICONFIGUREHANDLE* h) { return PeCecState(h).load(); }

// Sets the CEC state as a handler of the task would, under the CEC mutex.
inline void ForceState(tagICONFIGUREHANDLE* h, u32 state) {
    PeConfigLock lock(h->cecMutex);
    PeCecState(h).store(state);
}

// Puts a message into "PeCecXmit" the way the host's transmit call does.
inline bool QueueXmit(tagICONFIGUREHANDLE* h, _tagCEC_MESSAGE message) {
    u8* raw = h->cecXmitQueue->GetMsg(OS_NO_WAIT);
    if (!raw) return false;
    std::memcpy(raw, &message, sizeof message);
    if (h->cecXmitQueue->SendMsg(raw, OS_NO_WAIT) == 0) return true;
    h->cecXmitQueue->ReleaseMsg(raw);
    return false;
}

inline u32 Occurrences(const std::string& text, const std::string& needle) {
    u32 n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// True when `line` is logged as a whole line without the "app " prefix.
inline bool LoggedBare(const std::string& text, const std::string& line) {
    const std::size_t at = text.find(line + "\n");
    return at != std::string::npos && (at == 0 || text[at - 1] == '\n');
}

// A configuration handle with nothing but its CEC part, on the stand-in
// platform brought up for it: the CEC mutex, the two CEC queues and the
// task, made and ended the way the creation and the teardown do.
class BareCec {
public:
    // Resets and brings up the platform and makes the handle with the CEC
    // mutex and the start values of the CEC fields; false on a failure.
    [[nodiscard]] bool Make() {
        if (!standin::decode::ResetForTests()) return false;
        standin::hdmi::ResetTv();
        standin::cec::ResetBus();
        if (bdvd_init(bdvd_init_engine) != bdvd_ok) return false;
        platformUp_ = true;
        void* memory = OS_MemAlloc(sizeof(tagICONFIGUREHANDLE));
        if (!memory) return false;
        h_ = new (memory) tagICONFIGUREHANDLE{};
        h_->pe = &pe_;
        pe_.hIConfigure = h_;
        h_->cecAddrIndex = -1;
        h_->cecAddrStopIndex = -1;
        h_->cecPhysAddr[0] = h_->cecPhysAddr[1] = 0xFF;
        h_->cecMutex = OS_SemBCreate(0, 1);
        return h_->cecMutex != 0;
    }
    [[nodiscard]] bool MakeQueues() {
        return MakeQueue(h_->cecTaskQueue, h_->cecTaskQueueBlock, sizeof(tagCEC_TASK_MSG), kCecTaskQueueDepth,
                         kCecTaskQueueName) &&
               MakeQueue(h_->cecXmitQueue, h_->cecXmitQueueBlock, sizeof(_tagCEC_MESSAGE), kCecXmitQueueDepth,
                         kCecXmitQueueName);
    }
    // Spawns the task and waits until it runs its loop.
    [[nodiscard]] bool StartTask() {
        const u32 task = OS_TaskSpawnParam(kCecTaskName, kCecTaskPriority, kCecTaskStack, peiConfigCECTask,
                                           static_cast<void*>(h_), 0);
        if (task == 0 || task == OS_INVALID_HANDLE) return false;
        h_->cecTask = task;
        return WaitUntil([this] { return StateOf(h_) == CEC_STATE_INACTIVE; });
    }
    // The teardown's way: the exit flag, the exit message, the join.
    [[nodiscard]] bool StopTask() {
        if (!h_ || !h_->cecTask) return true;
        h_->exitFlag.store(1);
        u8* raw = h_->cecTaskQueue->GetMsg(OS_WAIT_FOREVER);
        if (!raw) return false;
        std::memset(raw, 0, sizeof(tagCEC_TASK_MSG));
        if (h_->cecTaskQueue->SendMsg(raw, OS_NO_WAIT) != 0) return false;
        const bool joined = OS_TaskJoin(h_->cecTask) == 0;
        (void)OS_TaskDelete(h_->cecTask);
        h_->cecTask = 0;
        return joined;
    }
    ~BareCec() {
        if (h_) {
            (void)StopTask();
            StreamTearDown(h_->cecTaskQueue, static_cast<u8*>(h_->cecTaskQueueBlock));
            StreamTearDown(h_->cecXmitQueue, static_cast<u8*>(h_->cecXmitQueueBlock));
            if (h_->cecMutex) (void)OS_SemDelete(h_->cecMutex);
            h_->~tagICONFIGUREHANDLE();
            OS_MemFree(h_);
        }
        if (platformUp_) bdvd_uninit();
    }

    tagICONFIGUREHANDLE* h() const { return h_; }
    tagPEHANDLE* pe() { return &pe_; }

private:
    static bool MakeQueue(cStream*& stream, void*& block, u32 size, u32 depth, const char* name) {
        stream = new cStream;
        block = OS_MemAlloc(size * depth);
        return stream && block &&
               stream->Initialize(static_cast<u8*>(block), size, static_cast<i32>(depth), name) == 0;
    }

    bool platformUp_ = false;
    tagPEHANDLE pe_{};
    tagICONFIGUREHANDLE* h_ = nullptr;
};

}  // namespace cec_test
