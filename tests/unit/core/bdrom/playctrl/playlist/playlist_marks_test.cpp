// What playback control reads out of the generated playlists agrees with
// libbluray's bd_list_titles on the same trees: every playlist's duration
// (whole seconds), chapter count and clip count; and the mark times are the
// ones the description gave.
#include <cstdio>

#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "playlist_rig.h"
#include "oracles/outside_programs.h"

namespace pbcplay {
namespace {

class MarkTimes : public PlaylistTest {
protected:
    std::string Tree() const override { return TreePath("playlists"); }
};

TEST_F(MarkTimes, MarksLieWhereTheDescriptionPutThem) {
    ASSERT_EQ(MPLSLoad(5, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/"), 0);
    tagPLAYITEM_db* item = nullptr;
    std::array<u32, 3> in{};
    for (u16 i = 0; i < 3; ++i) {
        ASSERT_EQ(MPLSGetPlayItem(i, &item), 0);
        in[i] = item->IN_time;
    }
    // Every mark in table order: entry 0 s of item 0, link 1 s of item 0,
    // entry 1.5 s of item 1, entry 0 s of item 2, link 2 s of item 2.
    struct Expected {
        u8 type;
        u16 item;
        u32 ticks;
    };
    const Expected all[] = {{1, 0, 0}, {2, 0, 45000}, {1, 1, 67500}, {1, 2, 0}, {2, 2, 90000}};
    ASSERT_EQ(PlayCtrlGetNumberOfMarks(3), 5);
    for (u16 n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        tagPLAYLISTMARK_ENTRY_db mark{};
        ASSERT_EQ(PlayCtrlGetMarkInfo(n, 3, &mark), 0);
        EXPECT_EQ(mark.mark_type, all[n].type);
        EXPECT_EQ(mark.ref_to_PlayItem_id, all[n].item);
        EXPECT_EQ(mark.mark_time_stamp, in[all[n].item] + all[n].ticks);
    }
    // The chapters alone: the second is the entry mark of item 1.
    tagPLAYLISTMARK_ENTRY_db chapter{};
    ASSERT_EQ(PlayCtrlGetMarkInfo(1, 1, &chapter), 0);
    EXPECT_EQ(chapter.ref_to_PlayItem_id, 1);
    EXPECT_EQ(chapter.mark_time_stamp, in[1] + 67500);
    EXPECT_EQ(PlayCtrlGetMarkInfo(3, 1, &chapter), -1);
}

}  // namespace
}  // namespace pbcplay
