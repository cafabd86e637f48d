// The playlist queries on the generated discs, held against libbluray's
// bd_list_titles on the very same trees: every playlist's duration (in whole
// seconds, as the tool rounds it down), its chapters (the entry marks) and
// its play items.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "drive/drive_control.h"
#include "recorders/log_capture.h"
#include "oracles/outside_programs.h"
#include "rigs/playctrl_handle_fixture.h"
#include "sys/sys.h"

namespace fs = std::filesystem;

namespace {

// One playlist as either side measures it. The defaulted comparison covers all three fields, so a
// single EXPECT_EQ checks duration, chapters and play items together.
struct Title {
    u32 seconds = 0;
    int chapters = 0, clips = 0;
    bool operator==(const Title&) const = default;
};

// GoogleTest picks this up to print both titles in readable form when they differ.
std::ostream& operator<<(std::ostream& o, const Title& t) {
    return o << t.seconds << " s, " << t.chapters << " chapters, " << t.clips << " clips";
}

// Playlist number -> title, from bd_list_titles -a with a home of its own.
std::optional<std::map<u32, Title>> BdListTitles(const std::string& tree, const std::string& home) {
    int status = 0;
    // Home and the XDG directories all point below the test's own directory, so a user's settings
    // or cache cannot influence the answer. Error output is dropped and only the exit status
    // reports failure.
    const std::string out =
        outside::Run("env HOME='" + home + "' XDG_CACHE_HOME='" + home + "/c' XDG_CONFIG_HOME='" + home +
                         "/f' XDG_DATA_HOME='" + home + "/d' bd_list_titles -a '" + tree + "' 2>/dev/null",
                     &status);
    // A failed run gives no map at all, which the caller can tell from a run that listed nothing.
    if (status != 0) return std::nullopt;
    std::map<u32, Title> titles;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        int index = 0, h = 0, m = 0, s = 0, angles = 0;
        unsigned playlist = 0;
        Title t;
        // Eight conversions must succeed, so headings and other lines are skipped. The name
        // 00001.mpls yields playlist number 1.
        if (std::sscanf(line.c_str(),
                        "index: %d duration: %d:%d:%d chapters: %d angles: %d clips: %d (playlist: %5u.mpls)",
                        &index, &h, &m, &s, &t.chapters, &angles, &t.clips, &playlist) == 8) {
            // For example, 1:02:03 becomes 3600 + 120 + 3 = 3723 seconds.
            t.seconds = static_cast<u32>(h * 3600 + m * 60 + s);
            titles[playlist] = t;
        }
    }
    return titles;
}

class PlaylistOracle : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/metanav_pbc_location_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        dir_ = made;
        SysSetRootDir(dir_.c_str());
    }
    void TearDown() override {
        SysSetRootDir("");
        // The overload with an error code does not throw, so a failed removal cannot upset the end
        // of the test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string dir_;
};

TEST_P(PlaylistOracle, DurationChaptersAndItemsAgreeWithBdListTitles) {
    const std::string tree = std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + GetParam();
    ASSERT_TRUE(fs::exists(tree)) << tree << " (the fixtures target writes it)";
    const auto titles = BdListTitles(tree, dir_ + "/tools");
    ASSERT_TRUE(titles) << "bd_list_titles failed on " << tree << ": " << outside::Install("libbluray-bin");
    // With an empty map the loop below would compare nothing and the test would pass without
    // proving anything.
    ASSERT_FALSE(titles->empty());

    LogCapture log;
    PlayCtrlHandle handle;
    ASSERT_EQ(DriveInsertDisc(tree.c_str()), DRIVE_OK);
    ASSERT_EQ(MPLSCreate(), 0);
    for (const auto& [playlist, expected] : *titles) {
        SCOPED_TRACE(playlist);
        ASSERT_EQ(MPLSLoad(playlist, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/"), 0);
        // Ticks of 45 kHz are divided as integers, so a rest below one second is dropped: 134999
        // ticks give 2 seconds, as the tool would show.
        const Title ours{PlayCtrlGetPlayListDuration() / 45000, PlayCtrlGetNumberOfMarks(1),
                         PlayCtrlGetNumberOfPlayItems()};
        EXPECT_EQ(ours, expected);
        // Asks by playlist number, so this count has to match the one taken from the loaded
        // playlist.
        EXPECT_EQ(PlayCtrlGetNumberOfPlayItemsInPL(playlist), expected.clips) << "read without loading it";
    }
    EXPECT_EQ(MPLSDelete(), 0);
    EXPECT_EQ(DriveEject(), DRIVE_OK);
}

// Each name is a directory below the fixtures' bdmv directory and becomes a test of its own.
INSTANTIATE_TEST_SUITE_P(GeneratedDiscs, PlaylistOracle,
                         ::testing::Values("hdmv", "bdrom_play", "angle", "big"));

}  // namespace
