// The play-time query over the feature playlist of the hdmv disc: two play
// items (clip 00001, 4 s; clip 00002, 3 s) and three chapters (item 0 at 0 s
// and 2 s, item 1 at 0 s) followed by a link mark on item 1 at 1.5 s, which
// is no chapter. The module manager's position, chapter and play item are
// scripted; the marks and the items' IN and OUT times are the disc's.
#include <gtest/gtest.h>

#include "appset_fixture.h"

namespace appsettest {
namespace {

constexpr u32 kSecond = 45000;

class PlayTimeTest : public AppSet {
protected:
    void SetUp() override {
        AppSet::SetUp();
        LoadPlaylist("hdmv", 1);
        tagPLAYITEM_db* item = nullptr;
        ASSERT_EQ(MPLSGetPlayItem(0, &item), 0);
        in0_ = item->IN_time;
        ASSERT_EQ(MPLSGetPlayItem(1, &item), 0);
        in1_ = item->IN_time;
    }
    // Playing `item` of chapter `chapter` at `position` (45 kHz).
    static void At(u32 chapter, u32 item, u32 position) {
        Script("ModMgrGetChapter", chapter);
        Script("ModMgrGetPlayItem", item);
        Script("ModMgrGetRawPTS", position);
    }
    u32 in0_ = 0;
    u32 in1_ = 0;
};

TEST_F(PlayTimeTest, TimeIntoTheChapterWithinItsItemAndAcrossTheItemBoundary) {
    struct Row {
        const char* what;
        u32 chapter;
        u32 item;
        bool secondItem;  // the position counts from item 1's IN time
        u32 offset;       // into that item
        u32 seconds;
    };
    const Row rows[] = {
        {"chapter 1 on its own item", 1, 0, false, kSecond * 12 / 10, 1},
        {"chapter 2 on its own item", 2, 0, false, kSecond * 35 / 10, 1},
        {"chapter 3 on its own item", 3, 1, true, kSecond * 25 / 10, 2},
        // Chapter 2 from 2 s into item 0 to the item's end (2 s), then 1 s of item 1.
        {"chapter 2 read on item 1", 2, 1, true, kSecond, 3},
        // No such chapter: the list's first mark (item 0 at 0 s).
        {"chapter 0", 0, 0, false, kSecond * 26 / 10, 2},
        // The link mark is not a fourth chapter.
        {"chapter 4", 4, 0, false, kSecond * 35 / 10, 3},
    };
    for (const Row& row : rows) {
        At(row.chapter, row.item, (row.secondItem ? in1_ : in0_) + row.offset);
        EXPECT_EQ(BDROMAppGetPlayTime(0), row.seconds) << row.what;
    }
}

TEST_F(PlayTimeTest, TimeLeftInTheChapterWithinItsItemAcrossTheBoundaryAndInTheLastChapter) {
    Script("ModMgrGetNumberOfChapters", 3);
    Script("ModMgrGetTitleDuration", 7 * kSecond);
    struct Row {
        const char* what;
        u32 chapter;
        u32 item;
        bool secondItem;
        u32 offset;
        u32 playTime;
        u32 seconds;
    };
    const Row rows[] = {
        {"chapter 1, next mark on the same item", 1, 0, false, kSecond / 10, 0, 1},
        // 4 s item, 2.5 s in: 1.5 s left before chapter 3 at item 1's start.
        {"chapter 2, next mark on item 1", 2, 0, false, kSecond * 25 / 10, 0, 1},
        // The last chapter: what is left of the title.
        {"chapter 3", 3, 1, true, kSecond, kSecond * 45 / 10, 2},
        {"past the last chapter", 9, 1, true, kSecond, kSecond * 25 / 10, 4},
    };
    for (const Row& row : rows) {
        At(row.chapter, row.item, (row.secondItem ? in1_ : in0_) + row.offset);
        Script("ModMgrGetPlayTime", row.playTime);
        EXPECT_EQ(BDROMAppGetPlayTime(1), row.seconds) << row.what;
    }
}

TEST_F(PlayTimeTest, AnItemThatCannotBeFetchedGivesZero) {
    Script("ModMgrGetNumberOfChapters", 3);
    // Chapter 2's mark is on item 0; item 5 and its neighbours do not exist.
    At(2, 5, in0_ + 3 * kSecond);
    EXPECT_EQ(BDROMAppGetPlayTime(0), 0u);
    // Chapter 1 ends on item 0; item 1 is the last, so there is no item 2.
    At(1, 1, in1_ + kSecond);
    EXPECT_EQ(BDROMAppGetPlayTime(1), 0u);
}

TEST_F(PlayTimeTest, TitleModesAndModesPastTheTable) {
    Script("ModMgrGetPlayTime", 90000);
    Script("ModMgrGetTitleDuration", 7 * kSecond + kSecond / 2);
    EXPECT_EQ(BDROMAppGetPlayTime(2), 2u);
    EXPECT_EQ(BDROMAppGetPlayTime(3), 5u);
    EXPECT_EQ(BDROMAppGetPlayTime(4), 7u);
    for (u32 mode : {5u, 7u, 0x100u}) {
        Reset();
        EXPECT_EQ(BDROMAppGetPlayTime(mode), 0u) << "mode " << mode;
        EXPECT_TRUE(Calls().empty()) << "mode " << mode;
    }
}

// Without a loaded playlist the chapter modes have no marks to measure from.
using NoPlaylistTest = AppSet;
TEST_F(NoPlaylistTest, ChapterModesWithoutMarksGiveZero) {
    Script("ModMgrGetNumberOfChapters", 3);
    Script("ModMgrGetChapter", 1);
    Script("ModMgrGetPlayItem", 0);
    Script("ModMgrGetRawPTS", 5 * kSecond);
    EXPECT_EQ(BDROMAppGetPlayTime(0), 0u);
    EXPECT_EQ(BDROMAppGetPlayTime(1), 0u);
}

}  // namespace
}  // namespace appsettest
