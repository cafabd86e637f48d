// The thumbnails of the writer trees: the index of each family as listed,
// the pictures ffmpeg made at k x 16 KiB of their data files, in the cache
// (picture k at k x 16 KiB) and copied one by one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "bdav_tree_expect.h"
#include "recorders/os_leak_check.h"

using namespace bdavtree;

namespace {

class BdavTreeThumb : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(BDAVThumbDBInitialize(), 0); }
    void TearDown() override { (void)BDAVThumbDBUninitialize(); }
};

// Gives the `n` bytes at offset `at`, or an empty vector when the file is missing or ends too
// early: a short read sets the stream's fail state, and the partly filled buffer is thrown away.
std::vector<u8> Bytes(const std::string& path, std::size_t at, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(at));
    std::vector<u8> b(n);
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(n));
    return in ? b : std::vector<u8>{};
}

bool IsJpeg(const std::vector<u8>& b) {
    // The size is tested first, since `b.size() - 2` would wrap around on the empty vector that
    // `Bytes` gives on failure. Then only the JPEG start marker FF D8 and end marker FF D9 are
    // compared; nothing is decoded.
    return b.size() > 4 && b[0] == 0xFF && b[1] == 0xD8 && b[b.size() - 2] == 0xFF && b[b.size() - 1] == 0xD9;
}

TEST_F(BdavTreeThumb, PicturesLieAtTheirBlocksAndComeBackWhole) {
    OsLeakCheck leaks;
    TreeInDrive disc("rec");
    const Layout& l = disc.listing();
    ASSERT_EQ(l.All("thumbnail", {"0", "menu"}).size(), 5u) << "three pictures in .tdt1, two in .tdt2";
    for (const auto& [d, family] : std::vector<std::pair<int, std::string>>{{0, "menu"}, {0, "mark"}, {1, "menu"}}) {
        const auto n = static_cast<unsigned char>(d);
        // The order matters: headers first, then the cache, which is filled from the pictures they
        // describe.
        ASSERT_EQ(BDAVThumbDBLoadHeaders(n, Family(family)), 0) << d << family;
        ExpectThumbnails(l, d, family);
        ASSERT_EQ(BDAVThumbDBCachePictures(n, Family(family)), 0) << d << family;
        // The cache holds the pictures in table order, .tdt1 first.
        std::vector<Record> order;
        for (u64 data : {1u, 2u})
            for (const Record& t : l.All("thumbnail", {Dir(d), family}))
                if (t.U("data") == data) order.push_back(t);
        // The address of the first picture serves as the base of the cache; the others are checked
        // by their distance from it.
        unsigned char* first = nullptr;
        ASSERT_EQ(BDAVThumbDBGetCachedPicture(n, Family(family), static_cast<unsigned short>(order[0].U("index")), &first), 0);
        for (std::size_t k = 0; k < order.size(); ++k) {
            const Record& t = order[k];
            SCOPED_TRACE(Dir(d) + " " + family + " picture " + t.S("index"));
            const std::string file = TreePath("rec") + "/" + l.One("directory", {Dir(d)}).S("dir") + "/" + family +
                                     ".tdt" + t.S("data");
            // The position in the data file comes from the listing's block number: block 3 starts
            // at 3 x 16384 = 49152.
            const auto stored = Bytes(file, t.U("block") * kBdavThumbBlockBytes, t.U("size"));
            // Also makes sure that `stored` is not empty, as the comparisons below would then have
            // nothing to hold against the cache.
            ASSERT_TRUE(IsJpeg(stored)) << "ffmpeg's JPEG at block " << t.U("block") << " of " << file;
            unsigned char* cached = nullptr;
            ASSERT_EQ(BDAVThumbDBGetCachedPicture(n, Family(family), static_cast<unsigned short>(t.U("index")), &cached), 0);
            // The place in the cache follows from `k`, not from the block in the file. In the menu
            // family of directory 0 the fourth picture, `k` = 3, is the first one of .tdt2 and yet
            // lies at 49152, straight after the three of .tdt1.
            EXPECT_EQ(cached - first, static_cast<std::ptrdiff_t>(k * kBdavThumbBlockBytes));
            EXPECT_EQ(std::vector<u8>(cached, cached + stored.size()), stored);
            std::vector<u8> copy(t.U("size"));
            // The buffer is exactly as large as the picture, so this also shows that a copy needs
            // no room beyond the listed size.
            ASSERT_EQ(BDAVThumbDBCopyPicture(n, Family(family), static_cast<unsigned short>(t.U("index")), copy.size(),
                                             copy.data()),
                      0);
            EXPECT_EQ(copy, stored);
        }
        // Cache and headers are given back in the reverse order of loading, before the next family
        // and before `leaks` is destroyed.
        EXPECT_EQ(BDAVThumbDBClearCache(n, Family(family)), 0);
        EXPECT_EQ(BDAVThumbDBUnloadHeaders(n, Family(family)), 0);
    }
}

}  // namespace
