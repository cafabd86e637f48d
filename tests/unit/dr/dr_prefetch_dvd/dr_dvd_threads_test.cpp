// The DVD prefetcher against the tasks around it: stops, new commands and
// detaching while it waits for pool buffers or for room in the stream give
// every payload back, and an angle request from another task returns; angle
// and speed requests from another task while it walks the NAV packs.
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

const Load kWaits[] = {{"PoolEmpty", 3, 16, "SYSTEM OUT OF PAYLOADS!!"}, {"StreamFull", 32, 2, nullptr}};
std::string WaitName(const ::testing::TestParamInfo<Load>& info) { return info.param.what; }

INSTANTIATE_TEST_SUITE_P(Waits, DvdUnderLoad, ::testing::ValuesIn(kWaits), WaitName);

// Buffers that hold the first VOBU and the second's NAV pack: the wait comes
// at the second VOBU's information message, in the middle of the NAV-pack walk.
class DvdStalledAtANavPack : public DvdUnderLoad {
protected:
    DvdStalledAtANavPack() {
        const PlayedCell p = Longest();
        bufferBytes_ = (p.vobuStarts.at(1) - p.cell.first + 1) * kDvdSectorBytes;
    }
};

// The walk waits for the consumer without the angle semaphore: an angle
// request from the navigator's task returns while the consumer takes nothing
// (it would otherwise hold the reader's handle, and no stop could get in),
// and the stalled command then goes on to deliver its cell whole.
TEST_P(DvdStalledAtANavPack, AnAngleRequestReturns) {
    const PlayedCell p = Longest();
    Stuck(p);
    struct Navigator {
        void* h;
        std::atomic<bool> done{false};
        std::atomic<i32> result{1};
        static u32 Run(void* self) {
            auto* n = static_cast<Navigator*>(self);
            n->result = DRSetDVDAngle(n->h, 2, 0, 0xFFFFFFF0);
            n->done = true;
            return 0;
        }
    } navigator{h_};
    const u32 task = OS_TaskSpawnParam("navigator", 100, 65536, &Navigator::Run, &navigator, 0);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    EXPECT_TRUE(WaitUntil([&] { return navigator.done.load(); })) << "the angle request waited on the consumer";
    collector_->stall(false);
    ASSERT_TRUE(WaitUntil([&] { return navigator.done.load() && Idle(); }));
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_EQ(navigator.result, 0);
    EXPECT_EQ(JoinedData(collector_->all()), Image(DvdIso()).sectors(p.cell.first, p.cell.last));
}

INSTANTIATE_TEST_SUITE_P(Waits, DvdStalledAtANavPack, ::testing::ValuesIn(kWaits), WaitName);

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
