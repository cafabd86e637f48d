// The DVD-family data path on the real clock, its tasks against a command
// task's: flushes racing a stream of data and clip records lose no payload,
// and a reset ends every wait of the path.
#include <gtest/gtest.h>

#include "dvd_path_fixture.h"

namespace {

using dvdpath::PathTest;
using pectest::WaitFor;

using DvdPathThreadsTest = PathTest<cPEConsumer_DVD>;
using VrmPathThreadsTest = PathTest<cPEConsumer_VRM>;

// Stream control's command task, flushing the running consumer now and then.
struct Flusher {
    cPEConsumer* consumer = nullptr;
    std::atomic<u32> flushes{0};
    static u32 Run(void* self) {
        auto* me = static_cast<Flusher*>(self);
        for (int i = 0; i < 5; ++i) {
            OS_TaskDelayMsec(20);
            me->consumer->Flush(1);
            me->flushes.fetch_add(1);
        }
        return 0;
    }
};

template <class Rig>
void FeedWhileFlushing(Rig& r) {
    Flusher flusher{r.consumer};
    const u32 task = OS_TaskSpawnParam("test flusher", 100, 65536, &Flusher::Run, &flusher);
    u32 sent = 0;
    while (flusher.flushes.load() < 5) {
        // A record may wait for the decoder: keep relaying while the input is full.
        r.Relay();
        if (r.f.input->NumFull() >= 8) {
            OS_TaskDelayMsec(2);
            continue;
        }
        r.Send(sent % 8 == 0 ? r.Clip(0, 5) : r.Data(sent % 3 == 0));
        ++sent;
    }
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    r.Send(r.Data());  // the path still plays after the last flush
    const u64 before = r.Submitted();
    EXPECT_TRUE(r.Settle([&] { return r.Submitted() > before && r.Drained(); }));
    EXPECT_TRUE(WaitFor([&] { return r.f.PayloadsInUse() == 0; })) << r.f.PayloadsInUse() << " still held";
}

TEST_F(DvdPathThreadsTest, FlushesRacingDataAndRecordsLoseNothing) {
    Make();
    FeedWhileFlushing(*rig);
}

TEST_F(VrmPathThreadsTest, FlushesRacingDataAndRecordsLoseNothing) {
    Make();
    FeedWhileFlushing(*rig);
}

// A reset finds the data task in the step hold and the playback task in the
// sequence wait: both end, and every task, stream and payload is released.
TEST_F(DvdPathThreadsTest, ResetEndsTheHoldAndTheSequenceWait) {
    Make();
    auto& r = *rig;
    r.SetRate(1, 1, 1);       // single steps, trick play
    r.Send(r.Data(true, 9));  // waits for the pack of message 8
    r.Send(r.Step(0));
    r.Send(r.Data());
    ASSERT_TRUE(WaitFor([&] { return r.consumer->m_bStepHold.load() == 1; }));
    OS_TaskDelayMsec(100);
    EXPECT_EQ(r.Submitted(), 0u);
    EXPECT_EQ(r.consumer->Reset(), PE_SUCCESS);
    EXPECT_EQ(r.consumer->m_hPlaybackTask, 0u);
}

}  // namespace
