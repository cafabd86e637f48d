// The end of a play item: play-list waits and next items, selection-list
// loops, waits, time-out and random choice, keys held back by the jump
// timing, the timer's expiry, and the ends that change nothing.
#include "pbc_rig.h"

namespace vcd_pbc_test {
namespace {

using namespace vcd;

// The end message queued by an item 0 is taken and handled.
void EndOfItem() {
    g_play_kind = KIND_NORMAL;
    pbc_play_end();
}

TEST_F(PbcTest, APlayListWaitsAfterEveryItemThenTakesItsNextList) {
    Put(4, PlayListDesc{.lid = 2, .next = 16, .wait = 2, .items = {0, 0}});
    Put(16, PlayListDesc{.lid = 4, .items = {0}});
    ASSERT_EQ(pbc_list_play(4 * kMultiplier), 0u);
    ASSERT_EQ(Queued(), Lines{"8 0 0"});
    for (u8 item = 0; item < 2; ++item) {
        EndOfItem();
        EXPECT_EQ(pbc_mode, MODE_LIST_END) << int(item);
        EXPECT_EQ(pbc_end_flag, 0) << int(item);
        EXPECT_EQ(TimerMsec(), 2000u) << int(item);
        EXPECT_EQ(ulPauseTime, 2u);
        EXPECT_TRUE(Queued().empty()) << "the next item waits for the timer";
        (void)OS_TimerStop(apause_timer);
        pbc_timeout_proc();
        EXPECT_EQ(g_list_item, item == 0 ? 1 : 0) << "the next list starts at its first item";
        EXPECT_EQ(Queued(), Lines{"8 0 0"}) << int(item);
    }
    EXPECT_EQ(g_scene, 4);
    EXPECT_EQ(g_current_psd, At(16));
}

// Lists whose items end at once and link to each other never let time pass:
// after more list starts than the LOT can name the playback ends.
TEST_F(PbcTest, ARingOfListsThatPlayNothingEndsPlayback) {
    Put(4, PlayListDesc{.lid = 2, .next = 8, .items = {0}});
    Put(8, PlayListDesc{.lid = 3, .next = 4, .items = {0}});
    ASSERT_EQ(pbc_list_play(4 * kMultiplier), 0u);
    u32 ends = 0;
    while (Queued() == Lines{"8 0 0"} && ends <= kLotEntries) {
        EndOfItem();
        ++ends;
    }
    EXPECT_EQ(ends, kLotEntries);
    EXPECT_EQ(pbc_mode, MODE_STOPPED);
    EXPECT_EQ(Events().back(), "event 3 2 0");
}

TEST_F(PbcTest, APlayListsWaitCodeDecidesItsEnd) {
    struct Case {
        u8 wait;
        u32 timer_ms;
        Lines queued;  // after the end
    };
    const Case cases[] = {
        {0, 0, {"8 0 0"}},   // the next item at once
        {60, 60000, {}},     // after a minute
        {61, 70000, {}},     // 10 x 61 - 540 s
        {254, 2000000, {}},  // the longest
        {255, 0, {}},        // without end: keys only
    };
    for (const Case& c : cases) {
        Put(4, PlayListDesc{.lid = 2, .wait = c.wait, .items = {0, 0}});
        (void)OS_TimerStop(apause_timer);
        pbc_end_flag = 0;
        ASSERT_EQ(pbc_list_play(4 * kMultiplier), 0u);
        ASSERT_EQ(Queued(), Lines{"8 0 0"});
        EndOfItem();
        EXPECT_EQ(TimerMsec(), c.timer_ms) << int(c.wait);
        EXPECT_EQ(Queued(), c.queued) << int(c.wait);
        EXPECT_EQ(pbc_mode, c.wait == 0 ? MODE_PLAYING : MODE_LIST_END) << int(c.wait);
    }
}

TEST_F(PbcTest, TheLastItemWithoutNextListEndsPlayback) {
    Put(4, PlayListDesc{.lid = 2, .items = {0}});
    ASSERT_EQ(pbc_list_play(4 * kMultiplier), 0u);
    ASSERT_EQ(Queued(), Lines{"8 0 0"});
    navcd::Clear();
    EndOfItem();
    EXPECT_EQ(navcd::Lines(), (Lines{"event 3 2 0", "GetState", "splash 3", "PlaneVisible 1 1", "DRStop"}));
    EXPECT_EQ(pbc_mode, MODE_STOPPED);
    EXPECT_EQ(g_scene, 1);
    EXPECT_EQ(g_current_psd, g_psd_addr);
}

TEST_F(PbcTest, ASelectionListLoopsItsItemThenAppliesItsWait) {
    Put(8, SelectListDesc{.lid = 3, .wait = 2, .loop = 2, .item = 0, .ofs = {4}});
    ASSERT_EQ(pbc_list_play(8 * kMultiplier), 0u);
    ASSERT_EQ(Queued(), Lines{"8 0 0"});
    EndOfItem();
    EXPECT_EQ(g_loop_count, 1);
    EXPECT_EQ(Queued(), Lines{"8 0 0"}) << "played a second time";
    EXPECT_EQ(TimerMsec(), 0u);
    EndOfItem();
    EXPECT_EQ(g_loop_count, 0);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(TimerMsec(), 2000u);
    EXPECT_EQ(pbc_mode, MODE_LIST_END);
}

TEST_F(PbcTest, LoopCountZeroReplaysWithoutEnd) {
    Put(8, SelectListDesc{.lid = 3, .wait = 2, .loop = 0, .item = 2});
    g_current_psd = At(8);
    g_loop_count = 0;
    for (int end = 0; end < 3; ++end) {
        Playing(At(8));
        g_track = 7;
        pbc_play_end();
        EXPECT_EQ(g_track, 2) << "the track item is requested again, end " << end;
        EXPECT_EQ(g_loop_count, 0);
        EXPECT_EQ(TimerMsec(), 0u);
    }
    // An item that ends at once is not replayed for ever: the list waits for keys.
    Put(8, SelectListDesc{.lid = 3, .wait = 2, .loop = 0, .item = 0});
    Playing(At(8));
    pbc_play_end();
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(TimerMsec(), 0u);
    EXPECT_EQ(pbc_mode, MODE_LIST_END);
}

TEST_F(PbcTest, WithoutWaitTheTimeOutListPlays) {
    Put(8, SelectListDesc{.lid = 3, .timeout = 16, .wait = 0, .loop = 1, .item = 0, .ofs = {4}});
    Put(16, PlayListDesc{.lid = 9, .items = {0}});
    ASSERT_EQ(pbc_list_play(8 * kMultiplier), 0u);
    ASSERT_EQ(Queued(), Lines{"8 0 0"});
    EndOfItem();
    EXPECT_EQ(g_scene, 9);
    EXPECT_EQ(Queued(), Lines{"8 0 0"});
}

TEST_F(PbcTest, TheTimerTakesTheTimeOutListOrResumesAnAutoPause) {
    Put(8, SelectListDesc{.lid = 3, .timeout = 16, .wait = 5, .item = 0});
    Put(16, PlayListDesc{.lid = 9, .items = {0}});
    g_current_psd = At(8);
    pbc_mode = MODE_LIST_END;
    pbc_timeout_proc();
    EXPECT_EQ(g_scene, 9);
    EXPECT_EQ(Queued(), Lines{"8 0 0"});

    // An auto-pause in progress resumes.
    pbc_mode = MODE_PLAYING;
    pbc_apause_tim = 3;
    g_play_kind = KIND_PAUSED;
    ulPlaySpeed = 0;
    navcd::Clear();
    pbc_timeout_proc();
    EXPECT_EQ(navcd::Lines(), (Lines{"Resume", "event 2 0 0"}));
    EXPECT_EQ(g_play_kind, KIND_NORMAL);
    EXPECT_EQ(ulPlaySpeed, 1000u);
    // Anything else: nothing.
    for (u8 mode : {MODE_PLAYING, MODE_STOPPED, MODE_HALTED}) {
        pbc_mode = mode;
        navcd::Clear();
        pbc_timeout_proc();
        EXPECT_TRUE(navcd::Lines().empty()) << int(mode);
        EXPECT_TRUE(Queued().empty()) << int(mode);
    }
}

TEST_F(PbcTest, WithoutTimeOutListASelectionIsChosenAtRandom) {
    Put(4, PlayListDesc{.lid = 10, .items = {0}});
    Put(6, PlayListDesc{.lid = 11, .items = {0}});
    Put(8, PlayListDesc{.lid = 12, .items = {0}});
    Put(12, SelectListDesc{.lid = 3, .item = 0, .ofs = {4, 6, 8}});
    const u32 seed = 1234;
    com_random_set_test_seed(&seed);
    std::vector<u16> chosen;
    for (int run = 0; run < 2; ++run) {
        com_random_seed(0);
        Playing(At(12), MODE_LIST_END);
        g_loop_count = 1;
        pbc_play_end();
        chosen.push_back(g_scene);
        EXPECT_TRUE(g_scene >= 10 && g_scene <= 12) << g_scene;
        EXPECT_EQ(Queued(), Lines{"8 0 0"});
    }
    EXPECT_EQ(chosen[0], chosen[1]) << "the same seed, the same choice";

    // One selection is taken without a draw; a selection without list does nothing.
    Put(12, SelectListDesc{.lid = 3, .item = 0, .ofs = {6}});
    Playing(At(12), MODE_LIST_END);
    g_loop_count = 1;
    pbc_play_end();
    EXPECT_EQ(g_scene, 11);
    Put(12, SelectListDesc{.lid = 3, .item = 0, .ofs = {kNoLink}});
    Queued();
    g_scene = 3;
    Playing(At(12), MODE_LIST_END);
    g_loop_count = 1;
    pbc_play_end();
    EXPECT_EQ(g_scene, 3);
    EXPECT_EQ(g_current_psd, At(12));
    EXPECT_TRUE(Queued().empty());
}

TEST_F(PbcTest, KeysHeldBackByTheJumpTimingTakeTheirListsAtTheEnd) {
    Put(4, PlayListDesc{.lid = 20, .items = {0}});
    Put(6, PlayListDesc{.lid = 21, .items = {0}});
    Put(8, PlayListDesc{.lid = 22, .items = {0}});
    Put(10, PlayListDesc{.lid = 23, .items = {0}});
    Put(12, SelectListDesc{.lid = 3, .prev = 6, .next = 4, .ret = 8, .wait = 255, .loop = 0x81, .item = 0});
    struct Case {
        u8 key;
        u16 scene;
        Lines events;
    };
    const Case cases[] = {
        {KEY_NEXT, 20, {"event 10 0 4"}},
        {KEY_PREVIOUS, 21, {"event 10 1 4"}},
        {KEY_RETURN, 22, {}},
        {KEY_NUMBER, 23, {}},
        {KEY_PAUSE, 3, {}},  // not a jump: the loop goes on, and the list waits
    };
    for (const Case& c : cases) {
        Playing(At(12));
        g_scene = 3;
        g_track = 5;
        g_loop_count = 1;
        g_pending_key = c.key;
        g_pending_list = 10;
        navcd::Clear();
        pbc_play_end();
        EXPECT_EQ(g_scene, c.scene) << int(c.key);
        EXPECT_EQ(Events(), c.events) << int(c.key);
        EXPECT_EQ(g_pending_key, 0) << int(c.key);
        EXPECT_EQ(g_pending_list, 0u) << int(c.key);
        EXPECT_EQ(Queued(), c.scene == 3 ? Lines{} : Lines{"8 0 0"}) << int(c.key);
    }
    // A held key without its link goes on with the loop.
    Put(12, SelectListDesc{.lid = 3, .wait = 255, .loop = 0x82, .item = 0});
    Playing(At(12));
    g_loop_count = 2;
    g_pending_key = KEY_NEXT;
    pbc_play_end();
    EXPECT_EQ(g_loop_count, 1);
    EXPECT_EQ(Queued(), Lines{"8 0 0"});
}

TEST_F(PbcTest, EndsThatChangeNothingButTheirFlags) {
    Put(4, PlayListDesc{.lid = 2, .items = {0, 0}});
    // Halted or stopped: kept for the play key.
    Playing(At(4));
    g_play_kind = KIND_HALTED;
    navcd::Clear();
    pbc_play_end();
    EXPECT_EQ(pbc_play_end_msg, 1);
    EXPECT_EQ(pbc_end_flag, 1);
    EXPECT_EQ(pbc_mode, MODE_PLAYING);
    EXPECT_EQ(g_list_item, 0);
    EXPECT_TRUE(navcd::Lines().empty());
    EXPECT_TRUE(Queued().empty());
    // Not playing: the flag only.
    for (u8 mode : {MODE_NOT_STARTED, MODE_STOPPED}) {
        Playing(At(4), mode);
        pbc_play_end();
        EXPECT_EQ(pbc_end_flag, 0);
        EXPECT_EQ(pbc_mode, mode);
        EXPECT_TRUE(navcd::Lines().empty());
        EXPECT_TRUE(Queued().empty());
    }
    // Only point A set: A-B is cancelled first.
    Playing(At(4), MODE_STOPPED);
    A_B_count = 1;
    g_repeat_mode = REPEAT_AB;
    pbc_play_end();
    EXPECT_EQ(A_B_count, 0);
    EXPECT_EQ(g_repeat_mode, REPEAT_OFF);
    EXPECT_EQ(Events(), Lines{"event 12 0 0"});
}

TEST_F(PbcTest, TrickPlayAndRepeatEndAtNormalSpeed) {
    Put(4, PlayListDesc{.lid = 2, .wait = 255, .items = {0, 0}});
    struct Case {
        const char* name;
        u8 kind;
        u8 repeat;
        Lines lines;
        u8 mode;  // afterwards: list end when the list's own end followed
    };
    const Case cases[] = {
        {"fast by rate", KIND_FAST_RATE, REPEAT_OFF, {"Resume", "event 2 0 0"}, MODE_LIST_END},
        {"fast by skipping", KIND_FAST_SKIP, REPEAT_OFF, {"Resume", "event 2 0 0"}, MODE_LIST_END},
        {"backward", KIND_BACKWARD, REPEAT_OFF, {"Resume", "event 2 0 0"}, MODE_PLAYING},
        {"slow", KIND_SLOW, REPEAT_OFF, {"event 2 0 0"}, MODE_LIST_END},
    };
    for (const Case& c : cases) {
        Playing(At(4));
        g_play_kind = c.kind;
        g_repeat_mode = c.repeat;
        g_track = kNoTrack;  // no track to request again
        ulPlaySpeed = 2000;
        navcd::Clear();
        pbc_play_end();
        EXPECT_EQ(navcd::Lines(), c.lines) << c.name;
        EXPECT_EQ(g_play_kind, KIND_NORMAL) << c.name;
        EXPECT_EQ(pbc_end_flag, 0) << c.name;
        EXPECT_EQ(pbc_mode, c.mode) << c.name;
        EXPECT_EQ(ulPlaySpeed, c.lines.size() == 2 ? 1000u : 2000u) << c.name;
        EXPECT_TRUE(Queued().empty()) << c.name;
    }
}

// Repeat track on a segment (no track to request again) plays the list's
// item again rather than leaving the mode at playing with nothing to end it.
TEST_F(PbcTest, RepeatTrackWithoutATrackPlaysTheItemAgain) {
    Put(4, PlayListDesc{.lid = 2, .wait = 255, .items = {0, 0}});
    Playing(At(4));
    g_repeat_mode = REPEAT_TRACK;
    g_track = 1;
    pbc_play_end();
    EXPECT_EQ(pbc_mode, MODE_PLAYING);
    EXPECT_EQ(g_list_item, 0);
    EXPECT_EQ(Queued(), Lines{"8 0 0"}) << "item 0 again, which ends at once";
}

TEST_F(PbcTest, WithoutPlaybackControlAbRepeatsAndTrickPlayGoesOn) {
    g_pbc_on = 0;
    g_repeat_mode = REPEAT_AB;
    g_play_kind = KIND_FAST_RATE;
    ulPlaySpeed = 4000;
    pbc_mode = MODE_PLAYING;
    pbc_end_flag = 1;
    pbc_play_end();
    EXPECT_EQ(Queued(), Lines{"1 1 4000"});
    EXPECT_EQ(pbc_end_flag, 0);

    // After the last track: the end of playback, and no trick key.
    g_repeat_mode = REPEAT_OFF;
    g_play_kind = KIND_BACKWARD;
    navcd::Clear();
    pbc_play_end();
    EXPECT_EQ(navcd::Lines(), (Lines{"event 3 2 0", "GetState", "splash 3", "PlaneVisible 1 1", "DRStop"}));
    EXPECT_EQ(pbc_mode, MODE_STOPPED);
    EXPECT_TRUE(Queued().empty());
}

}  // namespace
}  // namespace vcd_pbc_test
