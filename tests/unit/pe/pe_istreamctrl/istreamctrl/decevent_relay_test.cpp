// The decoder-event relay: the callback's packing and throttling, and what the
// "PEDecEvnt" task makes of each decoder event (consumer sorter calls, PE
// events, platform calls).
#include "config_fixture.h"

namespace ctrl2_test {
namespace {

using Lines = std::vector<std::string>;

constexpr u32 kClip = 2, kDone = 3, kPts = 4, kAudioStart = 5, kVideoStart = 6, kMarker = 8, kRateReset = 9;

class Relay : public StrmFixture {
protected:
    // The relay's consumer calls after posting one message.
    Lines After(std::initializer_list<u32> words, const std::string& prefix = "EventSort") {
        TheJournal().Clear();
        PostRelay(words);
        Settle();
        return TheJournal().Matching(prefix);
    }
    u32 OpenSecondary() {
        OS_SemTakeTrack(mutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
        const u32 result = peiStrmConfigSecondaryDecoder(h, h->StreamType);
        OS_SemGive(mutex);
        return result;
    }
    void PresentationStarted() {
        PostRelay({kVideoStart, 0, 0, 0, 0, 0});
        Settle();
        ClearEvents();
    }
};

struct RelayRow {
    const char* name;
    i32 type;
    u32 tbss;
    std::vector<u32> words;
    Lines expected;
};

const RelayRow kRows[] = {
    {"clipCompleteBdav",
     17,
     0,
     {kClip, 0, 0, 0, 11, 5},
     {"0:EventSort_DecodeDone(0,0,11)", "1:EventSort_DecodeDone(0,0,11)"}},
    {"clipCompleteDvdVr",
     6,
     0,
     {kClip, 0, 0, 1, 11, 5},
     {"0:EventSort_DecodeDone(0,1,11)", "1:EventSort_DecodeDone(0,1,11)"}},
    {"clipCompleteBdrom", 4, 0, {kClip, 0, 0, 0, 11, 5}, {}},
    {"decodeDoneBdrom",
     4,
     0,
     {kDone, 0, 0, 0, 21, 1},
     {"0:EventSort_DecodeDone(1,0,21)", "1:EventSort_DecodeDone(1,0,21)", "2:EventSort_DecodeDone(1,0,21)",
      "3:EventSort_DecodeDone(1,0,21)"}},
    {"decodeDoneDvdIgnored", 5, 0, {kDone, 0, 0, 0, 21, 1}, {}},
    {"markerDvd", 5, 0, {kMarker, 0, 0, 0, 21, 1}, {"0:EventSort_DecodeDone(1,0,21)"}},
    {"markerBdromDuringTbss", 4, 1, {kMarker, 0, 0, 0, 21, 1}, {}},
    {"markerBdavDuringTbss", 17, 1, {kMarker, 0, 0, 0, 21, 1}, {}},
    {"decodeDoneBdromDuringTbss",
     4,
     1,
     {kDone, 0, 0, 1, 21, 1},
     {"0:EventSort_DecodeDone(1,1,21)", "1:EventSort_DecodeDone(1,1,21)", "2:EventSort_DecodeDone(1,1,21)",
      "3:EventSort_DecodeDone(1,1,21)"}},
    {"audioStartDvdVr",
     6,
     0,
     {kAudioStart, 0, 0, 0, 9, 0},
     {"0:EventSort_PresentationStart(0,0,9)", "1:EventSort_PresentationStart(0,0,9)"}},
    {"audioStartBdromIgnored", 4, 0, {kAudioStart, 0, 0, 0, 9, 0}, {}},
    {"secondaryVideoStart",
     17,
     0,
     {kVideoStart, 0, 0, 1, 9, 0},
     {"0:EventSort_PresentationStart(1,1,9)", "1:EventSort_PresentationStart(1,1,9)"}},
    {"event7Ignored", 4, 0, {7, 0, 0, 0, 9, 9}, {}},
};

class RelayTable : public Relay, public ::testing::WithParamInterface<RelayRow> {};

TEST_P(RelayTable, EventReachesTheSorters) {
    const RelayRow& row = GetParam();
    Ready(row.type, true);
    fTBSS = row.tbss;
    TheJournal().Clear();
    u8* raw = h->pCallbackStream->GetMsg(OS_NO_WAIT);
    ASSERT_NE(raw, nullptr);
    std::memset(raw, 0, h->pCallbackStream->msgSize_);
    for (size_t i = 0; i < row.words.size(); ++i)
        reinterpret_cast<tagPE_DECODER_EVENT_MSG*>(raw)->word[i] = row.words[i];
    ASSERT_EQ(h->pCallbackStream->SendMsg(raw, OS_NO_WAIT), 0);
    Settle();
    EXPECT_EQ(TheJournal().Matching("EventSort"), row.expected);
    EXPECT_TRUE(Events(PE_EVENT_PTS).empty());
    EXPECT_EQ(FreeCallbackMessages(), PE_ISTREAMCTRL_CALLBACK_DEPTH);
}

INSTANTIATE_TEST_SUITE_P(Events, RelayTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Relay, RepeatedDecodeDoneIsIgnoredPerDecoder) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_CDDA, true);
    // The first one after the task started is never a repeat.
    EXPECT_EQ(After({kDone, 0, 0, 0, 1, 0}).size(), 1u);
    EXPECT_TRUE(After({kDone, 0, 0, 0, 2, 0}).empty());     // same clip id (word 5) again
    EXPECT_EQ(After({kMarker, 0, 0, 0, 3, 0}).size(), 0u);  // markers count alike
    // The secondary decoder keeps its own last value.
    EXPECT_EQ(After({kDone, 0, 0, 1, 4, 0}), (Lines{"0:EventSort_DecodeDone(1,1,4)"}));
    EXPECT_EQ(After({kDone, 0, 0, 0, 5, 7}), (Lines{"0:EventSort_DecodeDone(1,0,5)"}));
}

TEST_F(Relay, PrimaryDecodeDoneClearsVideoStatusAndPresentation) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    PresentationStarted();
    EXPECT_EQ(standin::graphics::Video().status, 1u);
    (void)After({kDone, 0, 0, 0, 1, 3});
    EXPECT_EQ(standin::graphics::Video().status, 0u);
    EXPECT_EQ(standin::graphics::Video().pts, 0u);
    // No presentation any more: PTS events go nowhere.
    Notify(WexaDecode, bdvd_decode_event_pts, 5, 0, {100, 0xFFFFFFFF, 90});
    Settle();
    EXPECT_TRUE(Events(PE_EVENT_PTS).empty());
}

TEST_F(Relay, PrimaryPresentationStart) {
    for (u32 memory256 : {0u, 1u}) {
        SCOPED_TRACE(memory256);
        fMemoryMode256MB = memory256;
        Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
        bdvd_decode_window_settings main{};
        ASSERT_EQ(bdvd_decode_window_get(WexaDecodeWindow, &main), bdvd_ok);
        main.visible = 1;
        ASSERT_EQ(bdvd_decode_window_set(WexaDecodeWindow, &main), bdvd_ok);
        fEnableBDJBackground = 0;  // so that the picture-in-picture window's layer is 0
        ASSERT_EQ(standin::display::Window(2).settings.visible, 0u);
        ClearEvents();
        fMainStarted = 0;
        fStreamFlushed = 1;
        // As the display task posts it after its source-format check.
        EXPECT_EQ(After({kVideoStart, 0, 0, 0, 9, 0}).size(), 4u);
        EXPECT_EQ(fMainStarted.load(), 1u);
        EXPECT_EQ(fStreamFlushed.load(), 0u);
        EXPECT_EQ(Splash(), (std::vector<uintptr_t>{memory256 ? 6u : 0u}));
        const auto pts = Events(PE_EVENT_PTS);
        ASSERT_EQ(pts.size(), 1u);
        EXPECT_EQ(pts[0].words[4], 9u);  // the decoder's data word
        EXPECT_EQ(pts[0].words[5], 0u);
        EXPECT_EQ(pts[0].words[6], 0u);
        EXPECT_EQ(standin::graphics::Video().status, 1u);
        // The hidden picture-in-picture window follows the main window.
        EXPECT_EQ(standin::display::Window(2).settings.visible, 1u);
        ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    }
    fMemoryMode256MB = 0;
}

TEST_F(Relay, PresentationStartOutsideRunSendsNoPtsRecord) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD, false);
    EXPECT_EQ(After({kVideoStart, 0, 0, 0, 9, 0}).size(), 1u);
    EXPECT_EQ(Splash().size(), 1u);
    EXPECT_TRUE(Events(PE_EVENT_PTS).empty());
}

TEST_F(Relay, SecondaryPresentationStartSendsNoSplashNorPts) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    ClearEvents();
    EXPECT_EQ(After({kVideoStart, 0, 0, 1, 9, 0}).size(), 4u);
    EXPECT_TRUE(Splash().empty());
    EXPECT_TRUE(Events(PE_EVENT_PTS).empty());
    EXPECT_EQ(fMainStarted.load(), 1u);
    // It still counts as a presentation start for the PTS events.
    Notify(WexaDecode, bdvd_decode_event_pts, 1, 0, {10, 11, 12});
    Settle();
    EXPECT_EQ(Events(PE_EVENT_PTS).size(), 1u);
}

TEST_F(Relay, PrimaryPresentationStartGoesByWayOfTheDisplayTask) {
    // The output configuration cannot take it yet: every message must come
    // back, or eleven presentation starts would use the relay up.
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_CDDA, true);
    LogCapture log;
    for (int i = 0; i < 2 * static_cast<int>(PE_ISTREAMCTRL_CALLBACK_DEPTH); ++i)
        Notify(WexaDecode, bdvd_decode_event_video_presentation_start, 9);
    Settle();
    EXPECT_TRUE(log.contains("the display task did not take the presentation start"));
    EXPECT_EQ(FreeCallbackMessages(), PE_ISTREAMCTRL_CALLBACK_DEPTH);
    EXPECT_TRUE(TheJournal().Matching("EventSort").empty());
    // The relay still works.
    Notify(WexaDecode, bdvd_decode_event_decode_done, 1, 2);
    Settle();
    EXPECT_EQ(TheJournal().Matching("EventSort").size(), 1u);
}

TEST_F(Relay, CallbackRefusesUnknownEventsAndReturnsTheMessage) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD, true);
    for (u32 code : {0u, 1u, 10u, 13u, 40u}) {
        SCOPED_TRACE(code);
        LogCapture log;
        Notify(WexaDecode, static_cast<bdvd_decode_event_e>(code), 1, 2);
        EXPECT_TRUE(log.contains("peDecodeNotify_cb: UNKNOWN EVENT"));
        EXPECT_EQ(FreeCallbackMessages(), PE_ISTREAMCTRL_CALLBACK_DEPTH);
    }
    Settle();
    EXPECT_TRUE(TheJournal().Lines().empty());
}

TEST_F(Relay, CallbackPacksTheEventWords) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    ASSERT_EQ(OpenSecondary(), PE_SUCCESS);
    Notify(WexaDecodeScnd, bdvd_decode_event_decode_done, 33, 44);
    Notify(WexaDecode, bdvd_decode_event_audio_presentation_start, 1, 0);  // ignored on BD-ROM
    Settle();
    EXPECT_EQ(TheJournal().Matching("EventSort"),
              (Lines{"0:EventSort_DecodeDone(1,1,33)", "1:EventSort_DecodeDone(1,1,33)",
                     "2:EventSort_DecodeDone(1,1,33)", "3:EventSort_DecodeDone(1,1,33)"}));
}

TEST_F(Relay, RateResetNormalisesTheRateAndTellsTheListener) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    ClearEvents();
    // Rate 0 with direction 0: the all-zero block.
    EXPECT_EQ(After({kRateReset, 0, 0, 0, 0, 0}, "SetRate"), (Lines{"0:SetRate(0,0)", "3:SetRate(0,0)"}));
    EXPECT_EQ(Events(PE_EVENT_RATE_RESET).size(), 1u);

    ASSERT_EQ(Send(2, 0), PE_SUCCESS);
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD, true);
    ClearEvents();
    EXPECT_EQ(After({kRateReset, 0, 0, 0, 0, 0}, "SetRate"), (Lines{"0:SetRate(0,0)"}));
    EXPECT_EQ(Events(PE_EVENT_RATE_RESET).size(), 1u);
}

TEST_F(Relay, DecodeErrorNoticeOncePerFlushMediaNoticeEveryTime) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    ClearEvents();
    Notify(WexaDecode, bdvd_decode_event_video_decode_error);
    Notify(WexaDecode, bdvd_decode_event_video_decode_error);
    Settle();
    auto notices = Events(PE_EVENT_STREAM_NOTICE);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].words, (std::vector<u32>{4}));
    EXPECT_EQ(notices[0].noticeContext, nullptr);
    ASSERT_EQ(Send(39, 0), PE_SUCCESS);  // a flush lets the next one through
    Notify(WexaDecode, bdvd_decode_event_video_decode_error);
    Settle();
    EXPECT_EQ(Events(PE_EVENT_STREAM_NOTICE).size(), 2u);

    ClearEvents();
    Notify(WexaDecode, bdvd_decode_event_media_notice);
    Notify(WexaDecode, bdvd_decode_event_media_notice);
    Settle();
    notices = Events(PE_EVENT_STREAM_NOTICE);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].words, (std::vector<u32>{3}));
}

// ---- PTS events ----------------------------------------------------------------

TEST_F(Relay, PtsRecordAndTheListenersAnswer) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    PresentationStarted();
    const u32 calls = standin::graphics::Video().ptsCalls;
    ptsAnswer = 0x1234;
    Notify(WexaDecode, bdvd_decode_event_pts, 77, 0, {1000, 2000, 900});
    Settle();
    auto pts = Events(PE_EVENT_PTS);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].words[0], 1000u);
    EXPECT_EQ(pts[0].words[1], 2000u);
    EXPECT_EQ(pts[0].words[2], 900u);
    EXPECT_EQ(pts[0].words[4], 77u);
    EXPECT_EQ(pts[0].words[5], 0u);
    EXPECT_EQ(pts[0].words[6], 0u);
    EXPECT_EQ(standin::graphics::Video().pts, 0x1234u);
    EXPECT_EQ(standin::graphics::Video().ptsCalls, calls + 1);

    // 0xFFFFFFFF: the listener knows no better time; the extension keeps its own.
    ptsAnswer = 0xFFFFFFFF;
    Notify(WexaDecode, bdvd_decode_event_pts, 78, 0, {1100, 2100, 1000});
    Settle();
    EXPECT_EQ(Events(PE_EVENT_PTS).size(), 2u);
    EXPECT_EQ(standin::graphics::Video().pts, 0x1234u);
    EXPECT_EQ(standin::graphics::Video().ptsCalls, calls + 1);
}

TEST_F(Relay, PtsGoesNowhereBeforeAPresentationStartOrWhileNotRunning) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, false);
    PresentationStarted();
    Notify(WexaDecode, bdvd_decode_event_pts, 1, 0, {10, 0, 0});  // engine ready, not running
    Settle();
    EXPECT_TRUE(Events(PE_EVENT_PTS).empty());
    ASSERT_EQ(Send(30), PE_SUCCESS);
    // Each dropped event gave its semaphore back: the next one goes through.
    Notify(WexaDecode, bdvd_decode_event_pts, 2, 0, {20, 0, 0});
    Settle();
    EXPECT_EQ(Events(PE_EVENT_PTS).size(), 1u);
}

TEST_F(Relay, DvdVrPtsAfterAFlushWaitsForTheNextPresentationStart) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR, true);
    PresentationStarted();
    fStreamFlushed = 1;
    Notify(WexaDecode, bdvd_decode_event_pts, 1, 0, {10, 0, 0});
    Notify(WexaDecode, bdvd_decode_event_pts, 1, 0, {11, 0, 0});
    Settle();
    EXPECT_TRUE(Events(PE_EVENT_PTS).empty());
    fStreamFlushed = 0;
    Notify(WexaDecode, bdvd_decode_event_pts, 1, 0, {12, 0, 0});
    Settle();
    EXPECT_TRUE(Events(PE_EVENT_PTS).empty());
    PresentationStarted();
    Notify(WexaDecode, bdvd_decode_event_pts, 1, 0, {13, 0, 0});
    Settle();
    EXPECT_EQ(Events(PE_EVENT_PTS).size(), 1u);
}

TEST_F(Relay, OnePtsEventPerDecoderInFlight) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    ASSERT_EQ(OpenSecondary(), PE_SUCCESS);
    Consumer(1)->m_hSecondaryVideoDecoder = WexaDecodeScnd.load();
    PresentationStarted();
    ptsGate = OS_SemBCreate(0, 0);
    Notify(WexaDecode, bdvd_decode_event_pts, 1, 0, {100, 0, 0});
    Settle();  // the relay now waits in the listener with the first one
    ASSERT_EQ(Events(PE_EVENT_PTS).size(), 1u);
    Notify(WexaDecode, bdvd_decode_event_pts, 2, 0, {200, 0, 0});      // dropped
    Notify(WexaDecodeScnd, bdvd_decode_event_pts, 3, 0, {300, 0, 0});  // the other decoder's own
    EXPECT_EQ(FreeCallbackMessages(), PE_ISTREAMCTRL_CALLBACK_DEPTH - 2);
    OS_SemGive(ptsGate);
    Settle();
    OS_SemGive(ptsGate);
    Settle();
    auto pts = Events(PE_EVENT_PTS);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0].words[0], 100u);
    EXPECT_EQ(pts[1].words[0], 300u);
    EXPECT_EQ(pts[1].words[5], 1u);  // picture-in-picture video on pg
    EXPECT_EQ(pts[1].words[6], 1u);
    // Handled, so the primary decoder's next one passes again.
    OS_SemDelete(ptsGate);
    ptsGate = 0;
    Notify(WexaDecode, bdvd_decode_event_pts, 4, 0, {400, 0, 0});
    Settle();
    pts = Events(PE_EVENT_PTS);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[2].words[0], 400u);
    Consumer(1)->m_hSecondaryVideoDecoder = nullptr;
}

TEST_F(Relay, NoFreeMessageDropsTheEventAndGivesThePtsTurnBack) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    ASSERT_EQ(OpenSecondary(), PE_SUCCESS);
    PresentationStarted();
    ptsGate = OS_SemBCreate(0, 0);
    Notify(WexaDecode, bdvd_decode_event_pts, 1, 0, {100, 0, 0});
    Settle();  // the relay holds this one
    while (FreeCallbackMessages() > 0) Notify(WexaDecode, bdvd_decode_event_reserved_7);
    {
        LogCapture log;
        Notify(WexaDecodeScnd, bdvd_decode_event_pts, 2, 0, {200, 0, 0});
        EXPECT_TRUE(log.contains(">>> peDecodeNotify_cb: Null message, dropping event 4<<<"));
    }
    OS_SemGive(ptsGate);
    Settle();
    OS_SemDelete(ptsGate);
    ptsGate = 0;
    EXPECT_EQ(FreeCallbackMessages(), PE_ISTREAMCTRL_CALLBACK_DEPTH);
    EXPECT_EQ(Events(PE_EVENT_PTS).size(), 1u);
    // The dropped event gave the secondary decoder's turn back.
    Notify(WexaDecodeScnd, bdvd_decode_event_pts, 3, 0, {300, 0, 0});
    Settle();
    const auto pts = Events(PE_EVENT_PTS);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[1].words[0], 300u);
    EXPECT_EQ(pts[1].words[5], 0u);  // no picture-in-picture video on pg
    EXPECT_EQ(pts[1].words[6], 1u);
}

// ---- the relay and a reset ----------------------------------------------------

TEST_F(Relay, ResetDeletesNoConsumerTheRelayIsStillUsing) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    // The relay stops inside the main consumer's sorter with a decode done.
    const u32 gate = OS_SemBCreate(0, 0);
    Consumer(0)->gate = gate;
    PostRelay({kDone, 0, 0, 0, 21, 1});
    Settle();
    ASSERT_EQ(TheJournal().Matching("EventSort").size(), 0u);
    LogCapture log;
    ASSERT_EQ(peiStrmSendCommand(h, 2, 0, 0, 0, 0, 0, 0, 0), PE_SUCCESS);  // reset, not waited for
    Settle();
    // The reset took every consumer out of its slot but holds back the
    // deletions while the event is being handled.
    EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_RUNNING);
    for (cPEConsumer* c : h->consumer) EXPECT_EQ(c, nullptr);
    EXPECT_TRUE(TheJournal().Matching("Deleted").empty());
    OS_SemGive(gate);
    Settle();
    EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_NOT_CONFIGURED);
    // The main consumer finished its call; the others were already out of
    // reach of the relay.
    EXPECT_EQ(TheJournal().Matching("EventSort"), (Lines{"0:EventSort_DecodeDone(1,0,21)"}));
    EXPECT_EQ(TheJournal().Matching("Deleted").size(), 4u);
    EXPECT_FALSE(log.contains("still handling an event"));
    EXPECT_EQ(FreeCallbackMessages(), PE_ISTREAMCTRL_CALLBACK_DEPTH);
    OS_SemDelete(gate);
}

TEST_F(Relay, ResetGoesOnWhenTheRelayWaitsForACommand) {
    // A PTS listener that itself sends a stream-control command: it cannot be
    // carried out before the reset ends, so the reset waits only so long.
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    PresentationStarted();
    ptsGate = OS_SemBCreate(0, 0);
    ptsCommand = 51;
    Notify(WexaDecode, bdvd_decode_event_pts, 1, 0, {100, 0, 0});
    Settle();  // the relay is in the listener
    ASSERT_EQ(Events(PE_EVENT_PTS).size(), 1u);
    LogCapture log;
    ASSERT_EQ(peiStrmSendCommand(h, 2, 0, 0, 0, 0, 0, 0, 0), PE_SUCCESS);
    Settle();
    OS_SemGive(ptsGate);  // the listener now sends its command behind the reset
    (void)OS_TaskDelayMsec(3000);
    EXPECT_TRUE(log.contains("peiStrmDecoderEventTask: still handling an event after 2000 ms")) << log.text();
    EXPECT_EQ(h->EngineState.load(), PE_ENGINE_STATE_NOT_CONFIGURED);
    EXPECT_EQ(TheJournal().Matching("Deleted").size(), 4u);
    EXPECT_EQ(FreeCallbackMessages(), PE_ISTREAMCTRL_CALLBACK_DEPTH);
    ptsCommand = 0;
    OS_SemDelete(ptsGate);
    ptsGate = 0;
    // The relay serves the next configuration as before.
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD, true);
    EXPECT_EQ(After({kMarker, 0, 0, 0, 5, 6}).size(), 1u);
}

}  // namespace
}  // namespace ctrl2_test
