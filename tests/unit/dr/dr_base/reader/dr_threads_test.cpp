// Plays racing stops, flushes and status queries while the consumer drains
// the stream on its own task: on the real clock under ThreadSanitizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "dr_test_support.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "runtime/temp_root.h"
#include "rigs/virtual_loader.h"

namespace {

using drtest::AsContext;
using drtest::Consumer;
using drtest::MakerOverride;
using drtest::Pool;
using drtest::RangePrefetch;
using drtest::ReaderTest;

// Starts overlapping plays of one disc range, with stops between them, while a second task polls
// the reader's status and a third empties its stream. A host directory is the disc, RangePrefetch
// turns its sectors into messages, and Consumer records those for checking once it has stopped.
// Each play carries its own context value, by which the final checks tell its messages from
// earlier ones. Only the last play has to arrive whole; those before it may be cut short.
constexpr u32 kFirst = DRIVE_TREE_FIRST_SECTOR;
constexpr u32 kSectors = 96;

class ReaderThreads : public ReaderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.made());
        std::filesystem::create_directories(root_.dir() + "/disc");
        std::ofstream out(root_.dir() + "/disc/A.BIN", std::ios::binary);
        for (u32 i = 0; i < kSectors * kDriveSectorBytes; ++i) out.put(static_cast<char>(i % 253));
        out.close();
        // The drive and its loader come up before the base fixture creates the reader, and
        // TearDown stops the loader only after the reader is deleted.
        DriveReset();
        DriveSetTimings(1, 1, 1);
        ASSERT_EQ(DriveInsertDisc((root_.dir() + "/disc").c_str()), DRIVE_OK);
        ASSERT_NO_FATAL_FAILURE(drtest::StartLoader(drive_));
        ReaderTest::SetUp();
        maker_.emplace(kPrefetchClassDVD, &RangePrefetch::Make);
        // Four buffers of four sectors each: a 96-sector play needs 24 fills, so it cannot finish
        // until the consumer has given buffers back.
        pool_.emplace(4, 4 * kDriveSectorBytes);
        ASSERT_EQ(DRAttach(h_, drive_), 0);
        ASSERT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_DVD), 0);
        ASSERT_EQ(DRAttachStream(h_, NewStream(6), DR_STREAM_0), 0);
        ASSERT_EQ(DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_ENABLE), 0);
    }
    // Runs after DRDelete and before the leak check: the pool outlives the reader that uses it,
    // yet is not counted as left behind.
    void Released() override { pool_.reset(); }
    void TearDown() override {
        ReaderTest::TearDown();
        maker_.reset();
        drtest::StopLoader(drive_);
    }
    i32 Play(uintptr_t context, u32 mode) {
        _tagDR_PARAMS_DVD dvd{};
        dvd.kind = 1;
        dvd.mode = mode;
        dvd.firstSector = kFirst;
        // The last sector is inclusive, hence the minus one for exactly kSectors sectors.
        dvd.lastSector = kFirst + kSectors - 1;
        return DRPlay(h_, &dvd, AsContext(context));
    }

    TempRoot root_{"dr_threads", "root"};  // the disc beside the root
    LOADER_HANDLE drive_ = nullptr;
    std::optional<MakerOverride> maker_;
    std::optional<Pool> pool_;
};

struct Poller {
    void* handle;
    std::atomic<u32> quit{0};
    std::atomic<u32> polls{0};
    static u32 Entry(void* self) {
        auto* p = static_cast<Poller*>(self);
        while (!p->quit) {
            // The answers are thrown away; what counts is that these reads overlap the play and
            // stop calls.
            uintptr_t value = 0;
            (void)DRGetStatus(p->handle, DR_STREAM_0, DR_STAT_BUSY, &value);
            (void)DRGetStatus(p->handle, DR_STREAM_0, DR_STAT_QUEUES, &value);
            (void)DRGetStatus(p->handle, DR_STREAM_0, DR_STAT_CONTEXT, &value);
            ++p->polls;
            OS_TaskDelayMsec(1);
        }
        return 0;
    }
};

TEST_F(ReaderThreads, PlaysStopsAndFlushesRaceTheConsumer) {
    Consumer consumer(streams_[0]->get());
    Poller poller{h_};
    const u32 polling = OS_TaskSpawnParam("status poller", 100, 65536, &Poller::Entry, &poller, 0);
    ASSERT_NE(polling, OS_INVALID_HANDLE);

    // A stall set in round 7 lasts until round 10, whose DRStop comes before the release, so that
    // stop meets a consumer that takes nothing.
    for (uintptr_t round = 1; round <= 30; ++round) {
        // Modes 0 (stop, flush, wait), 1 (drop what is queued) and 5 (queue behind).
        ASSERT_EQ(Play(round, round % 3 == 0 ? 1 : round % 3 == 1 ? 0 : 5), 0);
        OS_TaskDelayMsec(static_cast<u32>(round % 4));
        if (round % 5 == 0) {
            ASSERT_EQ(DRStop(h_), 0);
        }
        if (round % 7 == 0) consumer.stall(true);
        if (round % 7 == 3) consumer.stall(false);
    }
    // Round 28 stalled the consumer and no later round released it; without this the final play's
    // end would never be received.
    consumer.stall(false);
    ASSERT_EQ(Play(1000, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return consumer.lastEndContext() == AsContext(1000); }, 30000));
    ASSERT_EQ(DRStop(h_), 0);
    // The poller uses both this stack frame and the reader handle, so it is joined before either
    // goes.
    poller.quit = 1;
    OS_TaskJoin(polling);
    OS_TaskDelete(polling);
    consumer.stop();

    EXPECT_GT(poller.polls.load(), 0u);
    EXPECT_EQ(pool_->busyPercent(), 0u) << "every buffer came back";
    const auto& got = consumer.received();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().message.endOfStream, 1u);
    EXPECT_EQ(got.back().message.context, AsContext(1000)) << "the last play ended last";
    // Messages of earlier plays may precede the last one, so counting starts at its
    // begin-of-stream message.
    size_t last = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i].message.beginOfStream && got[i].message.context == AsContext(1000)) last = i;
    u32 bytes = 0;
    for (size_t i = last; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message.context, AsContext(1000));
        if (!got[i].message.infoFlag) bytes += got[i].bytes;
    }
    EXPECT_EQ(bytes, kSectors * kDriveSectorBytes) << "the last play arrived whole";
}

}  // namespace
