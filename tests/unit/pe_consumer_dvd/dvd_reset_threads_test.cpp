// The DVD-family take-down on the real clock, where the command task, the
// data task, the demultiplexer and the consumer's own tasks truly run side
// by side: a Reset while packs wait during a pause, and cycles that flush
// and reset with packs in flight.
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

}  // namespace
}  // namespace dvdrig
