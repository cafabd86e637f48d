// The damaged tree: each primary segment made unreadable once, in a file of
// its own. A damaged segment or a missing primary loads the clean result
// from the BACKUP copy; a file damaged in both copies, or whose copy is one
// byte short, fails with the code and leaves nothing loaded.
#include <gtest/gtest.h>

#include "bdav_tree_expect.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

using namespace bdavtree;

namespace {

class BdavTreeDamage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(disc_.inserted());
        ASSERT_EQ(BDAVInfoDBInitialize(), 0);
        ASSERT_EQ(BDAVClpiDBManagerCreate(), 0);
        ASSERT_EQ(BDAVThumbDBInitialize(), 0);
    }
    void TearDown() override {
        (void)BDAVThumbDBUninitialize();
        (void)BDAVClpiDBManagerDelete();
        (void)BDAVInfoDBUninitialize();
    }
    // The listing's damage record of a file, "header", "CPI", "missing" ...
    std::string Damage(int d, const std::string& file) const {
        for (const Record& r : disc_.listing().All("damage", {Dir(d), file})) return r.at[2];
        return "";
    }
    bool BothDamaged(int d, const std::string& file) const {
        for (const Record& r : disc_.listing().All("damage", {Dir(d), file})) return r.U("backup_too") == 1;
        return false;
    }
    TreeInDrive disc_{"damaged"};
};

TEST_F(BdavTreeDamage, InfoFilesLoadFromTheCopySegmentBySegment) {
    OsLeakCheck leaks;
    const char* expected[] = {"header", "UIAppInfo", "PlaylistTable", "MakersPrivateData", "missing"};
    for (int d = 0; d < 5; ++d) {
        SCOPED_TRACE("directory " + Dir(d));
        ASSERT_EQ(Damage(d, "info.bdav"), expected[d]);
        ASSERT_EQ(BDAVInfoDBLoad(static_cast<unsigned char>(d)), 0);
        ExpectDirectory(disc_.listing(), d);
    }
}

TEST_F(BdavTreeDamage, ClipsLoadFromTheCopySegmentBySegment) {
    const char* expected[] = {"header", "ClipInfo", "SequenceInfo", "ProgramInfo", "CPI", "missing", "CPI"};
    const auto clips = disc_.listing().All("clip", {"0"});
    ASSERT_EQ(clips.size(), 7u);
    for (std::size_t k = 0; k < clips.size(); ++k) {
        const std::string file = "CLIPINF/" + clips[k].at[1] + ".clpi";
        SCOPED_TRACE(file);
        ASSERT_EQ(Damage(0, file), expected[k]);
        LogCapture cap;
        const int rc = BDAVClpiDBManagerLoadClip(0, std::stoul(clips[k].at[1]));
        if (BothDamaged(0, file)) {
            EXPECT_EQ(rc, -4);
            EXPECT_TRUE(cap.contains("Failed to load clpi data (segment 3)!"));
            BDAV_ClpInfo ci;
            EXPECT_EQ(ci.Load(0, std::stoul(clips[k].at[1])), -6) << "nothing half-loaded";
        } else {
            ASSERT_EQ(rc, 0);
            ExpectClip(disc_.listing(), 0, clips[k].at[1]);
        }
    }
}

TEST_F(BdavTreeDamage, ThumbnailIndexesLoadFromTheCopy) {
    struct Case {
        int directory;
        const char* family;
        int code;
        const char* line;
    };
    const Case cases[] = {
        {0, "menu", 0, nullptr},                                // header cut
        {0, "mark", 0, nullptr},                                // table cut
        {1, "menu", 0, nullptr},                                // primary missing
        {1, "mark", -4, "Failed to load thumbnail table"},      // both cut
        {2, "menu", -6, "Invalid thumbnail block size"},        // 32 KiB blocks
        {3, "menu", -4, "Failed to load thumbnail table"},      // table cut, copy one byte short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Dir(c.directory) + " " + c.family);
        const auto n = static_cast<unsigned char>(c.directory);
        LogCapture cap;
        EXPECT_EQ(BDAVThumbDBLoadHeaders(n, Family(c.family)), c.code);
        if (c.code == 0) {
            ExpectThumbnails(disc_.listing(), c.directory, c.family);
            EXPECT_EQ(BDAVThumbDBUnloadHeaders(n, Family(c.family)), 0);
            continue;
        }
        EXPECT_TRUE(cap.contains(c.line));
        tagBDAV_THUMB_HEADER* h = nullptr;
        EXPECT_EQ(BDAVThumbDBGetHeader(n, Family(c.family), 0, &h), -5) << "nothing half-loaded";
    }
    EXPECT_EQ(disc_.listing().All("short_copy", {"3", "menu.tidx"}).size(), 1u);
    EXPECT_EQ(disc_.listing().One("thumbnail_block", {"2", "menu"}).U("kib"), 32u);
}

}  // namespace
