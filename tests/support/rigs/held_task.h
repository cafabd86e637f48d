// The media-library facade's task held on a request of the test's, so that
// what is posted meanwhile waits in the queue.
#pragma once

#include <gtest/gtest.h>

#include "os/os.h"
#include "streaming/data_reader.h"

namespace held_task {

// Keeps the task busy: gives `started` when it runs, then waits for
// `release`, or sleeps `sleepMsec` when there is none.
class Hold final : public cds::DataReader::IAction {
public:
    Hold(u32 started, u32 release, u32 sleepMsec = 0)
        : started_(started), release_(release), sleep_(sleepMsec) {}
    void call() override {
        if (started_) (void)OS_SemGive(started_);
        if (release_)
            (void)OS_SemTakeTrack(release_, OS_WAIT_FOREVER, __FILE__, __LINE__);
        else
            (void)OS_TaskDelayMsec(sleep_);
    }

private:
    u32 started_;
    u32 release_;
    u32 sleep_;
};

// Posts a Hold and returns once the task runs it; Release lets it go.
class HeldTask {
public:
    explicit HeldTask(cds::DataReader& facade)
        : started_(OS_SemBCreate(0, 0)), release_(OS_SemBCreate(0, 0)) {
        EXPECT_TRUE(facade.queueAction(new Hold(started_, release_)));
        EXPECT_EQ(OS_SemTakeMsec(started_, 10000), 0) << "the task never took the hold";
    }
    ~HeldTask() {
        Release();
        (void)OS_SemDelete(started_);
        (void)OS_SemDelete(release_);
    }
    void Release() {
        if (!released_) (void)OS_SemGive(release_);
        released_ = true;
    }

private:
    u32 started_;
    u32 release_;
    bool released_ = false;
};

}  // namespace held_task
