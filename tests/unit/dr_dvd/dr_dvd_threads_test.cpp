// The DVD prefetcher against the tasks around it: stops, new commands and
// detaching while it waits for pool buffers or for room in the stream give
// every payload back; angle and speed requests from another task while it
// walks the NAV packs.
#include <gtest/gtest.h>

#include <atomic>

#include "dr_dvd_test_support.h"

namespace {

using dvdtest::DvdIso;
using dvdtest::Image;
using dvdtest::JoinedData;
using dvdtest::Message;
using dvdtest::PlayedCell;

PlayedCell Longest() {
    PlayedCell best{};
    for (const PlayedCell& p : dvdtest::TitleCells(DvdIso()))
        if (p.cell.last - p.cell.first > best.cell.last - best.cell.first) best = p;
    return best;
}

struct Load {
    const char* what;
    u32 buffers;
    i32 depth;
    const char* waitLine;  // what the prefetcher logs while it waits, or null
};

class DvdUnderLoad : public dvdtest::DvdReaderTest, public ::testing::WithParamInterface<Load> {
protected:
    DvdUnderLoad() {
        poolBuffers_ = GetParam().buffers;
        streamDepth_ = GetParam().depth;
    }
    // A command that cannot finish: the consumer takes nothing.
    void Stuck(const PlayedCell& p) {
        collector_->stall(true);
        ASSERT_EQ(Play({p.cell.first, p.cell.last, p.cell.lastVobuStart}), 0);
        if (GetParam().waitLine) {
            ASSERT_TRUE(WaitUntil([&] { return log_.contains(GetParam().waitLine); }));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return streams_[0]->numFree() == 0; }));
        }
        uintptr_t busy = 0;
        ASSERT_EQ(DRGetStatus(h_, DR_STREAM_0, DR_STAT_BUSY, &busy), 0);
        ASSERT_EQ(busy, 1u);
    }
    void ExpectPlaysWhole(const PlayedCell& p) {
        collector_->stall(false);
        const std::vector<Message> all = PlayToEnd({p.cell.first, p.cell.last, p.cell.lastVobuStart});
        EXPECT_EQ(JoinedData(all), Image(DvdIso()).sectors(p.cell.first, p.cell.last));
    }
};

TEST_P(DvdUnderLoad, StopReturnsEveryPayload) {
    const PlayedCell p = Longest();
    Stuck(p);
    ASSERT_EQ(DRStop(h_), 0);
    EXPECT_TRUE(WaitUntil([&] { return PoolFull(); })) << "the stop flushed what the consumer left";
    ExpectPlaysWhole(p);
}

TEST_P(DvdUnderLoad, ANewCommandEndsTheOneUnderWay) {
    const PlayedCell p = Longest();
    Stuck(p);
    const PlayedCell other = dvdtest::TitleCells(DvdIso()).front();
    collector_->clear();
    ASSERT_EQ(Play({other.cell.first, other.cell.last, other.cell.lastVobuStart}), 0);
    collector_->stall(false);
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    EXPECT_EQ(JoinedData(collector_->all()), Image(DvdIso()).sectors(other.cell.first, other.cell.last));
}

TEST_P(DvdUnderLoad, DetachReturnsEveryPayload) {
    Stuck(Longest());
    ASSERT_EQ(DRDetachStream(h_, DR_STREAM_0), 0);
    collector_->stall(false);
    EXPECT_TRUE(WaitUntil([&] { return PoolFull(); }));
}

INSTANTIATE_TEST_SUITE_P(Waits, DvdUnderLoad,
                         ::testing::Values(Load{"PoolEmpty", 3, 16, "SYSTEM OUT OF PAYLOADS!!"},
                                           Load{"StreamFull", 32, 2, nullptr}),
                         [](const auto& info) { return std::string(info.param.what); });

class DvdControls : public dvdtest::DvdReaderTest {};

// Another task asks for angles, sets normal speed and reads the status while
// every cell plays; the walk is unchanged by them.
TEST_F(DvdControls, AngleAndSpeedRequestsWhileCellsPlay) {
    struct Navigator {
        void* h;
        std::atomic<bool> done{false};
        static u32 Run(void* self) {
            auto* n = static_cast<Navigator*>(self);
            for (u32 i = 0; !n->done; ++i) {
                (void)DRSetDVDAngle(n->h, 1 + i % 9, 0, 0xFFFFFFF0);
                (void)DRSetDVDSpeed(n->h, 20, 0);
                uintptr_t out = 0;
                (void)DRGetStatus(n->h, DR_STREAM_0, DR_STAT_CELL_POSITION, &out);
                (void)DRGetStatus(n->h, DR_STREAM_0, DR_STAT_PLAY_RATE, &out);
                OS_TaskDelayMsec(1);
            }
            return 0;
        }
    } navigator{h_};
    const u32 task = OS_TaskSpawnParam("navigator", 100, 65536, &Navigator::Run, &navigator, 0);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    Image image(DvdIso());
    for (int round = 0; round < 3; ++round)
        for (const PlayedCell& p : dvdtest::TitleCells(DvdIso())) {
            const std::vector<Message> all = PlayToEnd({p.cell.first, p.cell.last, p.cell.lastVobuStart});
            EXPECT_EQ(JoinedData(all), image.sectors(p.cell.first, p.cell.last));
        }
    navigator.done = true;
    OS_TaskJoin(task);
    OS_TaskDelete(task);
}

}  // namespace
