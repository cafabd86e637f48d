// The play location as presentation-time reports and item begins bring it:
// the registers (PSR 5, 7, 8), the events in their order, stale reports,
// the secondary-stream and window checks, the repeat points and the report
// of a return to normal speed.
#include <gtest/gtest.h>

#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "location_fixture.h"
#include "usrapi/usrapi.h"

namespace {

using location_doubles::Call;

// Times are in 45 kHz ticks, so 45000 ticks make one second.
constexpr u32 kSecond = 45000;
// The two masks differ, so moving from item 0 to item 1 is a mask change, while items 1 and 2
// share a mask and moving between them is not.
constexpr u64 kMaskA = 1ull << 63;
constexpr u64 kMaskB = 1ull << 40;
constexpr u32 kNoChapter = 0xFFFF;

// Item 0 from 1 s to 101 s, item 1 from 10 s to 20 s, item 2 from 0 to 50 s;
// chapters at 1 s and 61 s of item 0 and at the start of item 2, a link point
// at 15 s of item 1.
mplsfix::File Playlist() {
    mplsfix::File f;
    // The items last 100 s, 10 s and 50 s, so they start at 0 s, 100 s and 110 s of playlist time.
    // In times run on each item's own clock: 1 s of item 2 is 110 + 1 = 111 s of the playlist.
    f.items = {TimedItem(kSecond, 101 * kSecond), TimedItem(10 * kSecond, 20 * kSecond),
               TimedItem(0, 50 * kSecond)};
    f.items[0].uo = kMaskA;
    f.items[1].uo = kMaskB;
    f.items[2].uo = kMaskB;
    // Mark events carry the index in this list, while PSR 5 counts the type 1 marks from 1. The
    // link point takes index 2 but no chapter number, so the mark with index 3 is chapter 3.
    f.markList = {{.type = 1, .item = 0, .time = kSecond},
                  {.type = 1, .item = 0, .time = 61 * kSecond},
                  {.type = 2, .item = 1, .time = 15 * kSecond},
                  {.type = 1, .item = 2, .time = 0}};
    return f;
}

// Begin() and Report() call the same update function and differ in its last argument, which is 1
// for an item begin. Registers, last mark and events carry over between calls, so the rows of a
// case table build on one another.
class Location : public LoadedPlaylist {
protected:
    // The base SetUp() creates the playlist database, so it has to run before Load().
    void SetUp() override {
        LoadedPlaylist::SetUp();
        Load(Playlist());
        handle_->engineState = PBC_STATE_PLAYING;
        handle_->playRate = 1000;
        // Not an index of this playlist, so the first mark reached counts as new and is reported.
        handle_->lastMarkIndex = 65535;
        SetPsr(5, kNoChapter);
    }
    // The location update of the begin of `item` at `time`.
    u32 Begin(u16 item, u32 time) {
        // The update takes the item from the handle, not from an argument, so it must be set
        // before the call.
        handle_->currentPlayItem = item;
        return PbcPLCtrlUpdateLocation(&*handle_, time, 0, 1);
    }
    u32 Report(u32 time) { return PbcPLCtrlUpdateLocation(&*handle_, time, 0, 0); }
};

TEST_F(Location, ItemBeginWritesTheRegistersAndReportsMarkItemAndMask) {
    EXPECT_EQ(Begin(2, kSecond), 111 * kSecond) << "the playlist time";
    EXPECT_EQ(Psr(7), 2u);
    EXPECT_EQ(Psr(8), kSecond);
    EXPECT_EQ(Psr(5), 3u);
    (void)TakeEvents();

    struct Case {
        u16 item;
        u32 time;
        u32 reportItemAtStart;
        std::vector<RaisedEvent> events;
        u32 chapter;
    };
    // Order matters here. Playback starts in item 2, so the first row changes mark, item and mask
    // together. The fourth row repeats the third and therefore raises nothing.
    for (const Case& c : {
             Case{0,
                  61 * kSecond,
                  0,
                  {{PLAYCTRL_EVENT_MARK, 1},
                   {PLAYCTRL_EVENT_PLAYITEM_CHANGE, 0},
                   {PLAYCTRL_EVENT_UOP_MASK_CHANGE, kMaskA}},
                  2},
             // Before the link point: the mark stays, the chapter is the one before.
             Case{1,
                  10 * kSecond,
                  0,
                  {{PLAYCTRL_EVENT_PLAYITEM_CHANGE, 1}, {PLAYCTRL_EVENT_UOP_MASK_CHANGE, kMaskB}},
                  2},
             // Item 2 has item 1's mask: not reported again.
             Case{2, kSecond, 0, {{PLAYCTRL_EVENT_MARK, 3}, {PLAYCTRL_EVENT_PLAYITEM_CHANGE, 2}}, 3},
             Case{2, kSecond, 0, {}, 3},
             // A playlist start asks for the item to be reported even when PSR 7 holds it.
             Case{2, kSecond, 1, {{PLAYCTRL_EVENT_PLAYITEM_CHANGE, 2}}, 3},
         }) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " time " << c.time);
        // The request holds for one update: it is expected to be 0 again afterwards, so the next
        // begin of the same item is silent.
        handle_->reportItemAtStart = c.reportItemAtStart;
        (void)Begin(c.item, c.time);
        EXPECT_EQ(TakeEvents(), c.events) << "no time event at an item begin";
        EXPECT_EQ(Psr(7), c.item);
        EXPECT_EQ(Psr(8), c.time);
        EXPECT_EQ(Psr(5), c.chapter);
        EXPECT_EQ(handle_->reportItemAtStart, 0u);
    }
}

TEST_F(Location, PeriodicReportsFollowTheDirectionOfPlay) {
    (void)Begin(0, kSecond);
    (void)TakeEvents();
    struct Case {
        u32 backward;
        u32 time;
        std::vector<RaisedEvent> events;
        u32 psr8, chapter;
    };
    // Item 0 starts at 1 s, so a report at 30 s is 29 s of playlist time. Whether a report is
    // stale is judged against PSR 8: with 61 s stored, 50 s is behind in forward play and 70 s is
    // behind in backward play, and both leave registers and events alone.
    for (const Case& c : {
             Case{0, 30 * kSecond, {{PLAYCTRL_EVENT_TIME_UPDATE, 29 * kSecond}}, 30 * kSecond, 1},
             Case{0,
                  61 * kSecond,
                  {{PLAYCTRL_EVENT_TIME_UPDATE, 60 * kSecond}, {PLAYCTRL_EVENT_MARK, 1}},
                  61 * kSecond,
                  2},
             Case{0, 50 * kSecond, {}, 61 * kSecond, 2},  // earlier in forward play: stale
             Case{1, 70 * kSecond, {}, 61 * kSecond, 2},  // later in backward play: stale
             Case{1,
                  40 * kSecond,
                  {{PLAYCTRL_EVENT_TIME_UPDATE, 39 * kSecond}, {PLAYCTRL_EVENT_MARK, 0}},
                  40 * kSecond,
                  1},
             Case{1, 0, {}, 40 * kSecond, 1},  // no time given
             Case{0, kPbcNoTime, {}, 40 * kSecond, 1},
         }) {
        SCOPED_TRACE(testing::Message() << "backward " << c.backward << " time " << c.time);
        handle_->playBackward = c.backward;
        const u32 result = Report(c.time);
        // An accepted report returns the playlist time that its time event carries; an ignored one
        // returns kPbcNoTime.
        EXPECT_EQ(result, c.events.empty() ? kPbcNoTime : c.events[0].value);
        EXPECT_EQ(TakeEvents(), c.events);
        EXPECT_EQ(Psr(8), c.psr8);
        EXPECT_EQ(Psr(5), c.chapter);
        EXPECT_EQ(Psr(7), 0u) << "a periodic report never changes the play item";
    }
}

TEST_F(Location, InteractiveTitleKeepsItsChapterRegister) {
    handle_->interactiveTitle = 1;
    (void)Begin(0, kSecond);
    (void)Report(62 * kSecond);
    // 62 s lies past the mark at 61 s, which would otherwise set chapter 2; the register keeps the
    // value written in SetUp().
    EXPECT_EQ(Psr(5), kNoChapter);
    EXPECT_EQ(TakeEvents().back(), (RaisedEvent{PLAYCTRL_EVENT_MARK, 1})) << "marks are still reported";
}

TEST_F(Location, SecondaryStreamsAreCheckedWhilePlayingAndTheWindowOnReports) {
    struct Case {
        u32 state;
        u32 itemBegin;
        u8 windowUpdate;
        u32 time;
        std::vector<Call> calls;
    };
    const void* h = &*handle_;
    (void)Begin(0, kSecond);
    // The first row is an ordinary report, which both notifies and displays. An item begin
    // notifies without displaying and skips the window check although one is requested. Pausing
    // stops the secondary checks. In the last row time 0 means no time, so the secondary checks
    // are skipped, yet the window is still handled.
    for (const Case& c : {
             Case{PBC_STATE_PLAYING,
                  0,
                  0,
                  5 * kSecond,
                  {{Call::NotifySecondary, 0, 5 * kSecond, 0, 0, h},
                   {Call::DisplaySecondary, 0, 5 * kSecond, 1, 0, h}}},
             Case{PBC_STATE_PLAYING, 1, 1, 5 * kSecond, {{Call::NotifySecondary, 0, 5 * kSecond, 0, 0, h}}},
             Case{PBC_STATE_PAUSED, 0, 0, 6 * kSecond, {}},
             Case{PBC_STATE_PLAYING, 0, 1, 0, {{Call::ActiveWindow, 0, 0, 0, 0, h}}},
         }) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " begin " << c.itemBegin);
        // Drops the calls of the row before, and those of the item begin ahead of the loop.
        location_doubles::Reset();
        handle_->engineState = c.state;
        handle_->activeWindowUpdate = c.windowUpdate;
        handle_->currentPlayItem = 0;
        (void)PbcPLCtrlUpdateLocation(&*handle_, c.time, 0, c.itemBegin);
        EXPECT_EQ(location_doubles::Calls(), c.calls);
    }
}

// Point A is 12 s of item 1 and point B is 1 s of item 2. Forward play jumps at or past B,
// backward play at or before A.
TEST_F(Location, RepeatPointPostsOneJumpUntilItIsMade) {
    const void* h = &*handle_;
    handle_->repeatAItem = 1;
    handle_->repeatATime = 12 * kSecond;
    handle_->repeatBItem = 2;
    handle_->repeatBTime = kSecond;
    struct Case {
        u32 mode;
        u32 backward;
        u16 item;
        u32 time;
        bool due;
    };
    // Items are compared before times: item 3 at tick 1 is past B although 1 is less than 45000,
    // and item 0 at 30 s is before A although 30 s is more than 12 s. The points themselves count,
    // while one tick short of either does not. Modes 4 and 6 make the jump and mode 3 does not.
    for (const Case& c : {
             Case{6, 0, 1, 13 * kSecond, false}, Case{6, 0, 2, kSecond - 1, false},
             Case{6, 0, 2, kSecond, true}, Case{4, 0, 2, kSecond, true}, Case{6, 0, 3, 1, true},
             Case{3, 0, 2, kSecond, false}, Case{6, 1, 1, 12 * kSecond + 1, false},
             Case{6, 1, 1, 12 * kSecond, true}, Case{4, 1, 0, 30 * kSecond, true},
             Case{6, 1, 2, 0, false},  // no time
         }) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " backward " << c.backward << " item "
                                        << c.item << " time " << c.time);
        location_doubles::Reset();
        handle_->repeatMode = c.mode;
        handle_->playBackward = c.backward;
        // A jump still pending from an earlier row would suppress the one expected here.
        handle_->repeatJumpPending = 0;
        (void)Begin(c.item, c.time);
        // Playback is paused before the jump is posted. The last number packs the second and third
        // message parameters, so 1 means 0 and 1.
        const std::vector<Call> expected =
            c.due ? std::vector<Call>{{Call::Pause, 0, 0, 0, 0, nullptr},
                                      {Call::EnginePost, static_cast<u32>(PBCENGINE_MSGTYPE_COMMAND),
                                       PBC_CMD_LINK_MARK, 0, 1, h}}
                  : std::vector<Call>{};
        std::vector<Call> calls = location_doubles::Calls();
        // The engine is playing, so an item begin also notifies the secondary streams; that call
        // is not part of the jump and is dropped before comparing.
        std::erase_if(calls, [](const Call& k) { return k.kind == Call::NotifySecondary; });
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(handle_->repeatJumpPending, c.due ? 1u : 0u);
    }

    // Reports past the point while the jump is pending post nothing more.
    location_doubles::Reset({.pauseStatus = 1});
    handle_->repeatMode = 6;
    handle_->playBackward = 0;
    handle_->repeatJumpPending = 0;
    (void)Begin(2, 2 * kSecond);
    (void)Report(3 * kSecond);
    (void)Report(4 * kSecond);
    // Three updates lie past B, at 2, 3 and 4 s, yet one jump is posted. The scripted pause
    // failure is logged and does not hold the jump back.
    EXPECT_EQ(location_doubles::CallsOf(Call::EnginePost).size(), 1u);
    EXPECT_TRUE(log_.contains("PbcPLCtrlUpdateLocation: failed to pause pe!"));
}

// The callback ignores its context argument, so the statuses are gathered in a global, which the
// test has to empty before use.
std::vector<ZEBU_STATUS_EVENT> g_status;
i32 KeepStatus(ZEBU_STATUS_EVENT* event, void*) {
    // Stores the event by value, so the checks do not depend on the pointer after the callback
    // returns.
    g_status.push_back(*event);
    return 0;
}

// A status is sent when the rate passed in differs from the last one notified, and that rate is
// then remembered. The test sets the remembered rate by hand first and later lets a repeat jump
// set it.
TEST_F(Location, ReturnToNormalSpeedIsReportedOnceAfterAnotherRate) {
    ASSERT_EQ(UsrInitialize(), 0);
    ASSERT_EQ(UsrRegisterCallback(KeepStatus, nullptr), 0);
    g_status.clear();
    handle_->playRate = 1000;
    // The remembered rate equals the one notified below, so nothing is raised.
    PbcPLCtrlSetLastNotifiedRate(1000);
    PbcPLCtrlNotifyPlayRateChange(&*handle_, 1000);
    EXPECT_TRUE(g_status.empty());
    EXPECT_EQ(TakeEvents(), std::vector<RaisedEvent>{});

    PbcPLCtrlSetLastNotifiedRate(2000);  // as the end of a stream at double speed records it
    PbcPLCtrlNotifyPlayRateChange(&*handle_, 1000);
    PbcPLCtrlNotifyPlayRateChange(&*handle_, 1000);
    // The first call turns the remembered 2000 into 1000, so the second finds no difference.
    ASSERT_EQ(g_status.size(), 1u);
    EXPECT_EQ(g_status[0].type, static_cast<u32>(USR_EVENT_PLAYING));
    EXPECT_EQ(TakeEvents(), (std::vector<RaisedEvent>{{PLAYCTRL_EVENT_RATE_CHANGE, 1000}}));

    // A repeat jump at another rate records that rate, so the return is reported.
    handle_->playRate = 500;
    // With B at 1 s of item 0, the begin at 2 s is already past it. The jump falls due and the
    // rate of 500 is remembered.
    handle_->repeatMode = 6;
    handle_->repeatBItem = 0;
    handle_->repeatBTime = kSecond;
    (void)Begin(0, 2 * kSecond);
    (void)TakeEvents();
    PbcPLCtrlNotifyPlayRateChange(&*handle_, 500);
    EXPECT_EQ(g_status.size(), 1u) << "the rate the jump recorded";
    PbcPLCtrlNotifyPlayRateChange(&*handle_, 1000);
    EXPECT_EQ(g_status.size(), 2u);
    // The two calls together raise one rate event, and it carries 500, the rate still held in
    // handle_->playRate, rather than the 1000 passed last.
    EXPECT_EQ(TakeEvents(), (std::vector<RaisedEvent>{{PLAYCTRL_EVENT_RATE_CHANGE, 500}}));
    // Takes the callback out before the user interface layer shuts down, undoing the setup in
    // reverse order.
    EXPECT_EQ(UsrRemoveCallback(KeepStatus), 0);
    EXPECT_EQ(UsrUninitialize(), 0);
}

}  // namespace
