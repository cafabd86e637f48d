// End of stream: which ends are answered at once and which are re-posted,
// and what the second delivery does at a still, at the end of the playlist
// (completion or repeat) and at its start in backward play.
#include <gtest/gtest.h>

#include "begend_fixture.h"

namespace begend {
namespace {

using Lines = std::vector<std::string>;

// Drives PbcPLCtrlEndStream through End(context, retry), where retry 0 is the first delivery and 1
// the re-posted one. Result 0 means the end is dealt with and abortSafe given; -4 asks for another
// delivery and keeps it.
class EndStream : public BegEndTest {
protected:
    // Item 1 made a still of `mode` (1 timed, 2 infinite) for five seconds.
    void StillAt(u16 item, u8 mode, u8 playbackType = 1) {
        // Built afresh on each call, so a still from an earlier case does not linger. The still
        // time is 5 even for mode 0, which shows that the time alone does not make a still.
        auto file = ThreeItems();
        file.items[item].stillMode = mode;
        file.items[item].stillTime = 5;
        file.app.playbackType = playbackType;
        Load(file);
    }
};

// The first delivery answers 0 (and gives abortSafe) where the following
// item is already playing, and -4 (re-post, abortSafe kept) otherwise.
TEST_F(EndStream, FirstDeliveryWaitsOnlyWhereSomethingIsToBeDone) {
    struct Case {
        const char* name;
        u16 item;
        u8 still;
        u32 backward;
        u8 playbackType;
        u8 shuffleIndex;
        int result;
    };
    // In shuffle (playback type 3) the place in the played order decides, not the item number:
    // item 0 played at index 2 is answered at once, while item 2 at index 0 is the start and has
    // to wait. Index 255 is used where no shuffle is on.
    const Case cases[] = {
        {"between items", 1, 0, 0, 1, 255, 0},
        {"last item", 2, 0, 0, 1, 255, -4},
        {"still between items", 1, 1, 0, 1, 255, -4},
        {"backward, not first", 1, 0, 1, 1, 255, 0},
        {"backward, first", 0, 0, 1, 1, 255, -4},
        {"backward in shuffle, not first played", 0, 0, 1, 3, 2, 0},
        {"backward in shuffle, first played", 2, 0, 1, 3, 0, -4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StillAt(k.item, k.still, k.playbackType);
        Reset();
        auto c = Item(k.item, 5, 0, 45000);
        c->playRateParams.direction = k.backward;
        c->shuffleIndex = k.shuffleIndex;
        EXPECT_EQ(End(c, 0), k.result);
        // The check takes the semaphore without waiting, so it also empties it for the next case.
        // It can be asked only once for each End.
        EXPECT_EQ(AbortSafeGiven(), k.result == 0);
        EXPECT_EQ(Calls(), Lines{"SetLastNotifiedRate 1000"});
    }
}

TEST_F(EndStream, SecondDeliveryForward) {
    struct Case {
        const char* name;
        u16 item;
        u8 still;
        u32 repeatMode, repeatPending;
        Lines calls;
        u32 countdown, rate, endsPlaylist, repeatPendingAfter;
    };
    // A still sets the rate to 1 and the countdown to its time or to kPbcInfiniteStill. On the
    // last item it marks the playlist to end later instead of completing it now. Repeat posts one
    // engine command and sets the pending flag; with that flag already set, the end completes the
    // playlist and no second jump is posted.
    const Case cases[] = {
        {"still between items", 1, 1, 0, 0, {"Event 26 1"}, 5, 1, 0, 0},
        {"infinite still between items", 1, 2, 0, 0, {"Event 26 1"}, kPbcInfiniteStill, 1, 0, 0},
        {"after a still", 1, 0, 0, 0, {"StillOff", "Event 26 1000"}, 0, 1000, 0, 0},
        {"last item", 2, 0, 0, 0, {"PlaylistComplete 0 item=2 time=45000"}, 0, 2000, 0, 0},
        {"last item, a still", 2, 1, 0, 0, {"Event 26 1"}, 5, 1, 1, 0},
        {"last item, repeating", 2, 0, 3, 0, {"EngineCmd 3 0 0 1 wait=0"}, 0, 2000, 0, 1},
        {"last item, repeat jump under way", 2, 0, 3, 1, {"PlaylistComplete 0 item=2 time=45000"}, 0, 2000, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StillAt(k.item, k.still);
        Reset();
        // Differs from the 1 of a still and the 1000 after one, so a remaining 2000 proves that
        // the rate was left alone.
        handle_->playRate = 2000;
        // Set against the context, whose direction is 0: the ends below are still handled as
        // forward, so the context's direction is the one that counts.
        handle_->playBackward = 1;
        handle_->repeatMode = k.repeatMode;
        handle_->repeatJumpPending = k.repeatPending;
        // The handle lives through the whole loop and Reset does not touch it, so what one case
        // leaves in it must be cleared before the next.
        handle_->stillCountdown = 0;
        handle_->stillEndsPlaylist = 0;
        auto c = Item(k.item, 5, 0, 45000);
        EXPECT_EQ(End(c, 1), 0);
        EXPECT_TRUE(AbortSafeGiven());
        Lines seen = Calls();
        seen.erase(seen.begin());  // the last notified rate
        EXPECT_EQ(seen, k.calls);
        EXPECT_EQ(handle_->stillCountdown.load(), k.countdown);
        EXPECT_EQ(handle_->playRate.load(), k.rate);
        EXPECT_EQ(handle_->stillEndsPlaylist, k.endsPlaylist);
        EXPECT_EQ(handle_->repeatJumpPending, k.repeatPendingAfter);
    }
}

TEST_F(EndStream, RepeatJumpThatCannotBePostedEndsThePlaylist) {
    Script s;
    // The jump fails to be posted, so the playlist is completed in its place, with item 0 and time
    // 0 and not the item 2 and 45000 of a normal end.
    s.failing = {"EngineCmd"};
    Reset(s);
    handle_->repeatMode = 4;
    auto c = Item(2, 5, 0, 45000);
    EXPECT_EQ(End(c, 1), -1);
    EXPECT_EQ(CallsTo("PlaylistComplete"), Lines{"PlaylistComplete 4 item=0 time=0"});
    EXPECT_TRUE(log_.contains("PbcPLCtrlEndStream: pbc engine failed to process link!"));
}

// Backward play that reaches the first item plays the playlist again from
// that item's IN time, forward.
TEST_F(EndStream, BackwardAtTheFirstItemRestartsForward) {
    struct Case {
        const char* name;
        u32 state;
        u32 outputMode;
        u8 videoBB;
        Lines calls;
    };
    // StopPL is made only when the engine is not already stopped. SelectVideo comes before the
    // start only when output mode 1 meets flags 2; either one without the other adds nothing. Time
    // 45000 is the IN time of item 0.
    const Case cases[] = {
        {"playing", PBC_STATE_PLAYING, 0, 2, {"StopPL 1", "StartPL 7 item=0 time=45000 shuffle=0 new=0"}},
        {"stopped", PBC_STATE_STOPPED, 0, 0, {"StartPL 7 item=0 time=45000 shuffle=0 new=0"}},
        {"stereoscopic base view",
         PBC_STATE_PLAYING, 1, 2,
         {"StopPL 1", "SelectVideo item=0 baseView=0", "StartPL 7 item=0 time=45000 shuffle=0 new=0"}},
        {"stereoscopic", PBC_STATE_PLAYING, 1, 1, {"StopPL 1", "StartPL 7 item=0 time=45000 shuffle=0 new=0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Script s;
        s.outputMode = k.outputMode;
        Reset(s);
        handle_->engineState = k.state;
        handle_->videoBBFlags = k.videoBB;
        auto c = Item(0, 5, 45000, 90000);
        c->playRateParams.direction = 1;
        EXPECT_EQ(End(c, 1), 0);
        Lines seen = Calls();
        seen.erase(seen.begin());
        EXPECT_EQ(seen, k.calls);
        // Holds for the stopped case too: a successful restart moves the state to playing.
        EXPECT_EQ(handle_->engineState.load(), PBC_STATE_PLAYING);
    }
    Script s;
    s.failing = {"StartPL"};
    Reset(s);
    auto c = Item(0, 5, 45000, 90000);
    c->playRateParams.direction = 1;
    EXPECT_EQ(End(c, 1), -1);
    // The loop left the state at playing, so stopped here is the work of the failed restart.
    EXPECT_EQ(handle_->engineState.load(), PBC_STATE_STOPPED);
    EXPECT_TRUE(log_.contains("PbcPLCtrlEndStream: PbcPLCtrlStartPL() FAILED!"));
}

TEST_F(EndStream, BackwardPastOtherItemsAndRepeatAtTheStart) {
    // Item 1 has another item before it in backward play, so even a second delivery does nothing
    // beyond the rate notice.
    auto later = Item(1, 5, 0, 45000);
    later->playRateParams.direction = 1;
    EXPECT_EQ(End(later, 1), 0);
    EXPECT_EQ(Calls(), Lines{"SetLastNotifiedRate 1000"});

    Reset();
    // With repeat on, the start reached backward posts the same engine command as the last item
    // does forward, and no StopPL or StartPL follows.
    handle_->repeatMode = 3;
    auto first = Item(0, 5, 45000, 90000);
    first->playRateParams.direction = 1;
    EXPECT_EQ(End(first, 1), 0);
    EXPECT_EQ(Calls(), (Lines{"SetLastNotifiedRate 1000", "EngineCmd 3 0 0 1 wait=0"}));
}

// Ends of the stopped playlist are dropped until the stop's abort-complete
// message, whether they come before it for the first time or re-posted.
TEST_F(EndStream, StaleEndsAreDropped) {
    for (u32 retry : {0u, 1u}) {
        SCOPED_TRACE(retry);
        Reset();
        // Without this flag the last item would answer -4 on the first delivery and complete the
        // playlist on the second. With it, both give 0 and release abortSafe.
        handle_->abortPending = 1;
        auto last = Item(2, 5, 0, 45000);
        EXPECT_EQ(End(last, retry), 0);
        EXPECT_TRUE(AbortSafeGiven());
        EXPECT_EQ(Calls(), Lines{"SetLastNotifiedRate 1000"});
    }
}

TEST_F(EndStream, ItemTransitionUnderWayHoldsTheEnd) {
    // While this flag is set even the second delivery is sent back with -4, so the last item must
    // not complete the playlist yet.
    handle_->itemTransitionFlags = 2;
    auto last = Item(2, 5, 0, 45000);
    EXPECT_EQ(End(last, 1), -4);
    EXPECT_FALSE(AbortSafeGiven());
    EXPECT_FALSE(Called("PlaylistComplete"));
}

TEST_F(EndStream, SecondaryInputAndBadContexts) {
    auto sub = Item(2, 5, 0, 45000);
    // An end on input 1 is answered before any of the main path's work: not even the last notified
    // rate is logged.
    EXPECT_EQ(End(sub, 0, 1), 0);
    EXPECT_TRUE(AbortSafeGiven());
    EXPECT_TRUE(Calls().empty());

    auto other = Item(2, 5, 0, 45000);
    // The context names playlist 8 while 7 is the current one. The end is refused and abortSafe is
    // not given.
    other->playlist = kPlaylist + 1;
    EXPECT_EQ(End(other, 1), -1);
    EXPECT_FALSE(AbortSafeGiven());
    EXPECT_TRUE(log_.contains("PbcPLCtrlEndStream: WRONG PLAYLIST!"));

    // The playlist has items 0 to 2 only, so item 9 cannot be looked up and the result is -1. Null
    // pointers get the separate result -2.
    auto missing = Item(9, 5, 0, 45000);
    EXPECT_EQ(End(missing, 0), -1);
    EXPECT_EQ(PbcPLCtrlEndStream(nullptr, missing.get(), 0, 0), -2);
    EXPECT_EQ(PbcPLCtrlEndStream(&*handle_, nullptr, 0, 0), -2);
    EXPECT_TRUE(log_.contains("PbcPLCtrlEndStream: NULL pointer!"));
    // The log was not reset within this test, so this covers all the calls above.
    EXPECT_FALSE(Called("PlaylistComplete"));
}

}  // namespace
}  // namespace begend
