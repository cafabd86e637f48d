// Playlist starts by play item, mark and time: what is stopped, loaded and
// started, the half-second rule of a start by time, random playlists, and
// playlist numbers that name no playlist file.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "scenario_fixture.h"

namespace scen {
namespace {

using Calls = std::vector<std::string>;

// Offers playlist file 7 to the start tests, beside playlist 1, which the base fixture has loaded
// and set playing at (item 1, 300000). A start of 7 is therefore a change of playlist, unless a
// test writes register 6 itself.
class PlayStart : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        // This has to follow the base SetUp, whose Reset empties the playlist map.
        playlists()[7] = mplsfix::mplsFile(ThreeItems());
    }
    // Hides scen::Reset, which would drop the playlist files too. The handle, the registers and
    // the captured log are left alone, so the engine state and older log lines carry over from one
    // pass of a loop to the next.
    void Reset() {
        const auto kept = playlists();
        scen::Reset();
        playlists() = kept;
    }
};

TEST_F(PlayStart, APlayingPlaylistIsStoppedBeforeTheNewOneLoads) {
    ASSERT_EQ(PbcPbScenarioPlayPLPI(&*h_, 7, 2, 0), 0);
    EXPECT_EQ(calls(), (Calls{"StopPL 1", "MPLSLoad 7", "StartPL", "NotifyRate 1000"}));
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(starts()[0].playlist, 7u);
    EXPECT_EQ(starts()[0].item, 2);
    EXPECT_EQ(starts()[0].time, kIn2);
    // A sequential playlist is started with index 255; the random playlists below start with index
    // 0.
    EXPECT_EQ(starts()[0].index, 255);
    // The StopPL double leaves the handle stopped and the StartPL double does not change it, so
    // the scenario itself must have set PLAYING after the start.
    EXPECT_EQ(h_->engineState, PBC_STATE_PLAYING);
    EXPECT_EQ(h_->playRate, 1000u);

    // Stopped: nothing to stop.
    Reset();
    h_->engineState = PBC_STATE_STOPPED;
    ASSERT_EQ(PbcPbScenarioPlayPLPI(&*h_, 7, 0, 0), 0);
    EXPECT_EQ(calls().front(), "MPLSLoad 7");
}

TEST_F(PlayStart, TheStopsAbortCompleteSurvivesAStartByPlayItem) {
    ASSERT_EQ(PbcPbScenarioPlayPLPI(&*h_, 7, 0, 0), 0);
    // The message comes from the StopPL double, which also sets abortPending. The start may
    // neither take the message off the queue nor clear the guard.
    EXPECT_EQ(Queued(), std::vector<uintptr_t>{PBCENGINE_MSGTYPE_ABORT_COMPLETE});
    EXPECT_EQ(h_->abortPending, 1u);
}

TEST_F(PlayStart, PlaylistNumbersBeyondFiveDigitsAreRefusedAndPlaybackGoesOn) {
    // 100000 is the first number with six digits. The low 32 bits of 0x100000007 are 7, a playlist
    // that exists, so a range check made after narrowing would start it.
    for (PbcParam number : {PbcParam{100000}, PbcParam{0xFFFFFFFF}, PbcParam{0x100000007}}) {
        SCOPED_TRACE(number);
        Reset();
        EXPECT_EQ(PbcPbScenarioPlayPLPI(&*h_, number, 0, 0), -1);
        EXPECT_EQ(PbcPbScenarioPlayPLMark(&*h_, number, 1, 1), -1);
        EXPECT_EQ(PbcPbScenarioPlayPLTime(&*h_, number, 0, 0), -1);
        EXPECT_TRUE(calls().empty()) << "neither stopped nor loaded";
        EXPECT_EQ(h_->engineState, PBC_STATE_PLAYING);
    }
    EXPECT_TRUE(log_.contains("PbcPbScenarioPlayPLPI: Invalid playlist number"));
    Reset();
    // 99999 passes the number check but names no file here, so the failure comes from the load,
    // and by then the old playlist has been stopped.
    EXPECT_EQ(PbcPbScenarioPlayPLPI(&*h_, 99999, 0, 0), -1);
    EXPECT_EQ(calls(), (Calls{"StopPL 1", "MPLSLoad 99999"}));
    EXPECT_TRUE(log_.contains("PbcPbScenarioPlayPLPI: Could not parse playlist"));
    EXPECT_EQ(h_->engineState, PBC_STATE_STOPPED) << "a failed start after the stop leaves playback stopped";
}

TEST_F(PlayStart, AStartByTimeInAnItemsLastHalfSecondTakesTheNextItem) {
    struct Case {
        u32 ticks, timeSearch;
        int result;
        u16 item;
        u32 time;
    };
    // Ticks are playlist time at 45000 a second, so half a second is 22500. 432000 lies 18000
    // before the end of item 0 and moves on to item 1; 423000 lies 27000 before it and stays, at
    // item time 90000 + 423000 = 513000. 1100000 is 200000 into item 2, yet the time search starts
    // that item at its IN time. 1350000 is the playlist's full length and already out of range.
    const Case cases[] = {
        {0, 0, 0, 0, kIn0},
        {450000 - 18000, 0, 0, 1, kIn1},            // 0.4 s before item 0 ends
        {450000 - 27000, 0, 0, 0, kOut0 - 27000},   // 0.6 s before
        {900000 + 200000, 1, 0, 2, kIn2},           // time search into a random-access item
        {1350000 - 18000, 0, 0, 2, kOut2 - 18000},  // the last item keeps its last half second
        {1350000, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        Reset();
        EXPECT_EQ(PbcPbScenarioPlayPLTime(&*h_, 7, c.ticks, c.timeSearch), c.result);
        if (c.result != 0) {
            EXPECT_TRUE(log_.contains("PbcPbScenarioPlayPLTime: Time out of range of title!"));
            EXPECT_TRUE(starts().empty());
            continue;
        }
        ASSERT_EQ(starts().size(), 1u);
        EXPECT_EQ(starts()[0].item, c.item);
        EXPECT_EQ(starts()[0].time, c.time);
        EXPECT_EQ(starts()[0].index, 255);
    }
}

TEST_F(PlayStart, AStartByMarkUsesTheMarkLookup) {
    // The third mark of type 1 in ThreeItems is (item 1, 225000). The list holds six marks in all,
    // so mark 9 below is not found.
    ASSERT_EQ(PbcPbScenarioPlayPLMark(&*h_, 7, 3, 1), 0);
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(starts()[0].item, 1);
    EXPECT_EQ(starts()[0].time, 225000u);
    Reset();
    EXPECT_EQ(PbcPbScenarioPlayPLMark(&*h_, 7, 9, 1), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioPlayPLMark: specified entry mark not found!"));
    EXPECT_TRUE(starts().empty());
}

TEST_F(PlayStart, TheSetUpIsSkippedOnlyForTheSamePlaylistWhileStreamControlRuns) {
    struct Case {
        u32 psr6;
        i32 peState;
        u32 newPlaylist;
    };
    // Only the first case meets both conditions: register 6 already names playlist 7 and the
    // scripted state is 3. Changing either one alone gives newPlaylist 1.
    for (const Case& c : {Case{7, 3, 0}, Case{7, 2, 1}, Case{8, 3, 1}}) {
        SCOPED_TRACE(c.psr6 * 10 + c.peState);
        Reset();
        ASSERT_EQ(PbcRegSetPSR(6, c.psr6), 0);
        // Set after Reset, which puts the script back to its defaults.
        script().peState = c.peState;
        ASSERT_EQ(PbcPbScenarioPlayPLTime(&*h_, 7, 0, 0), 0);
        ASSERT_EQ(starts().size(), 1u);
        EXPECT_EQ(starts()[0].newPlaylist, c.newPlaylist);
    }
}

TEST_F(PlayStart, AFailedOrRefusedStartIsPassedOn) {
    // Two different codes show that the start's own result is returned, not a general -1. The
    // state stays as the stop left it.
    for (int result : {-1, -5}) {
        Reset();
        script().startResult = result;
        EXPECT_EQ(PbcPbScenarioPlayPLPI(&*h_, 7, 0, 0), result);
        EXPECT_EQ(h_->engineState, PBC_STATE_STOPPED);
    }
    Reset();
    // The loop above leaves the handle stopped, and a stopped handle is not asked to stop again.
    // Without this line the scripted stop failure would never be met.
    Playing(1, 300000);
    script().stopResult = -1;
    EXPECT_EQ(PbcPbScenarioPlayPLTime(&*h_, 7, 0, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioPlayPLTime: Failed to stop playlist"));
    EXPECT_TRUE(starts().empty());
}

TEST_F(PlayStart, RandomPlaylistsStartTheirDrawnOrder) {
    playlists()[9] = mplsfix::mplsFile(ThreeItems(2, 4));
    playlists()[10] = mplsfix::mplsFile(ThreeItems(3, 0));
    // The drawn item wins over the requested one: item 0 is asked for below, item 2 is started.
    script().firstDrawn = 2;
    ASSERT_EQ(PbcPbScenarioPlayPLPI(&*h_, 9, 0, 0), 0);
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(starts()[0].item, 2);
    EXPECT_EQ(starts()[0].time, kIn2);
    EXPECT_EQ(starts()[0].index, 0);

    // By time: the item found, index 0; time search refused.
    Reset();
    script().firstDrawn = 2;
    // 500000 is 50000 into item 1, and that item is started although the draw is scripted to give
    // item 2.
    ASSERT_EQ(PbcPbScenarioPlayPLTime(&*h_, 9, 500000, 0), 0);
    EXPECT_EQ(starts().back().item, 1);
    EXPECT_EQ(starts().back().index, 0);
    EXPECT_EQ(PbcPbScenarioPlayPLTime(&*h_, 9, 500000, 1), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioPlayPLTime: Time Search not allowed!"));
    EXPECT_EQ(PbcPbScenarioPlayPLMark(&*h_, 9, 1, 1), -1);
    EXPECT_TRUE(log_.contains("PbcPbScenarioPlayPLMark: Operation invalid!"));

    // A playback count of 0 plays nothing and is no failure.
    Reset();
    // Playlist 10 has playback count 0, so the call returns 0 before any order is drawn or item
    // started.
    ASSERT_EQ(PbcPbScenarioPlayPLPI(&*h_, 10, 0, 0), 0);
    EXPECT_TRUE(starts().empty());
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "InitRandomShuffle"), 0);
}

}  // namespace
}  // namespace scen
