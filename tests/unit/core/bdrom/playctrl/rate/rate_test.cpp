// Forward and backward play, pause and still on the feature playlist of a
// generated disc, with the reader and stream control recorded: which rate
// changes run in place and which restart playback, what follows in the
// reader, the graphics of trick play, the state rules and the refusals.
#include "rate_fixture.h"

namespace rate {
namespace {

using Calls = std::vector<std::string>;

u32 InTime(u16 item) {
    tagPLAYITEM_db* pi = nullptr;
    EXPECT_EQ(MPLSGetPlayItem(item, &pi), 0);
    return pi ? pi->IN_time : 0;
}

TEST_F(RateTest, TheRateInForceChangesNothing) {
    ASSERT_EQ(PbcAvPresForwardPlay(&*h_, 1000, 0, 0), 0);
    EXPECT_TRUE(Work().empty());
    EXPECT_EQ(calls(), (Calls{"Queue 0 1", "Queue 0 0"})) << "the reader's queue is given back";
    EXPECT_TRUE(events_.empty());

    // Paused is the one rate that is never in force already.
    h_->engineState = PBC_STATE_PAUSED;
    h_->playRate = 1;
    ASSERT_EQ(PbcAvPresForwardPlay(&*h_, 1, 0, 0), 0);
    EXPECT_FALSE(Work().empty());
}

// Slow forward play keeps the decoders and the reader running; what the
// reader has queued is dropped and queued again at the new rate.
TEST_F(RateTest, ASlowRateChangesInPlace) {
    tagPBC_STREAM_CONTEXT angleChange{};
    angleChange.playItem = 0;
    angleChange.startTime = 222000;
    angleChange.connection = 7;
    struct Case {
        const char* what;
        tagPBC_STREAM_CONTEXT* next;
        i32 dropResult;
        u16 item;
        u32 time, mode, advanceRing;
    };
    const Case cases[] = {
        {"nothing queued: the next item follows in a new context", nullptr, -1, 1, InTime(1), 9, 1},
        {"the next item queued: dropped and queued again in its context", &next_, 0, 1, InTime(1), 9, 0},
        {"a seamless angle change queued: queued again where it was", &angleChange, 0, 0, 222000, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        events_.clear();
        current_.nextQueued = 0;
        current_.playRateParams = {};
        current_.playRateParams.rate = 1000;
        script().current = &current_;
        script().next = c.next;
        script().dropResult = c.dropResult;
        script().nextItem = 1;
        Playing(0, 200000);

        ASSERT_EQ(PbcAvPresForwardPlay(&*h_, 500, 0, 0), 0);
        EXPECT_EQ(Work(), (Calls{"Queue 0 2", "SetRate 0 500", "SetRate 1 500", "PlayPlayitem"}));
        EXPECT_EQ(calls().front(), "Queue 0 1");
        EXPECT_EQ(calls()[1], "Queue 0 0") << "the queue is given back before the drop";
        ASSERT_EQ(plays().size(), 1u);
        const PlayCall& p = plays()[0];
        EXPECT_EQ(p.previous, 0);
        EXPECT_EQ(p.item, c.item);
        EXPECT_EQ(p.time, c.time);
        EXPECT_EQ(p.backward, 0u);
        EXPECT_EQ(p.rate, 500u);
        EXPECT_EQ(p.index, 255);
        EXPECT_EQ(p.connection, c.mode);
        EXPECT_EQ(p.advanceRing, c.advanceRing);
        EXPECT_EQ(p.configure, 0u);
        EXPECT_EQ(p.notifySuppressed, 0u);
        EXPECT_EQ(current_.nextQueued, c.mode == 9 ? 1u : 0u);
        EXPECT_EQ(current_.playRateParams.rate, 500u) << "the item plays on at the new rate";
        EXPECT_EQ(RateEvents(), std::vector<u32>{500});
        EXPECT_EQ(h_->playRate, 500u);
        EXPECT_EQ(h_->engineState, PBC_STATE_PLAYING);
    }

    // A successor the reader has taken already keeps its place; at the
    // playlist's last item nothing follows.
    for (tagPBC_STREAM_CONTEXT* next : {&next_, static_cast<tagPBC_STREAM_CONTEXT*>(nullptr)}) {
        Reset();
        script().current = &current_;
        script().next = next;
        Playing(0, 200000);
        ASSERT_EQ(PbcAvPresForwardPlay(&*h_, 250, 0, 0), 0);
        EXPECT_TRUE(plays().empty());
        EXPECT_EQ(Work(), (Calls{"Queue 0 2", "SetRate 0 250", "SetRate 1 250"}));
    }
}

// Fast play and any backward play restart at the presented position: the
// reader is stopped with the abort guard already up, since its stop waits
// for a command that gives up only once an abort is pending.
TEST_F(RateTest, TrickRatesRestartAtThePresentedPosition) {
    struct Case {
        int (*handler)(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
        u32 rate, backward, event;
    };
    const Case cases[] = {{PbcAvPresForwardPlay, 2000, 0, 2000},
                          {PbcAvPresBackwardPlay, 2000, 1, static_cast<u32>(-2000)},
                          {PbcAvPresBackwardPlay, 1000, 1, static_cast<u32>(-1000)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Reset();
        events_.clear();
        script().current = &current_;
        Playing(0, 123456);
        ASSERT_EQ(PbcRegSetPSR(0, 1), 0);
        ASSERT_EQ(PbcRegSetPSR(2, 1), 0);
        h_->abortPending = 0;

        ASSERT_EQ(c.handler(&*h_, c.rate, 0, 0), 0) << log_.text();
        const std::string rate = std::to_string(c.rate);
        EXPECT_EQ(Work(), (Calls{"Queue 0 2", "PauseStream 0", "PauseStream 1", "DRStop", "StopStream 0",
                                 "StopStream 1", "SetRate 0 " + rate, "SetRate 1 " + rate, "Prefill 0 0",
                                 "RemovePG", "RemoveIG", "PlayPlayitem"}));
        EXPECT_EQ(abortPendingAtDRStop(), 1u);
        EXPECT_EQ(Queued(), std::vector<uintptr_t>{PBCENGINE_MSGTYPE_ABORT_COMPLETE});
        EXPECT_EQ(h_->prefillPending[0], 1u);
        ASSERT_EQ(plays().size(), 1u);
        const PlayCall& p = plays()[0];
        EXPECT_EQ(p.item, 0);
        EXPECT_EQ(p.time, 123456u);
        EXPECT_EQ(p.backward, c.backward);
        EXPECT_EQ(p.rate, c.rate);
        EXPECT_EQ(p.connection, 0u);
        EXPECT_EQ(p.advanceRing, 1u);
        EXPECT_EQ(p.configure, 0u);
        EXPECT_EQ(RateEvents(), std::vector<u32>{c.event});
        EXPECT_EQ(h_->playRate, c.rate);
        EXPECT_EQ(h_->playBackward, c.backward);
        EXPECT_EQ(h_->engineState, PBC_STATE_PLAYING);
    }

    // Backward play reports its rate again even when nothing changes.
    events_.clear();
    ASSERT_EQ(PbcAvPresBackwardPlay(&*h_, 1000, 0, 0), 0);
    EXPECT_EQ(RateEvents(), std::vector<u32>{static_cast<u32>(-1000)});
}

TEST_F(RateTest, LeavingATrickModeBringsTheGraphicsBack) {
    RunningTrick(2000);
    ASSERT_EQ(PbcRegSetPSR(0, 1), 0);
    ASSERT_EQ(PbcRegSetPSR(2, 0x80000001), 0);
    ASSERT_EQ(PbcAvPresForwardPlay(&*h_, 1000, 0, 0), 0);
    const Calls work = Work();
    ASSERT_GE(work.size(), 3u);
    EXPECT_EQ(Calls(work.end() - 3, work.end()), (Calls{"ConfigPG 0 1", "ConfigIG 0 1", "PlayPlayitem"}))
        << "the subtitle stream of PSR 2's low bits, the IG of PSR 0";
    EXPECT_NE(std::find(work.begin(), work.end(), "DRStop"), work.end()) << "leaving a trick mode restarts";
    EXPECT_EQ(RateEvents(), std::vector<u32>{1000});

    // An IG stream outside the item's own clip stays where it is.
    Reset();
    script().current = &current_;
    RunningTrick(2000);
    ASSERT_EQ(PbcRegSetPSR(0, 2), 0);  // beyond the item's one IG entry
    ASSERT_EQ(PbcAvPresForwardPlay(&*h_, 1000, 0, 0), 0);
    for (const std::string& c : Work()) EXPECT_NE(c.rfind("ConfigIG", 0), 0u) << c;
}

TEST_F(RateTest, PauseHoldsTheStreamsAtNormalSpeedAndTakesTheRatePathOtherwise) {
    ASSERT_EQ(PbcAvPresPauseOn(&*h_, 0, 0, 0), 0);
    EXPECT_EQ(calls(), (Calls{"PauseStream 0", "PauseStream 1"}));
    EXPECT_EQ(h_->playRate, 1u);
    EXPECT_EQ(h_->engineState, PBC_STATE_PAUSED);
    EXPECT_EQ(RateEvents(), std::vector<u32>{1});

    // Paused already: pause off plays on at normal speed.
    Reset();
    script().current = &current_;
    events_.clear();
    ASSERT_EQ(PbcAvPresPauseOff(&*h_, 0, 0, 0), 0);
    EXPECT_EQ(h_->playRate, 1000u);
    EXPECT_EQ(h_->engineState, PBC_STATE_PLAYING);
    EXPECT_EQ(RateEvents(), std::vector<u32>{1000});
    EXPECT_EQ(PbcAvPresPauseOff(&*h_, 0, 0, 0), -1) << "not paused";

    // During fast play the pause goes through the rate change at rate 0.
    Reset();
    script().current = &current_;
    events_.clear();
    RunningTrick(2000);
    ASSERT_EQ(PbcAvPresPauseOn(&*h_, 0, 0, 0), 0);
    EXPECT_NE(std::find(calls().begin(), calls().end(), "SetRate 0 0"), calls().end());
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_EQ(plays()[0].rate, 0u);
    EXPECT_EQ(h_->playRate, 1u);
    EXPECT_EQ(h_->playBackward, 0u);
    EXPECT_EQ(h_->engineState, PBC_STATE_PAUSED);
    EXPECT_EQ(RateEvents(), std::vector<u32>{1});

    // Forward play at rate 0 pauses too.
    Reset();
    script().current = &current_;
    Playing(0, 200000, 500);
    ASSERT_EQ(PbcAvPresForwardPlay(&*h_, 0, 0, 0), 0);
    EXPECT_EQ(h_->engineState, PBC_STATE_PAUSED);
}

TEST_F(RateTest, StillOnAndOff) {
    ASSERT_EQ(PbcAvPresStillOn(&*h_, 0, 0, 0), 0);
    EXPECT_EQ(calls(), Calls{"StillOn"});
    EXPECT_EQ(h_->stillCountdown, kPbcInfiniteStill);
    EXPECT_EQ(h_->engineState, PBC_STATE_PLAYING) << "a still is no state of its own";
    ASSERT_EQ(PbcAvPresStillOff(&*h_, 0, 0, 0), 0);
    EXPECT_EQ(calls(), (Calls{"StillOn", "StillOff"}));
    EXPECT_EQ(h_->stillCountdown, 0u);
    EXPECT_EQ(RateEvents(), (std::vector<u32>{1000, 1000}));

    // Released from a pause, the still's end reports normal speed.
    Reset();
    events_.clear();
    h_->engineState = PBC_STATE_PAUSED;
    h_->playRate = 1;
    ASSERT_EQ(PbcAvPresStillOff(&*h_, 0, 0, 0), 0);
    EXPECT_EQ(RateEvents(), std::vector<u32>{1000});

    // A prefill under way starts the decoders itself.
    Reset();
    h_->prefillPending[3] = 1;
    ASSERT_EQ(PbcAvPresStillOff(&*h_, 0, 0, 0), 0);
    EXPECT_TRUE(calls().empty());
    h_->prefillPending[3] = 0;

    // The still that ends the playlist ends it instead of being released.
    Reset();
    events_.clear();
    h_->stillCountdown = kPbcInfiniteStill;
    h_->stillEndsPlaylist = 1;
    ASSERT_EQ(PbcAvPresStillOff(&*h_, 0, 0, 0), 0);
    EXPECT_EQ(calls(), Calls{"PlaylistComplete 0"});
    EXPECT_EQ(h_->stillCountdown, 0u);
    EXPECT_TRUE(events_.empty());
    h_->stillEndsPlaylist = 0;

    Reset();
    script().stillOnResult = -1;
    h_->stillCountdown = 0;
    EXPECT_EQ(PbcAvPresStillOn(&*h_, 0, 0, 0), -1);
    EXPECT_TRUE(log_.contains("PbcAvPresStillOn: PE failed to still"));
    EXPECT_EQ(h_->stillCountdown, 0u);
    script().stillOffResult = -1;
    EXPECT_EQ(PbcAvPresStillOff(&*h_, 0, 0, 0), -1);
    EXPECT_TRUE(log_.contains("PbcAvPresStillOff: PEiStreamCtrlStillOff() FAILED!"));
}

// A trick mode shown without stereoscopy asks for the base view on both
// eyes, with the graphics at zero offset, and selects the video for it.
TEST_F(RateTest, AFlatTrickModeOnAStereoscopicOutputShowsTheBaseView) {
    script().outputMode = 1;
    script().ssMode = 1;
    script().trick3D = 1;
    ASSERT_EQ(PbcAvPresForwardPlay(&*h_, 2000, 0, 0), 0) << log_.text();
    const Calls work = Work();
    const Calls expected{"RemovePG",          "RemoveIG",        "LockOffsetId",
                         "OffsetId 2 255",    "OffsetId 1 255",  "SSConfiguration 0",
                         "SSConfiguration 1", "SelectVideo 0 1", "PlayPlayitem"};
    ASSERT_GE(work.size(), expected.size());
    EXPECT_EQ(Calls(work.end() - static_cast<std::ptrdiff_t>(expected.size()), work.end()), expected);
    EXPECT_EQ(h_->videoBBFlags, 2);

    // A video selection that fails fails the command: nothing is restarted
    // as if it had worked, and the handle keeps its rate.
    Reset();
    script().current = &current_;
    script().outputMode = 1;
    script().ssMode = 1;
    script().trick3D = 1;
    script().selectVideoResult = -1;
    h_->videoBBFlags = 0;
    Playing(0, 200000);
    events_.clear();
    EXPECT_EQ(PbcAvPresForwardPlay(&*h_, 2000, 0, 0), -1);
    EXPECT_TRUE(log_.contains("pbcAvPresPlay(): Failed to select video stream"));
    EXPECT_TRUE(plays().empty());
    EXPECT_EQ(h_->playRate, 1000u);
    EXPECT_TRUE(events_.empty());
}

TEST_F(RateTest, FailuresLeaveTheRateAsItWas) {
    struct Case {
        const char* what;
        void (*arrange)();
        const char* message;
    };
    const Case cases[] = {
        {"no reader context", [] { script().getStatusResult = -4; }, "pbcAvPresPlay: DRGetStatus Failure!"},
        {"another playlist", [] { script().current->playlist = 2; }, "pbcAvPresPlay: WRONG PLAYLIST!"},
        {"streams that will not pause", [] { script().pauseStreamResult = -1; },
         "PbcAvPresForwardPlay: Failed to change play rate"},
        {"a rate stream control refuses", [] { script().setRateResult = -1; },
         "PbcAvPresForwardPlay: Failed to change play rate"},
        // Unread, the running rate would count as normal play and the
        // change would be made in place.
        {"a running rate stream control cannot tell", [] { script().getRateResult = -1; },
         "pbcAvPresPlay: Failed to read or build the play rate!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        current_.playlist = kFeature;
        script().current = &current_;
        Playing(0, 200000);
        events_.clear();
        c.arrange();
        EXPECT_EQ(PbcAvPresForwardPlay(&*h_, 2000, 0, 0), -1);
        EXPECT_TRUE(log_.contains(c.message)) << log_.text();
        EXPECT_EQ(h_->playRate, 1000u);
        EXPECT_EQ(h_->engineState, PBC_STATE_PLAYING);
        EXPECT_TRUE(events_.empty());
        EXPECT_TRUE(plays().empty());
    }
    // The reader's queue is given back on every early exit.
    Reset();
    script().getStatusResult = -4;
    EXPECT_EQ(PbcAvPresForwardPlay(&*h_, 2000, 0, 0), -1);
    EXPECT_EQ(calls(), (Calls{"Queue 0 1", "Queue 0 0"}));
    // A pause that fails keeps the handle as it was.
    Reset();
    script().pauseStreamResult = -1;
    EXPECT_EQ(PbcAvPresPauseOn(&*h_, 0, 0, 0), -1);
    EXPECT_EQ(h_->engineState, PBC_STATE_PLAYING);
    EXPECT_EQ(h_->playRate, 1000u);
}

TEST_F(RateTest, StoppedOrHeldPlaybackRefusesEveryCommandAndNoHandleIsRefusedToo) {
    struct Case {
        const char* name;
        int (*handler)(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam);
    };
    const Case cases[] = {
        {"PbcAvPresPauseOn", PbcAvPresPauseOn},         {"PbcAvPresPauseOff", PbcAvPresPauseOff},
        {"PbcAvPresStillOn", PbcAvPresStillOn},         {"PbcAvPresStillOff", PbcAvPresStillOff},
        {"PbcAvPresForwardPlay", PbcAvPresForwardPlay}, {"PbcAvPresBackwardPlay", PbcAvPresBackwardPlay}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (u32 state : {PBC_STATE_STOPPED, PBC_STATE_HELD}) {
            h_->engineState = state;
            h_->stillCountdown = 7;
            EXPECT_EQ(c.handler(&*h_, 2000, 0, 0), -1);
            EXPECT_EQ(h_->engineState, state);
            EXPECT_EQ(h_->stillCountdown, 7u);
        }
        EXPECT_EQ(c.handler(nullptr, 2000, 0, 0), -2);
        EXPECT_TRUE(log_.contains(std::string(c.name) + ": NULL handle!"));
    }
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace rate
