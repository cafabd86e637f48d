// The thumbnails of the writer trees: the index of each family as listed,
// the pictures ffmpeg made at k x 16 KiB of their data files, in the cache
// (picture k at k x 16 KiB) and copied one by one.
#include <gtest/gtest.h>

#include "bdav_tree_expect.h"
#include "recorders/os_leak_check.h"

using namespace bdavtree;

namespace {

class BdavTreeThumb : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(BDAVThumbDBInitialize(), 0); }
    void TearDown() override { (void)BDAVThumbDBUninitialize(); }
};

TEST_F(BdavTreeThumb, PicturesLieAtTheirBlocksAndComeBackWhole) {
    OsLeakCheck leaks;
    TreeInDrive disc("rec");
    const Layout& l = disc.listing();
    ASSERT_EQ(l.All("thumbnail", {"0", "menu"}).size(), 5u) << "three pictures in .tdt1, two in .tdt2";
    for (const auto& [d, family] : std::vector<std::pair<int, std::string>>{{0, "menu"}, {0, "mark"}, {1, "menu"}}) {
        const auto n = static_cast<unsigned char>(d);
        ASSERT_EQ(BDAVThumbDBLoadHeaders(n, Family(family)), 0) << d << family;
        ExpectThumbnails(l, d, family);
        ExpectCachedPictures(l, "rec", d, family);
        EXPECT_EQ(BDAVThumbDBClearCache(n, Family(family)), 0);
        EXPECT_EQ(BDAVThumbDBUnloadHeaders(n, Family(family)), 0);
    }
}

}  // namespace
