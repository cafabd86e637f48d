// The runtime services' database questions on generated discs: title types
// and BD-J object names by the index, the loaded-playlist rule and its
// mismatch lines, marks, STN tables, PlayItem counts read without a load,
// the playlist load with its refusal above 99,999, and the subtitle
// alignment rule over a stereoscopic STN table.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/runtime/rt_services.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rt_fixture.h"

extern std::atomic<tagSTN_TABLE_SS_db*> g_rtSsTable;
extern std::atomic<long long> g_rtPsr7;

namespace {

struct TitleCase {
    const char* disc;
    int title;
    int type;
    int bdjoName;
};

// As the discs' descriptions (tools/fixtures/bdmv/README.md) author them.
const TitleCase kTitles[] = {
    {"hdmv_mini", 65535, 0, -1},        // First Playback, HDMV movie
    {"hdmv_mini", -1, 0, -1},           // 0xFFFFFFFF: First Playback too
    {"hdmv_mini", 0, 1, -1},            // Top Menu, HDMV interactive
    {"hdmv_mini", 1, 0, -1},            //
    {"hdmv_mini", 2, 1, -1},            //
    {"hdmv_mini", 3, 2, 5},             // BD-J 00005 movie
    {"hdmv_mini", 4, 3, 6},             // BD-J 00006 interactive
    {"hdmv_mini", 5, -1, -1},           // past the last title
    {"hdmv_mini", 0x10003, 2, 5},       // the low 16 bits count
    {"bdj", 0, 3, 1},                   // Top Menu BD-J 00001, interactive
    {"bdj", 65535, 2, 0},               // First Playback BD-J 00000 movie
    {"bdj", 2, 0, -1},                  // HDMV object 0
    {"bdj", 3, 3, 3},                   // BD-J 00003 interactive
};

TEST(RtTitles, TypesAndBdjObjectNamesFollowTheIndex) {
    OsLeakCheck leaks;
    for (const char* disc : {"hdmv_mini", "bdj"}) {
        rtfix::LoadedDisc loaded(disc);
        EXPECT_EQ(RT_DBGetTitleNumber(), std::string(disc) == "bdj" ? 3 : 4) << disc;
        for (const TitleCase& c : kTitles) {
            if (std::string(c.disc) != disc) continue;
            EXPECT_EQ(RT_DBGetTitleType(c.title), c.type) << disc << " title " << c.title;
            EXPECT_EQ(RT_DBGetBDJOName(c.title), c.bdjoName) << disc << " title " << c.title;
        }
    }
    EXPECT_EQ(RT_DBGetTitleNumber(), 0) << "no index database";
    EXPECT_EQ(RT_DBGetTitleType(1), -1);
    leaks.expectNothingLeft();
}

class RtPlaylist : public ::testing::Test {
protected:
    OsLeakCheck leaks_;
    rtfix::LoadedDisc disc_{"hdmv_mini"};
};

TEST_F(RtPlaylist, QueriesNamingAnotherPlaylistFailWithTheMismatchLine) {
    LogCapture log;
    // Nothing loaded: the failure result, silently.
    unsigned int number = 77;
    EXPECT_EQ(RT_GetLoadedPlaylistNum(&number), 0);
    EXPECT_EQ(RT_DBGetPlayListDuration(1), -1);
    EXPECT_EQ(RT_DBGetPlayListPlayBackType(1), 255);
    EXPECT_EQ(log.text().find("does not match"), std::string::npos) << log.text();

    ASSERT_EQ(RT_LoadPlaylist(1), 1);
    EXPECT_EQ(RT_GetLoadedPlaylistNum(&number), 1);
    EXPECT_EQ(number, 1u);
    void* table = nullptr;
    EXPECT_EQ(RT_DBGetPlayListDuration(2), -1);
    EXPECT_EQ(RT_DBGetPlayListPlayBackType(2), 255);
    EXPECT_EQ(RT_DBGetSTNTable(2, 0, &table), -1);
    EXPECT_EQ(RT_DBGetPlaylistSS(2), 0);
    EXPECT_EQ(table, nullptr);
    for (const char* name : {"RT_DBGetPlayListDuration", "RT_DBGetPlayListPlayBackType", "RT_DBGetSTNTable",
                             "RT_DBGetPlaylistSS"})
        EXPECT_TRUE(log.contains(std::string(" ") + name + ": Loaded playlist 1 does not match 2")) << name;
}

TEST_F(RtPlaylist, LoadedPlaylistAnswersItsDurationMarksAndTables) {
    ASSERT_EQ(RT_LoadPlaylist(1), 1);
    u16 items = 0;
    ASSERT_EQ(MPLSGetNumberOfPlayItems(&items), 0);
    ASSERT_EQ(items, 2);
    u32 ticks = 0;
    tagPLAYITEM_db* item[2] = {};
    for (u16 n = 0; n < 2; ++n) {
        ASSERT_EQ(MPLSGetPlayItem(n, &item[n]), 0);
        ticks += item[n]->OUT_time - item[n]->IN_time;
    }
    EXPECT_EQ(RT_DBGetPlayListDuration(1), static_cast<int>(ticks / 45));
    EXPECT_EQ(RT_DBGetPlayListPlayBackType(1), 1);  // sequential
    EXPECT_EQ(RT_DBGetPlaylistSS(1), 0) << "a 2D playlist";

    void* table = nullptr;
    EXPECT_EQ(RT_DBGetSTNTable(1, 1, &table), 0);
    EXPECT_EQ(table, &item[1]->STN_table);
    EXPECT_EQ(RT_DBGetSTNTable(1, 0x10000, &table), 0) << "the low 16 bits name the PlayItem";
    EXPECT_EQ(table, &item[0]->STN_table);
    EXPECT_EQ(RT_DBGetSTNTable(1, 2, &table), -1);

    // Entry marks at item 0 0 s and 2 s and item 1 0 s.
    EXPECT_EQ(RT_GetMarkType(0), 1);
    EXPECT_EQ(RT_GetMarkType(2), 1);
    EXPECT_EQ(RT_GetMarkType(3), -1) << "just past the last mark";
    EXPECT_EQ(RT_GetMarkType(-1), -1);
}

TEST_F(RtPlaylist, PlayItemCountIsReadWithoutLoading) {
    ASSERT_EQ(RT_LoadPlaylist(1), 1);
    EXPECT_EQ(RT_DBGetPlayItemCount(2), 1);
    EXPECT_EQ(RT_DBGetPlayItemCount(1), 2);
    EXPECT_EQ(RT_DBGetPlayItemCount(77), -1) << "no such file";
    unsigned int number = 0;
    EXPECT_EQ(RT_GetLoadedPlaylistNum(&number), 1);
    EXPECT_EQ(number, 1u) << "the count loaded nothing";
}

TEST_F(RtPlaylist, LoadRefusesNumbersWithoutAFileAndKeepsTheLoadedOne) {
    ASSERT_EQ(RT_LoadPlaylist(4), 1);
    struct Case {
        unsigned int playlist;
        const char* line;
    };
    const Case cases[] = {
        {100000, "RT_LoadPlaylist: playlist 100000 is above 99999"},
        {0xFFFFFFFFu, "RT_LoadPlaylist: playlist 4294967295 is above 99999"},
        {77, "RT_LoadPlaylist: ERROR! failed to get load MVPlaylistdb for 77!"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(RT_LoadPlaylist(c.playlist), 0) << c.playlist;
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        unsigned int number = 0;
        EXPECT_EQ(RT_GetLoadedPlaylistNum(&number), 1);
        EXPECT_EQ(number, 4u);
    }
    // The refusal comes before the database: no load was tried.
    LogCapture log;
    EXPECT_EQ(RT_LoadPlaylist(100000), 0);
    EXPECT_EQ(log.count("\n"), 1u) << log.text();
}

// ---- subtitle alignment -------------------------------------------------------------

class RtAlignment : public RtPlaylist {
protected:
    void SetUp() override {
        // PlayItem 0: PG stream 1 may be aligned at the top, stream 2 at the
        // bottom; PlayItem 1 has no PG entries.
        pg_[0].is_top_AS_PG = 1;
        pg_[1].is_bottom_AS_PG = 1;
        entries_[0].number_of_PG_textST_stream_entries = 2;
        entries_[0].PG_textST = pg_;
        table_.number_of_entries = 2;
        table_.entry = entries_;
        g_rtSsTable = &table_;
        g_rtPsr7 = 0;
    }
    void TearDown() override {
        g_rtSsTable = nullptr;
        g_rtPsr7 = -1;
    }

    tagSS_PG_ENTRY_db pg_[2]{};
    tagSTN_TABLE_SS_ENTRY_db entries_[2]{};
    tagSTN_TABLE_SS_db table_{};
};

TEST_F(RtAlignment, EachAlignmentReadsItsOwnFlagOfTheCurrentPlayItem) {
    struct Case {
        long long psr7;
        unsigned int stream;
        int alignment;
        int valid;
        const char* line;  // logged when not null
    };
    const Case cases[] = {
        {0, 1, 2, 1, nullptr},
        {0, 1, 3, 0, nullptr},
        {0, 2, 2, 0, nullptr},
        {0, 2, 3, 1, nullptr},
        {0, 1, 1, 1, nullptr},  // any other alignment, for a stream that exists
        {0x10000, 2, 3, 1, nullptr},  // the low 16 bits of PSR 7
        {0, 0, 1, 0, "RT_ValidateAlignment: ERROR! Invalid subtitle stream 0!"},
        {0, 3, 1, 0, "RT_ValidateAlignment: ERROR! Invalid subtitle stream 3!"},
        {1, 1, 1, 0, "RT_ValidateAlignment: ERROR! Invalid subtitle stream 1!"},
        {2, 1, 1, 0, "RT_ValidateAlignment: ERROR! bad playitem number 2!"},  // PSR 7 = the count
    };
    for (const Case& c : cases) {
        g_rtPsr7 = c.psr7;
        LogCapture log;
        EXPECT_EQ(RT_ValidateAlignment(c.stream, c.alignment), c.valid)
            << "PSR 7 " << c.psr7 << " stream " << c.stream << " alignment " << c.alignment;
        if (c.line)
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        else
            EXPECT_EQ(log.text(), "");
    }
}

TEST_F(RtAlignment, StereoscopicDataOfTheLoadedPlaylist) {
    ASSERT_EQ(RT_LoadPlaylist(1), 1);
    EXPECT_EQ(RT_DBGetPlaylistSS(1), 1);
    table_.number_of_entries = 0;
    EXPECT_EQ(RT_DBGetPlaylistSS(1), 0);
    LogCapture log;
    EXPECT_EQ(RT_ValidateAlignment(1, 1), 0);
    EXPECT_TRUE(log.contains("RT_ValidateAlignment: ERROR! bad playitem number 0!")) << log.text();
}

}  // namespace
