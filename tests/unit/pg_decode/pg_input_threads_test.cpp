// The feeder against its parse task on the real clock: it waits for room
// that the parser frees, a stop lets a waiting feeder go, and units flow
// through the real parse task.
#include <gtest/gtest.h>

#include <atomic>

#include "pg_input_fixture.h"

namespace {

using namespace pes;

struct FeedJob {
    tag_PGInfo* pg;
    Bytes bytes;
    std::atomic<u32> result{0};
    std::atomic<bool> done{false};
};

u32 FeedTask(void* argument) {
    auto* job = static_cast<FeedJob*>(argument);
    job->result = PGAddData(job->pg, job->bytes.data(), static_cast<u32>(job->bytes.size()), 0);
    job->done = true;
    return 0;
}

// Five units of 1008 reserved bytes in a ring of 4096: the fifth has to wait
// for the parser.
Bytes FivePackets() {
    Header h;
    h.pts = 0x100;
    Bytes all;
    for (int i = 0; i < 5; ++i) Append(all, Packet(Bytes(1000, static_cast<u8>(i)), h));
    return all;
}

class PgFeeder : public PgInput {
protected:
    void start(FeedJob& job) {
        parser_->parseBufferSize = 4096;
        job.pg = pg_;
        job.bytes = FivePackets();
        task_ = OS_TaskSpawnParam("pg feeder", 100, 65536, FeedTask, &job);
        ASSERT_NE(task_, 0xFFFFFFFFu);
        while (parser_->queue->NumFull() < 4) OS_TaskDelayMsec(5);
        OS_TaskDelayMsec(100);
        ASSERT_FALSE(job.done) << "the fifth unit did not wait for room";
    }
    void join() {
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
    }
    u32 task_ = 0;
};

TEST_F(PgFeeder, AStopReleasesAWaitingFeeder) {
    FeedJob job;
    start(job);
    EXPECT_EQ(PGStop(pg_), PG_STATUS_OK);
    join();
    EXPECT_TRUE(job.done);
    EXPECT_EQ(job.result, PG_STATUS_FAILURE);
    ASSERT_EQ(PGRun(pg_, 0), PG_STATUS_OK);
}

TEST_F(PgFeeder, TheWrapWaitsUntilThePassedUnitsAreRead) {
    FeedJob job;
    start(job);
    std::vector<Unit> units = TakeUnits(parser_, false);
    ASSERT_EQ(units.size(), 4u);
    parser_->readOffset = units[1].offset + 1000;  // two read: 2001 > 1008 + 1
    join();
    EXPECT_EQ(job.result, PG_STATUS_OK);
    units = TakeUnits(parser_);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].offset, 1u);
    EXPECT_EQ(units[0].bytes, Bytes(1000, 4));
}

TEST(PgParseTask, UnitsFlowThroughTheParseTask) {
    EnvSwitches env;
    env.set("pg_sw", "");
    PgRig rig;
    LogCapture log;
    tag_PGInfo* pg = nullptr;
    ASSERT_EQ(rig.create(&pg, 1), PG_STATUS_OK);
    ASSERT_EQ(PGRun(pg, 1), PG_STATUS_OK);
    for (tag_PGPARSE* p : pg->parsers) p->parseBufferSize = 4096;
    const Bytes packets = FivePackets();
    for (int round = 0; round < 4; ++round)
        for (u32 view : {0u, 1u})
            ASSERT_EQ(PGAddData(pg, packets.data(), static_cast<u32>(packets.size()), view), PG_STATUS_OK);
    EXPECT_EQ(PGStop(pg), PG_STATUS_OK);
    EXPECT_EQ(PGDelete(pg), PG_STATUS_OK);
}

}  // namespace
