// The NAV-pack task inside a configured DVD consumer: program-stream sectors
// through the input stream, the data task and the demultiplexer reach the
// listener as packs; a reset during a wait that only the reset can end
// returns, a flush drops the waiting pack, and nothing is left behind.
#include <gtest/gtest.h>

#include <vector>

#include "support/dvd_pack_writer.h"
#include "unit/demux/ps_writer.h"
#include "unit/pe_consumer_dvd/dvd_consumer_rig.h"
#include "unit/pe_consumer_dvd/pack_task_rig.h"

namespace {

using dvdrig::DvdConsumerTest;
using packrig::Be32At;

constexpr u32 PtmOf(u32 n) { return 90000 + n * 45000; }

// A NAV pack's sector: pack header, system header, then the pack as delivered.
std::vector<u8> NavSector(u32 startPtm) {
    std::vector<u8> sector = pswriter::Concat({pswriter::Pack2(), pswriter::SystemHeader(18)});
    const auto pack = dvdpack::NavPack({.startPtm = startPtm, .endPtm = startPtm + 45000, .scr = startPtm});
    sector.insert(sector.end(), pack.begin(), pack.end());
    return sector;
}

class NavPackConsumer : public DvdConsumerTest {
protected:
    // Without decoders the clock reads 0: each pack after the first waits by the wall clock.
    void SetUp() override {
        Make({.selectStreams = false});
        ASSERT_EQ(rig->dvd->Run(), PE_SUCCESS);
    }
    void SendSectors(u32 first, u32 count) {
        for (u32 n = first; n < first + count; ++n) rig->SendData(NavSector(PtmOf(n)));
    }
    std::vector<u32> StartPtms() const {
        std::vector<u32> out;
        for (const dvdrig::Pack& p : rig->packs.All()) out.push_back(Be32At(p.pci, 19));
        return out;
    }
    // What the data task had not taken yet stays with the input's owner.
    void DrainInput() {
        cStream* input = rig->fixture->input;
        while (u8* slot = input->ReceiveMsg(OS_NO_WAIT)) {
            auto* m = reinterpret_cast<cPEStreamMessage*>(slot);
            OS_TaskLock();
            rig->fixture->pool->ReleasePayload(m->payload);
            OS_TaskUnlock();
            input->ReleaseMsg(slot);
        }
    }
};

TEST_F(NavPackConsumer, PacksReachTheListenerInStreamOrder) {
    SendSectors(0, 3);
    ASSERT_TRUE(rig->WaitFor([&] { return rig->packs.Count() == 3; }));
    EXPECT_EQ(StartPtms(), (std::vector<u32>{PtmOf(0), PtmOf(1), PtmOf(2)}));
    EXPECT_EQ(rig->dvd->Reset(), PE_SUCCESS);
    EXPECT_EQ(rig->PayloadsInUse(), 0u);
}

TEST_F(NavPackConsumer, AResetDuringAPauseReturnsAndASecondIsRefused) {
    SendSectors(0, 1);
    ASSERT_TRUE(rig->WaitFor([&] { return rig->packs.Count() == 1; }));
    _tagPE_ISTREAMCTRL_PLAYRATE paused = rig->dvd->PlayRate();
    paused.rate = 0;
    rig->dvd->SetPlayRate(paused);
    SendSectors(1, 6);  // more than the NAV-pack stream holds
    OS_TaskDelayMsec(5000);
    EXPECT_EQ(rig->packs.Count(), 1u) << "the pause holds the second pack";
    EXPECT_EQ(rig->dvd->Reset(), PE_SUCCESS);
    EXPECT_EQ(rig->dvd->Reset(), PE_INVALID_STATE);
    EXPECT_EQ(rig->packs.Count(), 1u);
    DrainInput();
    EXPECT_EQ(rig->PayloadsInUse(), 0u);
}

TEST_F(NavPackConsumer, AFlushUnderLoadDropsTheWaitingPackAndReturnsEveryPayload) {
    SendSectors(0, 3);
    ASSERT_TRUE(rig->WaitFor([&] { return rig->packs.Count() == 1; }));
    OS_TaskDelayMsec(200);  // the second pack waits for its time, the third is queued behind it
    EXPECT_EQ(rig->fixture->input->NumFull(), 0u);
    EXPECT_EQ(rig->dvd->Flush(1), PE_SUCCESS);
    EXPECT_EQ(rig->dvd->m_bNavPackFlushPending.load(), 0u) << "the task took the flush marker";
    EXPECT_EQ(rig->packs.Count(), 1u) << "the waiting pack was dropped";
    const u64 sent = OS_GetTicks64();
    SendSectors(100, 1);
    ASSERT_TRUE(rig->WaitFor([&] { return rig->packs.Count() == 2; }));
    EXPECT_EQ(StartPtms(), (std::vector<u32>{PtmOf(0), PtmOf(100)}))
        << "the packs queued before the marker were dropped";
    // No presentation wait (which would hold it for seconds): only the data path's own pace.
    EXPECT_LT((rig->packs.All()[1].ticks - sent) / 1000, 100u)
        << "the first pack after a flush comes at once";
    EXPECT_EQ(rig->dvd->Reset(), PE_SUCCESS);
    DrainInput();
    EXPECT_EQ(rig->PayloadsInUse(), 0u);
}

}  // namespace
