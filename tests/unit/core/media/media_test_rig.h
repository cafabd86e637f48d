// What every media framework test starts from: the engine's calls recorded
// and answered by the test double, the host's status events kept, a manager
// of the test playlist with its interfaces made, and at the end a check that
// no OS object was left behind.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "core/media/media_command.h"
#include "core/media/media_event.h"
#include "core/media/media_state.h"
#include "doubles/media_engine_calls.h"
#include "recorders/os_leak_check.h"
#include "unit/core/media/media_test_playlist.h"
#include "usrapi/usrapi.h"

namespace mediatest {

struct Status {
    u32 type;
    uintptr_t p1, p2;
    bool operator==(const Status&) const = default;
};

class MediaRig : public ::testing::Test {
protected:
    // Chapters at 0, 30 s and 90 s of 45 kHz time.
    static constexpr unsigned int kSecond = 45000;

    void SetUp() override {
        leaks_ = std::make_unique<OsLeakCheck>();
        mediacalls::Reset();
        ClearStatuses();
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(&MediaRig::OnStatus, this), 0);
        manager_ = new TestManager(&listener_, MarkTimes());
        ASSERT_EQ(manager_->CreateInterfaces(), 0);
        attachCalls_ = mediacalls::Names();
        mediacalls::ClearCalls();
    }

    void TearDown() override {
        if (manager_ != nullptr) {
            manager_->DeleteInterfaces();
            delete manager_;
        }
        (void)UsrRemoveCallback(&MediaRig::OnStatus);
        (void)UsrUninitialize();
        mediacalls::Reset();
        leaks_->expectNothingLeft();
    }

    virtual std::vector<unsigned int> MarkTimes() { return {0, 30 * kSecond, 90 * kSecond}; }

    // Three clips of 60 s each, not seamless, points from 1000.
    void ThreeClips(bool seamless = false) {
        for (int i = 0; i < 3; ++i) manager_->Path().Add(60 * kSecond, 1000, seamless);
    }

    TestClip& Clip(unsigned int i) { return *manager_->Path().clips.at(i); }
    MediaStateManager& State() { return *manager_->GetStateManager(); }

    // Builds the host command, holds it around ProcessCommand as a navigator
    // does, and returns ProcessCommand's result.
    int Host(ZEBU_COMMAND code, unsigned int parameter, bool sync = true) {
        MediaCommand* command = manager_->GetCommand(code, parameter);
        return Run(command, sync);
    }
    int Run(MediaCommand* command, bool sync = true) {
        if (command != nullptr) command->AddReference();
        const int result = manager_->ProcessCommand(command, sync);
        if (command != nullptr) command->DropReference();
        return result;
    }

    std::vector<Status> Statuses() {
        std::lock_guard hold(lock_);
        return statuses_;
    }
    void ClearStatuses() {
        std::lock_guard hold(lock_);
        statuses_.clear();
    }
    int Prohibited() {
        int n = 0;
        for (const Status& s : Statuses()) n += s.type == USR_EVENT_PROHIBITED ? 1 : 0;
        return n;
    }

    TestListener listener_;
    TestManager* manager_ = nullptr;
    // The engine calls of CreateInterfaces.
    std::vector<std::string> attachCalls_;

private:
    static i32 OnStatus(ZEBU_STATUS_EVENT* event, void* context) {
        auto* self = static_cast<MediaRig*>(context);
        std::lock_guard hold(self->lock_);
        self->statuses_.push_back({event->type, event->p1, event->p2});
        return 0;
    }

    std::unique_ptr<OsLeakCheck> leaks_;
    std::mutex lock_;
    std::vector<Status> statuses_;
};

}  // namespace mediatest
