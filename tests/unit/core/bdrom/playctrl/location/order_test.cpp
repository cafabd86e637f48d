// The play order: next and previous play items of sequential playlists, and
// the drawn order of random and shuffle playlists as begin of stream records
// it (history, candidates), with its backup, on a seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "location_fixture.h"

namespace {

// Values for the playlist's playbackType. A random playlist draws with replacement and stops at
// its playback count, while a shuffle playlist draws each item once and stops when no candidate is
// left.
constexpr u8 kSequential = 1, kRandom = 2, kShuffle = 3;

// Builds `items` play items of 45000 ticks each, one second at 45 kHz. The default of four is what
// the candidate counts below start from, so changing it breaks those expectations.
mplsfix::File Playlist(u8 type, u16 count, u16 items = 4) {
    mplsfix::File f;
    f.app.playbackType = type;
    f.app.playbackCount = count;
    // Emptied first so that the list holds exactly `items` entries, which also makes a playlist
    // without play items possible.
    f.items.clear();
    for (u16 i = 0; i < items; ++i) f.items.push_back(TimedItem(0, 45000));
    return f;
}

class PlayOrder : public LoadedPlaylist {
protected:
    // Plays `n` items as begin of stream records them: the first from the
    // draw of the start, the others as the next item in play order.
    std::vector<u16> PlayForward(u16 first, u32 n, u32 shuffle) {
        // Stops after `n` items or as soon as the order gives no further item, so the result can
        // be shorter than `n`.
        std::vector<u16> played;
        u16 item = first;
        for (u32 k = 0; k < n && item != kPbcNoPlayItem; ++k) {
            // The sum is cut to eight bits, so a history index of 255 leads to slot 0. The first
            // item after a start has to land there for three items to end at index 2.
            const u8 index = static_cast<u8>(PbcPLCtrlGetRandomShuffleState().historyIndex + 1);
            // Recording comes before asking for the next item, because the next item is looked up
            // from the recorded position. With `shuffle` set, the item also leaves the candidates.
            PbcPLCtrlRecordRandomShuffleItem(index, item, shuffle);
            played.push_back(item);
            item = PbcPLCtrlGetNextPlayitem(&*handle_, item, 0);
        }
        // Keeps the item that would follow the last one played, or kPbcNoPlayItem if the order
        // ended, so that a test can tell the two apart.
        next_ = item;
        return played;
    }
    u16 next_ = 0;
};

TEST_F(PlayOrder, SequentialNeighboursInBothDirections) {
    Load(Playlist(kSequential, 0, 3));
    struct Case {
        u16 item;
        u32 backward;
        u32 playBackward;
        u16 next, previous;
    };
    // `backward` is an argument of the next-item call, `playBackward` a state of the handle that
    // only the previous-item call heeds. For item 1 of three with playBackward set, next stays 2
    // and previous turns from 0 into 2.
    for (const Case& c : {
             Case{0, 0, 0, 1, kPbcNoPlayItem},
             Case{1, 0, 0, 2, 0},
             Case{2, 0, 0, kPbcNoPlayItem, 1},
             Case{0, 1, 0, kPbcNoPlayItem, kPbcNoPlayItem},
             Case{2, 1, 0, 1, 1},
             Case{1, 0, 1, 2, 2},  // while playing backward the previous item in play order is the later one
             Case{2, 0, 1, kPbcNoPlayItem, kPbcNoPlayItem},
         }) {
        handle_->playBackward = c.playBackward;
        EXPECT_EQ(PbcPLCtrlGetNextPlayitem(&*handle_, c.item, c.backward), c.next)
            << c.item << " backward " << c.backward;
        EXPECT_EQ(PbcPLCtrlGetPrevPlayitem(&*handle_, c.item), c.previous)
            << c.item << " playBackward " << c.playBackward;
    }
    EXPECT_EQ(PbcPLCtrlGetNextPlayitem(nullptr, 0, 0), kPbcNoPlayItem);
    // 255 stands for no index both for a sequential playlist and for a null handle; the log line
    // alone tells which it was.
    EXPECT_EQ(PbcPLCtrlGetRandomShuffleIndex(&*handle_), 255);
    EXPECT_TRUE(log_.contains("PbcPLCtrlGetRandomShuffleIndex: Playlist is not random/shuffle!"));
    EXPECT_EQ(PbcPLCtrlGetRandomShuffleIndex(nullptr), 255);
    EXPECT_TRUE(log_.contains("PbcPLCtrlGetRandomShuffleIndex: NULL pointer!"));
}

TEST_F(PlayOrder, RandomPlaylistEndsAfterItsPlaybackCountAndDrawsWithReplacement) {
    Load(Playlist(kRandom, 3));
    // Seeding has to come before the start, since the start already draws the first item.
    PbcPLCtrlSeedRandom(11);
    // Ten items are asked for, but the playback count of 3 ends the order after the third.
    const std::vector<u16> played = PlayForward(PbcPLCtrlInitRandomShuffle(), 10, 0);
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(next_, kPbcNoPlayItem) << "the playback count ends the playlist";
    const tagPBC_RANDOM_SHUFFLE& order = PbcPLCtrlGetRandomShuffleState();
    EXPECT_EQ(order.candidateCount, 4) << "a random playlist keeps every item drawable";
    EXPECT_EQ(order.historyLength, 3);
    EXPECT_EQ(std::vector<u16>(order.history, order.history + 3), played);
    EXPECT_EQ(PbcPLCtrlGetRandomShuffleIndex(&*handle_), 2);
    // Only the range is checked here: with replacement the same item may be drawn more than once.
    for (u16 item : played) EXPECT_LT(item, 4);

    // The same seed plays the same order, whatever the C library's generator does meanwhile.
    PbcPLCtrlSeedRandom(11);
    const u16 first = PbcPLCtrlInitRandomShuffle();
    std::srand(1);
    (void)std::rand();
    EXPECT_EQ(PlayForward(first, 10, 0), played);
}

TEST_F(PlayOrder, ShufflePlaylistDrawsEachItemOnceThenEnds) {
    // A playback count of 50 is far above the four items, so it is the lack of candidates that
    // ends the order.
    Load(Playlist(kShuffle, 50));
    PbcPLCtrlSeedRandom(3);
    const u16 first = PbcPLCtrlInitRandomShuffle();
    std::vector<u16> played;
    // The limit of ten keeps the loop finite even if the order never ended.
    for (u16 item = first; item != kPbcNoPlayItem && played.size() < 10;
         item = PbcPLCtrlGetNextPlayitem(&*handle_, item, 0)) {
        PbcPLCtrlRecordRandomShuffleItem(static_cast<u8>(played.size()), item, 1);
        played.push_back(item);
        const tagPBC_RANDOM_SHUFFLE& order = PbcPLCtrlGetRandomShuffleState();
        EXPECT_EQ(order.candidateCount, 4 - played.size());
        const std::vector<u16> left(order.candidates, order.candidates + order.candidateCount);
        EXPECT_EQ(std::count(left.begin(), left.end(), item), 0) << "a played item is no candidate";
        // After the first of four items three candidates remain, so candidates[3] is the place
        // that must read 255.
        EXPECT_EQ(order.candidates[order.candidateCount], 255) << "the vacated place";
    }
    // The set shows that no item is missing and the size that none came twice; neither check is
    // enough alone.
    EXPECT_EQ(std::set<u16>(played.begin(), played.end()), (std::set<u16>{0, 1, 2, 3}));
    EXPECT_EQ(played.size(), 4u) << "no candidate left ends the playlist";
}

TEST_F(PlayOrder, SteppingThroughTheHistoryNeitherDrawsNorGrowsIt) {
    Load(Playlist(kShuffle, 4));
    PbcPLCtrlSeedRandom(5);
    const std::vector<u16> played = PlayForward(PbcPLCtrlInitRandomShuffle(), 3, 1);
    ASSERT_EQ(played.size(), 3u);
    // Back to the second item: history index 1.
    EXPECT_EQ(PbcPLCtrlGetNextPlayitem(&*handle_, played[2], 1), played[1]);
    EXPECT_EQ(PbcPLCtrlGetPrevPlayitem(&*handle_, played[2]), played[1]);
    // Recording an item at a slot the history already has moves the position to 1 and leaves the
    // length at 3.
    PbcPLCtrlRecordRandomShuffleItem(1, played[1], 1);
    EXPECT_EQ(PbcPLCtrlGetNextPlayitem(&*handle_, played[1], 0), played[2])
        << "forward again follows the history";
    EXPECT_EQ(PbcPLCtrlGetPrevPlayitem(&*handle_, played[1]), played[0]);
    PbcPLCtrlRecordRandomShuffleItem(0, played[0], 1);
    EXPECT_EQ(PbcPLCtrlGetNextPlayitem(&*handle_, played[0], 1), kPbcNoPlayItem);
    EXPECT_EQ(PbcPLCtrlGetPrevPlayitem(&*handle_, played[0]), kPbcNoPlayItem);
    const tagPBC_RANDOM_SHUFFLE& order = PbcPLCtrlGetRandomShuffleState();
    EXPECT_EQ(order.historyLength, 3);
    // Three of the four items were drawn going forward; the steps back neither returned one to the
    // candidates nor took another.
    EXPECT_EQ(order.candidateCount, 1);
    EXPECT_EQ(PbcPLCtrlGetRandomShuffleIndex(&*handle_), 0);
}

TEST_F(PlayOrder, BackupKeepsTheWholeOrderAcrossAnotherPlaylist) {
    Load(Playlist(kShuffle, 4));
    PbcPLCtrlSeedRandom(9);
    const std::vector<u16> played = PlayForward(PbcPLCtrlInitRandomShuffle(), 2, 1);
    PbcPLCtrlBackupRandomShuffle();
    // A copy by value, because the order itself is overwritten by the next start.
    const tagPBC_RANDOM_SHUFFLE saved = PbcPLCtrlGetRandomShuffleState();
    (void)PlayForward(PbcPLCtrlInitRandomShuffle(), 4, 1);  // a new order replaces it
    PbcPLCtrlRestoreRandomShuffle();
    const tagPBC_RANDOM_SHUFFLE& order = PbcPLCtrlGetRandomShuffleState();
    EXPECT_EQ(order.historyLength, saved.historyLength);
    EXPECT_EQ(order.historyIndex, saved.historyIndex);
    EXPECT_EQ(order.candidateCount, saved.candidateCount);
    // Compares the whole arrays, including the entries past the recorded length and the candidate
    // count.
    EXPECT_TRUE(std::equal(order.history, order.history + kPbcMaxShuffleItems, saved.history));
    EXPECT_TRUE(std::equal(order.candidates, order.candidates + kPbcMaxShuffleItems, saved.candidates));
    EXPECT_EQ(PbcPLCtrlGetPrevPlayitem(&*handle_, played[1]), played[0]);
}

TEST_F(PlayOrder, StartIsRefusedWithoutItemsToDraw) {
    Load(Playlist(kRandom, 3, 0));
    EXPECT_EQ(PbcPLCtrlInitRandomShuffle(), kPbcNoPlayItem);
    EXPECT_TRUE(log_.contains("PbcPLCtrlInitRandomShuffle: playlist has no playitems to draw from!"));
}

}  // namespace
