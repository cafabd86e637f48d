/*
 * Checks how a playlist moves through its items under plain, loop, item loop and shuffle play, and
 * how jumping, seeking, removing and stepping back change what comes next. Two indices carry the
 * state: the next index, which getNextItem hands out and then moves, and the current index, which
 * follows it. The tests compare whole walks as lists of numbers, with -1 for the end of the list.
 * Many expected values depend on the exact order of the calls before them.
 */
#include "core/metanav/streaming_playlist/streaming_playlist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

// The number in the file name is the item's identity, which PositionOf reads back.
std::string Uri(int i) { return "file:///m/" + std::to_string(i) + ".mp3"; }

// A playlist of n items "file:///m/<i>.mp3" of alternating types.
class Playlist : public StreamingPlaylist {
public:
    explicit Playlist(int n) {
        for (int i = 0; i < n; ++i) addItem(Uri(i), i % 2 ? STREAMING_MEDIA_WMA : STREAMING_MEDIA_MP3);
    }
    // The position of the item handed out, -1 at the end of the list.
    int next() {
        std::string uri;
        StreamingMediaType type{};
        if (getNextItem(&uri, &type) != 0) return -1;
        return PositionOf(uri);
    }
    // The argument is the position whose predecessor is wanted, not the position of the item
    // returned. A refused call gives -1.
    int prev(int position) {
        std::string uri;
        StreamingMediaType type{};
        if (getPrevItem(&uri, &type, position) != 0) return -1;
        return PositionOf(uri);
    }
    // Keeps calling after the end of the list, so a walk can show the -1 and the restart behind
    // it.
    std::vector<int> walk(int calls) {
        std::vector<int> out;
        for (int i = 0; i < calls; ++i) out.push_back(next());
        return out;
    }

private:
    static int PositionOf(const std::string& uri) {
        const auto slash = uri.rfind('/');
        return std::atoi(uri.c_str() + slash + 1);
    }
};

using Walk = std::vector<int>;

}  // namespace

TEST(StreamingPlaylist, NewPlaylistIsEmptyAndEndsAtOnce) {
    OsLeakCheck leaks;
    {
        StreamingPlaylist list;
        EXPECT_EQ(list.numItems(), 0);
        EXPECT_EQ(list.currItem(), -1);
        EXPECT_EQ(list.currentItem(), "");
        EXPECT_FALSE(list.getLoop() || list.getShuffle() || list.getItemLoop());
        std::string uri = "untouched";
        StreamingMediaType type = STREAMING_MEDIA_MKV;
        // At the end of the list the call returns 1 and leaves both outputs as the caller had
        // them.
        EXPECT_EQ(list.getNextItem(&uri, &type), 1);
        EXPECT_EQ(uri, "untouched");
        EXPECT_EQ(type, STREAMING_MEDIA_MKV);
        // The end of the list set the next index to 0: the first item added comes next.
        list.addItem(Uri(0), STREAMING_MEDIA_MP3);
        EXPECT_EQ(list.getNextItem(&uri, &type), 0);
        EXPECT_EQ(uri, Uri(0));
    }
    leaks.expectNothingLeft();
}

TEST(StreamingPlaylist, PlainWalkEndsThenStartsOver) {
    Playlist one(1);
    std::string uri;
    StreamingMediaType type{};
    EXPECT_EQ(one.getNextItem(&uri, &type), 0);
    EXPECT_EQ(uri, Uri(0));
    EXPECT_EQ(type, STREAMING_MEDIA_MP3);
    EXPECT_EQ(one.currItem(), 0);
    EXPECT_EQ(one.currentItem(), Uri(0));
    // The only item has already been handed out, so the next index is 1 and the first call reports
    // the end. That call also puts the index back to 0, and the second call starts over.
    EXPECT_EQ(one.walk(3), (Walk{-1, 0, -1}));

    Playlist three(3);
    EXPECT_EQ(three.walk(5), (Walk{0, 1, 2, -1, 0}));
    std::string u;
    StreamingMediaType t{};
    three.jumpToItem(1);
    ASSERT_EQ(three.getNextItem(&u, &t), 0);
    EXPECT_EQ(t, STREAMING_MEDIA_WMA);
}

TEST(StreamingPlaylist, LoopNeverEnds) {
    Playlist list(3);
    list.toggleLoopPlayMode();
    EXPECT_TRUE(list.getLoop());
    EXPECT_EQ(list.walk(7), (Walk{0, 1, 2, 0, 1, 2, 0}));
}

// Handing out the last item with loop off leaves the next index at 2 instead of 0. Switching loop
// on afterwards must still bring it back, without an end being reported first.
TEST(StreamingPlaylist, SwitchingLoopOnAfterTheEndRestartsAtTheFirstItem) {
    Playlist list(2);
    EXPECT_EQ(list.walk(2), (Walk{0, 1}));  // next index now equals the count
    list.toggleLoopPlayMode();
    EXPECT_EQ(list.walk(3), (Walk{0, 1, 0}));
}

TEST(StreamingPlaylist, ItemLoopRepeatsTheItemJustHandedOut) {
    // After the last item, 2, the walk goes on at 0 without reporting the end, although the list
    // loop is off.
    const struct {
        int played;     // item handed out before item loop is switched on
        int afterLoop;  // item that comes once it is switched off again
    } cases[] = {{1, 2}, {2, 0}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.played);
        Playlist list(3);
        EXPECT_EQ(list.walk(c.played + 1).back(), c.played);
        list.toggleItemLoop();
        EXPECT_TRUE(list.getItemLoop());
        EXPECT_EQ(list.walk(3), (Walk{c.played, c.played, c.played}));
        list.toggleItemLoop();
        EXPECT_EQ(list.next(), c.afterLoop);
    }
}

// Item loop sets the next index back to 0, the item just handed out. Switching shuffle on must not
// draw a new index over it, or the walk could begin with another item.
TEST(StreamingPlaylist, ItemLoopTakesPrecedenceOverShuffleAndLoop) {
    Playlist list(4);
    list.toggleLoopPlayMode();
    EXPECT_EQ(list.next(), 0);
    list.toggleItemLoop();
    list.toggleRandomPlayMode();  // with item loop on: next index unchanged
    EXPECT_EQ(list.walk(4), (Walk{0, 0, 0, 0}));
    // Shuffle off with item loop on: the item after the current one.
    list.toggleRandomPlayMode();
    EXPECT_EQ(list.next(), 1);
}

TEST(StreamingPlaylist, ShuffleNeverRepeatsAnItemAtOnceAndNeverEnds) {
    // A fixed seed gives the same draws on each run with a given C library, so the check that 200
    // calls reach all five items does not vary.
    std::srand(7);
    {
        // With a single item the rule against immediate repeats cannot hold, so the item repeats
        // instead of the list ending.
        Playlist one(1);
        one.toggleRandomPlayMode();
        EXPECT_EQ(one.walk(3), (Walk{0, 0, 0}));
    }
    {
        Playlist two(2);
        two.toggleRandomPlayMode();
        const Walk w = two.walk(6);
        for (size_t i = 1; i < w.size(); ++i) EXPECT_NE(w[i], w[i - 1]);
        for (int p : w) EXPECT_NE(p, -1);
    }
    Playlist five(5);
    five.toggleRandomPlayMode();
    EXPECT_TRUE(five.getShuffle());
    const Walk w = five.walk(200);
    std::vector<int> seen(5, 0);
    for (size_t i = 0; i < w.size(); ++i) {
        // This must stop the test and not just record a failure: a -1 would otherwise be used as
        // an index into seen below.
        ASSERT_GE(w[i], 0) << "the list ended at call " << i;
        if (i) {
            EXPECT_NE(w[i], w[i - 1]);
        }
        ++seen[static_cast<size_t>(w[i])];
    }
    for (int count : seen) EXPECT_GT(count, 0);
}

// Handing out item 2 with loop on has already wrapped the next index to 0. Turning shuffle on and
// off replaces that with current + 1, which is 3, so the end is reported once before the walk
// starts over.
TEST(StreamingPlaylist, ShuffleOffContinuesAfterTheCurrentItemWithoutWrapping) {
    Playlist list(3);
    list.toggleLoopPlayMode();
    EXPECT_EQ(list.walk(3), (Walk{0, 1, 2}));
    list.toggleRandomPlayMode();
    list.toggleRandomPlayMode();  // next index: current + 1, past the end even with loop on
    EXPECT_EQ(list.next(), -1);
    EXPECT_EQ(list.next(), 0);
}

// There is nothing to draw from in an empty list, so the toggle must leave the indices alone. The
// first item added is then the first handed out.
TEST(StreamingPlaylist, ShuffleOnAnEmptyPlaylistDoesNotDraw) {
    StreamingPlaylist list;
    list.toggleRandomPlayMode();
    list.addItem(Uri(0), STREAMING_MEDIA_MP3);
    std::string uri;
    StreamingMediaType type{};
    EXPECT_EQ(list.getNextItem(&uri, &type), 0);
    EXPECT_EQ(uri, Uri(0));
}

// After item 0 the next index is 1. The jump sets it to 2 and passes the old value, 1, to the
// current index, although item 1 was never handed out. The current index is right again only once
// the item jumped to has been handed out.
TEST(StreamingPlaylist, JumpMovesTheNextIndexAndTheCurrentFollowsLater) {
    Playlist list(4);
    EXPECT_EQ(list.next(), 0);
    list.jumpToItem(2);
    EXPECT_EQ(list.currItem(), 1) << "the old next index";
    EXPECT_EQ(list.next(), 2);
    EXPECT_EQ(list.currItem(), 2);
    // Restart the playing item the way the navigators do.
    list.jumpToItem(list.currItem());
    EXPECT_EQ(list.next(), 2);
}

// Seeking item i sets the next index to i - 1. For item 0 this wraps to the last index, here 2.
TEST(StreamingPlaylist, SeekMakesTheItemBeforeNext) {
    Playlist list(3);
    EXPECT_TRUE(list.seekItem(Uri(0)));
    EXPECT_EQ(list.next(), 2) << "seeking the first item makes the last one next";
    EXPECT_TRUE(list.seekItem(Uri(2)));
    EXPECT_EQ(list.next(), 1);
    EXPECT_EQ(list.currItem(), 1);

    LogCapture cap;
    EXPECT_FALSE(list.seekItem("file:///nope"));
    EXPECT_TRUE(
        cap.contains("StreamingPlaylist::seekItem: item file:///nope does not exist in the playlist.\n"));
    EXPECT_EQ(list.next(), 2) << "a failed seek changes nothing";
    StreamingPlaylist empty;
    EXPECT_FALSE(empty.seekItem(Uri(0)));
}

// The next index is 2 before the removal. Taking out item 0 or 1 shifts the rest down, so the
// index has to drop to 1 to keep item 2 next. Taking out item 2 lets item 3 slide into its place,
// and taking out item 3 changes nothing.
TEST(StreamingPlaylist, RemoveKeepsTheSameItemNext) {
    const struct {
        int removed;
        int nextAfter;
    } cases[] = {{0, 2}, {1, 2}, {2, 3}, {3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        Playlist list(4);
        EXPECT_EQ(list.walk(2), (Walk{0, 1}));  // item 2 is next
        list.removeItem(Uri(c.removed));
        EXPECT_EQ(list.numItems(), 3);
        EXPECT_EQ(list.next(), c.nextAfter);
    }
    Playlist list(2);
    list.addItem(Uri(0), STREAMING_MEDIA_MP3);  // a duplicate: only the first goes
    list.removeItem(Uri(0));
    // The list was 0, 1, 0 and is now 1, 0, so the duplicate at the end is still handed out.
    EXPECT_EQ(list.walk(3), (Walk{1, 0, -1}));
    LogCapture cap;
    list.removeItem("file:///nope");
    EXPECT_EQ(list.numItems(), 2);
    EXPECT_TRUE(
        cap.contains("StreamingPlaylist::removeItem: item file:///nope does not exist in the playlist.\n"));
}

TEST(StreamingPlaylist, RtpItemKeepsTheCallersUriAndTheWalkGoesOn) {
    StreamingPlaylist list;
    list.addItem("rtp://239.0.0.1:5004", STREAMING_MEDIA_MPG);
    list.addItem(" rtp://later", STREAMING_MEDIA_MP4);  // within the first seven characters
    list.addItem("file:///a/rtp://x", STREAMING_MEDIA_AVI);
    std::string uri = "old";
    StreamingMediaType type{};
    LogCapture cap;
    EXPECT_EQ(list.getNextItem(&uri, &type), 0);
    EXPECT_EQ(uri, "old");
    EXPECT_EQ(type, STREAMING_MEDIA_MPG);
    EXPECT_EQ(list.currentItem(), "rtp://239.0.0.1:5004");
    EXPECT_TRUE(cap.contains("StreamingPlaylist::getNextItem rtp are not supported"));
    EXPECT_EQ(list.getNextItem(&uri, &type), 0);
    EXPECT_EQ(uri, "old");
    EXPECT_EQ(type, STREAMING_MEDIA_MP4);
    EXPECT_EQ(list.getNextItem(&uri, &type), 0);
    EXPECT_EQ(uri, "file:///a/rtp://x");
    EXPECT_EQ(list.getNextItem(&uri, &type), 1);
}

// Positions of 0 and below are clamped and give item 0. A position equal to the count, here 4,
// gives the last item, and anything beyond it is refused.
TEST(StreamingPlaylist, PrevItemHandsOutTheItemBeforeThePosition) {
    const struct {
        int position;
        int want;
    } cases[] = {{0, 0}, {-5, 0}, {1, 0}, {3, 2}, {4, 3}, {5, -1}};
    for (const auto& c : cases) {
        Playlist list(4);
        EXPECT_EQ(list.prev(c.position), c.want) << c.position;
    }
    Playlist list(4);
    EXPECT_EQ(list.walk(4), (Walk{0, 1, 2, 3}));  // the list has just ended: still accepted
    EXPECT_EQ(list.prev(4), 3);
    EXPECT_EQ(list.currItem(), 3);
    EXPECT_EQ(list.next(), -1) << "the next index follows the item handed out";
    StreamingPlaylist empty;
    std::string uri;
    StreamingMediaType type{};
    EXPECT_EQ(empty.getPrevItem(&uri, &type, 1), 1);
}

TEST(StreamingPlaylist, IndicesBelowMinusOneNameNoItem) {
    StreamingPlaylist list;
    list.toggleItemLoop();  // -1 moves back to -2
    list.addItem(Uri(0), STREAMING_MEDIA_MP3);
    std::string uri;
    StreamingMediaType type{};
    // The next index of -2 names no item even though the list now holds one. The call reports the
    // end and resets the index to 0, so the following call succeeds.
    EXPECT_EQ(list.getNextItem(&uri, &type), 1);
    EXPECT_EQ(list.getNextItem(&uri, &type), 0);
    list.jumpToItem(-7);
    // Position 1 is otherwise accepted and gives item 0; the -7 left by the jump makes the call
    // refuse.
    EXPECT_EQ(list.getPrevItem(&uri, &type, 1), 1);
}
