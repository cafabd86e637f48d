// What the HD DVD prefetchers' rigs share: the prefetcher made directly (no
// disk type builds it), configured on a stream of the test's own with a
// payload pool, handed commands with the base's Play as the factory would,
// and a collector keeping what it sends; everything released at the end,
// every buffer back in the pool.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "recorders/log_capture.h"
#include "unit/dr/dr_prefetch_dvd/dr_dvd_test_support.h"

namespace hdrig {

template <class Prefetch>
class PrefetchRig : public ::testing::Test {
protected:
    // Call under ASSERT_NO_FATAL_FAILURE.
    void Make(void* loader) {
        pool_.emplace(16, bufferBytes_);
        stream_.emplace(16);
        collector_.emplace(stream_->get());
        prefetch_ = new Prefetch;
        ASSERT_NE(prefetch_, nullptr);
        ASSERT_EQ(prefetch_->Configure(loader, stream_->get(), &drtest::EventLog::Handler, &events_), 0);
        ASSERT_EQ(prefetch_->QueueControl(DR_QUEUE_ENABLE), 0);
    }
    void Unmake() {
        delete prefetch_;
        prefetch_ = nullptr;
        collector_.reset();
        stream_.reset();
        EXPECT_TRUE(!pool_ || pool_->busyPercent() == 0) << "every payload back in the pool";
        pool_.reset();
    }
    // Plays one command to its end: the messages it sent.
    std::vector<dvdtest::Message> PlayToEnd(const tagPlayCmd& c) {
        collector_->clear();
        prefetch_->Play(c, 1);
        EXPECT_TRUE(WaitUntil([&] { return Idle(); }, 30000)) << "the command did not end";
        return collector_->all();
    }
    bool Idle() {
        uintptr_t busy = 1;
        return prefetch_->GetStatus(DR_STAT_BUSY, &busy) == 0 && busy == 0 && pool_->busyPercent() == 0 &&
               !collector_->handling();
    }

    OsLeakCheck leaks_;
    LogCapture log_;
    drtest::EventLog events_;
    std::optional<drtest::Pool> pool_;
    std::optional<drtest::Stream> stream_;
    std::optional<dvdtest::Collector> collector_;
    Prefetch* prefetch_ = nullptr;
    u32 bufferBytes_ = 49152;  // of each pool buffer
};

}  // namespace hdrig
