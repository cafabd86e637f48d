// A clip whose stream file is not on the disc: the reader reports it, the
// clip ends and playback goes on to the listener's end, never a hang. The
// disc is the recorded-disc tree linked file by file into a folder of the
// test's own, without the second item's stream file.
#include <filesystem>

#include "bdav_nav_rig.h"
#include "recorders/log_capture.h"
#include "runtime/temp_root.h"

namespace {

namespace fs = std::filesystem;

class BdavMissingClip : public bdavnav::BdavNavRig {
protected:
    BdavMissingClip() {
        const fs::path from = bdavnav::BdavNavRig::Tree();
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(from)) {
            const fs::path to = tree_ / fs::relative(e.path(), from);
            if (e.is_directory())
                fs::create_directories(to);
            else if (e.path().filename() != "01002.m2ts" || e.path().parent_path().parent_path().filename() != "BDAV")
                fs::create_symlink(e.path(), to);
        }
    }
    std::string Tree() const override { return tree_.string(); }

    LogCapture log_;
    TempRoot root_{"bdav_nav", "root"};
    fs::path tree_ = fs::path(root_.dir()) / "disc";
};

TEST_F(BdavMissingClip, PlaylistEndsAtTheListenerPastTheClipThatCannotBeRead) {
    ASSERT_FALSE(fs::exists(tree_ / "BDAV/STREAM/01002.m2ts"));
    ASSERT_TRUE(fs::exists(tree_ / "BDAV/STREAM/01001.m2ts"));
    ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
    ASSERT_TRUE(WaitForEnd()) << "playback hung on the missing clip";
    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "01001");
    EXPECT_EQ(plays[1].clip, "01002");
    EXPECT_TRUE(log_.contains("Error Opening File: /mnt/cdrom/BDAV/STREAM/01002.m2ts"));
}

}  // namespace
