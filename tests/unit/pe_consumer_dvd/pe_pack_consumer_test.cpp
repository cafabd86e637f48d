// The NAV-pack task inside a configured DVD consumer: program-stream sectors
// through the input stream, the data task and the demultiplexer reach the
// listener as packs; a reset during a wait that only the reset can end
// returns, and nothing is left behind.
#include <gtest/gtest.h>

#include <vector>

#include "support/os_leak_check.h"
#include "unit/demux/ps_writer.h"
#include "unit/pe_consumer_dvd/pack_task_rig.h"

namespace {

// A NAV pack's sector: pack header, system header, then the pack as delivered.
std::vector<u8> NavSector(u32 startPtm) {
    std::vector<u8> sector = pswriter::Concat({pswriter::Pack2(), pswriter::SystemHeader(18)});
    const auto pack = dvdpack::NavPack({.startPtm = startPtm, .endPtm = startPtm + 45000, .scr = startPtm});
    sector.insert(sector.end(), pack.begin(), pack.end());
    return sector;
}

class NavPackConsumer : public ::testing::Test {
protected:
    NavPackConsumer() : fx_(pectest::FixtureSetup{.pacing = standin::decode::Pacing::Free, .payloads = 64}) {
        dvd_ = new cPEConsumer_DVD;
        EXPECT_EQ(dvd_->Configure(&fx_.config), PE_SUCCESS);
        EXPECT_EQ(dvd_->AttachEvent(&packrig::Listener::Hook, &listener_), PE_SUCCESS);
        EXPECT_EQ(dvd_->AttachInputStream(fx_.input, PE_ISTREAMCTRL_INPUT_MAIN), PE_SUCCESS);
        EXPECT_EQ(dvd_->Run(), PE_SUCCESS);
    }
    ~NavPackConsumer() override { Release(); }
    void Release() {
        if (!dvd_) return;
        if (dvd_->m_ConsumerState.load() != 0) dvd_->Reset();
        delete dvd_;
        dvd_ = nullptr;
    }
    // What the data task had not taken yet stays with the input's owner.
    void DrainInput() {
        while (u8* slot = fx_.input->ReceiveMsg(OS_NO_WAIT)) {
            auto* m = reinterpret_cast<cPEStreamMessage*>(slot);
            OS_TaskLock();
            fx_.pool->ReleasePayload(m->payload);
            OS_TaskUnlock();
            fx_.input->ReleaseMsg(slot);
        }
    }
    void SendSectors(u32 first, u32 count) {
        for (u32 i = 0; i < count; ++i) {
            cPEStreamMessage m{};
            m.payload = fx_.MakePayload(NavSector(90000 + (first + i) * 45000));
            fx_.Send(m);
        }
    }

    pectest::ConsumerFixture fx_;
    OsLeakCheck leak_;  // taken before the consumer exists
    cPEConsumer_DVD* dvd_ = nullptr;
    packrig::Listener listener_;
};

TEST_F(NavPackConsumer, PacksReachTheListenerInStreamOrder) {
    SendSectors(0, 3);
    ASSERT_TRUE(pectest::WaitFor([&] { return listener_.Count() == 3; }));
    const auto d = listener_.All();
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(d[i].startPtm, 90000 + i * 45000) << i;
    EXPECT_EQ(dvd_->Reset(), PE_SUCCESS);
    EXPECT_EQ(fx_.PayloadsInUse(), 0u);
}

TEST_F(NavPackConsumer, AResetDuringAPauseReturnsAndASecondIsRefused) {
    SendSectors(0, 1);
    ASSERT_TRUE(pectest::WaitFor([&] { return listener_.Count() == 1; }));
    _tagPE_ISTREAMCTRL_PLAYRATE paused = dvd_->PlayRate();
    paused.rate = 0;
    dvd_->SetPlayRate(paused);
    SendSectors(1, 6);  // more than the NAV-pack stream holds
    OS_TaskDelayMsec(5000);
    EXPECT_EQ(listener_.Count(), 1u) << "the pause holds the second pack";
    EXPECT_EQ(dvd_->Reset(), PE_SUCCESS);
    EXPECT_EQ(dvd_->Reset(), PE_INVALID_STATE);
    EXPECT_EQ(listener_.Count(), 1u);
    DrainInput();
    EXPECT_EQ(fx_.PayloadsInUse(), 0u);
    Release();
    leak_.expectNothingLeft();
}

TEST_F(NavPackConsumer, AFlushUnderLoadDropsTheWaitingPackAndReturnsEveryPayload) {
    SendSectors(0, 3);
    ASSERT_TRUE(pectest::WaitFor([&] { return listener_.Count() == 1; }));
    OS_TaskDelayMsec(200);  // the second pack waits for its time, the third is queued behind it
    EXPECT_EQ(fx_.input->NumFull(), 0u);
    EXPECT_EQ(dvd_->Flush(1), PE_SUCCESS);
    EXPECT_EQ(dvd_->m_bNavPackFlushPending.load(), 0u) << "the task took the flush marker";
    EXPECT_EQ(listener_.Count(), 1u) << "the waiting pack was dropped";
    const u64 sent = OS_GetTicks64();
    SendSectors(100, 1);
    ASSERT_TRUE(pectest::WaitFor([&] { return listener_.Count() == 2; }));
    const auto d = listener_.All();
    EXPECT_EQ(d[1].startPtm, 90000u + 100 * 45000) << "the packs queued before the marker were dropped";
    // No presentation wait (which would hold it for seconds): only the data path's own pace.
    EXPECT_LT((d[1].ticks - sent) / 1000, 100u) << "the first pack after a flush comes at once";
    EXPECT_EQ(dvd_->Reset(), PE_SUCCESS);
    DrainInput();
    EXPECT_EQ(fx_.PayloadsInUse(), 0u);
    Release();
    leak_.expectNothingLeft();
}

}  // namespace
