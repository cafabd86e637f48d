// Decode done and presentation start: the early jump when the reader lags
// behind the decoder, the non-seamless notice, the secondary video's state
// and deferred sub-path items, and what an item's first picture switches on.
#include "pecb_fixture.h"

namespace pecb {
namespace {

using Strings = std::vector<std::string>;
using Transitions = PeCallbackTest;

TEST_F(Transitions, DecodeDoneWhileTheReaderStillReadsTheItemJumpsToTheNext) {
    tagPBC_STREAM_CONTEXT& item = Item(0, 0);
    SetScript({.nextItem = 1, .readerContext = reinterpret_cast<uintptr_t>(&item)});
    EXPECT_EQ(DecodeDone(item, 0), 0u);
    EXPECT_EQ(Calls(), (Strings{"NextPlayitem 0 0", "QueueControl 0 1", "GetStatus 0 2", "LinkPlayItem 1",
                                "QueueControl 0 0"}));
    EXPECT_TRUE(
        log_.contains("WORKAROUND: We got a decode done, but the DR is still playing that playitem."));
    EXPECT_EQ(handle_->itemTransitionFlags, 0u);  // the jump restarts the transition
}

TEST_F(Transitions, NoEarlyJumpWhenTheReaderMovedOnOrTheItemEnded) {
    struct Case {
        const char* name;
        bool readerOnItem;
        u32 flags;  // itemTransitionFlags before
        Strings calls;
    };
    const Case cases[] = {
        {"reader moved on",
         false,
         0,
         {"NextPlayitem 0 0", "QueueControl 0 1", "GetStatus 0 2", "QueueControl 0 0"}},
        {"end of stream seen",
         true,
         2,
         {"NextPlayitem 0 0", "QueueControl 0 1", "GetStatus 0 2", "QueueControl 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        tagPBC_STREAM_CONTEXT& item = Item(0, 0);
        SetScript({.nextItem = 1, .readerContext = c.readerOnItem ? reinterpret_cast<uintptr_t>(&item) : 0});
        handle_->itemTransitionFlags = c.flags;
        EXPECT_EQ(DecodeDone(item, 0), 0u);
        EXPECT_EQ(Calls(), c.calls);
    }
    // An item with a still, the last item and a random playlist never ask the reader.
    Reset();
    SetScript({.nextItem = 1});
    PlayItem(0)->still_mode = 1;
    EXPECT_EQ(DecodeDone(Item(0, 0), 0), 0u);
    PlayItem(0)->still_mode = 0;
    AppInfo()->PlayList_playback_type = 2;
    EXPECT_EQ(DecodeDone(Item(0, 0), 0), 0u);
    AppInfo()->PlayList_playback_type = 1;
    SetScript({});
    EXPECT_EQ(DecodeDone(Item(2, 1), 0), 0u);
    EXPECT_EQ(Calls(), (Strings{"NextPlayitem 2 0"}));
}

TEST_F(Transitions, ANonSeamlessNextItemIsReportedAtTheEndOfThisOne) {
    SetScript({.nextItem = 2});  // item 2 follows after a break
    tagPBC_STREAM_CONTEXT& item = Item(1, 5);
    EXPECT_EQ(DecodeDone(item, 0), 0u);
    const Strings calls = Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[4], "UpdateLocation 184096 0 0");  // item 1's end
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].event, PLAYCTRL_EVENT_NONSEAMLESS_ITEM);
    EXPECT_EQ(Events()[0].data, nullptr);
    // Backward the end is the item's start.
    Reset();
    SetScript({.nextItem = 2});
    tagPBC_STREAM_CONTEXT& back = Item(1, 5);
    back.playRateParams.direction = 1;
    EXPECT_EQ(DecodeDone(back, 0), 0u);
    EXPECT_EQ(Calls().front(), "NextPlayitem 1 1");
    EXPECT_EQ(Calls().back(), "UpdateLocation 94096 0 0");
    // Without a callback nobody hears of it, and the location waits.
    Reset();
    SetScript({.nextItem = 2});
    handle_->eventCallback = nullptr;
    EXPECT_EQ(DecodeDone(Item(1, 5), 0), 0u);
    EXPECT_EQ(Calls().size(), 4u);
}

TEST_F(Transitions, DecodeDoneFailures) {
    EXPECT_EQ(Raise(PE_EVENT_DECODE_DONE, nullptr), 0u);
    tagPE_CONSUMER_EVENT_DECODE_DONE bare{0, 0, nullptr};
    EXPECT_EQ(Raise(PE_EVENT_DECODE_DONE, &bare), 0u);
    EXPECT_TRUE(log_.contains("PbcEnginePEiStrmCtrlCallback: PE_EVENT_DECODE_DONE Context is NULL"));
    tagPBC_STREAM_CONTEXT& missing = Item(0, 0);
    missing.playItem = 3;
    EXPECT_EQ(DecodeDone(missing, 0), 0xFFFFFFFFu);
    EXPECT_TRUE(
        log_.contains("PbcEnginePEiStrmCtrlCallback: PE_EVENT_DECODE_DONE -- MPLSGetPlayItem() Failed!"));
    SetScript({.nextItem = 7});  // a next item the playlist does not have
    EXPECT_EQ(DecodeDone(Item(0, 0), 0), 0xFFFFFFFFu);
    EXPECT_EQ(handle_->itemTransitionFlags, 0u);
    // The item whose begin came first cannot be read: the location goes to 0.
    SetScript({});
    handle_->itemTransitionFlags = 1;
    handle_->currentPlayItem = 9;
    Reset();
    EXPECT_EQ(DecodeDone(Item(0, 0), 0), 0u);
    EXPECT_EQ(Calls().back(), "UpdateLocation 0 0 1");
    EXPECT_TRUE(log_.contains("ERROR! decode done and next playitem is invalid"));
}

TEST_F(Transitions, SubPathDecodeDoneBeginsTheItemThatWaited) {
    tagPBC_STREAM_CONTEXT& waiting = SubItem(5, 0, 1, 1);
    handle_->deferredSubPathContext = &waiting;
    handle_->secondaryVideoPresenting = 1;
    EXPECT_EQ(DecodeDone(SubItem(5, 0, 0, 0), 1), 0u);  // the first of two, with two clips
    const auto posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, PBCENGINE_MSGTYPE_BEG_STREAM);
    EXPECT_EQ(posted[0].code, reinterpret_cast<uintptr_t>(&waiting));
    EXPECT_EQ(posted[0].p1, 1u);
    EXPECT_EQ(handle_->deferredSubPathContext, nullptr);
    EXPECT_EQ(handle_->secondaryVideoPresenting, 0u);
    EXPECT_EQ(handle_->secondaryDecodeDone, 1u);
    // The last item of the sub path leaves what waits alone.
    handle_->deferredSubPathContext = &waiting;
    EXPECT_EQ(DecodeDone(SubItem(5, 0, 1, 5), 1), 0u);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(handle_->deferredSubPathContext, &waiting);
    // A sub path that cannot be read, or an item beyond it.
    EXPECT_EQ(DecodeDone(SubItem(5, 9, 0, 5), 1), kFailure);
    EXPECT_TRUE(log_.contains("PbcEnginePECallback: MPLSGetSubPath() FAILED!"));
    EXPECT_EQ(DecodeDone(SubItem(5, 0, 5, 5), 1), kFailure);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(Transitions, AsynchronousPipDecodeDoneTakesTheSecondaryVideoOff) {
    ASSERT_EQ(PbcRegSetPSR(14, 0x80050302), 0);
    EXPECT_EQ(DecodeDone(SubItem(6, 1, 0, 0), 1), 0u);
    EXPECT_EQ(Calls(), (Strings{"ConfigSecondaryVideo 0 0"}));
    EXPECT_EQ(Psr(14), 0x8005FE02u);  // secondary video 254: chosen, not running
    EXPECT_EQ(handle_->secondaryDecodeDone, 1u);
}

TEST_F(Transitions, FirstPictureOfAnItemShowsTheVideoAndReportsTheStart) {
    struct Case {
        const char* name;
        u32 connection, notifySuppressed, startAtBegin;
        bool reported;
    };
    const Case cases[] = {
        {"first item", 0, 0, 0, true},
        {"joined item", 5, 0, 0, false},
        {"held playback continues", 0, 1, 0, false},
        {"reported at the begin of stream", 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        SetScript({.playlistTime = 12345});
        const size_t before = Events().size();
        handle_->startEventAtBegOfStream = c.startAtBegin;
        tagPBC_STREAM_CONTEXT& item = Item(1, c.connection);
        item.notifySuppressed = c.notifySuppressed;
        EXPECT_EQ(PresentationStart(item, 0), 0u);
        EXPECT_EQ(Calls(), (Strings{"PlaneVisible 1 1", "UpdateLocation 94096 0 0"}));
        const auto events = Events();
        ASSERT_EQ(events.size(), before + (c.reported ? 1 : 0));
        if (c.reported) {
            EXPECT_EQ(events.back().event, PLAYCTRL_EVENT_PRESENTATION_START);
            EXPECT_EQ(events.back().value, 12345u);
        }
    }
    // A window that shows the plane itself keeps it; backward play starts at the end.
    Reset();
    handle_->videoPlaneShownByWindow = 1;
    handle_->playBackward = 1;
    EXPECT_EQ(PresentationStart(Item(1, 5), 0), 0u);
    EXPECT_EQ(Calls(), (Strings{"UpdateLocation 184096 0 0"}));
}

TEST_F(Transitions, StereoscopicFirstPictureSetsTheEyesAndTheDepth) {
    ASSERT_EQ(PbcRegSetPSR(22, 1), 0);  // stereoscopic output
    AppInfo()->right_eye_base_view_flag = 1;
    handle_->videoPlaneShownByWindow = 1;
    EXPECT_EQ(PresentationStart(Item(0, 5), 0), 0u);
    EXPECT_EQ(Calls(), (Strings{"SSMode 1 1", "UnlockOffsetId", "VideoBB 0 2", "UpdateLocation 4096 0 0"}));
    // Trick play shows the base view alone: no depth.
    Reset();
    SetScript({.videoBBResult = -1, .ssModeResult = 1});
    tagPBC_STREAM_CONTEXT& trick = Item(0, 5);
    trick.playRateParams.trick3D = 1;
    EXPECT_EQ(PresentationStart(trick, 0), 0u);
    EXPECT_EQ(Calls(), (Strings{"SSMode 1 1", "UpdateLocation 4096 0 0"}));
    EXPECT_TRUE(log_.contains("PbcEnginePEiStrmCtrlCallback(): PEiConfigureSetSSMode() FAILED!"));
    Reset();
    SetScript({.videoBBResult = -1});
    EXPECT_EQ(PresentationStart(Item(0, 5), 0), 0u);
    EXPECT_TRUE(log_.contains("PbcEnginePEiStrmCtrlCallback(): Failed to set video B-B"));
}

TEST_F(Transitions, PresentationStartOnlyWhilePlaying) {
    for (u32 state : {PBC_STATE_STOPPED, PBC_STATE_PAUSED, PBC_STATE_HELD}) {
        handle_->engineState = state;
        EXPECT_EQ(PresentationStart(Item(0, 0), 0), 0u);
        EXPECT_EQ(PresentationStart(SubItem(6, 1, 0, 0), 1), 0u);
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(handle_->secondaryVideoPresenting, 0u);
}

TEST_F(Transitions, SecondaryFirstPictureStartsAPendingAsynchronousPip) {
    handle_->secondaryDecodeDone = 1;
    tagPBC_STREAM_CONTEXT& pip = SubItem(6, 1, 0, 0);
    EXPECT_EQ(PresentationStart(pip, 1), 0u);
    EXPECT_EQ(handle_->secondaryVideoPresenting, 1u);
    EXPECT_EQ(handle_->secondaryDecodeDone, 0u);
    EXPECT_TRUE(Posted().empty());
    handle_->asyncPipPending = 1;
    EXPECT_EQ(PresentationStart(pip, 1), 0u);
    const auto posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, PBCENGINE_MSGTYPE_BEG_STREAM);
    EXPECT_EQ(posted[0].code, reinterpret_cast<uintptr_t>(&pip));
    EXPECT_EQ(posted[0].p1, 1u);
    EXPECT_TRUE(Calls().empty());  // the main video is not touched
}

}  // namespace
}  // namespace pecb
