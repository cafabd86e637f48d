// What playback control reads out of the generated playlists agrees with
// libbluray's bd_list_titles on the same trees: every playlist's duration
// (whole seconds), chapter count and clip count; and the mark times are the
// ones the description gave.
#include <cstdio>

#include "core/bdrom/playctrl/playctrl_queries.h"
#include "playlist_rig.h"
#include "support/outside_programs.h"

namespace pbcplay {
namespace {

struct Listed {
    u32 playlist;
    u32 seconds;
    u32 chapters;
    u32 clips;
};

// The "duration: H:M:S chapters: C angles: A clips: K (playlist: NNNNN.mpls)"
// lines of bd_list_titles -a.
std::vector<Listed> BdListTitles(const std::string& tree) {
    std::vector<Listed> out;
    for (const std::string& l :
         outside::Lines(outside::Run("bd_list_titles -a '" + tree + "' 2>/dev/null"))) {
        const size_t at = l.find("duration:");
        if (at == std::string::npos) continue;
        unsigned h = 0, m = 0, s = 0, chapters = 0, angles = 0, clips = 0, playlist = 0;
        if (std::sscanf(l.c_str() + at,
                        "duration: %u:%u:%u chapters: %u angles: %u clips: %u (playlist: %u.mpls)", &h, &m,
                        &s, &chapters, &angles, &clips, &playlist) != 7)
            continue;
        out.push_back({playlist, h * 3600 + m * 60 + s, chapters, clips});
    }
    return out;
}

class TreeQueries : public PlaylistTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Tree() const override { return TreePath(GetParam()); }
};

TEST_P(TreeQueries, DurationsChaptersAndClipsAgreeWithBdListTitles) {
    ASSERT_EQ(outside::Missing("bd_list_titles"), "");
    const std::vector<Listed> listed = BdListTitles(Tree());
    ASSERT_FALSE(listed.empty()) << Tree();
    for (const Listed& l : listed) {
        SCOPED_TRACE(l.playlist);
        ASSERT_EQ(MPLSLoad(l.playlist, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/"), 0);
        EXPECT_EQ(PlayCtrlGetPlayListDuration() / 45000, l.seconds);
        EXPECT_EQ(PlayCtrlGetNumberOfMarks(1), l.chapters);
        EXPECT_EQ(PlayCtrlGetNumberOfPlayItems(), l.clips);
        EXPECT_EQ(PlayCtrlGetNumberOfPlayItemsInPL(l.playlist), l.clips);
    }
}

INSTANTIATE_TEST_SUITE_P(GeneratedDiscs, TreeQueries, ::testing::Values("bdrom_play", "playlists", "hdmv"));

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
