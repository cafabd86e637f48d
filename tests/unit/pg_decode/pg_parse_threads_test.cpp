// The two parse tasks of 2-plane mode against the feeders and the clock on
// real threads: every set is shown on both views at its PTS, and a stop
// ends the waits for the DTS, the PTS and the other view's END.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "pg_segments.h"
#include "oracles/pgs_oracle.h"

namespace {

// Runs the decoder's parse tasks in 2-plane mode while the test moves the clock or stops the
// decoder. A FeedJob carries one view's bytes into a feeder task and its status back, so the job
// must outlive the task and its result counts only after the join. The first test polls what both
// views display under the render lock after each clock step. The second feeds from the test's own
// thread, leaves the parsers waiting and times the stop.
struct FeedJob {
    tag_PGInfo* pg;
    pes::Bytes bytes;
    u32 view;
    std::atomic<u32> result{0};
};

u32 FeedTask(void* argument) {
    auto* job = static_cast<FeedJob*>(argument);
    job->result = PGAddData(job->pg, job->bytes.data(), static_cast<u32>(job->bytes.size()), job->view);
    return 0;
}

class PgParseThreads : public PgParse {
protected:
    u32 spawn(FeedJob& job) {
        // The task gets the job's address and not a copy, so the caller keeps the job alive until
        // join().
        const u32 task = OS_TaskSpawnParam("pg feeder", 100, 65536, FeedTask, &job);
        // EXPECT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(task, 0xFFFFFFFFu);
        return task;
    }
    static void join(u32 task) {
        OS_TaskJoin(task);
        OS_TaskDelete(task);
    }
    // The PTS of each view's displayed composition, read under the render lock.
    bool shownOnBothViews(u32 pts) {
        OS_SemTakeTrack(pg_->renderLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
        // Either view may have nothing displayed yet, so the pointers are tested before their PTS
        // is read.
        const bool both = pg_->displayed[0] && pg_->displayed[0]->pts == pts && pg_->displayed[1] &&
                          pg_->displayed[1]->pts == pts;
        OS_SemGive(pg_->renderLock);
        return both;
    }
};

TEST_F(PgParseThreads, BothViewsShowEverySetAtItsPts) {
    start(1, false);
    const std::string folder = pgs_oracle::Folder(METANAV_FIXTURES_DIR);
    const pgs_oracle::Series series = pgs_oracle::ReadDescription(folder + "/display_sets.txt");
    const pes::Bytes bytes = ReadFile(folder + "/display_sets.pes");
    // Both views get the same stream, so their sets carry equal PTS and can pair up.
    FeedJob base{pg_, bytes, 0}, dependent{pg_, bytes, 1};
    const u32 tasks[] = {spawn(base), spawn(dependent)};
    for (const pgs_oracle::Set& set : series.sets) {
        SCOPED_TRACE(set.index);
        // The decoder's clock runs at half the description's PTS: a set listed at 180000 is due at
        // 90000.
        ASSERT_EQ(PGUpdateTimeStamp(pg_, set.pts / 2, 0), PG_STATUS_OK);
        bool shown = false;
        // Up to 500 polls 10 ms apart, about 5 s a set. The clock moves on only after this loop,
        // so a shown set cannot be overtaken.
        for (int i = 0; i < 500 && !shown; ++i) {
            shown = shownOnBothViews(set.pts / 2);
            if (!shown) OS_TaskDelayMsec(10);
        }
        EXPECT_TRUE(shown);
    }
    // The jobs are locals that the tasks still use, and their results are final only once the
    // tasks have ended.
    for (u32 t : tasks) join(t);
    EXPECT_EQ(base.result, PG_STATUS_OK);
    EXPECT_EQ(dependent.result, PG_STATUS_OK);
    EXPECT_FALSE(log_.contains("PTS does not match"));
}

TEST_F(PgParseThreads, AStopEndsEveryWait) {
    using seg::Join;
    struct Row {
        const char* name;
        pes::Bytes base;
        pes::Bytes dependent;
        int time;  // of both units: 90000 waits for the DTS
    };
    // A composition closed by its END, complete for one view while the other view gets nothing.
    const pes::Bytes set = Join({seg::Composition(2, {}), seg::End()});
    const Row rows[] = {
        {"the base view waits for the dependent view's END", set, {}, 500},
        {"the dependent view waits for the base view's END", {}, set, 500},
        {"both wait for their DTS", seg::Composition(2, {}), seg::Composition(2, {}), 90000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        start(1);
        if (!row.base.empty()) feed(row.base, row.time, row.time, 0);
        if (!row.dependent.empty()) feed(row.dependent, row.time, row.time, 1);
        // Gives the parse tasks time to take the data and reach the wait that the row is about.
        OS_TaskDelayMsec(50);
        // A parser held by one of the tested waits is not waiting on its queue. Were both on their
        // queues, the stop would have no such wait to end.
        EXPECT_FALSE(pg_->parsers[0]->waitingOnQueue && pg_->parsers[1]->waitingOnQueue) << "nothing waits";
        const u32 before = OS_GetTicks();
        ASSERT_EQ(PGStop(pg_), PG_STATUS_OK);
        EXPECT_LT(OS_TickDiff(OS_GetTicks(), before), 2000000u) << "the stop took over 2 s";
        // After the stop both parsers are back at their queues, including the one that was held.
        EXPECT_TRUE(pg_->parsers[0]->waitingOnQueue);
        EXPECT_TRUE(pg_->parsers[1]->waitingOnQueue);
        EXPECT_EQ(PGDelete(pg_), PG_STATUS_OK);
        pg_ = nullptr;
    }
}

}  // namespace
