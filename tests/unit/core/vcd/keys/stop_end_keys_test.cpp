// The stopped mode and the list-end mode: which keys they take, the playback
// control switch and the keys the task posts itself.
#include "key_rig.h"

namespace vcd_keys_test {
namespace {

// Each key must produce the refusal event and nothing else, so no drive call may slip out, and the
// mode must stay stopped. The state is set up again for every key, so one key cannot affect the
// next.
TEST_F(KeyTest, StoppedRefusesWhatNeedsAPlay) {
    const u32 refused[] = {vcd::KEY_FORWARD,  vcd::KEY_BACKWARD,
                           vcd::KEY_PAUSE,    vcd::KEY_RESUME,
                           vcd::KEY_STEP,     vcd::KEY_TIME_SEARCH,
                           vcd::KEY_REPEAT,   vcd::KEY_A_B,
                           vcd::KEY_AUDIO,    vcd::KEY_NEXT,
                           vcd::KEY_PREVIOUS, vcd::KEY_RETURN,
                           vcd::KEY_NUMBER,   19};
    for (u32 key : refused) {
        SCOPED_TRACE(key);
        In(vcd::MODE_STOPPED, vcd::KIND_HALTED, 1);
        navcd::Clear();
        Key(key, 1);
        EXPECT_EQ(navcd::Lines(), Lines{"event 0 0 0"});
        EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_STOPPED);
    }
}

// Stop is accepted here although nothing plays: it sends no event, not even the refusal. The
// posted keys are only queued, not handled, so an empty queue afterwards means they were dropped
// unplayed.
TEST_F(KeyTest, StoppedStopEmptiesTheQueue) {
    In(vcd::MODE_STOPPED, vcd::KIND_HALTED);
    vcd::post_key(vcd::KEY_PLAY);
    vcd::post_key(vcd::KEY_NEXT);
    Key(vcd::KEY_STOP);
    EXPECT_EQ(QueuedKeys(), Lines{});
    EXPECT_EQ(navcd::Lines(), Lines{});
}

// Location keys dropped by the stop give their slots back: every slot can
// be taken again afterwards.
TEST_F(KeyTest, StoppedStopGivesTheSlotsOfDroppedLocationsBack) {
    In(vcd::MODE_STOPPED, vcd::KIND_HALTED);
    vcd::tagNAV_VCD_LOCATION record{};
    record.size = sizeof record;
    // There are as many slots as queue places. Each round takes a slot and queues it, so the queue
    // and the pool run out together, which the next assertion confirms before the stop is tried.
    for (u32 i = 0; i < vcd::kQueueDepth; ++i)
        ASSERT_EQ(
            vcd::post_key(vcd::KEY_LOCATION, reinterpret_cast<uintptr_t>(vcd::location_slot_take(&record))),
            0);
    ASSERT_EQ(vcd::location_slot_take(&record), nullptr) << "every slot is queued";
    Key(vcd::KEY_STOP);
    EXPECT_EQ(QueuedKeys(), Lines{});
    std::vector<vcd::tagNAV_VCD_LOCATION*> taken;
    // A slot lost by the stop would show up here as a null entry, since the pool has no spare
    // ones.
    for (u32 i = 0; i < vcd::kQueueDepth; ++i) taken.push_back(vcd::location_slot_take(&record));
    EXPECT_EQ(std::count(taken.begin(), taken.end(), nullptr), 0);
    // The slots taken for the check are not released one by one, so the whole pool is reset.
    vcd::location_slots_reset();
}

// The key's number counts video tracks from 1, and these begin at disc track 2: number 3 plays
// track 4. Numbers 0 and 5 fall outside the four video tracks and are refused, and a refused
// number must leave playback control on. Only an accepted one turns it off.
TEST_F(KeyTest, StoppedTrackKeyTurnsPlaybackControlOff) {
    In(vcd::MODE_STOPPED, vcd::KIND_HALTED, 1);
    Key(vcd::KEY_TRACK, 0);
    Key(vcd::KEY_TRACK, 5);
    EXPECT_EQ(Events(), (Lines{"event 0 0 0", "event 0 0 0"}));
    EXPECT_EQ(vcd::g_pbc_on.load(), 1);

    navcd::Clear();
    Key(vcd::KEY_TRACK, 3);
    ExpectPlayingAnnounced();
    EXPECT_EQ(vcd::g_track.load(), 4);
    EXPECT_EQ(vcd::g_pbc_on.load(), 0);
}

TEST_F(KeyTest, StoppedPlayWithoutPlaybackControlStartsTheTrackOrder) {
    In(vcd::MODE_STOPPED, vcd::KIND_HALTED, 0);
    vcd::g_track = vcd::kNoTrack;
    // Speed 0 and an old time are left over on purpose. Play must set the speed back to 1000 and
    // clear the time, or the new playback would start with stale values.
    vcd::ulPlaySpeed = 0;
    vcd::g_time = 0x0102;
    Key(vcd::KEY_PLAY);
    EXPECT_EQ(Events().front(), "event 2 0 0");
    EXPECT_EQ(vcd::g_play_kind.load(), vcd::KIND_NORMAL);
    EXPECT_EQ(vcd::ulPlaySpeed.load(), 1000u);
    EXPECT_EQ(vcd::g_time.load(), 0);
}

// The track order's first video track of the served TOC; also on a disc
// taken as playback-controlled that has no PSD, which played its tracks.
TEST_F(KeyTest, StoppedPlayStartsTheFirstVideoTrack) {
    for (const u8 pbc : {0, 1}) {
        SCOPED_TRACE(int(pbc));
        In(vcd::MODE_STOPPED, vcd::KIND_HALTED, 0);
        vcd::g_pbc_on = pbc;
        vcd::g_track = vcd::kNoTrack;
        navcd::Clear();
        Key(vcd::KEY_PLAY);
        EXPECT_EQ(vcd::g_track.load(), 2);
        EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_PLAYING);
        // Exactly one drive call: the track must not be started twice, with or without the
        // playback control flag.
        EXPECT_EQ(Only({"DRPlay"}).size(), 1u);
    }
}

// With random on, the stop left no track (0xFF): play draws a new order and
// starts its first entry.
TEST_F(KeyTest, StoppedPlayWithRandomOnStartsANewShuffleOrder) {
    const u32 seed = 7;
    vcd::com_random_set_test_seed(&seed);
    In(vcd::MODE_STOPPED, vcd::KIND_HALTED, 0);
    vcd::g_random_mode = vcd::kRandomShuffle;
    vcd::g_track = vcd::kNoTrack;
    Key(vcd::KEY_PLAY);
    // The test seed is removed as soon as the order is drawn, before any check, so it does not
    // reach later draws.
    vcd::com_random_set_test_seed(nullptr);
    EXPECT_EQ(vcd::g_pg_entry_max, 4);
    // The track is compared with the order's first entry rather than a fixed number, so the test
    // does not depend on what the seed draws. The range check then rules out the "no track" value
    // and track 1.
    EXPECT_EQ(vcd::g_track.load(), vcd::g_pg_entry[0]);
    EXPECT_GE(vcd::g_track.load(), 2);
    EXPECT_LE(vcd::g_track.load(), 5);
    EXPECT_EQ(vcd::g_pg_play_point, 0);
}

// With playback control on, the lists decide what plays and random is refused. With it off, the
// same key in the same mode turns shuffle on and reports it with event 75.
TEST_F(KeyTest, StoppedRandomTogglesWithoutPlaybackControl) {
    In(vcd::MODE_STOPPED, vcd::KIND_HALTED, 1);
    Key(vcd::KEY_RANDOM);
    EXPECT_EQ(navcd::Lines(), Lines{"event 0 0 0"});
    vcd::g_pbc_on = 0;
    navcd::Clear();
    Key(vcd::KEY_RANDOM);
    EXPECT_EQ(navcd::Lines(), Lines{"event 75 2 0"});
    EXPECT_EQ(vcd::g_random_mode.load(), vcd::kRandomShuffle);
}

// The two version words a disc carries and whether the switch is accepted for that pair.
struct SwitchCase {
    u16 info;
    u16 tracksSvd;
    bool allowed;
};

// Info version 0x0200 is enough by itself. Version 0x0100 needs the second word to be 0x0100 or
// 0x7420, and 0x0200 there does not help. The near values 0x0101 and 0x01F1 are refused.
const SwitchCase kSwitchCases[] = {
    {0x0101, 0, false},     {0x0200, 0, true},       {0x0100, 0x0100, true},
    {0x0100, 0x7420, true}, {0x0100, 0x0200, false}, {0x01F1, 0, false},
};

TEST_F(KeyTest, PlaybackControlSwitchOnlyOnDiscsMadeForIt) {
    for (const SwitchCase& c : kSwitchCases) {
        SCOPED_TRACE(std::to_string(c.info) + " " + std::to_string(c.tracksSvd));
        ResetState();
        vcd::info_set_version(c.info);
        vcd::g_tracks_svd.version = c.tracksSvd;
        In(vcd::MODE_STOPPED, vcd::KIND_HALTED, 1);
        vcd::g_random_mode = vcd::kRandomShuffle;
        navcd::Clear();
        Key(vcd::KEY_PBC);
        // An accepted switch is silent in stopped mode and posts no play, since nothing needs
        // restarting. It clears random as well, while a refused one leaves both settings as they
        // were.
        EXPECT_EQ(navcd::Lines(), c.allowed ? Lines{} : Lines{"event 0 0 0"});
        EXPECT_EQ(vcd::g_pbc_on.load(), c.allowed ? 0 : 1);
        EXPECT_EQ(vcd::g_random_mode.load(), c.allowed ? 0 : vcd::kRandomShuffle);
        EXPECT_EQ(QueuedKeys(), Lines{});
    }
}

// Played without control on a disc with lists, the switch turns it on. A disc
// without lists has nothing to switch to, whatever its version allows.
TEST_F(KeyTest, PlaybackControlSwitchWhilePlayingRestartsThroughAPostedPlay) {
    // The six table rows run with lists on the disc. The three allowed rows are then added again
    // as refused, to run without lists, which makes nine cases. The adding loop reads the constant
    // table and not this vector, because growing a vector while iterating over it would invalidate
    // the iterators.
    std::vector<SwitchCase> cases(std::begin(kSwitchCases), std::end(kSwitchCases));
    const size_t withLists = cases.size();
    for (const SwitchCase& c : kSwitchCases)
        if (c.allowed) cases.push_back({c.info, c.tracksSvd, false});
    for (u8 mode : {vcd::MODE_PLAYING, vcd::MODE_LIST_END, vcd::MODE_HALTED}) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const SwitchCase& c = cases[i];
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(c.info) + " " +
                         std::to_string(c.tracksSvd) + (i < withLists ? " with lists" : " without lists"));
            ResetState();
            vcd::info_set_version(c.info);
            vcd::g_tracks_svd.version = c.tracksSvd;
            In(mode, mode == vcd::MODE_HALTED ? vcd::KIND_HALTED : vcd::KIND_NORMAL, 0);
            // The index decides the kind of disc: 0 to 5 have PSD bytes read, 6 to 8 have none and
            // so offer nothing to switch to.
            vcd::g_psd_read = i < withLists ? vcd::kPsdBytes : 0;
            vcd::g_random_mode = vcd::kRandomShuffle;
            navcd::Clear();
            LogCapture log;
            Key(vcd::KEY_PBC);
            EXPECT_EQ(log.contains("pbc_key_proc_play: KEY_PBC"), mode == vcd::MODE_PLAYING);
            // The play key is still waiting in the queue: the switch only posts it, and playback
            // restarts when the task takes it. That is why no play event is expected below.
            EXPECT_EQ(QueuedKeys(), c.allowed ? Lines{"1 0 0"} : Lines{});
            EXPECT_EQ(vcd::g_pbc_on.load(), c.allowed ? 1 : 0);
            // An accepted switch sends event 59 from the list end and from a halt, but nothing
            // while playing.
            const bool returnEvent = c.allowed && mode != vcd::MODE_PLAYING;
            EXPECT_EQ(Events(),
                      c.allowed ? (returnEvent ? Lines{"event 59 0 0"} : Lines{}) : Lines{"event 0 0 0"});
            // Random is compared only for playing and halted, where an accepted switch clears it
            // and a refused one keeps it.
            if (mode != vcd::MODE_LIST_END) {
                EXPECT_EQ(vcd::g_random_mode.load(), c.allowed ? 0 : vcd::kRandomShuffle);
            }
        }
    }
}

// Next, previous, return and number are not in this list, unlike the one for stopped mode.
TEST_F(KeyTest, ListEndRefusesWhatItDoesNotSupport) {
    const u32 refused[] = {vcd::KEY_FORWARD, vcd::KEY_BACKWARD,    vcd::KEY_PAUSE,  vcd::KEY_RESUME,
                           vcd::KEY_STEP,    vcd::KEY_TIME_SEARCH, vcd::KEY_RANDOM, vcd::KEY_REPEAT,
                           vcd::KEY_A_B,     vcd::KEY_AUDIO};
    for (u32 key : refused) {
        SCOPED_TRACE(key);
        In(vcd::MODE_LIST_END, vcd::KIND_NORMAL, 1);
        navcd::Clear();
        // A new capture for every key, so the message found must come from this key and not an
        // earlier one.
        LogCapture log;
        Key(key, 1);
        EXPECT_TRUE(log.contains("pbc_key_proc_end: UNSUPPORTED"));
        EXPECT_EQ(navcd::Lines(), Lines{"event 0 0 0"});
        EXPECT_EQ(vcd::pbc_mode.load(), vcd::MODE_LIST_END);
    }
}

// The first key is refused only because playback control is on: the same key works once the flag
// is cleared. Number 1 is disc track 2, the first video track.
TEST_F(KeyTest, ListEndTrackKeyOnlyWithoutPlaybackControl) {
    In(vcd::MODE_LIST_END, vcd::KIND_NORMAL, 1);
    Key(vcd::KEY_TRACK, 1);
    EXPECT_EQ(navcd::Lines(), Lines{"event 0 0 0"});
    vcd::g_pbc_on = 0;
    navcd::Clear();
    Key(vcd::KEY_TRACK, 1);
    EXPECT_EQ(Events(), Lines{"event 2 0 0"});
    EXPECT_EQ(vcd::g_track.load(), 2);
}

TEST_F(KeyTest, ListEndReturnWithoutALinkIsRefused) {
    In(vcd::MODE_LIST_END, vcd::KIND_NORMAL, 1);
    // Repeat is set beforehand to show that a refused return leaves it alone: the missing link
    // must be noticed before any playback setting is changed.
    vcd::g_repeat_mode = vcd::REPEAT_TRACK;
    Key(vcd::KEY_RETURN);
    EXPECT_EQ(navcd::Lines(), Lines{"event 0 0 0"});
    EXPECT_EQ(vcd::g_repeat_mode.load(), vcd::REPEAT_TRACK);
}

}  // namespace
}  // namespace vcd_keys_test
