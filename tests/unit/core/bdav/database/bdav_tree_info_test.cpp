// info.bdav of every writer tree loads as its listing gives it: the
// directories counted up to the first gap, UIAppInfo, the playlist tables and
// makers private data; the rec tree also from its image.
#include <gtest/gtest.h>

#include "bdav_tree_expect.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

using namespace bdavtree;

namespace {

// Uninitialises after every test, also when an ASSERT left it halfway, so an open database is not
// carried into the next one. The result is dropped because most tests have already closed the
// database themselves.
class BdavTreeInfo : public ::testing::Test {
protected:
    void TearDown() override { (void)BDAVInfoDBUninitialize(); }
};

TEST_F(BdavTreeInfo, DirectoriesAreCountedUpToTheFirstGap) {
    const std::pair<const char*, int> cases[] = {{"rec", 2}, {"gap", 1}, {"damaged", 5}, {"big", 3}};
    for (const auto& [tree, count] : cases) {
        TreeInDrive disc(tree);
        ASSERT_EQ(BDAVInfoDBInitialize(), 0);
        // 9 is none of the expected counts, so a call that returned 0 without writing `n` would be
        // noticed.
        unsigned char n = 9;
        ASSERT_EQ(BDAVInfoDBGetNumberOfBDAV(&n), 0);
        EXPECT_EQ(n, count) << tree;
        // Directories are numbered from 0, so the count is also the first number that does not
        // exist: rec has 0 and 1, and loading 2 gives -2.
        EXPECT_EQ(BDAVInfoDBLoad(static_cast<unsigned char>(count)), -2) << tree;
        ASSERT_EQ(BDAVInfoDBUninitialize(), 0);
    }
}

TEST_F(BdavTreeInfo, EveryDirectoryLoadsAsListed) {
    OsLeakCheck leaks;
    struct Case {
        const char* tree;
        std::string disc;
        std::vector<int> directories;
    };
    // An empty `disc` inserts the tree itself. Directory 1 of big is left out because its playlist
    // table is refused, which the next test checks.
    const Case cases[] = {{"rec", "", {0, 1}},
                          {"rec", TreePath("rec") + ".iso", {0, 1}},
                          {"gap", "", {0}},
                          {"big", "", {0, 2}}};
    for (const Case& c : cases) {
        TreeInDrive disc(c.tree, c.disc);
        ASSERT_EQ(BDAVInfoDBInitialize(), 0);
        for (int d : c.directories) {
            SCOPED_TRACE(std::string(c.tree) + (c.disc.empty() ? "" : " image") + " directory " + Dir(d));
            ASSERT_EQ(BDAVInfoDBLoad(static_cast<unsigned char>(d)), 0);
            ExpectDirectory(disc.listing(), d);
        }
        // Closed while the disc is still in the drive; `disc` is ejected at the end of this round.
        ASSERT_EQ(BDAVInfoDBUninitialize(), 0);
    }
}

TEST_F(BdavTreeInfo, APlaylistTableOf201IsRefused) {
    TreeInDrive disc("big");
    // Checks the fixture first: without 201 names in the table, the refusal below would prove
    // nothing about the limit.
    ASSERT_EQ(disc.listing().All("table", {"1"}).size(), 201u);
    ASSERT_EQ(BDAVInfoDBInitialize(), 0);
    LogCapture cap;
    EXPECT_EQ(BDAVInfoDBLoad(1), -6);
    EXPECT_TRUE(cap.contains("Invalid number of playlists"));
    EXPECT_TRUE(cap.contains("Failed to load PlaylistTable"));
    tagBDAV_INFO_UIAPP* ui = nullptr;
    EXPECT_EQ(BDAVInfoDBGetUIAppInfo(1, &ui), -5) << "nothing half-loaded";
}

}  // namespace
