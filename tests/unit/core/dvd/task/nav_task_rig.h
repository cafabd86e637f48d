// Runs "NavTask" on a queue of the test's own: the messages are queued
// and handled, then NAV_TASK_EXIT, and the test joins the task,
// so every message has been handled when Run returns. The status events the
// task sends are recorded through the registry.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "cell_doubles.h"
#include "core/dvd/app/dvd_app.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "rigs/dvd_nav_state.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "usrapi/usrapi.h"
#include "runtime/wait_until.h"

// The state the tests change, as a playing title leaves it.
inline void ResetNavigator() {
    dvdstate::ResetNavigatorWithoutDisc();
    nav_state = NAV_STATE_PLAY;
    player_state = PLAYER_STATE_NORMAL;
    pgc_domain = DOMAIN_TITLE;
    pgc_mode = PGC_MODE_SEQUENTIAL;
}

struct SeenEvent {
    u32 type;
    uintptr_t p1;
    uintptr_t p2;
    bool operator==(const SeenEvent&) const = default;
};

class NavTaskRig : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(Record, this), 0);
        ResetNavigator();
        queue_nav = OS_MsgQCreate(kNavQueueDepth, sizeof(tagNAV_MSG), 0);
        ASSERT_NE(queue_nav, 0u);
    }
    void TearDown() override {
        OS_MsgQDelete(queue_nav);
        queue_nav = 0;
        UsrRemoveCallback(Record);
        UsrUninitialize();
    }

    // The task clears or sets some state at its start: `before` runs after that.
    template <class Before>
    void Run(std::initializer_list<tagNAV_MSG> messages, Before before) {
        fKillNavTasks = 0;
        const u32 task = OS_TaskSpawnParam("NavTask", 128, 8192, nav_task);
        ASSERT_NE(task, static_cast<u32>(-1));
        OS_TaskDelayMsec(10);  // the task runs its start and waits for a message
        before();
        log_.clear();
        cell_doubles::Clear();
        for (const tagNAV_MSG& m : messages)
            ASSERT_EQ(OS_MsgQSend(queue_nav, &m, sizeof m, OS_NO_WAIT, 0), 0);
        // Handled before the shutdown begins, which drops what is left.
        EXPECT_TRUE(WaitUntil([] { return OS_MsgQNumMsgs(queue_nav) == 0; }));
        OS_TaskDelayMsec(5);
        fKillNavTasks = 1;
        const tagNAV_MSG exit{NAV_TASK_EXIT, 0, 0, 0};
        ASSERT_EQ(OS_MsgQSend(queue_nav, &exit, sizeof exit, OS_NO_WAIT, 1), 0);
        OS_TaskJoin(task);
        OS_TaskDelete(task);
        fKillNavTasks = 0;
    }
    void Run(std::initializer_list<tagNAV_MSG> messages) {
        Run(messages, [] {});
    }

    std::vector<SeenEvent> events() {
        std::lock_guard<std::mutex> lock(m_);
        return events_;
    }
    void clearEvents() {
        std::lock_guard<std::mutex> lock(m_);
        events_.clear();
    }
    // A function still to build shows by its line; the cell sequencing by its stand-in.
    bool called(const std::string& name) const {
        return log_.contains(name + ": not built yet") || cell_doubles::Calls(name) != 0;
    }

    LogCapture log_;

private:
    static i32 Record(ZEBU_STATUS_EVENT* e, void* self) {
        auto* rig = static_cast<NavTaskRig*>(self);
        std::lock_guard<std::mutex> lock(rig->m_);
        rig->events_.push_back({e->type, e->p1, e->p2});
        return 0;
    }
    std::mutex m_;
    std::vector<SeenEvent> events_;
};
