// The CD audio consumer's last buffers at a stop, with the sound playing in
// real time on the OS clock: a stop right after the end of stream (as the
// navigator stops at the end of a disc) lets every sent sample play, while a
// stop in the middle of a stream drops what is still queued at once.
#include "cd_consumer_rig.h"

namespace {

using namespace cdplay;

constexpr size_t kBufferBytes = 8 * 2352;
constexpr size_t kPayloads = 6;

class CddaPlayOut : public CdConsumerTest {
protected:
    void SetUp() override {
        CdConsumerTest::SetUp();
        sd::SetPacing(sd::Pacing::Paced);
    }
    // Sends the payloads of one stream, the last one with the end of stream
    // when `end` is set; what was sent.
    std::vector<u8> SendStream(bool end) {
        std::vector<u8> sent;
        for (size_t i = 0; i < kPayloads; ++i) {
            Message m{Pattern(kBufferBytes, static_cast<u8>(i + 1)), static_cast<u32>(150 + 8 * i)};
            m.begin = i == 0;
            m.end = end && i + 1 == kPayloads;
            sent.insert(sent.end(), m.bytes.begin(), m.bytes.end());
            Send(m);
        }
        return sent;
    }
};

TEST_F(CddaPlayOut, AStopAfterTheEndOfStreamLetsEverySentSamplePlay) {
    ASSERT_NO_FATAL_FAILURE(StartCdda());
    ASSERT_NO_FATAL_FAILURE(Run());
    sa::ClearPlayedPcm();
    const std::vector<u8> sent = SendStream(true);
    // The end is told while buffers are still queued to the sound, and the
    // stop follows at once.
    ASSERT_TRUE(WaitUntil([&] { return listener_.Count(PE_EVENT_END_OF_STREAM) == 1; }));
    EXPECT_LT(sa::PlayedPcm(kCdSound).size(), sent.size()) << "nothing was left to play at the end";
    ASSERT_EQ(PEiStreamCtrlStop(pe_, 0), 0);
    EXPECT_TRUE(sa::PlayedPcm(kCdSound) == sent) << sa::PlayedPcm(kCdSound).size() << " of " << sent.size();
    EXPECT_TRUE(WaitUntil([] { return PayloadsInUse() == 0; })) << PayloadsInUse() << " in use";
}

TEST_F(CddaPlayOut, AStopInTheMiddleOfAStreamDropsWhatIsQueued) {
    ASSERT_NO_FATAL_FAILURE(StartCdda());
    ASSERT_NO_FATAL_FAILURE(Run());
    sa::ClearPlayedPcm();
    const std::vector<u8> sent = SendStream(false);
    ASSERT_TRUE(WaitUntil([&] { return engine_->input_->NumFull() == 0 && sa::Sound(kCdSound).queued > 1; }));
    ASSERT_EQ(PEiStreamCtrlStop(pe_, 0), 0);
    EXPECT_LT(sa::PlayedPcm(kCdSound).size(), sent.size());
    // Every payload back; the stopped consumer leaves its wake message on the input.
    EXPECT_TRUE(WaitUntil([] { return PayloadsInUse() == 0; })) << PayloadsInUse() << " in use";
}

}  // namespace
