// The rig of the prefetcher tests on the virtual drive: a disc in the drive,
// a loader started on it, a disc reader identified for the disc's type with
// its prefetcher on stream 0 and a collector (a test's own MessageCollector)
// keeping what it sends, a payload pool of the test's shape; everything is
// released at the end, every buffer back in the pool, nothing left behind.
// The platform root is a folder of the test's own, so that the drive mounts
// the disc below it (a disc the test makes can go beside it, in root_.dir()).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "runtime/temp_root.h"
#include "rigs/virtual_loader.h"
#include "runtime/wait_until.h"
#include "unit/dr/dr_base/reader/dr_test_support.h"

namespace drtest {

template <class Collector>
class DriveReaderTest : public ReaderTest {
protected:
    using Message = typename decltype(std::declval<Collector>().all())::value_type;

    // Pool and stream shape; a test changes them before SetUp through its
    // own constructor.
    u32 poolBuffers_ = 16;
    u32 bufferBytes_ = 49152;
    i32 streamDepth_ = 16;
    bool collect_ = true;  // false: the test consumes stream 0 itself

    virtual std::string Disc() = 0;
    virtual _tagDR_DISK_TYPE DiskType() = 0;

    void SetUp() override {
        DriveReset();
        DriveSetTimings(10, 10, 10);
        ASSERT_EQ(DriveInsertDisc(Disc().c_str()), DRIVE_OK) << Disc();
        ASSERT_NO_FATAL_FAILURE(StartLoader(drive_));
        ReaderTest::SetUp();
        pool_.emplace(poolBuffers_, bufferBytes_);
        ASSERT_EQ(DRAttach(h_, drive_), 0);
        ASSERT_EQ(DRIdentifyType(h_, DiskType()), 0);
        ASSERT_EQ(DRAttachStream(h_, NewStream(streamDepth_), DR_STREAM_0), 0);
        ASSERT_EQ(DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_ENABLE), 0);
        if (collect_) collector_.emplace(streams_[0]->get());
        DriveClearReadLog();
    }
    void TearDown() override {
        if (h_) (void)DRStop(h_);
        collector_.reset();
        ReaderTest::TearDown();
        StopLoader(drive_);
    }
    void Released() override {
        if (pool_) {
            EXPECT_EQ(pool_->busyPercent(), 0u) << "every payload back in the pool";
        }
        pool_.reset();
    }

    // The prefetcher is between commands with nothing queued, and every
    // message it sent is kept by the collector (each carries a payload, so a
    // full pool means none is still on its way).
    bool Idle() {
        uintptr_t busy = 1;
        uintptr_t queues = 0;
        return DRGetStatus(h_, DR_STREAM_0, DR_STAT_BUSY, &busy) == 0 &&
               DRGetStatus(h_, DR_STREAM_0, DR_STAT_QUEUES, &queues) == 0 && busy == 0 && queues == 1 &&
               PoolFull() && !(collector_ && collector_->handling());
    }
    // Plays one command (`play` answers DRPlay's result, `played` the one
    // expected) to its end; the messages it produced. A command queued
    // without waiting for the task to take it (DRPlay's mode 1) may not have
    // started when DRPlay returns: `ended` says when its last message is in.
    std::vector<Message> RunToEnd(const std::function<i32()>& play, i32 played = 0,
                                  const std::function<bool()>& ended = nullptr) {
        collector_->clear();
        EXPECT_EQ(play(), played);
        EXPECT_TRUE(!ended || WaitUntil(ended, 30000)) << "the command did not end";
        EXPECT_TRUE(WaitUntil([&] { return Idle(); }, 30000)) << "the command did not end";
        return collector_->all();
    }
    bool PoolFull() const { return pool_ && pool_->busyPercent() == 0; }

    TempRoot root_{"drive_reader", "root"};
    LOADER_HANDLE drive_ = nullptr;
    std::optional<Pool> pool_;
    std::optional<Collector> collector_;
};

}  // namespace drtest
