/*
 * Tests the thumbnail database on an index file (.tidx) and its two picture files (.tdt1, .tdt2),
 * all generated from one Family. LoadHeaders reads the index, CachePictures then reads the
 * pictures into memory, and the getters look them up by thumbnail index. The cache has to be
 * cleared before the headers can be unloaded, while CopyPicture needs the headers but no cache.
 * The fixture initializes and uninitializes the database around each test, and uninitializing must
 * succeed even with headers or a cache still loaded.
 */
#include "core/bdav/database/bdav_thumbdb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bdav_tidx_file.h"
#include "fixtures/db_fixture.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

using namespace bdavtidx;

namespace {

// Byte i is seed + 7i modulo 256, so seed 1 gives 1, 8, 15 and so on. Pictures with different
// seeds differ from the first byte, which exposes a read from the wrong block.
Bytes PictureBytes(u8 seed, std::size_t size) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<u8>(seed + i * 7);
    return b;
}

// Three .tdt1 pictures and two .tdt2 pictures, blocks out of order.
Family FivePictures() {
    Family f;
    // Each entry gives the thumbnail index, the block and the bytes. The sizes include both ends
    // of the range: 16384 fills a 16 KiB block exactly, and 1 leaves it almost empty.
    f.first = {{10, 0, PictureBytes(1, 5000)}, {11, 2, PictureBytes(2, 16384)}, {12, 1, PictureBytes(3, 1)}};
    f.second = {{20, 1, PictureBytes(4, 300)}, {21, 0, PictureBytes(5, 9000)}};
    return f;
}

class BdavThumbDb : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(BDAVThumbDBInitialize(), 0); }
    void TearDown() override { EXPECT_EQ(BDAVThumbDBUninitialize(), 0); }

    // The two switches choose where the index goes, so primary off and copy on stands for a
    // missing primary. The data files have no copy, and one is written only if the family has
    // pictures for it.
    void Lay(const std::string& dir, const std::string& stem, const Family& f, bool primary = true,
             bool copy = false) {
        if (primary) root_.write(dir + "/" + stem + ".tidx", Index(f));
        if (copy) root_.write(dir + "/BACKUP/" + stem + ".tidx", Index(f));
        if (!f.first.empty()) root_.write(dir + "/" + stem + ".tdt1", Data(f.first));
        if (!f.second.empty()) root_.write(dir + "/" + stem + ".tdt2", Data(f.second));
    }

    dbfix::DiscRoot root_;
};

TEST_F(BdavThumbDb, PicturesAreFoundInTheirFilesAndTheCache) {
    const Family f = FivePictures();
    Lay("/mnt/cdrom/BDAV1", "menu", f);
    ASSERT_EQ(BDAVThumbDBLoadHeaders(1, BDAV_THUMBNAIL_MENU), 0);
    ASSERT_EQ(BDAVThumbDBCachePictures(1, BDAV_THUMBNAIL_MENU), 0);
    // The .tdt1 pictures come first and the .tdt2 pictures follow, so k below 3 means the first
    // file.
    const std::vector<const Picture*> order = {&f.first[0], &f.first[1], &f.first[2], &f.second[0],
                                               &f.second[1]};
    for (std::size_t k = 0; k < order.size(); ++k) {
        const Picture& p = *order[k];
        tagBDAV_THUMB_HEADER* h = nullptr;
        ASSERT_EQ(BDAVThumbDBGetHeader(1, BDAV_THUMBNAIL_MENU, p.index, &h), 0) << p.index;
        EXPECT_EQ(h->picture_size, p.bytes.size());
        EXPECT_EQ(h->value_1, 0x0140);
        EXPECT_EQ(h->in_first_file, k < 3 ? 1 : 0) << p.index;
        unsigned char* cached = nullptr;
        ASSERT_EQ(BDAVThumbDBGetCachedPicture(1, BDAV_THUMBNAIL_MENU, p.index, &cached), 0);
        EXPECT_EQ(Bytes(cached, cached + p.bytes.size()), p.bytes) << p.index;
        // A buffer of exactly the picture's size must be enough; further down, one byte less is
        // refused.
        Bytes copy(p.bytes.size());
        ASSERT_EQ(BDAVThumbDBCopyPicture(1, BDAV_THUMBNAIL_MENU, p.index, copy.size(), copy.data()), 0);
        EXPECT_EQ(copy, p.bytes) << p.index;
    }
    // Picture 12 is third in order but lies in block 1 of its file. The distance of 2 x 16384 =
    // 32768 therefore shows that the cache follows the order of the headers; by block it would be
    // 16384.
    unsigned char* first = nullptr;
    unsigned char* third = nullptr;
    ASSERT_EQ(BDAVThumbDBGetCachedPicture(1, BDAV_THUMBNAIL_MENU, 10, &first), 0);
    ASSERT_EQ(BDAVThumbDBGetCachedPicture(1, BDAV_THUMBNAIL_MENU, 12, &third), 0);
    EXPECT_EQ(third - first, 32768) << "picture k lies k x 16 KiB into the cache";

    LogCapture cap;
    // 8999 bytes for a picture of 9000. The 0xEE filling shows whether a part was copied before
    // the refusal.
    Bytes small(f.second[1].bytes.size() - 1, 0xEE);
    EXPECT_EQ(BDAVThumbDBCopyPicture(1, BDAV_THUMBNAIL_MENU, 21, small.size(), small.data()), -2);
    EXPECT_EQ(small, Bytes(small.size(), 0xEE)) << "nothing copied";
    EXPECT_TRUE(cap.contains("Buffer size is too small to hold picture"));
    tagBDAV_THUMB_HEADER* h = nullptr;
    EXPECT_EQ(BDAVThumbDBGetHeader(1, BDAV_THUMBNAIL_MENU, 99, &h), -6);
    EXPECT_TRUE(cap.contains("Failed to find thumbnail"));
}

TEST_F(BdavThumbDb, CachedHeadersStayUntilTheCacheIsCleared) {
    OsLeakCheck leaks;
    Lay("/mnt/cdrom/BDAV", "mark", FivePictures());
    ASSERT_EQ(BDAVThumbDBLoadHeaders(0, BDAV_THUMBNAIL_MARK), 0);
    // Loading or caching twice is refused with -5 and leaves the existing data in place.
    EXPECT_EQ(BDAVThumbDBLoadHeaders(0, BDAV_THUMBNAIL_MARK), -5);
    ASSERT_EQ(BDAVThumbDBCachePictures(0, BDAV_THUMBNAIL_MARK), 0);
    EXPECT_EQ(BDAVThumbDBCachePictures(0, BDAV_THUMBNAIL_MARK), -5);
    // The headers cannot go while their pictures are cached; the same call succeeds once
    // ClearCache has run.
    EXPECT_EQ(BDAVThumbDBUnloadHeaders(0, BDAV_THUMBNAIL_MARK), -5);
    EXPECT_EQ(BDAVThumbDBClearCache(0, BDAV_THUMBNAIL_MARK), 0);
    EXPECT_EQ(BDAVThumbDBUnloadHeaders(0, BDAV_THUMBNAIL_MARK), 0);
    ASSERT_EQ(BDAVThumbDBLoadHeaders(0, BDAV_THUMBNAIL_MARK), 0);
    ASSERT_EQ(BDAVThumbDBCachePictures(0, BDAV_THUMBNAIL_MARK), 0);
    // A reset drops cache and headers together, without the order that the single calls need.
    EXPECT_EQ(BDAVThumbDBReset(), 0);
    unsigned char* p = nullptr;
    EXPECT_EQ(BDAVThumbDBGetCachedPicture(0, BDAV_THUMBNAIL_MARK, 10, &p), -5);
    EXPECT_EQ(BDAVThumbDBLoadHeaders(0, BDAV_THUMBNAIL_MARK), 0) << "a reset leaves nothing behind";
    // Releases the headers before the local leak recorder goes out of scope, which happens ahead
    // of TearDown.
    EXPECT_EQ(BDAVThumbDBReset(), 0);
}

TEST_F(BdavThumbDb, AFamilyWithoutIndexHasNoThumbnails) {
    // No file was laid, yet loading and caching succeed with nothing in them. The codes below
    // differ for that reason: there is no cache (-5), while the headers count as loaded but lack
    // the index (-6).
    ASSERT_EQ(BDAVThumbDBLoadHeaders(2, BDAV_THUMBNAIL_MENU), 0);
    ASSERT_EQ(BDAVThumbDBCachePictures(2, BDAV_THUMBNAIL_MENU), 0);
    unsigned char* p = nullptr;
    EXPECT_EQ(BDAVThumbDBGetCachedPicture(2, BDAV_THUMBNAIL_MENU, 10, &p), -5);
    tagBDAV_THUMB_HEADER* h = nullptr;
    EXPECT_EQ(BDAVThumbDBGetHeader(2, BDAV_THUMBNAIL_MENU, 10, &h), -6);
}

TEST_F(BdavThumbDb, TheCopyStandsInForAMissingOrDamagedIndex) {
    const Family f = FivePictures();
    // Writes the index only under BACKUP.
    Lay("/mnt/cdrom/BDAV", "menu", f, false, true);
    ASSERT_EQ(BDAVThumbDBLoadHeaders(0, BDAV_THUMBNAIL_MENU), 0) << "a missing primary";
    tagBDAV_THUMB_HEADER* h = nullptr;
    EXPECT_EQ(BDAVThumbDBGetHeader(0, BDAV_THUMBNAIL_MENU, 21, &h), 0);
    ASSERT_EQ(BDAVThumbDBUnloadHeaders(0, BDAV_THUMBNAIL_MENU), 0);

    Bytes cut = Index(f);
    cut.resize(60);  // the header whole, the table cut
    root_.write("/mnt/cdrom/BDAV/menu.tidx", cut);
    ASSERT_EQ(BDAVThumbDBLoadHeaders(0, BDAV_THUMBNAIL_MENU), 0) << "a damaged table";
    // 21 is the family's last picture, so finding it shows that the table was read to its end from
    // the copy.
    EXPECT_EQ(BDAVThumbDBGetHeader(0, BDAV_THUMBNAIL_MENU, 21, &h), 0);
    ASSERT_EQ(BDAVThumbDBUnloadHeaders(0, BDAV_THUMBNAIL_MENU), 0);

    root_.write("/mnt/cdrom/BDAV/BACKUP/menu.tidx", cut);
    LogCapture cap;
    EXPECT_EQ(BDAVThumbDBLoadHeaders(0, BDAV_THUMBNAIL_MENU), -4) << "both damaged";
    EXPECT_TRUE(cap.contains("Failed to load thumbnail table"));
    // -5 means that no headers are loaded; -6 would mean they were loaded and the index not found.
    EXPECT_EQ(BDAVThumbDBGetHeader(0, BDAV_THUMBNAIL_MENU, 21, &h), -5) << "nothing half-loaded";
}

TEST_F(BdavThumbDb, BadIndexesAreRefused) {
    struct Case {
        const char* name;
        void (*change)(Family&);
        int code;
        const char* line;
    };
    // In the second row .tdt2 is declared with one block, so only block 0 exists, but picture 20
    // lies in block 1. In the third, 16385 bytes is one more than a 16 KiB block holds.
    const Case cases[] = {
        {"block size 32", [](Family& f) { f.blockKiB = 32; }, -6, "Invalid thumbnail block size"},
        {"a .tdt2 block past its file", [](Family& f) { f.secondBlocks = 1; }, -6,
         "Invalid thumbnail block ID"},
        {"a picture larger than its block", [](Family& f) { f.first[0].bytes.resize(16385); }, -6,
         "Invalid thumbnail picture size"},
    };
    // Nothing is unloaded between rows: a failed load must leave no headers, or the next one would
    // return -5 instead of its own code.
    for (const Case& k : cases) {
        Family f = FivePictures();
        k.change(f);
        Lay("/mnt/cdrom/BDAV", "menu", f);
        LogCapture cap;
        EXPECT_EQ(BDAVThumbDBLoadHeaders(0, BDAV_THUMBNAIL_MENU), k.code) << k.name;
        EXPECT_TRUE(cap.contains(k.line)) << k.name;
        EXPECT_TRUE(cap.contains("Failed to load thumbnail table")) << k.name;
    }
    Family f = FivePictures();
    // Type and version are only logged when wrong; the index still loads.
    f.type = "XXXX";
    f.version = "0200";
    Lay("/mnt/cdrom/BDAV", "menu", f);
    LogCapture cap;
    EXPECT_EQ(BDAVThumbDBLoadHeaders(0, BDAV_THUMBNAIL_MENU), 0);
    EXPECT_TRUE(cap.contains("Invalid type indicator"));
    EXPECT_TRUE(cap.contains("Invalid version number"));
}

TEST_F(BdavThumbDb, ArgumentsAreChecked) {
    LogCapture cap;
    tagBDAV_THUMB_HEADER* h = nullptr;
    EXPECT_EQ(BDAVThumbDBLoadHeaders(5, BDAV_THUMBNAIL_MENU), -2);
    EXPECT_TRUE(cap.contains("Invalid directory ID"));
    EXPECT_EQ(BDAVThumbDBLoadHeaders(0, static_cast<tagBDAV_THUMBNAIL_TYPE>(2)), -2);
    EXPECT_TRUE(cap.contains("Invalid thumbnail type"));
    // No headers are loaded in this test, so -2 instead of -5 shows that arguments are checked
    // before the state.
    EXPECT_EQ(BDAVThumbDBGetHeader(0, BDAV_THUMBNAIL_MENU, 0xFFFF, &h), -2);
    EXPECT_TRUE(cap.contains("Invalid thumbnail index"));
    EXPECT_EQ(BDAVThumbDBGetHeader(0, BDAV_THUMBNAIL_MENU, 1, nullptr), -2);
    EXPECT_TRUE(cap.contains("NULL pointer"));
    // SetUp has already initialized the database, so this second call must be refused.
    EXPECT_EQ(BDAVThumbDBInitialize(), -5);
    EXPECT_TRUE(cap.contains("Thumbnail database has already been initialized"));
}

TEST_F(BdavThumbDb, ACutDataFileFailsTheCache) {
    const Family f = FivePictures();
    Lay("/mnt/cdrom/BDAV", "menu", f);
    // Replaces the .tdt2 file after the index was laid. The headers still load, so the shortfall
    // only shows when the blocks are read.
    root_.write("/mnt/cdrom/BDAV/menu.tdt2", Bytes(100, 0));
    ASSERT_EQ(BDAVThumbDBLoadHeaders(0, BDAV_THUMBNAIL_MENU), 0);
    LogCapture cap;
    EXPECT_EQ(BDAVThumbDBCachePictures(0, BDAV_THUMBNAIL_MENU), -4) << "a .tdt2 file cut short";
    EXPECT_TRUE(cap.contains("Failed to load thumbnail block"));
    unsigned char* p = nullptr;
    // Picture 10 lies in the intact .tdt1 file, yet it is not cached either: the cache is kept as
    // a whole or not at all.
    EXPECT_EQ(BDAVThumbDBGetCachedPicture(0, BDAV_THUMBNAIL_MENU, 10, &p), -5) << "no cache left behind";
    // A buffer larger than the picture is accepted: 16384 bytes for 5000.
    Bytes copy(16384);
    EXPECT_EQ(BDAVThumbDBCopyPicture(0, BDAV_THUMBNAIL_MENU, 10, copy.size(), copy.data()), 0)
        << "the .tdt1 file alone still serves";
}

}  // namespace
