// The repackaged-media consumer's tasks on the real clock (and under
// ThreadSanitizer): a header, a stream notice and a burst of data ending its
// stream, while the command side reads the play rate and selects nothing.
#include <gtest/gtest.h>

#include <memory>

#include "rigs/media_consumer_rig.h"

namespace {

using namespace mediatest;

TEST(MediaConsumerThreads, AHeaderThenDataEndTheirStreamOnceAndEveryPayloadReturns) {
    cTimingProfiling::Instance();  // lives for the process: made before counting
    OsLeakCheck leaks;
    {
        static u32 manager = 0;  // no manager; it outlives the rig, whose reset stops it
        MediaConsumerRig rig;
        ASSERT_EQ(rig.consumer->SetGraphicsDecoder(&manager, 9), PE_SUCCESS);
        rig.Start();
        for (int pass = 0; pass < 3; ++pass) {
            rig.Post(Info_(1), HeaderMessage(FileRecord(1)));
            cPEStreamMessage notice = Info_(0);
            rig.Post(notice, InfoRecord(9, 0));
            for (int i = 0; i < 40; ++i) {
                cPEStreamMessage data{};
                data.endOfStream = i == 39 ? 1 : 0;
                rig.Post(data, std::vector<u8>(2048, static_cast<u8>(i)));
                (void)rig.consumer->PlayRate();
            }
            ASSERT_TRUE(
                WaitFor([&] { return rig.Of(PE_EVENT_END_OF_STREAM).size() == size_t(2 * (pass + 1)); }));
        }
        ASSERT_TRUE(WaitFor([&] { return rig.PayloadsInUse() == 0; }));
        EXPECT_EQ(rig.Of(PE_EVENT_MEDIA_HEADER).size(), 3u);
        EXPECT_EQ(rig.Of(PE_EVENT_STREAM_NOTICE).size(), 3u);
        // Each pass: the header's own end and the data's.
        EXPECT_EQ(rig.Of(PE_EVENT_END_OF_STREAM).size(), 6u);
        const auto packets = standin::decode::Packets();
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].bindings.size(), 1u);
    }
    leaks.expectNothingLeft();
}

}  // namespace
