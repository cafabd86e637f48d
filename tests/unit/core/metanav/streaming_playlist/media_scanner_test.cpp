/*
 * Lays out small folder trees and checks which files the playlist builders and the kind scan find
 * in them, and in what order. A test creates files through the tree, runs a walk from a root
 * folder, and then reads the outcome from a StreamingPlaylist or as a bit mask of media kinds. The
 * walks depend on the Scanner singleton, so the fixture creates it before a test and destroys it
 * afterwards. Folders that cannot be listed show up as log lines, which the tests capture.
 */
#include "core/metanav/streaming_playlist/media_scanner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/metanav/streaming_playlist/streaming_playlist.h"
#include "recorders/log_capture.h"
#include "fixtures/media_tree.h"

using cds::Scanner;

namespace {

using Item = std::pair<std::string, StreamingMediaType>;
using Items = std::vector<Item>;

// Everything the playlist holds, in order, read through its own walk.
Items ItemsOf(StreamingPlaylist& list) {
    // Jumping before each read makes the result independent of where the playlist stood. The list
    // itself is left moved: its next index ends up past the last item read.
    Items out;
    for (int i = 0; i < list.numItems(); ++i) {
        list.jumpToItem(i);
        std::string uri;
        StreamingMediaType type{};
        EXPECT_EQ(list.getNextItem(&uri, &type), 0);
        out.emplace_back(uri, type);
    }
    return out;
}

std::vector<std::string> UrisOf(StreamingPlaylist& list) {
    std::vector<std::string> out;
    for (const auto& [uri, type] : ItemsOf(list)) out.push_back(uri);
    return out;
}

// The singleton must exist before a walk starts. One test destroys it early to see what happens
// without it, so Destroy then runs a second time in TearDown.
class MediaScannerTest : public ::testing::Test {
protected:
    void SetUp() override { Scanner::Create(); }
    void TearDown() override { Scanner::Destroy(); }

    // /m: a.mp3, z.mp3, A/x.mp3, B/y.mp3, B/B1/w.mp3
    void exampleTree() {
        for (const char* f : {"/m/a.mp3", "/m/z.mp3", "/m/A/x.mp3", "/m/B/y.mp3", "/m/B/B1/w.mp3"})
            tree.file(f);
    }

    MediaTree tree;
};

}  // namespace

// Files of a folder come first, in ascending order, and then its sub-folders from the greatest
// name down. /m gives a and z, B comes before A, and B1 below B is finished before the walk
// returns to A. The text file and the picture are passed over by the music builder.
TEST_F(MediaScannerTest, MusicWalkIsDepthFirstGreatestFolderFirst) {
    exampleTree();
    tree.file("/m/notes.txt");
    tree.file("/m/B/pic.jpg");
    StreamingPlaylist list;
    MediaScanner::createMusicPlaylist("/m", &list, 100);
    EXPECT_EQ(UrisOf(list),
              (std::vector<std::string>{"file:///m/a.mp3", "file:///m/z.mp3", "file:///m/B/y.mp3",
                                        "file:///m/B/B1/w.mp3", "file:///m/A/x.mp3"}));
}

// The limit is on folders waiting at one time, not on folders visited. With 2, A and B wait after
// /m is read; taking B frees a place for B1, so A and B1 wait together and the whole tree is still
// walked. With 0 no sub-folder can wait, and only the files directly in /m are listed.
TEST_F(MediaScannerTest, MaxDirsBoundsTheFoldersWaiting) {
    exampleTree();
    const struct {
        unsigned int maxDirs;
        std::vector<std::string> uris;
    } cases[] = {
        {0, {"file:///m/a.mp3", "file:///m/z.mp3"}},
        // Only the first-listed sub-folder of each folder fits, and the walk follows that chain.
        {1, {"file:///m/a.mp3", "file:///m/z.mp3", "file:///m/A/x.mp3"}},
        {2,
         {"file:///m/a.mp3", "file:///m/z.mp3", "file:///m/B/y.mp3", "file:///m/B/B1/w.mp3",
          "file:///m/A/x.mp3"}},
    };
    for (const auto& c : cases) {
        StreamingPlaylist list;
        MediaScanner::createMusicPlaylist("/m", &list, c.maxDirs);
        EXPECT_EQ(UrisOf(list), c.uris) << "maxDirs " << c.maxDirs;
    }
}

TEST_F(MediaScannerTest, RootSpellingsGiveTheSameWalk) {
    tree.file("/mnt/usb/a/song.mp3");
    tree.file("/mnt/usb/a/sub/deep.wma");
    const Items want{{"file:///mnt/usb/a/song.mp3", STREAMING_MEDIA_MP3},
                     {"file:///mnt/usb/a/sub/deep.wma", STREAMING_MEDIA_WMA}};
    for (const char* root : {"file:///mnt/usb/a", "/mnt/usb/a", "/mnt/usb/a/", "file:///mnt/usb/a/"}) {
        StreamingPlaylist list;
        MediaScanner::createMusicPlaylist(root, &list, 10);
        EXPECT_EQ(ItemsOf(list), want) << root;
    }
}

// The type follows the container family and not the extension itself: .divx counts as AVI, .vob as
// MPG and .mov as MP4. Both builders run over the same folder, and the .mp3 must appear in neither
// list.
TEST_F(MediaScannerTest, VideoAndPictureItemsGetTheirTypes) {
    for (const char* f : {"/v/a.avi", "/v/b.divx", "/v/c.wmv", "/v/d.vob", "/v/e.mpg", "/v/f.mov", "/v/g.mkv",
                          "/v/h.jpg", "/v/i.gif", "/v/j.mp3"})
        tree.file(f);
    StreamingPlaylist video;
    MediaScanner::createVideoPlaylist("/v", &video, 10);
    EXPECT_EQ(ItemsOf(video), (Items{{"file:///v/a.avi", STREAMING_MEDIA_AVI},
                                     {"file:///v/b.divx", STREAMING_MEDIA_AVI},
                                     {"file:///v/c.wmv", STREAMING_MEDIA_WMV},
                                     {"file:///v/d.vob", STREAMING_MEDIA_MPG},
                                     {"file:///v/e.mpg", STREAMING_MEDIA_MPG},
                                     {"file:///v/f.mov", STREAMING_MEDIA_MP4},
                                     {"file:///v/g.mkv", STREAMING_MEDIA_MKV}}));
    StreamingPlaylist pictures;
    MediaScanner::createPicturePlaylist("/v", &pictures, 10);
    EXPECT_EQ(ItemsOf(pictures), (Items{{"file:///v/h.jpg", STREAMING_MEDIA_PICTURE},
                                        {"file:///v/i.gif", STREAMING_MEDIA_PICTURE}}));
}

// A builder neither clears the list nor looks for duplicates, so running it twice over one file
// lists that file twice.
TEST_F(MediaScannerTest, BuildersAppendBehindWhatThePlaylistHolds) {
    tree.file("/m/a.mp3");
    StreamingPlaylist list;
    list.addItem("http://host/first", STREAMING_MEDIA_MP3);
    MediaScanner::createMusicPlaylist("/m", &list, 10);
    MediaScanner::createMusicPlaylist("/m", &list, 10);
    EXPECT_EQ(UrisOf(list),
              (std::vector<std::string>{"http://host/first", "file:///m/a.mp3", "file:///m/a.mp3"}));
}

TEST_F(MediaScannerTest, UnreadableFoldersAreSkippedAndTheWalkGoesOn) {
    tree.file("/m/a.mp3");
    tree.file("/m/b/x.mp3");
    tree.file("/m/c/y.mp3");
    // A link to a folder that is gone: listed as nothing, the walk goes on past it.
    std::filesystem::create_directory_symlink(tree.host("/gone"), tree.host("/m/broken"));
    StreamingPlaylist list;
    MediaScanner::createMusicPlaylist("/m", &list, 10);
    // The folders are taken in the order c, broken, b. The dead link therefore lies between two
    // good folders, and x.mp3 at the end shows that the walk got past it.
    EXPECT_EQ(UrisOf(list),
              (std::vector<std::string>{"file:///m/a.mp3", "file:///m/c/y.mp3", "file:///m/b/x.mp3"}));

    LogCapture cap;
    StreamingPlaylist none;
    MediaScanner::createMusicPlaylist("/missing", &none, 10);
    EXPECT_EQ(none.numItems(), 0);
    EXPECT_TRUE(cap.contains("Scan: Scanning /missing failed (ignoring)\n"));
}

// The mask has one bit for each kind: 0x20000 video, 0x40000 music, 0x80000 pictures and 0x100000
// flash. Music with pictures gives 0xC0000, and all four together give 0x1E0000.
TEST_F(MediaScannerTest, ScanForStreamingMediaReportsTheKindsFound) {
    const struct {
        const char* name;
        std::vector<const char*> files;
        u32 want;
    } cases[] = {
        {"music and pictures", {"/t/a.mp3", "/t/sub/p.jpg"}, 0xC0000},
        {"flash only", {"/t/x.swf"}, 0x100000},
        {"video deep down", {"/t/a/b/c/d/e.mkv", "/t/readme.txt"}, 0x20000},
        {"nothing playable", {"/t/readme.txt", "/t/a/b.doc"}, 0},
        {"all four", {"/t/a.mp3", "/t/b.avi", "/t/c/d.png", "/t/e.swf"}, 0x1E0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A tree for each case keeps the files of one case from adding bits to the mask of the
        // next.
        MediaTree t;
        for (const char* f : c.files) t.file(f);
        EXPECT_EQ(MediaScanner::scanForStreamingMedia("/t/"), c.want);
        EXPECT_EQ(MediaScanner::scanForStreamingMedia("file:///t"), c.want);
    }
    LogCapture cap;
    // A missing root gives the same 0 as a tree with nothing playable; only the log line tells the
    // two apart.
    EXPECT_EQ(MediaScanner::scanForStreamingMedia("/missing"), 0u);
    EXPECT_TRUE(cap.contains("DigestScan: error opening dir /missing \n"));
}

// The folder listing follows symbolic links: links back up the tree must not
// send the walk round them again (two self-links would take hours, one makes
// a builder list a file 41 times).
TEST_F(MediaScannerTest, FoldersReachedAgainThroughLinksAreWalkedOnce) {
    namespace fs = std::filesystem;
    // A link to "." names the folder it lies in, so /t/a and /t/b are both /t again. With only a
    // text file present the scan cannot finish early by having seen all four kinds, so it has to
    // recognise the repeated folder.
    tree.file("/t/readme.txt");
    fs::create_directory_symlink(".", tree.host("/t/a"));
    fs::create_directory_symlink(".", tree.host("/t/b"));
    EXPECT_EQ(MediaScanner::scanForStreamingMedia("/t"), 0u);

    tree.file("/m/a.mp3");
    tree.file("/m/B/y.mp3");
    fs::create_directory_symlink(".", tree.host("/m/loop"));
    StreamingPlaylist list;
    MediaScanner::createMusicPlaylist("/m", &list, 100);
    EXPECT_EQ(UrisOf(list), (std::vector<std::string>{"file:///m/a.mp3", "file:///m/B/y.mp3"}));
}

// Once all four kinds are seen no further folder is opened: /t/a, next in
// line after /t/z, would log both when it cannot be opened (not as root) and
// for the dangling link in it (as root, who can open it).
TEST_F(MediaScannerTest, ScanStopsOnceAllFourKindsAreSeen) {
    namespace fs = std::filesystem;
    tree.file("/t/a.mp3");
    tree.file("/t/b.avi");
    tree.file("/t/z/c.png");
    tree.file("/t/z/e.swf");
    tree.danglingLink("/t/a/gone");
    fs::permissions(tree.host("/t/a"), fs::perms::none);
    LogCapture cap;
    EXPECT_EQ(MediaScanner::scanForStreamingMedia("/t"), 0x1E0000u);
    // Access is given back so that the folder can be entered and emptied again; without it, a user
    // other than root could not delete the link inside.
    fs::permissions(tree.host("/t/a"), fs::perms::owner_all);
    EXPECT_FALSE(cap.contains("DigestScan: error opening dir"));
    EXPECT_FALSE(cap.contains("cannot stat"));
    EXPECT_FALSE(cap.contains("/t/a"));
}

// Both files are of kinds that otherwise count: .swf alone sets 0x100000 in the table above, and
// .divx is listed by the video builder. With the two switches in force neither leaves a bit.
TEST_F(MediaScannerTest, ScanForStreamingMediaHonoursTheSwitches) {
    tree.file("/t/anim.swf");
    tree.file("/t/clip.divx");
    ScannerSwitch swf("file_browser_disable_swf");
    ScannerSwitch divx("codec_disable_divx");
    EXPECT_EQ(MediaScanner::scanForStreamingMedia("/t"), 0u);
}

// The two entry points differ without the singleton. The kind scan still reads the top folder, so
// a.mp3 gives 0x40000 while the video in /t/sub is missed. The playlist builder lists nothing, not
// even a.mp3, and logs the reason.
TEST_F(MediaScannerTest, WithoutTheScannerSingletonOnlyTheTopFolderIsSeen) {
    tree.file("/t/a.mp3");
    tree.file("/t/sub/b.avi");
    Scanner::Destroy();
    LogCapture cap;
    EXPECT_EQ(MediaScanner::scanForStreamingMedia("/t"), 0x40000u);
    StreamingPlaylist list;
    MediaScanner::createMusicPlaylist("/t", &list, 10);
    EXPECT_EQ(list.numItems(), 0);
    EXPECT_TRUE(cap.contains("Scan: Singleton is null!\n"));
}
