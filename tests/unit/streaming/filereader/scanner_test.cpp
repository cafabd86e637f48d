/*
 * Checks the static Scanner interface: file kinds judged by ending, environment switches that turn
 * endings off, filtered folder listings and the flag-setting DigestScan. The fixture creates the
 * singleton before each test and destroys it afterwards; tests about its lifetime call Create and
 * Destroy themselves in between. Folders come from a MediaTree and are addressed by paths such as
 * /m. Listings that need no earlier names go through the scan helper, which starts from an empty
 * vector, while the others call Scanner::Scan directly.
 */
#include "streaming/filereader/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "fixtures/media_tree.h"
#include "recorders/os_leak_check.h"

using cds::Scanner;

namespace {

// Each field holds the code its getter returned. 0 means no match, and other values tell groups of
// endings apart, for example 1 for .jpg, 2 for .png and 3 for .gif as pictures.
struct Kinds {
    int picture, music, video, flash;
};

Kinds KindsOf(const std::string& name) {
    return {Scanner::getPictureType(name), Scanner::getMusicType(name), Scanner::getVideoType(name),
            Scanner::getFlashType(name)};
}

// The media filter leaves flash out, so a.swf gets its true from the second operand. Without it
// the swf row of the switch test could not pass.
bool AnyKind(const std::string& name) {
    return Scanner::fileFilterMedia(name) || Scanner::fileFilterFlash(name);
}

// Compares field by field with non-fatal checks, so one wrong name reports every kind that differs
// instead of stopping at the first.
void ExpectKinds(const std::string& name, Kinds want) {
    const Kinds got = KindsOf(name);
    EXPECT_EQ(got.picture, want.picture) << name << " picture";
    EXPECT_EQ(got.music, want.music) << name << " music";
    EXPECT_EQ(got.video, want.video) << name << " video";
    EXPECT_EQ(got.flash, want.flash) << name << " flash";
}

class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override { Scanner::Create(); }
    // Also runs after tests that have already destroyed the singleton, so Destroy has to accept
    // being called with no instance.
    void TearDown() override { Scanner::Destroy(); }

    // Hands back the names and, if result is given, what Scan returned: the number of names it
    // added, or -1 on failure. Callers that leave result out cannot tell a failure from an empty
    // listing.
    std::vector<std::string> scan(const std::string& dir, Scanner::FilterType type, int* result = nullptr) {
        std::vector<std::string> names;
        const int r = Scanner::Scan(dir, type, names);
        if (result) *result = r;
        return names;
    }
};

using Names = std::vector<std::string>;

}  // namespace

// The ending must include its dot, so "xmp3" fails although it is four characters long. The last
// row uses 0xB3, which is '3' (0x33) with the top bit set: code that masked or folded that bit
// would take the name for an mp3.
TEST_F(ScannerTest, ClassifiesByEndingIgnoringCaseWithTheMinimumLengths) {
    const struct {
        const char* name;
        Kinds kinds;
    } cases[] = {
        {"HOLIDAY.JPG", {1, 0, 0, 0}},
        {"a.JpEg", {1, 0, 0, 0}},
        {"x.png", {2, 0, 0, 0}},
        {"x.gif", {3, 0, 0, 0}},
        {"song.Mp3", {0, 1, 0, 0}},
        {"s.mp2", {0, 1, 0, 0}},
        {"s.M4A", {0, 1, 0, 0}},
        {"track.WMA", {0, 2, 0, 0}},
        {"clip.DivX", {0, 0, 1, 0}},
        {"c.wmv", {0, 0, 2, 0}},
        {"c.vob", {0, 0, 3, 0}},
        {"c.MPEG", {0, 0, 3, 0}},
        {"c.vro", {0, 0, 3, 0}},
        {"c.m4v", {0, 0, 4, 0}},
        {"film.MOV", {0, 0, 4, 0}},
        {"film.mkv", {0, 0, 5, 0}},
        {"anim.swf", {0, 0, 0, 1}},
        // Music needs 4 characters, the other kinds 5.
        {".mp3", {0, 1, 0, 0}},
        {".jpg", {0, 0, 0, 0}},
        {".jpeg", {1, 0, 0, 0}},
        {".mpeg", {0, 0, 3, 0}},
        {"a.avi", {0, 0, 1, 0}},
        {".avi", {0, 0, 0, 0}},
        {".swf", {0, 0, 0, 0}},
        {"mp3", {0, 0, 0, 0}},
        {"xmp3", {0, 0, 0, 0}},
        {"song.mp3.txt", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        // Only ASCII letters fold: a byte above 0x7F must not match anything.
        {"a.mp\xB3", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) ExpectKinds(c.name, c.kinds);
}

TEST_F(ScannerTest, FileFiltersFollowTheTypesAndMediaLeavesFlashOut) {
    EXPECT_TRUE(Scanner::fileFilterPicture("a.png"));
    EXPECT_TRUE(Scanner::fileFilterMusic("a.wma"));
    EXPECT_TRUE(Scanner::fileFilterVideo("a.mkv"));
    EXPECT_TRUE(Scanner::fileFilterFlash("a.swf"));
    for (const char* media : {"a.png", "a.wma", "a.mkv"})
        EXPECT_TRUE(Scanner::fileFilterMedia(media)) << media;
    for (const char* other : {"a.swf", "a.txt", "a"}) EXPECT_FALSE(Scanner::fileFilterMedia(other)) << other;
}

// A row can obey more than one switch: clip.divx goes away with the divx switch and also with the
// avi switch, while clip.avi ignores the divx one. The stillMatching names catch a switch that
// reaches too far.
TEST_F(ScannerTest, SwitchesDisableEveryRowSharingTheirBit) {
    const struct {
        const char* variable;
        std::vector<std::string> disabled;
        std::vector<std::string> stillMatching;
    } cases[] = {
        {"codec_disable_divx", {"clip.divx"}, {"clip.avi"}},
        {"file_browser_disable_avi", {"clip.divx", "clip.avi"}, {"clip.wmv"}},
        {"file_browser_disable_mpg", {"a.mpg", "a.vob", "a.mpeg", "a.vro"}, {"a.mp4", "a.avi", "a.mkv"}},
        {"file_browser_disable_mp4", {"a.mp4", "a.m4v", "a.mov"}, {"a.mpg"}},
        {"file_browser_disable_jpg", {"a.jpg", "a.jpeg"}, {"a.png", "a.gif"}},
        {"file_browser_disable_mp3", {"a.mp3", "a.mp2", "a.m4a"}, {"a.wma"}},
        {"file_browser_disable_wma", {"a.wma"}, {"a.mp3"}},
        {"file_browser_disable_swf", {"a.swf"}, {"a.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        {
            // Variables take effect at Create, which this loop does not call, so the expectations
            // rely on ScannerSwitch to refresh the scanner when it is built and again when it goes
            // out of scope. The inner block ends its life before the final check.
            ScannerSwitch on(c.variable);  // present with an empty value
            for (const auto& n : c.disabled) EXPECT_FALSE(AnyKind(n)) << n;
            for (const auto& n : c.stillMatching) EXPECT_TRUE(AnyKind(n)) << n;
        }
        for (const auto& n : c.disabled) EXPECT_TRUE(AnyKind(n)) << n << " after the switch is gone";
    }
}

TEST_F(ScannerTest, TheEnvironmentCountsOnlyAtCreate) {
    // The value "no" still disables png after the next Create: presence of the variable counts,
    // not its text.
    ASSERT_EQ(EnvSet("file_browser_disable_png", "no"), 0);
    EXPECT_EQ(Scanner::getPictureType("a.png"), 2) << "set after Create";
    // Calling Create while an instance exists reads the environment again, although it keeps the
    // same instance.
    Scanner::Create();
    EXPECT_EQ(Scanner::getPictureType("a.png"), 0);
    ASSERT_EQ(EnvUnset("file_browser_disable_png"), 0);
    EXPECT_EQ(Scanner::getPictureType("a.png"), 0) << "removed after Create";
    Scanner::Create();
    EXPECT_EQ(Scanner::getPictureType("a.png"), 2);
}

TEST_F(ScannerTest, ScanWithoutSingletonFails) {
    Scanner::Destroy();
    MediaTree tree;
    tree.file("/m/a.mp3");
    LogCapture cap;
    // Starts at 0, the result of a successful empty listing, so the expected -1 is clearly
    // distinct from it.
    int r = 0;
    EXPECT_TRUE(scan("/m", Scanner::FILTER_MUSIC, &r).empty());
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(cap.contains("Scan: Singleton is null!\n"));
    // Classification and digests still work without it.
    bool music = false, video = false, picture = false, flash = false;
    Scanner::DigestScan("/m", music, video, picture, flash);
    EXPECT_TRUE(music);
}

TEST_F(ScannerTest, MissingFolderFailsWithBothLinesAndNamesUntouched) {
    MediaTree tree;
    LogCapture cap;
    // The vector starts with an entry so that clearing it on the failure path would be noticed.
    std::vector<std::string> names{"kept"};
    EXPECT_EQ(Scanner::Scan("/nowhere", Scanner::FILTER_DIR, names), -1);
    EXPECT_EQ(names, Names{"kept"});
    const std::string log = cap.text();
    const auto open = log.find("error opening dir /nowhere \n");
    const auto failed = log.find("Scan: Scanning /nowhere failed (ignoring)\n");
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(failed, std::string::npos);
    // The line about opening the folder is logged before the summary line, and both name the
    // folder.
    EXPECT_LT(open, failed);
}

TEST_F(ScannerTest, ListsByFilterSortedByByteOrder) {
    MediaTree tree;
    for (const char* f : {"/m/b.mp3", "/m/A.mp3", "/m/a.mp3", "/m/a.MP3", "/m/c.txt", "/m/sub/inner.mp3"})
        tree.file(f);
    int r = 0;
    // Upper case sorts first because bytes are compared: 'A' (0x41) precedes 'a' (0x61), and a.MP3
    // precedes a.mp3 since 'M' (0x4D) is below 'm' (0x6D). The file inside sub is missing because
    // Scan does not descend.
    EXPECT_EQ(scan("/m", Scanner::FILTER_MUSIC, &r), (Names{"A.mp3", "a.MP3", "a.mp3", "b.mp3"}));
    EXPECT_EQ(r, 4);
    EXPECT_EQ(scan("/m", Scanner::FILTER_DIR, &r), Names{"sub"});
    EXPECT_EQ(r, 1);
    EXPECT_EQ(scan("/m", Scanner::FILTER_ITEM, &r),
              (Names{"A.mp3", "a.MP3", "a.mp3", "b.mp3", "c.txt", "sub"}));
    EXPECT_EQ(r, 6);
    EXPECT_TRUE(scan("/m", Scanner::FILTER_VIDEO, &r).empty());
    EXPECT_EQ(r, 0);
    // The folder of the latest scan stays in the singleton after Scan returns.
    EXPECT_EQ(Scanner::m_singleton.load()->m_scanDir, "/m");
}

TEST_F(ScannerTest, SortCoversNamesAlreadyInTheVectorAndPutsPrefixesFirst) {
    MediaTree tree;
    tree.file("/m/ab.mp3");
    tree.file("/m/ab.mp3x.mp3");
    std::vector<std::string> names{"zz", "ab"};
    // The result counts the two names added by this scan, not the four in the vector, whereas
    // sorting covers all four.
    EXPECT_EQ(Scanner::Scan("/m", Scanner::FILTER_MUSIC, names), 2);
    EXPECT_EQ(names, (Names{"ab", "ab.mp3", "ab.mp3x.mp3", "zz"}));
}

TEST_F(ScannerTest, FolderNamedLikeMediaIsAFolderNotAFile) {
    MediaTree tree;
    tree.dir("/m/clip.avi");
    EXPECT_EQ(scan("/m", Scanner::FILTER_DIR), Names{"clip.avi"});
    // FILTER_MEDIA goes by name alone and so lists the folder, while FILTER_VIDEO also asks
    // whether the entry is a folder and drops it. DigestScan below sides with the name and sets
    // video.
    EXPECT_EQ(scan("/m", Scanner::FILTER_MEDIA), Names{"clip.avi"});
    EXPECT_TRUE(scan("/m", Scanner::FILTER_VIDEO).empty());
    bool music = false, video = false, picture = false, flash = false;
    Scanner::DigestScan("/m", music, video, picture, flash);
    EXPECT_TRUE(video);
    EXPECT_FALSE(music || picture || flash);
}

// Below the two storage mounts a folder is hidden when its full path contains "lstor", which is
// why mylstorage disappears as well. Under /media/disk the same names are listed.
TEST_F(ScannerTest, LocalStorageFoldersAreHiddenOnlyBelowTheStorageMounts) {
    const struct {
        const char* folder;
        Names dirs;
    } cases[] = {
        {"/mnt/removable/usb/a", {"x"}},
        {"/mnt/pstor/bd_vfs", {"x"}},
        {"/media/disk", {"lstor", "mylstorage", "x"}},
        {"/mnt/removable/usbstick", {"x"}},  // the mount name matches as a substring
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        MediaTree tree;
        for (const char* d : {"/lstor", "/mylstorage", "/x"}) tree.dir(std::string(c.folder) + d);
        LogCapture cap;
        EXPECT_EQ(scan(c.folder, Scanner::FILTER_DIR), c.dirs);
        EXPECT_FALSE(cap.contains("cannot stat"));
    }
    // A folder whose own path already holds "lstor" lists none of its sub-folders.
    MediaTree tree;
    tree.dir("/mnt/pstor/bd_vfs/lstor/sub");
    EXPECT_TRUE(scan("/mnt/pstor/bd_vfs/lstor", Scanner::FILTER_DIR).empty());
}

TEST_F(ScannerTest, EntriesThatCannotBeExaminedAreLoggedAndJudgedByName) {
    MediaTree tree;
    // A link without a target appears when the folder is read, yet examining it fails, which is
    // the state each filter below has to handle.
    tree.danglingLink("/m/x.mp3");
    {
        LogCapture cap;
        // With its type unknown, the entry is kept because its name ends in .mp3. The folder and
        // item filters below drop the same entry.
        EXPECT_EQ(scan("/m", Scanner::FILTER_MUSIC), Names{"x.mp3"});
        const std::string line = "\tFileReader::DirFilter: cannot stat /m/x.mp3\n";
        const std::string log = cap.text();
        const auto first = log.find(line);
        ASSERT_NE(first, std::string::npos);
        // Searching from one past the first hit finds a second copy if the entry was examined and
        // logged twice.
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "one line per entry";
    }
    {
        LogCapture cap;
        EXPECT_TRUE(scan("/m", Scanner::FILTER_DIR).empty());
        EXPECT_TRUE(cap.contains("\tFileReader::DirFilter: cannot stat /m/x.mp3\n"));
    }
    {
        LogCapture cap;
        EXPECT_TRUE(scan("/m", Scanner::FILTER_ITEM).empty());
        EXPECT_TRUE(cap.contains("\tcannot stat"));
    }
    // A name-only listing never examines the entry.
    LogCapture cap;
    EXPECT_EQ(scan("/m", Scanner::FILTER_MEDIA), Names{"x.mp3"});
    EXPECT_FALSE(cap.contains("cannot stat"));
}

TEST_F(ScannerTest, SymbolicLinkToAFolderCountsAsAFolder) {
    MediaTree tree;
    tree.dir("/m/real");
    std::filesystem::create_directory_symlink(tree.host("/m/real"), tree.host("/m/link"));
    EXPECT_EQ(scan("/m", Scanner::FILTER_DIR), (Names{"link", "real"}));
}

TEST_F(ScannerTest, ReadsAtMost2048EntriesOfAFolder) {
    MediaTree tree;
    tree.dir("/big");
    for (int i = 0; i < 3000; ++i) std::ofstream(tree.host("/big/f" + std::to_string(i) + ".mp3"));
    int r = 0;
    const Names names = scan("/big", Scanner::FILTER_MEDIA, &r);
    EXPECT_EQ(static_cast<size_t>(r), names.size());
    // "." and ".." are counted as read entries too, wherever the file system puts them.
    EXPECT_LE(r, 2048);
    // If both "." and ".." fall among the first 2048 entries read, 2048 - 2 = 2046 files remain;
    // if neither does, all 2048 are files.
    EXPECT_GE(r, 2046);
}

TEST_F(ScannerTest, UnknownFilterListsNothing) {
    MediaTree tree;
    tree.file("/m/a.mp3");
    for (int bad : {7, 100, -1}) {
        // -2 is neither a count nor the failure code, so the 0 below must come from Scan: an
        // unknown filter is an empty success, not an error.
        int r = -2;
        EXPECT_TRUE(scan("/m", static_cast<Scanner::FilterType>(bad), &r).empty()) << bad;
        EXPECT_EQ(r, 0) << bad;
    }
}

TEST_F(ScannerTest, DigestScanOnlySetsFlags) {
    MediaTree tree;
    tree.file("/d/a.jpg");
    tree.file("/d/b.avi");
    bool music = false, video = false, picture = false, flash = false;
    Scanner::DigestScan("/d", music, video, picture, flash);
    EXPECT_TRUE(picture);
    EXPECT_TRUE(video);
    EXPECT_FALSE(music);
    EXPECT_FALSE(flash);

    // Preset flags must survive a folder with no music or flash, since DigestScan sets flags and
    // never clears them. Callers therefore initialise them before the first call.
    music = flash = true;
    Scanner::DigestScan("/d", music, video, picture, flash);
    EXPECT_TRUE(music && video && picture && flash);

    LogCapture cap;
    bool m2 = false, v2 = true, p2 = false, f2 = false;
    Scanner::DigestScan("/none", m2, v2, p2, f2);
    EXPECT_TRUE(cap.contains("DigestScan: error opening dir /none \n"));
    // A folder that cannot be opened leaves the flags as they were, so v2 keeps its true and the
    // others stay false.
    EXPECT_TRUE(v2);
    EXPECT_FALSE(m2 || p2 || f2);
}

TEST_F(ScannerTest, DigestScanIgnoresDisabledRows) {
    MediaTree tree;
    tree.file("/d/anim.swf");
    // Must outlive the DigestScan call, as the switch is undone when this object is destroyed.
    ScannerSwitch off("file_browser_disable_swf");
    bool music = false, video = false, picture = false, flash = false;
    Scanner::DigestScan("/d", music, video, picture, flash);
    EXPECT_FALSE(flash);
}

TEST_F(ScannerTest, ScansSerialiseThroughTheMutexAndDestroyFreesIt) {
    // Drops the fixture's instance before the leak check starts, so that the Create and Destroy
    // inside the checked span balance.
    Scanner::Destroy();
    OsLeakCheck leaks;
    MediaTree tree;
    tree.file("/m/a.mp3");
    Scanner::Create();
    Scanner::Create();  // keeps the instance
    const Scanner* first = Scanner::m_singleton.load();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->m_mutex, 0u);
    EXPECT_TRUE(first->m_scanDir.empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(scan("/m", Scanner::FILTER_MUSIC), Names{"a.mp3"});  // mutex given back
    EXPECT_EQ(Scanner::m_singleton.load(), first);
    Scanner::Destroy();
    EXPECT_EQ(Scanner::m_singleton.load(), nullptr);
    // Has to follow Destroy, because the live singleton owns a mutex that would count as left
    // over.
    leaks.expectNothingLeft();
}
