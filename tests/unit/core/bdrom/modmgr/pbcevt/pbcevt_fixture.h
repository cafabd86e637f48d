// What the playback-control callback tests share: a module-manager handle
// published for the title the test names, the BD-J module stand-in open
// under `bdj_handle`, the host's status events and the log kept, and the
// stand-ins of pbcevt_doubles.h reset.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "bdj/bdj.h"
#include "bdj/bdj_control.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "pbcevt_doubles.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"
#include "recorders/os_leak_check.h"
#include "usrapi/usrapi.h"
#include "util/env.h"

namespace pbcevt {

struct Status {
    u32 type;
    uintptr_t p1, p2, p3;
    bool operator==(const Status&) const = default;
};

inline void PrintTo(const Status& s, std::ostream* os) {
    *os << "{" << s.type << ", " << s.p1 << ", " << s.p2 << ", " << s.p3 << "}";
}

using standin::bdj::Event;

inline Event System(u32 type, u32 parameter, u32 parameter2 = 0) {
    return {Event::System, type, parameter, parameter2};
}

class PlayctrlEvents : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnvUnset("MemoryMode256MB"), 0);
        standin::bdj::Reset();
        ASSERT_EQ(BDJ_OpenBDJModule(&opened_, BDJ_MOD_THREAD_PRIORITY_LEVEL, nullptr), 0);
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(Keep, &status_), 0);
        Reset({}, &pe_);
    }
    void TearDown() override {
        handle_.reset();
        standin::bdj::Reset();
        (void)UsrRemoveCallback(Keep);
        (void)UsrUninitialize();
        EXPECT_EQ(EnvUnset("MemoryMode256MB"), 0);
        leaks_.expectNothingLeft();
    }

    // A module manager whose current title is of `titleType`, with the open
    // BD-J module's handle; calls, events, status events and log forgotten.
    tagMODMGR_HANDLE& Publish(u32 titleType, u32 bdjEnabled = 1) {
        handle_.emplace(titleType, MODMGR_STATE_TITLE_ACTIVE, &pe_, bdjEnabled);
        bdj_handle = opened_;
        Forget();
        return **handle_;
    }
    void Forget() {
        Reset(Current(), &pe_);
        standin::bdj::ClearEvents();
        status_.clear();
        log_.clear();
    }

    static void Raise(u32 event, void* data = nullptr) { ModMgrPlayctrlCallback(nullptr, event, data); }

    OsLeakCheck leaks_;
    LogCapture log_;
    int pe_ = 0;
    BDJ_HANDLE opened_ = BDJ_NO_HANDLE;
    std::optional<ModMgrHandle> handle_;
    std::vector<Status> status_;

private:
    static i32 Keep(ZEBU_STATUS_EVENT* event, void* self) {
        static_cast<std::vector<Status>*>(self)->push_back({event->type, event->p1, event->p2, event->p3});
        return 0;
    }
};

}  // namespace pbcevt
