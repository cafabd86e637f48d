// A medium object on an engine object that is constructed but not
// initialised: the disc reader made with DRCreate, the virtual drive reset,
// a platform root of its own, the status-event registry with a recording
// callback, and a check that nothing of the OS layer is left at the end.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/metanav/medium/medium.h"
#include "core/metanav/engine/metanav.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "ntfy/ntfy.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "sys/sys.h"
#include "runtime/temp_root.h"
#include "usrapi/usrapi.h"
#include "runtime/wait_until.h"

struct RecordedEvent {
    u32 type;
    uintptr_t p1, p2;
    std::string text;  // what p1 points to, for the WiFi events
    u64 at;            // OS ticks
};

class MediumTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.made());
        DriveReset();
        NtfyReset();
        leaks_ = OsLeakCheck{};
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(&MediumTest::OnEvent, this), 0);
        nav_ = new cMetaNav();
    }

    void TearDown() override {
        DestroyMedium();
        OnEachEvent(nullptr);
        if (nav_->m_hDR) {
            EXPECT_EQ(DRDelete(nav_->m_hDR), 0);
            nav_->m_hDR = nullptr;
        }
        delete nav_;
        nav_ = nullptr;
        UsrUninitialize();
        leaks_.expectNothingLeft();
        DriveReset();
        NtfyReset();
    }

    // The medium with its tasks and timers; withReader false leaves m_hDR null.
    cMedium* MakeMedium(bool withReader = true) {
        if (withReader && DRCreate(&nav_->m_hDR) != 0) return nullptr;
        medium_ = new cMedium();
        nav_->m_pMedium = medium_;
        if (medium_->Initialize(nav_) != 0) return nullptr;
        return medium_;
    }

    void DestroyMedium() {
        if (!medium_) return;
        delete medium_;
        medium_ = nullptr;
        nav_->m_pMedium = nullptr;
        if (nav_->m_hLoader) {
            LoaderStop(nav_->Loader());
            LoaderDestroy(nav_->Loader());
            nav_->m_hLoader = nullptr;
        }
    }

    // What the engine object sends at power-up.
    void PowerUp() {
        ASSERT_EQ(medium_->SendCommand(DISCMSG_POWER_UP), 0u);
        ASSERT_EQ(medium_->SendCommand(DISCMSG_CREATE_DRIVE), 0u);
    }

    bool WaitForState(u32 state, u32 msec = 10000) {
        return WaitUntil([&] { return medium_->discState.load() == state; }, msec);
    }
    bool WaitForEvent(u32 type, u32 msec = 10000) {
        return WaitUntil([&] { return Count(type) > 0; }, msec);
    }
    // Lets `msec` of OS time pass.
    static void Pass(u32 msec) { OS_TaskDelayMsec(msec); }

    std::vector<RecordedEvent> Events() const {
        std::lock_guard lock(m_);
        return events_;
    }
    std::vector<u32> Types() const {
        std::vector<u32> t;
        for (const auto& e : Events()) t.push_back(e.type);
        return t;
    }
    size_t Count(u32 type) const {
        size_t n = 0;
        for (const auto& e : Events()) n += e.type == type;
        return n;
    }
    std::optional<RecordedEvent> Last(u32 type) const {
        std::lock_guard lock(m_);
        for (auto it = events_.rbegin(); it != events_.rend(); ++it)
            if (it->type == type) return *it;
        return std::nullopt;
    }
    void ClearEvents() {
        std::lock_guard lock(m_);
        events_.clear();
    }
    // Runs on the thread that sends each status event, after it is recorded
    // (as a host's callback would: it may send disc messages or wait).
    void OnEachEvent(std::function<void(const RecordedEvent&)> hook) {
        std::lock_guard lock(m_);
        hook_ = std::move(hook);
    }

    std::string Disc(const char* name) const { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

    TempRoot root_{"medium"};
    cMetaNav* nav_ = nullptr;
    cMedium* medium_ = nullptr;

private:
    static i32 OnEvent(ZEBU_STATUS_EVENT* event, void* context) {
        auto* self = static_cast<MediumTest*>(context);
        RecordedEvent r{event->type, event->p1, event->p2, {}, OS_GetTicks64()};
        if ((event->type == 89 || event->type == 90) && event->p1)
            r.text.assign(reinterpret_cast<const char*>(event->p1), event->p2 ? event->p2 - 1 : 0);
        std::function<void(const RecordedEvent&)> hook;
        {
            std::lock_guard lock(self->m_);
            self->events_.push_back(r);
            hook = self->hook_;
        }
        if (hook) hook(r);
        return 0;
    }

    mutable std::mutex m_;
    std::vector<RecordedEvent> events_;
    std::function<void(const RecordedEvent&)> hook_;
    OsLeakCheck leaks_;
};
