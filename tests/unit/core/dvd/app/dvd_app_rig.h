// Set-ups for the navigator interface's tests: the host's status interface
// with a recorder of every event, the navigation queue alone (so that a test
// reads what was posted before any task could), and the engine's PE and DR
// handles as the engine core creates them.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <vector>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/task/nav_task.h"
#include "decoder/standin_decode.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "usrapi/usrapi.h"

namespace dvdapp_test {

struct Event {
    u32 type;
    uintptr_t p1, p2;
    bool operator==(const Event&) const = default;
};

class StatusRecorder {
public:
    StatusRecorder() {
        EXPECT_EQ(UsrInitialize(), 0);
        EXPECT_EQ(UsrRegisterCallback(&StatusRecorder::On, this), 0);
    }
    ~StatusRecorder() {
        UsrRemoveCallback(&StatusRecorder::On);
        UsrUninitialize();
    }
    std::vector<Event> events() const {
        std::lock_guard lock(m_);
        return events_;
    }

private:
    static i32 On(ZEBU_STATUS_EVENT* e, void* self) {
        auto* r = static_cast<StatusRecorder*>(self);
        std::lock_guard lock(r->m_);
        r->events_.push_back({e->type, e->p1, e->p2});
        return 0;
    }
    mutable std::mutex m_;
    std::vector<Event> events_;
};

// queue_nav as DvdAppInitialize creates it, without a task reading it.
class QueueOnly {
public:
    QueueOnly() {
        fKillNavTasks = 0;
        queue_nav = OS_MsgQCreate(kNavQueueDepth, sizeof(tagNAV_MSG), 0);
        nvpck_sem = OS_SemBCreate(0, 1);
        EXPECT_NE(queue_nav.load(), 0u);
    }
    ~QueueOnly() {
        OS_MsgQDelete(queue_nav.exchange(0));
        OS_SemDelete(nvpck_sem.exchange(0));
    }
    // The posted messages, oldest first.
    std::vector<tagNAV_MSG> drain() const {
        std::vector<tagNAV_MSG> out;
        tagNAV_MSG m{};
        while (OS_MsgQReceive(queue_nav, &m, sizeof m, OS_NO_WAIT) == 0) out.push_back(m);
        return out;
    }
};

// The engine's presentation engine (configuration and stream control) and a
// disc reader, as the engine core hands them to the navigator.
class EngineHandles {
public:
    EngineHandles() {
        EXPECT_TRUE(standin::decode::ResetForTests());
        EXPECT_EQ(PECreate(&pe, 23), 0u);
        EXPECT_EQ(PECreateiConfigure(pe), 0u);
        EXPECT_EQ(PECreateiStreamCtrl(pe), 0u);
        EXPECT_EQ(PEiStreamCtrlConfigure(pe, PE_ISTREAMCTRL_STREAM_TYPE_DVD, 1), 0);
        EXPECT_EQ(DRCreate(&dr), 0);
    }
    ~EngineHandles() {
        if (dr) {
            EXPECT_EQ(DRDelete(dr), 0);
        }
        if (pe) {
            EXPECT_EQ(PEiStreamCtrlReset(pe), 0);
            PEDeleteiStreamCtrl(pe);
            PEDeleteiConfigure(pe);
            PEDelete(pe);
        }
        standin::decode::ResetForTests();
    }
    void* pe = nullptr;
    void* dr = nullptr;
};

}  // namespace dvdapp_test
