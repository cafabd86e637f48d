// The decoder-event relay on the real clock: the platform raises events on its
// own decoder task while the command task changes the rate or takes the
// consumers down, and the relay serves both decoders.
#include "config_fixture.h"

namespace ctrl2_test {
namespace {

class RelayThreads : public StrmFixture {
protected:
    RelayThreads() { graphics_ = false; }
};

TEST_F(RelayThreads, PlatformEventsWhileCommandsRun) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    OS_SemTakeTrack(mutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    ASSERT_EQ(peiStrmConfigSecondaryDecoder(h, PE_ISTREAMCTRL_STREAM_TYPE_BDROM), PE_SUCCESS);
    OS_SemGive(mutex);
    // A presentation start of the secondary decoder lets PTS events through.
    PostRelay({6, 0, 0, 1, 0, 0});
    Settle();
    ClearEvents();
    TheJournal().Clear();

    constexpr u32 kEvents = 200;
    _tagPE_ISTREAMCTRL_PLAYRATE normal{};
    normal.frameParam = 1;
    normal.rate = 1000;
    u32 rateChanges = 0;
    for (u32 i = 0; i < kEvents; ++i) {
        ASSERT_TRUE(standin::decode::InjectEvent(1, bdvd_decode_event_pts, i, 0));
        if (i % 3 == 0) {
            ASSERT_TRUE(standin::decode::InjectEvent(2, bdvd_decode_event_marker, i, i));
        }
        if (i % 20 == 0) {
            ASSERT_EQ(Send(45, reinterpret_cast<uintptr_t>(&normal), 0), PE_SUCCESS);
            ++rateChanges;
        }
    }
    Settle();
    // Some PTS events may have been dropped while the one before was in
    // flight, never more than were raised. (The secondary decoder has no PTS
    // events armed.)
    const size_t pts = Events(PE_EVENT_PTS).size();
    EXPECT_GE(pts, 1u);
    EXPECT_LE(pts, kEvents);
    EXPECT_EQ(FreeCallbackMessages(), PE_ISTREAMCTRL_CALLBACK_DEPTH);
    EXPECT_EQ(TheJournal().Matching("SetRate").size(), 2 * rateChanges);  // main and ts
    // Each of the secondary decoder's markers carries a new clip id and reaches
    // all four consumers (unless the callback found no free message).
    const size_t sorted = TheJournal().Matching("EventSort_DecodeDone").size();
    EXPECT_LE(sorted, 4 * ((kEvents + 2) / 3));
    EXPECT_EQ(sorted % 4, 0u);
    EXPECT_GT(sorted, 0u);
}

TEST_F(RelayThreads, ResetsWhileThePlatformReportsEvents) {
    // Each reset takes the consumers away while the relay is inside one of
    // their sorters (the ts sorter outlasts the reset's way to its first
    // deletion), with more markers still arriving.
    constexpr u32 kRounds = 10;
    constexpr u32 kMarkers = 10;
    u32 clip = 0;
    auto markers = [&] {
        // A new clip id each time, so that none is dropped as a repeat.
        for (u32 i = 0; i < kMarkers; ++i)
            ASSERT_TRUE(standin::decode::InjectEvent(1, bdvd_decode_event_marker, i, ++clip));
    };
    for (u32 round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
        Consumer(PE_ISTREAMCTRL_INPUT_TS)->sortMsec = 150;
        markers();
        for (int i = 0; i < 1000 && TheJournal().Matching("EventSort").empty(); ++i)
            (void)OS_TaskDelayMsec(1);
        ASSERT_EQ(peiStrmSendCommand(h, 2, 0, 0, 0, 0, 0, 0, 0), PE_SUCCESS);
        markers();
        // The next command runs after the reset.
        ASSERT_EQ(Send(51), PE_SUCCESS);
        ASSERT_EQ(h->EngineState.load(), PE_ENGINE_STATE_NOT_CONFIGURED);
        EXPECT_EQ(TheJournal().Matching("Deleted").size(), 4u);
    }
    Settle();
    EXPECT_EQ(FreeCallbackMessages(), PE_ISTREAMCTRL_CALLBACK_DEPTH);
}

}  // namespace
}  // namespace ctrl2_test
