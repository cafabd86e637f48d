// The DVD-family consumers' flush and take-down with their tasks at work:
// the flush waits for both tasks' flush markers and releases a step hold,
// Reset returns from every wait that has no end of its own (a pause, a
// still, a step hold), and many configure-run-flush-reset cycles leave
// nothing behind.
#include <cstring>
#include <string>

#include "dvd_consumer_rig.h"

namespace dvdrig {
namespace {

using DvdReset = DvdConsumerTest;

u64 Msec(u64 ticks) { return ticks / 1000; }

const char* Name(Family f) { return f == Family::Dvd ? "DVD" : "DVD-VR"; }

void SetRate(cPEConsumer& c, u32 rateWord, u32 direction = 0) {
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    rate.direction = direction;
    rate.rate = rateWord;
    rate.frameParam = rateWord ? 1 : 0;
    ASSERT_EQ(c.SetRate(&rate), PE_SUCCESS);
}

u32 PackFlushPending(const DvdConsumerRig& r) {
    return r.dvd ? r.dvd->m_bNavPackFlushPending.load() : r.vrm->m_bRdiPackFlushPending.load();
}
u32 PlaybackFlushPending(const DvdConsumerRig& r) {
    return r.dvd ? r.dvd->m_bPlaybackFlushPending.load() : r.vrm->m_bPlaybackFlushPending.load();
}

// A running consumer whose first pack has been delivered; the next one
// waits for its presentation.
void StartWithOnePackOut(DvdConsumerRig& r, Family family) {
    ASSERT_EQ(r.consumer->Run(), PE_SUCCESS);
    r.SendData(PackSector(family, 90000));
    ASSERT_TRUE(DvdConsumerRig::WaitFor([&] { return r.packs.Count() == 1; }));
}

TEST_F(DvdReset, FlushRestartsTheDemultiplexerAndWaitsForBothFlushMarkers) {
    for (Family family : {Family::Dvd, Family::Vrm}) {
        SCOPED_TRACE(Name(family));
        Make({.family = family});
        StartWithOnePackOut(*rig, family);
        rig->SendData(PackSector(family, 90000 + 10 * 90000));  // waits ten seconds for its time
        OS_TaskDelayMsec(500);
        EXPECT_EQ(rig->packs.Count(), 1u);
        if (rig->dvd) {
            rig->dvd->m_bStepHold = 1;
            rig->dvd->m_bNewSegment = 0;
        }
        EXPECT_EQ(rig->consumer->Flush(1), PE_SUCCESS);
        EXPECT_EQ(PackFlushPending(*rig), 0u) << "the pack task took its flush marker";
        EXPECT_EQ(PlaybackFlushPending(*rig), 0u) << "the playback task took its flush marker";
        if (rig->dvd) {
            EXPECT_EQ(rig->dvd->m_bStepHold.load(), 0u);
            EXPECT_EQ(rig->dvd->m_bNewSegment.load(), 1u);
        }
        OS_TaskDelayMsec(11000);
        EXPECT_EQ(rig->packs.Count(), 1u) << "the waiting pack was dropped";
        EXPECT_EQ(rig->PayloadsInUse(), 0u);

        // After the flush the next pack is a first one again: out at once.
        rig->SendData(PackSector(family, 900000));
        EXPECT_TRUE(DvdConsumerRig::WaitFor([&] { return rig->packs.Count() == 2; }, 100));
        rig.reset();
    }
}

// Waits that only a flush, a rate change or the end of the tasks ends: a
// Reset returns from each, quickly, and no pack is delivered on the way.
TEST_F(DvdReset, ResetReturnsDuringAPauseAStillAndAStepHold) {
    enum class Hold { Pause, Still, Step };
    struct Row {
        Family family;
        Hold hold;
        const char* name;
    };
    const Row rows[] = {{Family::Dvd, Hold::Pause, "DVD pause"},
                        {Family::Dvd, Hold::Still, "DVD still"},
                        {Family::Dvd, Hold::Step, "DVD step hold"},
                        {Family::Vrm, Hold::Pause, "DVD-VR pause"},
                        {Family::Vrm, Hold::Still, "DVD-VR still"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OsLeakCheck cycle;
        Make({.family = row.family});
        StartWithOnePackOut(*rig, row.family);
        if (row.hold == Hold::Pause) SetRate(*rig->consumer, 0);
        if (row.hold == Hold::Still) rig->consumer->StillOnOff(1);
        if (row.hold == Hold::Step) {
            SetRate(*rig->consumer, 1, 1);
            rig->SendStepBoundary(1);
        }
        for (u32 i = 1; i <= 3; ++i) rig->SendData(PackSector(row.family, 90000 + i * 45045));
        OS_TaskDelayMsec(5000);
        EXPECT_EQ(rig->packs.Count(), 1u) << "held";
        if (row.hold == Hold::Step) {
            EXPECT_EQ(rig->dvd->m_bStepHold.load(), 1u);
        }

        const u64 before = OS_GetTicks64();
        EXPECT_EQ(rig->consumer->Reset(), PE_SUCCESS);
        EXPECT_LT(Msec(OS_GetTicks64() - before), 1000u);
        EXPECT_EQ(rig->packs.Count(), 1u) << "nothing is presented during a reset";
        rig->DrainInput();  // a hold leaves messages in the input, which stream control's take-down empties
        EXPECT_EQ(rig->PayloadsInUse(), 0u);
        EXPECT_EQ(rig->consumer->Reset(), PE_INVALID_STATE);
        rig.reset();
        cycle.expectNothingLeft();
    }
}

TEST_F(DvdReset, FlushReleasesAStepHoldWithinOneLook) {
    Make();
    StartWithOnePackOut(*rig, Family::Dvd);
    SetRate(*rig->consumer, 1, 1);
    rig->SendStepBoundary(1);
    ASSERT_TRUE(DvdConsumerRig::WaitFor([&] { return rig->dvd->m_bStepHold.load() == 1; }));
    OS_TaskDelayMsec(1000);
    // The flush runs on a task of its own, as on "PECmds", while the test
    // watches the hold.
    struct Flusher {
        static u32 Run(void* c) {
            static_cast<cPEConsumer*>(c)->Flush(1);
            return 0;
        }
    };
    const u64 before = OS_GetTicks64();
    const u32 flusher = OS_TaskSpawnParam("test flush", 120, 65536, &Flusher::Run, rig->consumer);
    ASSERT_TRUE(DvdConsumerRig::WaitFor([&] { return rig->dvd->m_bStepHold.load() == 0; }));
    EXPECT_LE(Msec(OS_GetTicks64() - before), 105u) << "one look of the hold";
    OS_TaskJoin(flusher);
    OS_TaskDelete(flusher);
    EXPECT_EQ(rig->dvd->m_bStepHold.load(), 0u);
    // The data task is back at work: a pack after the flush comes out at once.
    rig->SendData(NavSector({.startPtm = 900000, .endPtm = 945045, .scr = 895000}));
    EXPECT_TRUE(DvdConsumerRig::WaitFor([&] { return rig->packs.Count() == 2; }, 100));
}

// A task that ended before the Reset reads nothing and needs no terminate
// message: the Reset neither waits for room in its full stream nor takes
// the queued message back for one; the message goes with the stream.
TEST_F(DvdReset, ResetReturnsWhenATaskEndedWithItsStreamFull) {
    Make({.family = Family::Vrm, .selectStreams = false});
    cStream* capture = rig->vrm->m_pVideoCaptureStream;
    const auto post = [&](const tDemuxOutputMessage& m) {
        u8* slot = capture->GetMsg(OS_WAIT_FOREVER);
        ASSERT_NE(slot, nullptr);
        std::memcpy(slot, &m, sizeof m);
        ASSERT_EQ(capture->SendMsg(slot, OS_WAIT_FOREVER), 0);
    };
    tDemuxOutputMessage end{};
    end.terminate = 1;
    post(end);
    ASSERT_TRUE(DvdConsumerRig::WaitFor([&] { return capture->NumFull() == 0; }));
    OS_TaskDelayMsec(100);  // the task has left
    tDemuxOutputMessage data{};
    data.stream.payload = rig->fixture->MakePayload(64);
    post(data);
    const u64 before = OS_GetTicks64();
    EXPECT_EQ(rig->consumer->Reset(), PE_SUCCESS);
    const u64 took = Msec(OS_GetTicks64() - before);
    EXPECT_LE(took, 100u) << "no look for room";
    EXPECT_EQ(rig->PayloadsInUse(), 0u);
}

// Many cycles on one platform: each leaves no task, queue, semaphore,
// allocation or payload behind.
TEST_F(DvdReset, ConfigureRunFlushResetCyclesLeaveNothingBehind) {
    for (Family family : {Family::Dvd, Family::Vrm}) {
        SCOPED_TRACE(Name(family));
        Make({.family = family, .configure = false, .selectStreams = false});
        OsLeakCheck cycles;
        for (int i = 0; i < 200; ++i) {
            SCOPED_TRACE(i);
            rig->Configure();
            ASSERT_EQ(rig->consumer->Run(), PE_SUCCESS);
            rig->SendData(PackSector(family, 90000));
            rig->SendData(PackSector(family, 90000 + 10 * 90000));
            if (i % 2) {
                ASSERT_TRUE(DvdConsumerRig::WaitFor([&] { return rig->packs.Count() >= 1; }));
            }
            ASSERT_EQ(rig->consumer->Flush(1), PE_SUCCESS);
            rig->SendData(PackSector(family, 90000));
            ASSERT_EQ(rig->consumer->Reset(), PE_SUCCESS);
            rig->DrainInput();
            ASSERT_EQ(rig->PayloadsInUse(), 0u);
            rig->packs.Clear();
        }
        cycles.expectNothingLeft();
        rig.reset();
    }
}

}  // namespace
}  // namespace dvdrig
