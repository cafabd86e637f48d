// A clip the reader cannot read whole: its stream file missing, cut short,
// or failing mid-clip. The reader reports it, the clip ends and playback goes
// on to the next item and the listener's end, never a hang. The missing and
// short files are made on the recorded-disc tree linked file by file into a
// folder of the test's own.
#include <filesystem>
#include <fstream>

#include "bdav_nav_rig.h"
#include "recorders/log_capture.h"

namespace {

namespace fs = std::filesystem;

// The second item of 00002.vpls, after the bridge.
constexpr const char* kSecondClip = "BDAV/STREAM/01002.m2ts";
// 12 aligned units of 32 source packets: a clean cut before the clip's end.
constexpr std::streamsize kShortBytes = 12 * 32 * 192;

// The plays the main path asked for: both items of 00002.vpls, in order.
void ExpectBothItemsPlayed() {
    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "01001");
    EXPECT_EQ(plays[1].clip, "01002");
    EXPECT_EQ(plays[1].connection, 3u);
}

enum class Damage { kMissing, kShort };

template <Damage kDamage>
class DamagedSecondClip : public bdavnav::BdavNavRig {
protected:
    DamagedSecondClip() {
        const fs::path from = bdavnav::BdavNavRig::Tree();
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(from)) {
            const fs::path relative = fs::relative(e.path(), from);
            const fs::path to = tree_ / relative;
            if (e.is_directory()) {
                fs::create_directories(to);
            } else if (relative != kSecondClip) {
                fs::create_symlink(e.path(), to);
            } else if (kDamage == Damage::kShort) {
                std::vector<char> head(static_cast<size_t>(kShortBytes));
                std::ifstream(e.path(), std::ios::binary).read(head.data(), kShortBytes);
                std::ofstream(to, std::ios::binary).write(head.data(), kShortBytes);
            }
        }
    }
    std::string Tree() const override { return tree_.string(); }

    LogCapture log_;
    fs::path tree_ = fs::path(Scratch()) / "disc";
};

using MissingSecondClip = DamagedSecondClip<Damage::kMissing>;
using ShortSecondClip = DamagedSecondClip<Damage::kShort>;

TEST_F(MissingSecondClip, PlaylistEndsAtTheListenerPastTheClipThatCannotBeOpened) {
    ASSERT_FALSE(fs::exists(tree_ / kSecondClip));
    ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
    ASSERT_TRUE(WaitForEnd()) << "playback hung on the missing clip";
    ExpectBothItemsPlayed();
    EXPECT_TRUE(log_.contains("Error Opening File: /mnt/cdrom/BDAV/STREAM/01002.m2ts"));
}

TEST_F(ShortSecondClip, PlaylistEndsAtTheListenerWhenTheLastClipIsCutShort) {
    ASSERT_EQ(fs::file_size(tree_ / kSecondClip), static_cast<uintmax_t>(kShortBytes));
    ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
    ASSERT_TRUE(WaitForEnd()) << "playback hung on the short clip";
    ExpectBothItemsPlayed();
}

class FailingFirstClip : public bdavnav::BdavNavRig {
protected:
    LogCapture log_;
};

TEST_F(FailingFirstClip, ReadErrorMidClipEndsThatClipAndTheNextPlays) {
    // 01001 is 255 sectors: these lie well inside the played window.
    ASSERT_NO_FATAL_FAILURE(FailSectorsOf("/mnt/cdrom/BDAV/STREAM/01001.m2ts", 120, 8));
    ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
    ASSERT_TRUE(WaitForEnd()) << "playback hung on the read error";
    ExpectBothItemsPlayed();
    EXPECT_TRUE(log_.contains("Loader file read error"));
}

}  // namespace
