// The track order without playback control: in order with every repeat mode,
// and through the shuffle table (fixed seed).
#include <algorithm>
#include <set>

#include "time_rig.h"

namespace vcd_time_test {
namespace {

// Track 1 holds the files; tracks 2 to `last` are video tracks.
void LoadTracks(u8 last) {
    // The empty list makes LoadToc write only the three header entries, with a last track of 0.
    // The lead-out at 99:50:00 stays beyond the latest start used here, 99:02:00 for track 99.
    LoadToc({}, Msf(99, 50, 0));
    for (u8 n = 1; n <= last; ++n) {
        u8* e = vcd::g_toc_info[2 + n];
        e[0] = kDataControl;
        e[1] = CdBinToBcd(n);
        // Adding works on BCD because the minute digits of 00:02:00 are zero, so nothing carries:
        // track 12 gives 0x000200 + 0x120000 = 0x120200, or 12:02:00.
        vcd::split_msf(Msf(0, 2, 0) + (u32(CdBinToBcd(n)) << 16), e + 2);  // track n at n:02:00
    }
    // LoadToc saw no tracks, so the last track number in the table and both track counts have to
    // be raised by hand to match the entries just written.
    vcd::g_toc_info[1][2] = CdBinToBcd(last);
    vcd::cd_max_tno = last;
    vcd::cd_max_tno_cdda = last;
}

class TrackOrderTest : public TimeTest {
protected:
    void SetUp() override {
        // The base must run first: it saves the state that TearDown puts back, then loads its own
        // three-track disc, which would replace the tracks written here.
        TimeTest::SetUp();
        LoadTracks(4);
    }
    // A shuffle table drawn with `seed`; its entries as played.
    static std::vector<u8> Shuffle(u32 seed) {
        vcd::com_random_set_test_seed(&seed);
        // Starts the draws again from the test seed, which overrides the 0 passed here. Without
        // the restart a second table from the same seed would carry on from the first.
        vcd::com_random_seed(0);
        // The mode stays set after the return, so later next and previous calls in a test walk
        // this table.
        vcd::g_random_mode = vcd::kRandomShuffle;
        const u8 first = vcd::cd_start_tno_get(vcd::KEY_PLAY);
        std::vector<u8> order;
        for (u8 i = 0; i < vcd::g_pg_entry_max; ++i) order.push_back(u8(vcd::g_pg_entry[i]));
        // The start track has to be the table's first entry. An empty table has no order[0] to
        // read and must answer kNoTrack.
        EXPECT_TRUE(order.empty() ? first == vcd::kNoTrack : first == order[0]);
        return order;
    }
};

TEST_F(TrackOrderTest, InOrderWithEveryRepeatMode) {
    struct Case {
        u8 repeat, track;
        u8 next;
    };
    const Case next_cases[] = {
        {vcd::REPEAT_OFF, 2, 3},
        {vcd::REPEAT_OFF, 3, 4},
        {vcd::REPEAT_OFF, 4, vcd::kNoTrack},
        {vcd::REPEAT_ALL, 3, 4},
        {vcd::REPEAT_ALL, 4, 2},
        {vcd::REPEAT_TRACK, 3, 3},
        {vcd::REPEAT_TRACK, 4, 4},
        {vcd::REPEAT_AB, 4, vcd::kNoTrack},
        {vcd::REPEAT_ALL, vcd::kNoTrack, vcd::kNoTrack},
    };
    for (const Case& c : next_cases) {
        vcd::g_repeat_mode = c.repeat;
        vcd::g_track = c.track;
        EXPECT_EQ(vcd::cd_next_tno_get(), c.next) << "repeat " << int(c.repeat) << " track " << int(c.track);
    }

    struct PrevCase {
        u8 repeat, track, step;
        u8 previous;
    };
    // A step of 1 asks for the track before, a step of 0 restarts the current one. Only the former
    // can run off the front or wrap.
    const PrevCase prev_cases[] = {
        {vcd::REPEAT_OFF, 3, 1, 2},
        {vcd::REPEAT_OFF, 3, 0, 3},
        {vcd::REPEAT_OFF, 2, 1, vcd::kNoTrack},  // on the first video track
        {vcd::REPEAT_OFF, 2, 0, 2},
        {vcd::REPEAT_ALL, 2, 1, 4},  // wraps to the last track
        {vcd::REPEAT_ALL, 2, 0, 2},  // a restart stays on the track
        {vcd::REPEAT_ALL, 4, 1, 3},
        {vcd::REPEAT_TRACK, 3, 1, 3},
        {vcd::REPEAT_OFF, 1, 0, vcd::kNoTrack},  // below 2 is no video track
        {vcd::REPEAT_OFF, vcd::kNoTrack, 1, vcd::kNoTrack},
    };
    for (const PrevCase& c : prev_cases) {
        vcd::g_repeat_mode = c.repeat;
        vcd::g_track = c.track;
        EXPECT_EQ(vcd::cd_prev_tno_get(c.step), c.previous)
            << "repeat " << int(c.repeat) << " track " << int(c.track) << " step " << int(c.step);
    }
}

TEST_F(TrackOrderTest, StartTrackByKeyAndRandomMode) {
    struct Case {
        u8 random;
        vcd::tagNAV_COMMAND key;
        u8 track;
    };
    const Case cases[] = {
        {0, vcd::KEY_PLAY, 2},  {0, vcd::KEY_NEXT, 2}, {0, vcd::KEY_PREVIOUS, 4},
        {0, vcd::KEY_TRACK, 4}, {1, vcd::KEY_PLAY, 0}, {3, vcd::KEY_NEXT, 0},
    };
    for (const Case& c : cases) {
        vcd::g_random_mode = c.random;
        EXPECT_EQ(vcd::cd_start_tno_get(c.key), c.track) << int(c.random) << " key " << int(c.key);
    }
    vcd::g_random_mode = 1;  // a random mode the order does not know
    vcd::g_track = 3;
    // The two directions answer an unknown mode differently, 0 for next and kNoTrack for previous,
    // so callers must handle both.
    EXPECT_EQ(vcd::cd_next_tno_get(), 0);
    EXPECT_EQ(vcd::cd_prev_tno_get(1), vcd::kNoTrack);
}

TEST_F(TrackOrderTest, ShuffleHoldsEveryVideoTrackOnce) {
    struct Case {
        u8 last;
        u32 entries;
    };
    // The table stops at 32 entries. A last track of 33 has 32 video tracks and just fills it; 41
    // has 40, of which tracks 34 to 41 are left out.
    for (const Case c : {Case{4, 3}, Case{2, 1}, Case{33, 32}, Case{41, 32}, Case{99, 32}}) {
        LoadTracks(c.last);
        const std::vector<u8> order = Shuffle(7);
        ASSERT_EQ(order.size(), c.entries) << int(c.last);
        std::set<u8> tracks(order.begin(), order.end());
        // As many distinct tracks as entries, with 2 the lowest and entries + 1 the highest, leave
        // no room for a gap or a repeat.
        EXPECT_EQ(tracks.size(), c.entries) << "each track once";
        EXPECT_EQ(*tracks.begin(), 2) << int(c.last);
        EXPECT_EQ(*tracks.rbegin(), c.entries + 1) << "tracks 2 to n + 1";
        EXPECT_EQ(vcd::g_pg_play_point, 0);
    }
    LoadTracks(41);
    EXPECT_EQ(Shuffle(7), Shuffle(7)) << "a fixed seed gives the same order";
    EXPECT_NE(Shuffle(7), Shuffle(8));
}

TEST_F(TrackOrderTest, ShuffleWithoutVideoTracksPlaysNothing) {
    for (const u8 last : {0, 1}) {
        LoadTracks(last);
        vcd::cd_max_tno = last;
        EXPECT_TRUE(Shuffle(3).empty()) << int(last);
        // A plausible current track shows that the empty table decides the answer: even a restart
        // does not hand track 2 back.
        vcd::g_track = 2;
        EXPECT_EQ(vcd::cd_next_tno_get(), vcd::kNoTrack);
        EXPECT_EQ(vcd::cd_prev_tno_get(0), vcd::kNoTrack);
    }
}

TEST_F(TrackOrderTest, ShuffleWalksTheTableWithEveryRepeatMode) {
    LoadTracks(6);
    const std::vector<u8> order = Shuffle(11);  // five entries
    ASSERT_EQ(order.size(), 5u);
    const auto walk = [&](u8 repeat, u8 from, const char* moves) {
        vcd::g_repeat_mode = repeat;
        // Play point and current track must name the same entry at the start. The moves below set
        // neither, so the queries themselves have to advance the play point.
        vcd::g_pg_play_point = from;
        vcd::g_track = order[from];
        std::string seen;
        for (const char* m = moves; *m; ++m) {
            const u8 track = *m == 'n' ? vcd::cd_next_tno_get() : vcd::cd_prev_tno_get(*m == 'p' ? 1 : 0);
            if (track == vcd::kNoTrack) {
                seen += "- ";
                continue;
            }
            // Turns the track back into its table index, so the expected strings do not depend on
            // the order the seed gives. The number after @ is the final play point.
            const auto at = std::find(order.begin(), order.end(), track);
            seen += at == order.end() ? "? " : std::to_string(at - order.begin()) + " ";
        }
        return seen + "@" + std::to_string(vcd::g_pg_play_point);
    };
    // Each move's entry index ("-" none); n next, p previous, r restart.
    EXPECT_EQ(walk(vcd::REPEAT_OFF, 0, "nnnnn"), "1 2 3 4 - @4");
    // From entry 3 next reaches 4, the last of five, then wraps to 0 and goes on to 1.
    EXPECT_EQ(walk(vcd::REPEAT_ALL, 3, "nnn"), "4 0 1 @1");
    EXPECT_EQ(walk(vcd::REPEAT_TRACK, 2, "nnp"), "2 2 2 @2");
    EXPECT_EQ(walk(vcd::REPEAT_OFF, 3, "prpp"), "2 2 1 0 @0");
    // A refused move leaves the play point alone, so the restart after it still finds entry 0.
    EXPECT_EQ(walk(vcd::REPEAT_OFF, 0, "pr"), "- 0 @0");
    // Unlike the in-order case, where previous on track 2 wraps to track 4, repeat-all holds the
    // shuffle at its first entry.
    EXPECT_EQ(walk(vcd::REPEAT_ALL, 0, "pr"), "0 0 @0");
    EXPECT_EQ(walk(vcd::REPEAT_AB, 2, "p"), "- @2");
    // Relies on the repeat mode and play point left by the walk just above. In order, the same
    // repeat mode gives kNoTrack after the last track instead of 0.
    EXPECT_EQ(vcd::cd_next_tno_get(), 0) << "a repeat mode the order does not know";
}

}  // namespace
}  // namespace vcd_time_test
