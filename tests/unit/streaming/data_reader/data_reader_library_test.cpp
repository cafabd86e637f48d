// The facade over the fixtures' stick, as the host walks it: folders down to
// the songs and photos, a picture's bytes, the formats the extractors get,
// and a folder of 2,000 songs listed whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "facade_rig.h"
#include "fixtures/media_tree.h"
#include "recorders/os_leak_check.h"
#include "streaming/metadata/records.h"

using cds::DataReader;
using namespace facade_rig;

namespace {

const std::string kFixtures = METANAV_FIXTURES_DIR;
constexpr const char* kStick = "/mnt/removable/usb";

// Puts the made fixture folders on a stick in a temporary tree, so the facade reads real media at
// a removable-drive path. The folder check is fatal: when a folder is missing, gtest skips the
// test body, and the message names the script that makes it.
class FacadeOnTheStick : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"library", "library_many"})
            ASSERT_TRUE(std::filesystem::is_directory(kFixtures + "/" + folder))
                << kFixtures << "/" << folder
                << " is made by tools/fixtures/make_media.sh (packages ffmpeg, id3v2, "
                   "libimage-exiftool-perl)";
        // The stick's directory has to exist before the links are made inside it. Links spare the
        // tests a copy of the media.
        tree.dir(kStick);
        for (const char* folder : {"library", "library_many"})
            std::filesystem::create_directory_symlink(kFixtures + "/" + folder,
                                                      tree.host(std::string(kStick) + "/" + folder));
        Clear();
        cds::Scanner::Create();
    }
    void TearDown() override {
        cds::Scanner::Destroy();
        Clear();
    }
    // One browse, waited for: its line.
    std::string Browse(DataReader& facade, const cds::Container& folder, cds::ObjectType filter,
                       int count = 100) {
        // Earlier lines go first, so the front line after the wait is this browse's own. No other
        // request may still be pending here, or its line could be returned instead.
        Clear();
        facade.browse(folder, filter, 0, count, AsCtx(1));
        return AwaitLines(1).front();
    }
    MediaTree tree;
};

// The id doubles as the title, and the parent is a full path: parent "/mnt/removable/usb" with id
// "library" names /mnt/removable/usb/library.
cds::Container Folder(const std::string& parent, const std::string& id) {
    return cds::Container(id, id, "file", "", parent, 0, cds::OBJECT_CONTAINER);
}

TEST_F(FacadeOnTheStick, WalksDownToTheSongsAndPhotos) {
    OsLeakCheck leaks;
    {
        // The facade lives in an inner block so that its task has ended before the leak check
        // counts what is left.
        DataReader facade(kCallbacks);
        const std::string library = std::string(kStick) + "/library";
        EXPECT_EQ(Browse(facade, Folder(kStick, "library"), cds::OBJECT_MUSIC), "list 1 music photos videos");
        EXPECT_EQ(Browse(facade, Folder(library, "music"), cds::OBJECT_MUSIC),
                  "list 1 song.m4a song.wma song_v1.mp3 song_v23.mp3 song_v24.mp3");
        EXPECT_EQ(Browse(facade, Folder(library, "photos"), cds::OBJECT_PICTURE),
                  "list 1 photo_ii.jpg photo_mm.jpg picture.gif picture.png x.jpg");
        EXPECT_EQ(Browse(facade, Folder(library + "/videos", "clips"), cds::OBJECT_VIDEO),
                  "list 1 clip.avi more");
    }
    leaks.expectNothingLeft();
}

TEST_F(FacadeOnTheStick, FetchesAPictureWholeAndHandsEachFormatOn) {
    const std::string photos = std::string(kStick) + "/library/photos";
    const std::vector<unsigned char> want = TempRoot::Read(kFixtures + "/library/photos/photo_ii.jpg");
    ASSERT_FALSE(want.empty());
    OsLeakCheck leaks;
    // The buffer and the three records are declared outside the facade's block because its task
    // writes to them up to the end of the destructor. The buffer holds one byte more than the size
    // passed on; the resize below drops it before the comparison.
    std::vector<unsigned char> buffer(want.size() + 1, 0);
    cds::MetadataPicture inside;
    cds::MetadataAudio wma;
    cds::MetadataAudio m4a;
    {
        DataReader facade(kCallbacks);
        // The double slash parts the folder from the item's name, so this reads photo_ii.jpg in
        // photos.
        facade.fetchPicture("file://" + photos + "//photo_ii.jpg", buffer.data(),
                            static_cast<int>(want.size()), AsCtx(1));
        facade.fetchPictureMetadata("file://" + photos + "/x.jpg//inside.png", &inside, nullptr, 0, AsCtx(2));
        const std::string music = std::string(kStick) + "/library/music";
        facade.fetchAudioMetadata("file://" + music + "//song.wma", &wma, nullptr, 0, AsCtx(3));
        facade.fetchAudioMetadata("file://" + music + "//song.m4a", &m4a, nullptr, 0, AsCtx(4));
    }
    // No wait is needed: the destructor has run every queued request by now, and one task served
    // them in the order sent.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"picture 1 " + std::to_string(want.size()),
                                                 "picture-metadata 2", "audio 3", "audio 4"}));
    buffer.resize(want.size());
    EXPECT_EQ(buffer, want);
    EXPECT_EQ(inside.mediaFormat, 1);  // the folder's name decides
    EXPECT_EQ(wma.mediaFormat, 2);
    EXPECT_EQ(m4a.mediaFormat, 1);
    leaks.expectNothingLeft();
}

TEST_F(FacadeOnTheStick, ListsTwoThousandSongsWholeAndTheyPlayFromTheirPaths) {
    OsLeakCheck leaks;
    {
        DataReader facade(kCallbacks);
        // A count of 5000 lies above the 2,000 songs, so the limit can't cut the list short.
        const std::string line = Browse(facade, Folder(kStick, "library_many"), cds::OBJECT_MUSIC, 5000);
        EXPECT_EQ(line.rfind("list 1 song0000.mp3 song0001.mp3 ", 0), 0u);
        // "list", "1" and 2,000 names make 2,002 words, parted by 2,001 spaces.
        EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 2 + 2000 - 1);
        EXPECT_EQ(line.substr(line.size() - 12), "song1999.mp3");

        const std::string uri = "file://" + std::string(kStick) + "/library_many//song1234.mp3";
        EXPECT_EQ(facade.sendPlaybackInfoAction(uri, cds::OBJECT_MUSIC, 0), 1);
        cds::PlaybackInfo info;
        facade.fetchPlaybackInfo(info);
        EXPECT_EQ(info.url, std::string(kStick) + "/library_many/song1234.mp3");
        // The URL is a path as the facade sees it; host() turns it into the real one, and the
        // check follows the link to the song.
        EXPECT_TRUE(std::filesystem::is_regular_file(tree.host(info.url)));
    }
    leaks.expectNothingLeft();
}

}  // namespace
