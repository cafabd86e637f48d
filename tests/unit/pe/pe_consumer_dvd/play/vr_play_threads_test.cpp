// DVD-VR end to end with every engine task, both feeders and the stand-in's
// threads running at once (on the real clock under ThreadSanitizer), the
// stand-in free-running: each input's RDI packs reach the listener whole and
// in order, its playback gets every byte, and flush, stop and reset give
// every payload back and leave nothing behind.
#include <gtest/gtest.h>

#include "decoder/standin_decode.h"
#include "rigs/vr_play_rig.h"

namespace {

using namespace vrplay;
namespace sd = standin::decode;

TEST(VrPlayThreads, BothInputsDeliverEveryRdiPackAndComeApartCleanly) {
    const std::vector<u8> stream = rdistream::ReadStream();
    const std::vector<rdistream::RdiPack> packs = rdistream::ReadRdiPacks(stream);
    ASSERT_EQ(packs.size(), 8u);
    {
        Engine e(sd::Pacing::Free);
        ASSERT_TRUE(e.Create());
        ASSERT_TRUE(e.Start());
        Feeder feeders[2];
        u32 tasks[2];
        for (int i = 0; i < 2; ++i) {
            feeders[i].stream = e.inputs_[i];
            feeders[i].bytes = &stream;
            feeders[i].clipStart = packs.front().startTime / 2;
            feeders[i].clipEnd = packs.back().endTime / 2;
            tasks[i] = OS_TaskSpawnParam(i == 0 ? "vrFeed0" : "vrFeed1", 150, 0, &Feeder::Run, &feeders[i]);
        }
        EXPECT_TRUE(WaitUntil(
            [&] {
                return e.listener_.Count(PE_EVENT_RDI_PACK, 0) == packs.size() &&
                       e.listener_.Count(PE_EVENT_RDI_PACK, 1) == packs.size() &&
                       e.listener_.Count(PE_EVENT_END_OF_STREAM, 0) == 1 &&
                       e.listener_.Count(PE_EVENT_END_OF_STREAM, 1) == 1;
            },
            60000));
        for (u32 t : tasks) {
            OS_TaskJoin(t);
            OS_TaskDelete(t);
        }
        for (u32 input = 0; input < 2; ++input) {
            SCOPED_TRACE(input);
            const std::vector<Seen> rdi = e.listener_.Of(PE_EVENT_RDI_PACK, input);
            ASSERT_EQ(rdi.size(), packs.size());
            for (std::size_t k = 0; k < packs.size(); ++k)
                EXPECT_EQ(rdi[k].rdi, packs[k].packet) << "RDI pack " << k;
            EXPECT_EQ(sd::Playback(input + 1).bytes, stream.size()) << "every byte to the input's playback";
        }

        ASSERT_EQ(PEiStreamCtrlFlush(e.pe_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
        ASSERT_EQ(PEiStreamCtrlFlush(e.pe_, PE_ISTREAMCTRL_INPUT_PG), 0);
        ASSERT_EQ(PEiStreamCtrlStop(e.pe_, 0), 0);
        EXPECT_TRUE(WaitUntil([] { return globalPayloadManager->GetPayloadStatus() == 0; }))
            << "every payload back after the stop";
        ASSERT_EQ(PEiStreamCtrlReset(e.pe_), 0);
        e.Destroy();
        e.ExpectNothingLeft();
    }
}

}  // namespace
