// Plays that start inside a program or playlist (an entry point, a bookmark,
// a time) land where the navigator's searches say, tell the host the play
// started, and go on to the next cell from there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vrm_nav_rig.h"

namespace {

using vrmnav::HostEvent;
using vrmnav::Play;
using vrmnav::Range;

enum class Search { EntryPoint, Bookmark, Time };

struct SearchPlay {
    const char* name;
    u32 message;
    u32 kind;  // 0 program, 1 playlist
    u8 number;
    Search search;
    u16 index;        // entry point or bookmark
    u8 time[4];       // hours, minutes, seconds, frames
    u16 landsInCell;  // from the disc's description
};
void PrintTo(const SearchPlay& s, std::ostream* os) { *os << s.name; }

// The time as the host's operation carries it: its four bytes in a2.
u32 TimeWord(const u8 time[4]) {
    return time[0] | time[1] << 8 | time[2] << 16 | static_cast<u32>(time[3]) << 24;
}

class SearchPlays : public vrmnav::VrmNavRig, public ::testing::WithParamInterface<SearchPlay> {};

TEST_P(SearchPlays, LandWhereTheSearchSaysAndPlayOnIntoTheNextCell) {
    const SearchPlay& s = GetParam();
    // The search the navigator will run, while it waits in INIT.
    VRM_SEARCH_RESULT found{};
    switch (s.search) {
        case Search::EntryPoint:
            ASSERT_EQ(VRM_SRU_PgPlEpSearch(s.kind, s.number, s.index, &found), 0u);
            break;
        case Search::Bookmark:
            ASSERT_EQ(VRM_SRU_PgPlBookmarkSearch(s.kind, s.number, s.index, &found), 0u);
            break;
        case Search::Time:
            ASSERT_EQ(VRM_SRU_PgPlTimeSearch(s.kind, s.number, s.time, &found), 0u);
            break;
    }
    ASSERT_EQ(found.ulKind, static_cast<u32>(VRM_SMM_VOB_MOVIE));
    EXPECT_EQ(found.usCell, s.landsInCell);
    const u16 cells = static_cast<u16>(CellsOf(s.kind == 0 ? "P" : "U", s.number).size());
    const bool lastCell = found.usCell == cells;
    const Range next = lastCell ? Range{} : SearchCell(s.kind, s.number, found.usCell + 1);

    Send(s.message, s.number, s.search == Search::Time ? TimeWord(s.time) : s.index);
    ASSERT_TRUE(WaitFor([] { return !Plays().empty(); }));
    const Play first = Plays().front();
    EXPECT_EQ(first.stream, 0u);
    EXPECT_EQ(first.playType, 0u);
    EXPECT_EQ(first.range(), Found(found));
    // The search lands inside the cell it names.
    const auto cell = CellsOf(s.kind == 0 ? "P" : "U", s.number).at(found.usCell - 1);
    EXPECT_GE(first.startTime, std::stoull(cell.at(5)));
    EXPECT_LT(first.startTime, std::stoull(cell.at(6)));

    ASSERT_TRUE(WaitForHostEvent({USR_EVENT_PLAYING, 0}));
    EXPECT_EQ(VRM_SMM_GetState(VRM_SMM_VAR_MAIN), static_cast<u32>(VRM_SMM_STATE_PLAY));
    if (lastCell) {
        ASSERT_TRUE(WaitForState(VRM_SMM_STATE_STOP, 300000));
        EXPECT_EQ(Plays().size(), 1u);
    } else {
        ASSERT_TRUE(WaitFor([] { return Plays().size() >= 2; }, 300000));
        EXPECT_EQ(Plays()[1].range(), next) << "the next cell from its start";
    }
}

// Program 1: cell 1 (0-6 s of VOB 1) holds entries 1-3, cell 2 entry 4,
// cell 3 (VOB 2) entries 5 and 6; bookmarks are entries 2 and 4. Playlist 1:
// cell 1 (VOB 1 from 2 s, 8 s long) entries 1 and 2, cell 2 (VOB 2) entry 3.
INSTANTIATE_TEST_SUITE_P(
    Disc, SearchPlays,
    ::testing::Values(
        SearchPlay{"ProgramEntryPoint2", VRM_MSG_PG_EP_PLAY, 0, 1, Search::EntryPoint, 2, {}, 1},
        SearchPlay{"ProgramEntryPoint5", VRM_MSG_PG_EP_PLAY, 0, 1, Search::EntryPoint, 5, {}, 3},
        SearchPlay{"PlaylistEntryPoint3", VRM_MSG_PL_EP_PLAY, 1, 1, Search::EntryPoint, 3, {}, 2},
        SearchPlay{"ProgramBookmark1", VRM_MSG_PG_BM_PLAY, 0, 1, Search::Bookmark, 1, {}, 1},
        SearchPlay{"ProgramBookmark2", VRM_MSG_PG_BM_PLAY, 0, 1, Search::Bookmark, 2, {}, 2},
        SearchPlay{"PlaylistBookmark1", VRM_MSG_PL_BM_PLAY, 1, 1, Search::Bookmark, 1, {}, 1},
        SearchPlay{"ProgramTime10s", VRM_MSG_PG_TIME_PLAY, 0, 1, Search::Time, 0, {0, 0, 10, 0}, 2},
        SearchPlay{"ProgramTime2s", VRM_MSG_PG_TIME_PLAY, 0, 2, Search::Time, 0, {0, 0, 2, 0}, 1},
        SearchPlay{"PlaylistTime9s", VRM_MSG_PL_TIME_PLAY, 1, 1, Search::Time, 0, {0, 0, 9, 0}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
