// Positions as mark indexes and playlist times over a loaded playlist: which
// mark is in force for a play item and time, by mark type and playlist type,
// and the playlist time of a play item's presentation time.
#include <gtest/gtest.h>

#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "location_fixture.h"

namespace {

constexpr u32 kSecond = 45000;

// Entry marks (1) and a link point (2) over three play items.
std::vector<mplsfix::Mark> ThreeItemMarks() {
    return {
        {.type = 1, .item = 0, .time = 0},
        {.type = 2, .item = 0, .time = 60 * kSecond},
        {.type = 1, .item = 1, .time = 1000},
        {.type = 1, .item = 2, .time = 5000},
    };
}

mplsfix::File Playlist(u8 playbackType, std::vector<mplsfix::Mark> marks) {
    mplsfix::File f;
    f.app.playbackType = playbackType;
    f.app.playbackCount = playbackType == 1 ? 0 : 3;
    f.items = {TimedItem(0, 100 * kSecond), TimedItem(0, 10 * kSecond), TimedItem(0, 10 * kSecond)};
    f.markList = std::move(marks);
    return f;
}

class MarkIndex : public LoadedPlaylist {
protected:
    static const tagPLAYLISTMARK_db* Marks() {
        tagPLAYLISTMARK_db* marks = nullptr;
        EXPECT_EQ(MPLSGetPlayMark(&marks), 0);
        return marks;
    }
};

struct MarkCase {
    u16 item;
    u32 time;
    u8 mask;
    i32 index;
};

TEST_F(MarkIndex, SequentialPlaylistGivesTheLastMarkAtOrBeforeThePosition) {
    Load(Playlist(1, ThreeItemMarks()));
    for (const MarkCase& c : {
             MarkCase{0, 0, 3, 0},
             MarkCase{0, 30 * kSecond, 3, 0},
             MarkCase{0, 60 * kSecond - 1, 3, 0},
             MarkCase{0, 60 * kSecond, 3, 1},
             MarkCase{0, 60 * kSecond, 1, 0},  // the link point is no chapter
             MarkCase{0, 99 * kSecond, 3, 1},  // a later item's mark ends the walk
             MarkCase{1, 999, 3, 1},           // before the item's first mark: the one before it
             MarkCase{1, 999, 1, 0},
             MarkCase{1, 1000, 3, 2},
             MarkCase{1, 1000, 1, 1},
             MarkCase{2, 4999, 1, 1},
             MarkCase{2, 5000, 1, 2},  // the table's end
             MarkCase{2, 9 * kSecond, 3, 3},
         }) {
        EXPECT_EQ(PbcPLCtrlCalculatePLMark(Marks(), c.item, c.time, c.mask), c.index)
            << "item " << c.item << " time " << c.time << " mask " << int{c.mask};
    }
}

TEST_F(MarkIndex, PositionBeforeTheFirstMarkIsMinusOneAndAnEmptyTableZero) {
    Load(Playlist(1, {{.type = 1, .item = 0, .time = 9000}, {.type = 1, .item = 1, .time = 0}}));
    EXPECT_EQ(PbcPLCtrlCalculatePLMark(Marks(), 0, 8999, 1), -1);
    EXPECT_EQ(PbcPLCtrlCalculatePLMark(Marks(), 0, 9000, 1), 0);
    EXPECT_EQ(PbcPLCtrlCalculatePLMark(Marks(), 1, 0, 1), 1);
    EXPECT_EQ(PbcPLCtrlCalculatePLMark(Marks(), 0, 8999, 2), 0) << "no mark of the type";
    EXPECT_EQ(PbcPLCtrlCalculatePLMark(nullptr, 0, 0, 3), 0);
    ASSERT_EQ(MPLSDelete(), 0);
    ASSERT_EQ(MPLSCreate(), 0);
    Load(Playlist(1, {}));
    EXPECT_EQ(PbcPLCtrlCalculatePLMark(Marks(), 0, 30 * kSecond, 3), 0);
}

// In a random or shuffle playlist a later item's mark does not end the walk
// before the item's own marks are reached, but the marks after them are not
// the item's: the answer stays within the item playing.
TEST_F(MarkIndex, RandomAndShufflePlaylistsKeepToTheItemPlaying) {
    for (u8 type : {2, 3}) {
        SCOPED_TRACE(int{type});
        ASSERT_EQ(MPLSDelete(), 0);
        ASSERT_EQ(MPLSCreate(), 0);
        // Item 2's marks come first in the table.
        Load(Playlist(type, {{.type = 1, .item = 2, .time = 0},
                             {.type = 1, .item = 0, .time = 0},
                             {.type = 1, .item = 0, .time = 50 * kSecond},
                             {.type = 1, .item = 1, .time = 0}}));
        for (const MarkCase& c : {
                 MarkCase{0, 10 * kSecond, 1, 1},
                 MarkCase{0, 61 * kSecond, 1, 2},  // item 1's mark follows: not the answer
                 MarkCase{1, 5 * kSecond, 1, 3}, MarkCase{2, 5 * kSecond, 1, 0},  // item 0's marks follow
             }) {
            EXPECT_EQ(PbcPLCtrlCalculatePLMark(Marks(), c.item, c.time, c.mask), c.index)
                << "item " << c.item << " time " << c.time;
        }
    }
}

class PlayListTime : public LoadedPlaylist {};

TEST_F(PlayListTime, SumsTheItemsBeforeAndTheTimeIntoTheItem) {
    mplsfix::File f;
    f.items = {TimedItem(0x1000, 0x5000), TimedItem(0, kSecond), TimedItem(2 * kSecond, 4 * kSecond)};
    Load(f);
    struct Case {
        u16 item;
        u32 time;
        int result;
        u32 out;
    };
    for (const Case& c : {
             Case{0, 0x1000, 0, 0}, Case{0, 0x1800, 0, 0x800}, Case{1, 0, 0, 0x4000},
             Case{2, 2 * kSecond, 0, 0x4000 + kSecond},  // item 2 at its IN time: items 0 and 1
             Case{2, 3 * kSecond, 0, 0x4000 + 2 * kSecond},
             Case{2, 2 * kSecond - 1, -1, 0xABCD},  // before the IN time
             Case{3, 0, -1, 0xABCD},                // no such item
         }) {
        u32 out = 0xABCD;
        EXPECT_EQ(PbcPLCtrlGetPlayListTime(&*handle_, c.item, c.time, &out), c.result)
            << c.item << " " << c.time;
        EXPECT_EQ(out, c.out) << c.item << " " << c.time;
    }
    EXPECT_TRUE(log_.contains("PbcPLCtrlGetPlayListTime: Invalid play item time"));
    EXPECT_TRUE(log_.contains("PbcPLCtrlGetPlayListTime: Failed to get playitem info"));
    EXPECT_EQ(PbcPLCtrlGetPlayListTime(&*handle_, 0, 0x1000, nullptr), -2);
}

}  // namespace
