// The consumers' event hook and the switch to no graphics (the graphics mode
// every reset and every navigator's stop select).
#include "config_fixture.h"

namespace ctrl2_test {
namespace {

using ConfigGraphics = StrmFixture;

TEST_F(ConfigGraphics, ConsumerEventsReachThePeUnchanged) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR), PE_SUCCESS);
    ClearEvents();
    u32 notice[2] = {2, 0};
    // Through the hook the factory attached, from the pg consumer.
    EXPECT_EQ(Consumer(1)->SendEvent(PE_EVENT_STREAM_NOTICE, notice), 0u);
    const auto events = Events(PE_EVENT_STREAM_NOTICE);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].words, (std::vector<u32>{2}));
    // The listener's answer comes back; the input plays no part.
    EXPECT_EQ(peiStrmConsumerEvent_cb(pe_, PE_EVENT_RATE_RESET, nullptr, 3), 0u);
    EXPECT_EQ(Events(PE_EVENT_RATE_RESET).size(), 1u);
}

TEST_F(ConfigGraphics, GraphicsModeChecks) {
    {
        LogCapture log;
        EXPECT_EQ(Send(3, 10), PE_INVALID_STATE);
        EXPECT_TRUE(log.contains("peiStrmSetGraphicsMode -- PE_INVALID_STATE"));
    }
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    {
        LogCapture log;
        EXPECT_EQ(Send(3, 11), PE_INVALID_PARAM);
        EXPECT_TRUE(log.contains("peiStrmSetGraphicsMode -- invalid graphics mode!"));
    }
    EXPECT_EQ(h->GraphicsMode.load(), 10);
}

TEST_F(ConfigGraphics, ModesWithDecodersAreNotBuiltYet) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_DVD), PE_SUCCESS);
    for (i32 mode = 0; mode < 10; ++mode) {
        SCOPED_TRACE(mode);
        LogCapture log;
        EXPECT_EQ(Send(3, static_cast<uintptr_t>(mode)), PE_NOT_SUPPORTED);
        EXPECT_TRUE(log.contains("peiStrmSetGraphicsMode: not built yet"));
        EXPECT_EQ(h->GraphicsMode.load(), 10);
    }
}

TEST_F(ConfigGraphics, NoGraphicsIsStoredAndFindsNothingToDelete) {
    ASSERT_EQ(Configure(PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    h->GraphicsMode = 2;  // as a BD-ROM title start would leave it
    TheJournal().Clear();
    for (int i = 0; i < 2; ++i) {
        LogCapture log;
        EXPECT_EQ(Send(3, 10), PE_SUCCESS);
        EXPECT_EQ(h->GraphicsMode.load(), 10);
        EXPECT_FALSE(log.contains("not built yet")) << log.text();
    }
    // Without a media-container subtitle decoder the main consumer is not told.
    EXPECT_TRUE(TheJournal().Matching("SetGraphicsDecoder").empty());
    EXPECT_EQ(h->hSPUDecoder, nullptr);
    EXPECT_EQ(h->hPGDecoder, nullptr);
    EXPECT_EQ(h->pPGLayer, nullptr);
}

}  // namespace
}  // namespace ctrl2_test
