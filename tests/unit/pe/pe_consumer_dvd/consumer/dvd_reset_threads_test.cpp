// The DVD-family take-down on the real clock, where the command task, the
// data task, the demultiplexer and the consumer's own tasks truly run side
// by side: a Reset while packs wait during a pause, a Reset while the
// demultiplexer still has posts to make, and cycles that flush and reset
// with packs in flight.
#include <atomic>
#include <cstring>
#include <string>

#include "dvd_consumer_rig.h"

namespace dvdrig {
namespace {

using DvdResetThreads = DvdConsumerTest;

TEST_F(DvdResetThreads, ResetDuringAPauseReturnsWithPacksQueued) {
    for (Family family : {Family::Dvd, Family::Vrm}) {
        SCOPED_TRACE(family == Family::Dvd ? "DVD" : "DVD-VR");
        Make({.family = family});
        ASSERT_EQ(rig->consumer->Run(), PE_SUCCESS);
        rig->SendData(PackSector(family, 90000));
        ASSERT_TRUE(DvdConsumerRig::WaitFor([&] { return rig->packs.Count() == 1; }));
        _tagPE_ISTREAMCTRL_PLAYRATE pause{};
        ASSERT_EQ(rig->consumer->SetRate(&pause), PE_SUCCESS);
        // More packs than the pack stream holds: the demultiplexer waits on it.
        for (u32 i = 1; i <= 10; ++i) rig->SendData(PackSector(family, 90000 + i * 45045));
        OS_TaskDelayMsec(300);
        EXPECT_EQ(rig->packs.Count(), 1u);
        EXPECT_EQ(rig->consumer->Reset(), PE_SUCCESS);
        rig->DrainInput();
        EXPECT_EQ(rig->PayloadsInUse(), 0u);
        rig.reset();
    }
}

TEST_F(DvdResetThreads, FlushAndResetWithPacksInFlight) {
    for (Family family : {Family::Dvd, Family::Vrm}) {
        SCOPED_TRACE(family == Family::Dvd ? "DVD" : "DVD-VR");
        Make({.family = family, .configure = false, .selectStreams = false});
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            rig->Configure();
            ASSERT_EQ(rig->consumer->Run(), PE_SUCCESS);
            for (u32 n = 0; n < 4; ++n) rig->SendData(PackSector(family, 90000 + n * 4500));
            OS_TaskDelayMsec(static_cast<u32>(i % 5) * 10);
            ASSERT_EQ(rig->consumer->Flush(1), PE_SUCCESS);
            rig->SendData(PackSector(family, 900000));
            ASSERT_EQ(rig->consumer->Reset(), PE_SUCCESS);
            rig->DrainInput();
            ASSERT_EQ(rig->PayloadsInUse(), 0u);
        }
        rig.reset();
    }
}

// A stop leaves the demultiplexer with posts to make to the one-message
// bypass stream (the marker behind a buffer, the stop marker) that nobody
// reads: the playback task has ended, the consumer is stopped. The Reset
// still returns, and every payload comes back. On the real clock the
// demultiplexer wakes to each freed message only after a single emptying
// of the streams has finished.
TEST_F(DvdResetThreads, ResetReturnsWhileTheDemultiplexerWaitsForTheBypassStream) {
    Make();
    ASSERT_EQ(rig->consumer->Run(), PE_SUCCESS);
    ASSERT_EQ(rig->consumer->Stop(), PE_SUCCESS);
    const auto post = [](cStream* stream, const void* message, size_t size) {
        u8* slot = stream->GetMsg(OS_WAIT_FOREVER);
        ASSERT_NE(slot, nullptr);
        std::memset(slot, 0, stream->msgSize_);
        std::memcpy(slot, message, size);
        ASSERT_EQ(stream->SendMsg(slot, OS_WAIT_FOREVER), 0);
    };
    tDemuxOutputMessage end{};
    end.terminate = 1;
    post(rig->dvd->m_pBypassStream, &end, sizeof end);
    ASSERT_TRUE(DvdConsumerRig::WaitFor([&] { return rig->dvd->m_pBypassStream->NumFull() == 0; }));
    OS_TaskDelayMsec(100);  // the playback task has left
    // Straight into the demultiplexer: a stopped consumer's data task takes
    // nothing. The buffer asks for a marker behind it.
    cPEStreamMessage data{};
    data.payload = rig->fixture->MakePayload(2048, 0);
    data.pictureKind = 1;
    post(rig->dvd->m_pDemuxStream, &data, sizeof data);
    OS_TaskDelayMsec(500);
    ASSERT_EQ(rig->dvd->m_pBypassStream->NumFull(), 1u) << "the demultiplexer waits for room";

    struct Resetter {
        static u32 Run(void* r) {
            auto* self = static_cast<Resetter*>(r);
            self->result = self->consumer->Reset();
            self->returned = 1;
            return 0;
        }
        cPEConsumer* consumer;
        u32 result = 0;
        std::atomic<u32> returned{0};
    } resetter{rig->consumer};
    const u32 task = OS_TaskSpawnParam("test reset", 120, 65536, &Resetter::Run, &resetter);
    const bool returned = DvdConsumerRig::WaitFor([&] { return resetter.returned.load() == 1; }, 5000);
    EXPECT_TRUE(returned) << "Reset hangs while the demultiplexer waits for room";
    // Frees a stuck Reset, so that the test ends either way.
    while (!resetter.returned.load()) {
        if (cStream* bypass = rig->dvd->m_pBypassStream)
            if (u8* slot = bypass->ReceiveMsg(OS_NO_WAIT)) {
                tDemuxOutputMessage m;
                std::memcpy(&m, slot, sizeof m);
                if (m.stream.payload) {
                    OS_TaskLock();
                    globalPayloadManager->ReleasePayload(m.stream.payload);
                    OS_TaskUnlock();
                }
                bypass->ReleaseMsg(slot);
            }
        OS_TaskDelayMsec(20);
    }
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_EQ(resetter.result, PE_SUCCESS);
    rig->DrainInput();
    EXPECT_EQ(rig->PayloadsInUse(), 0u);
}

}  // namespace
}  // namespace dvdrig
