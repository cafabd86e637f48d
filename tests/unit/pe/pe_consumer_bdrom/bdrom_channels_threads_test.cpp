// The BD-ROM consumer's packet channels on the real clock: stream control
// re-selects and removes the IG streams of both views while the playback
// feeds them and the consumer's event task hands their batches to the
// decoder. No batch may be taken or given back on a channel being closed,
// what a channel still open delivered is all given back, and the decoder
// still presents the menu afterwards.
#include <gtest/gtest.h>

#include <atomic>

#include "bdrom_channels_rig.h"
#include "fixtures/igs_description.h"
#include "recorders/log_capture.h"
#include "fixtures/media_files.h"

namespace {

constexpr u16 kIgPid = 0x1400;

struct Churn {
    cPEConsumer_BDROM* consumer = nullptr;
    tag_IGInfo* ig = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<u32> rounds{0};
    std::atomic<u32> failures{0};

    static u32 Entry(void* self) {
        auto* c = static_cast<Churn*>(self);
        while (!c->stop.load()) {
            cPEConsumer_BDROM& k = *c->consumer;
            u32 r = k.DemuxAddSSBaseIGTS(kIgPid, c->ig);
            r |= k.DemuxAddSSDependentIGTS(kIgPid, c->ig);
            OS_TaskDelayMsec(2);
            r |= k.DemuxRemoveDependentIGTS(c->rounds.load() % 2 == 0);
            if (c->rounds.load() % 3 == 0) r |= k.DemuxRemoveIGTS();
            if (r != PE_SUCCESS) c->failures.fetch_add(1);
            c->rounds.fetch_add(1);
        }
        OS_TaskExit();
        return 0;
    }
};

TEST(BdromChannelsThreads, SelectionsRaceTheEventTaskWithoutLosingABatch) {
    const std::vector<u8> pes = media::ReadFile(igs_description::Folder(METANAV_FIXTURES_DIR) + "/menu.pes");
    ASSERT_FALSE(pes.empty()) << "no IG fixture stream";
    const bdch::Bytes packets = bdch::SourcePackets(pes, kIgPid);
    bdch::ChannelRigSetup setup;
    setup.ig = true;
    setup.twoPlanes = true;
    bdch::ChannelRig rig(setup);
    ASSERT_NE(rig.ig, nullptr);

    const LogCapture log;
    Churn churn;
    churn.consumer = rig.consumer.get();
    churn.ig = rig.ig;
    const u32 task = OS_TaskSpawnParam("test churn", 100, 64 * 1024, &Churn::Entry, &churn, 0u);
    ASSERT_NE(task, 0u);
    for (int i = 0; i < 6; ++i) rig.Feed(packets);
    churn.stop = true;
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_GT(churn.rounds.load(), 0u);
    EXPECT_EQ(churn.failures.load(), 0u);
    EXPECT_TRUE(bdch::ChannelRig::AllReleased());

    // Selected once more with nothing racing it, the decoder presents the menu.
    ASSERT_EQ(rig.consumer->DemuxAddIGTS(kIgPid, rig.ig), PE_SUCCESS);
    rig.Feed(packets);
    ASSERT_TRUE(bdch::ChannelRig::AllReleased());
    ASSERT_EQ(IGUpdateTimeStamp(rig.ig, 60000), IG_STATUS_OK);  // past the first display set
    EXPECT_TRUE(pectest::WaitFor([&] {
        u8 model = 0;
        return IGGetStreamAndUIModel(rig.ig, &model) == IG_STATUS_OK;
    }));
    // A channel closed in the race drops what it still held; one that is
    // open has been drained.
    for (const auto& p : standin::decode::Packets()) {
        if (p.open) {
            EXPECT_EQ(p.released, p.bytes) << "a batch was never given back";
        }
        EXPECT_EQ(p.dropped_batches, 0u);
    }
    EXPECT_FALSE(log.contains("not an open packet channel")) << log.text();
}

}  // namespace
