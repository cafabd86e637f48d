// The decoder's task, the renderer's flip timer and API callers on other
// tasks, on the real clock: calls racing with units being played, and stop,
// flush and detach while the task waits in its receive or in the sync callback.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "spu_unit_writer.h"
#include "support/wait_until.h"
#include "unit/spu/spu_decoder_rig.h"

namespace {

using spuunit::Bitmap;

std::vector<u8> Subtitle(u16 stopDelay) {
    return spuunit::DisplayUnit(Bitmap(16, 8, 1), 200, 100, {3, 2, 1, 0}, {15, 15, 15, 15}, stopDelay).bytes;
}

struct Caller {
    void* decoder = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<u32> rounds{0};
};

// What output configuration and stream control call while units play.
u32 CallApi(void* argument) {
    auto* c = static_cast<Caller*>(argument);
    while (!c->stop.load()) {
        unsigned int status = 0;
        EXPECT_EQ(SPUShow(c->decoder), 0);
        EXPECT_EQ(SPUHighlightColorContrastInfo(c->decoder, 0x3210FFFF, 0), 0);
        EXPECT_EQ(SPUHighlightAreaInfo(c->decoder, 200, 207, 100, 103), 0);
        EXPECT_EQ(SPUHighlightEnable(c->decoder), 0);
        EXPECT_EQ(SPUGetStatus(c->decoder, &status), 0);
        EXPECT_EQ(SPUHide(c->decoder), 0);
        EXPECT_EQ(SPUHighlightDisable(c->decoder), 0);
        EXPECT_EQ(SPUDisableForced(c->decoder), 0);
        EXPECT_EQ(SPUEnableForced(c->decoder), 0);
        ++c->rounds;
        (void)OS_TaskDelayMsec(1);
    }
    return 0;
}

TEST(SpuThreads, CallersRaceWithUnitsBeingPlayed) {
    SpuDecoderRig rig;
    Caller caller;
    caller.decoder = rig.handle;
    const u32 task = OS_TaskSpawnParam("spu caller", 128, 0, &CallApi, &caller, 0u);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    for (u32 i = 0; i < 20; ++i) rig.stream.PostUnit(Subtitle(static_cast<u16>(i % 3)), 1000 * i, 24);
    EXPECT_TRUE(rig.Settled());
    EXPECT_TRUE(WaitUntil([&] { return caller.rounds.load() > 20; }));
    caller.stop = true;
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_EQ(SPUStop(rig.handle), 0);
    EXPECT_TRUE(rig.StateBecomes(SPU_STATE_STOPPED));
    EXPECT_EQ(rig.stream.FreePayloads(), rig.stream.Payloads());
    EXPECT_EQ(rig.stream.TakeReleases(), rig.stream.Posted());
}

// The task waits in its receive: each request wakes it.
TEST(SpuThreads, RequestsWhileTheTaskWaitsForData) {
    SpuDecoderRig rig;
    rig.stream.PostUnit(Subtitle(0), 500);
    ASSERT_TRUE(rig.Settled());
    EXPECT_EQ(SPUFlush(rig.handle), 0);
    EXPECT_TRUE(WaitUntil([&] { return rig.State() == SPU_STATE_RUNNING && rig.stream.Queued() == 0; }));
    (void)OS_TaskDelayMsec(50);
    EXPECT_EQ(rig.State(), SPU_STATE_RUNNING) << "back to running after the flush";
    EXPECT_EQ(SPUStop(rig.handle), 0);
    EXPECT_TRUE(rig.StateBecomes(SPU_STATE_STOPPED));
    EXPECT_EQ(SPUStart(rig.handle), 0);
    (void)OS_TaskDelayMsec(20);
    EXPECT_EQ(SPUDetachInputStream(rig.handle), 0);
    EXPECT_EQ(rig.State(), SPU_STATE_CREATED);
}

// The task waits in the sync callback, which returns once the state leaves 6.
TEST(SpuThreads, RequestsWhileTheTaskWaitsForItsTime) {
    enum class Request { kStop, kFlush, kDetach };
    for (Request request : {Request::kStop, Request::kFlush, Request::kDetach}) {
        SCOPED_TRACE(static_cast<int>(request));
        SpuDecoderRig rig;
        rig.clock.hold = true;
        rig.stream.PostUnit(Subtitle(100), 500);
        rig.stream.PostUnit(Subtitle(100), 900);
        ASSERT_TRUE(WaitUntil([&] { return rig.clock.waiting.load() == 1; }));
        switch (request) {
            case Request::kStop:
                EXPECT_EQ(SPUStop(rig.handle), 0);
                EXPECT_TRUE(rig.StateBecomes(SPU_STATE_STOPPED));
                EXPECT_EQ(rig.stream.Queued(), 0u) << "the drain let the second unit go";
                break;
            case Request::kFlush:
                EXPECT_EQ(SPUFlush(rig.handle), 0);
                EXPECT_TRUE(
                    WaitUntil([&] { return rig.State() == SPU_STATE_RUNNING && rig.stream.Queued() == 0; }));
                break;
            case Request::kDetach:
                EXPECT_EQ(SPUDetachInputStream(rig.handle), 0);
                EXPECT_EQ(rig.State(), SPU_STATE_CREATED);
                rig.stream.DrainLeftovers();
                break;
        }
        EXPECT_EQ(rig.clock.waiting.load(), 0u);
        EXPECT_TRUE(WaitUntil([&] { return rig.stream.FreePayloads() == rig.stream.Payloads(); }));
    }
}

}  // namespace
