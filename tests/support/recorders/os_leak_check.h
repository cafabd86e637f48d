// Asserts that a piece of code leaves no task, queue, semaphore, timer, pool,
// allocation or open file behind.
#pragma once

#include <gtest/gtest.h>

#include "os/os.h"

class OsLeakCheck {
public:
    OsLeakCheck() { OS_GetAccounting(&before_); }
    void expectNothingLeft() const {
        OS_ACCOUNTING now{};
        OS_GetAccounting(&now);
        EXPECT_EQ(now.tasks, before_.tasks) << "tasks left";
        EXPECT_EQ(now.queues, before_.queues) << "queues left";
        EXPECT_EQ(now.semaphores, before_.semaphores) << "semaphores left";
        EXPECT_EQ(now.timers, before_.timers) << "timers left";
        EXPECT_EQ(now.pools, before_.pools) << "pools left";
        EXPECT_EQ(now.allocations, before_.allocations) << "allocations left";
        EXPECT_EQ(now.files, before_.files) << "files left";
    }

private:
    OS_ACCOUNTING before_{};
};
