// An engine object for the navigation tests, without the command task: the
// presentation engine with its configuration and stream control as
// Initialize leaves them, a platform root of its own, the status-event
// registry with a recording callback, and the recording adapter in every
// slot of the factory. The task-side operations are called directly, as the
// command task would call them.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/metanav/medium/medium.h"
#include "core/metanav/engine/metanav.h"
#include "recorders/log_capture.h"
#include "nav_doubles.h"
#include "rigs/pe_config_env.h"
#include "sys/sys.h"
#include "runtime/temp_root.h"
#include "usrapi/usrapi.h"
#include "util/env.h"
#include "vfs/vfs_control.h"

class NavTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.made());
        standin::vfs::Reset();
        navtest::Reset();
        navtest::StandInForDevices(true);
        for (const char* name : kEnvNames) (void)EnvUnset(name);
        PeConfigEnv::Options options;
        options.streamCtrl = true;
        ASSERT_TRUE(pe_.Up(options));
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(&NavTest::OnEvent, this), 0);
        engine_ = new cMetaNav();
        cMetaNav::m_PE = pe_.pe();
        engine_->m_PowerState = 1;
    }

    void TearDown() override {
        if (engine_) {
            delete engine_->m_MediaNav.exchange(nullptr);
            delete engine_->m_pMedium;
            engine_->m_pMedium = nullptr;
            cMetaNav::m_PE = nullptr;
            delete engine_;
        }
        (void)UsrUninitialize();
        navtest::RemoveMakers();
        faults::ClearAllocationFailure();
        navtest::StandInForDevices(false);
        for (const char* name : kEnvNames) (void)EnvUnset(name);
        pe_.Down();
        pe_.ExpectNothingLeft();
        standin::vfs::Reset();
    }

    cMetaNav& engine() { return *engine_; }
    void* pe() const { return pe_.pe(); }
    tagISTREAMCTRLHANDLE* streamCtrl() const { return pe_.peHandle()->hIStreamCtrl; }

    // Gives the engine a medium object whose records say what is inserted
    // (no tasks: only the records are read).
    cMedium& Medium() {
        if (!engine_->m_pMedium) engine_->m_pMedium = new cMedium();
        return *engine_->m_pMedium;
    }
    void SetRecord(ZEBU_MEDIUM_TYPE slot, u32 format, const char* path = "", const char* device = "") {
        ZEBU_MEDIUM_INFO& r = Medium().records[slot];
        r.format = format;
        std::snprintf(r.path, sizeof r.path, "%s", path);
        std::snprintf(r.device, sizeof r.device, "%s", device);
    }

    // Starts a format as the command task would, on USB A unless told
    // otherwise (no disc check).
    u32 Start(u32 format, ZEBU_MEDIUM_TYPE medium = MEDIUM_USB_A, void* location = nullptr,
              u32 noAutoPlay = 0) {
        return engine_->LocalStartNav(static_cast<tag_ZEBU_MEDIA_FORMAT>(format), location, medium,
                                      noAutoPlay);
    }

    std::vector<ZEBU_STATUS_EVENT> Events() {
        std::lock_guard lock(eventsLock_);
        return events_;
    }
    std::vector<ZEBU_STATUS_EVENT> EventsOf(u32 type) {
        std::vector<ZEBU_STATUS_EVENT> kept;
        for (const auto& e : Events())
            if (e.type == type) kept.push_back(e);
        return kept;
    }
    void ClearEvents() {
        std::lock_guard lock(eventsLock_);
        events_.clear();
    }

    static constexpr const char* kEnvNames[] = {"MISAUTHORED", "MemoryMode256MB", "BDJ_GRAPHICS_PIXELFORMAT"};

    LogCapture log_;

private:
    static i32 OnEvent(ZEBU_STATUS_EVENT* event, void* context) {
        auto* self = static_cast<NavTest*>(context);
        std::lock_guard lock(self->eventsLock_);
        self->events_.push_back(*event);
        return 0;
    }

    PeConfigEnv pe_;
    TempRoot root_{"nav"};
    cMetaNav* engine_ = nullptr;
    std::mutex eventsLock_;
    std::vector<ZEBU_STATUS_EVENT> events_;
};
