/*
 * Runs the local file reader over a folder tree built for each test and checks what it hands back
 * through the host's callbacks. The callbacks are plain functions, so they leave their arguments
 * in one global record, which the tests read as soon as a reader call returns; delivery is
 * therefore expected to happen within the call. Browsing needs the scanner, which the fixture
 * creates before each test and destroys after it. The tests cover paging and filtering, picture
 * bytes, asset paths, the choice of format from a path, and the extractor each format leads to.
 */
#include "streaming/filereader/file_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/media_tree.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "streaming/metadata/records.h"

using cds::FileReader;
using cds::ObjectType;

namespace {

// What one call handed to the host.
struct Delivered {
    // Counts deliveries so that a test can demand exactly one, which catches a callback that is
    // skipped as well as one made twice.
    int calls = 0;
    // The host owns a delivered list, so it is kept in a unique_ptr and freed when the next list
    // or a fresh Delivered replaces it.
    std::unique_ptr<cds::ObjectList> list;
    const void* context = nullptr;
    void* buffer = nullptr;
    int size = 0;
    // Untyped because it may be an audio or a picture record. It belongs to the test and is only
    // compared by address.
    void* record = nullptr;
};
Delivered gGot;

// Takes ownership of the new list and frees the previous one, so pointers into an earlier page do
// not survive another browse.
void OnList(cds::ObjectList* list, const void* context) {
    ++gGot.calls;
    gGot.list.reset(list);
    gGot.context = context;
}
void OnPicture(void* buffer, int size, const void* context) {
    ++gGot.calls;
    gGot.buffer = buffer;
    gGot.size = size;
    gGot.context = context;
}
void OnAudio(cds::MetadataAudio* record, void* buffer, const void* context) {
    ++gGot.calls;
    gGot.record = record;
    gGot.buffer = buffer;
    gGot.context = context;
}
void OnPictureMetadata(cds::MetadataPicture* record, void* buffer, const void* context) {
    ++gGot.calls;
    gGot.record = record;
    gGot.buffer = buffer;
    gGot.context = context;
}
// The server callback is null because these tests expect no server announcements.
constexpr cds::UiCallbacks kCallbacks{nullptr, OnList, OnPicture, OnAudio, OnPictureMetadata};
// Serves as a recognisable address. It is compared on return to show that the context comes back
// unchanged, and is not read through.
const void* const kContext = &gGot;

class FileReaderTest : public ::testing::Test {
protected:
    // The fixture's members are built before SetUp and destroyed after TearDown, so the reader is
    // constructed before the scanner exists and outlives it. What needs the scanner is the
    // browsing in between.
    void SetUp() override {
        gGot = Delivered{};
        cds::Scanner::Create();
    }
    void TearDown() override {
        gGot = Delivered{};
        cds::Scanner::Destroy();
    }
    // The page's entries as "id:type:count", and the callback called once.
    std::vector<std::string> Page(const char* path, ObjectType filter, int start, int count) {
        // Cleared first so that the call count belongs to this browse alone and an old list cannot
        // pass for the new page.
        gGot = Delivered{};
        reader.browse(path, filter, start, count, kContext);
        EXPECT_EQ(gGot.calls, 1);
        EXPECT_EQ(gGot.context, kContext);
        std::vector<std::string> page;
        if (!gGot.list) return page;
        for (const auto& o : *gGot.list) {
            EXPECT_EQ(o->m_protocol, "file");
            EXPECT_EQ(o->m_server, "");
            // The parent must be the path exactly as it was passed, including a trailing "/".
            EXPECT_EQ(o->m_parent, path);
            EXPECT_EQ(o->m_title, o->m_id);
            page.push_back(o->m_id + ":" + std::to_string(o->m_type) + ":" + std::to_string(o->m_childCount));
        }
        return page;
    }
    // Writes n bytes that run through the alphabet, so 10 bytes read "abcdefghij" and a wrong
    // offset would show. With n of 0 the file is still created, empty.
    void Bytes(const std::string& path, std::size_t n) {
        std::filesystem::create_directories(std::filesystem::path(tree.host(path)).parent_path());
        std::ofstream out(tree.host(path), std::ios::binary);
        for (std::size_t i = 0; i < n; ++i) out.put(static_cast<char>('a' + i % 26));
    }
    MediaTree tree;
    FileReader reader{kCallbacks};
};

using Entries = std::vector<std::string>;

// Under the music filter the folder has five entries: three songs at indexes 0 to 2, then d1 and
// d2 at 3 and 4. The picture takes up no index. The 3 for d1 is its two songs plus the folder
// "inner"; its picture is not counted.
TEST_F(FileReaderTest, PagesRunOverTheFilesThenTheSubfolders) {
    for (const char* f : {"/mnt/m/a.mp3", "/mnt/m/b.mp3", "/mnt/m/c.mp3", "/mnt/m/x.jpg"}) tree.file(f);
    tree.file("/mnt/m/d1/s.mp3");
    tree.file("/mnt/m/d1/t.wma");
    tree.file("/mnt/m/d1/p.jpg");
    tree.dir("/mnt/m/d1/inner");
    tree.dir("/mnt/m/d2");
    struct Row {
        int start, count;
        Entries want;
    };
    // A window of 2,2 takes index 2, the last song, and index 3, the first folder. Start 5 is
    // already past the end. With start 1 and count INT_MAX, adding the two as ints would overflow,
    // yet the rest of the folder must still come back.
    const Row rows[] = {
        {0, 10, {"a.mp3:5:0", "b.mp3:5:0", "c.mp3:5:0", "d1:2:3", "d2:2:0"}},
        {2, 2, {"c.mp3:5:0", "d1:2:3"}},  // straddles the last file
        {3, 5, {"d1:2:3", "d2:2:0"}},     // sub-folders only
        {4, 1, {"d2:2:0"}},
        {0, 2, {"a.mp3:5:0", "b.mp3:5:0"}},
        {1, INT_MAX, {"b.mp3:5:0", "c.mp3:5:0", "d1:2:3", "d2:2:0"}},  // no overflow at the end
        {0, 0, {}},
        {5, 3, {}},
        {9, 1, {}},
        {-1, 3, {}},  // a negative window asks for nothing
        {0, -2, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.start) + "," + std::to_string(r.count));
        EXPECT_EQ(Page("/mnt/m", cds::OBJECT_MUSIC, r.start, r.count), r.want);
    }
}

// "sub" holds one flash file and two videos, so its child count follows the filter: 0 for pictures
// and music, 2 for video and 1 for flash. The folder itself is listed even when its count is 0.
TEST_F(FileReaderTest, TheFilterChoosesTheFilesTheirClassAndTheChildCounts) {
    tree.file("/mnt/k/a.avi");
    tree.file("/mnt/k/b.jpg");
    tree.file("/mnt/k/c.swf");
    tree.file("/mnt/k/d.mp3");
    tree.file("/mnt/k/sub/e.swf");
    tree.file("/mnt/k/sub/f.avi");
    tree.file("/mnt/k/sub/g.mkv");
    EXPECT_EQ(Page("/mnt/k", cds::OBJECT_PICTURE, 0, 9), (Entries{"b.jpg:4:0", "sub:2:0"}));
    EXPECT_EQ(Page("/mnt/k", cds::OBJECT_MUSIC, 0, 9), (Entries{"d.mp3:5:0", "sub:2:0"}));
    EXPECT_EQ(Page("/mnt/k", cds::OBJECT_VIDEO, 0, 9), (Entries{"a.avi:6:0", "sub:2:2"}));
    // Flash files come back as video items; nothing carries type 7.
    EXPECT_EQ(Page("/mnt/k", cds::OBJECT_FLASH, 0, 9), (Entries{"c.swf:6:0", "sub:2:1"}));
    // Any other filter lists video.
    EXPECT_EQ(Page("/mnt/k", cds::OBJECT_CONTAINER, 0, 9), (Entries{"a.avi:6:0", "sub:2:2"}));
    reader.browse("/mnt/k", cds::OBJECT_PICTURE, 0, 1, kContext);
    ASSERT_EQ(gGot.list->size(), 1u);
    EXPECT_NE(dynamic_cast<cds::PictureItem*>(gGot.list->front().get()), nullptr);
    // The URI joins parent and name with two slashes, so "/mnt/k" and "b.jpg" give "/mnt/k//b.jpg"
    // after the scheme.
    EXPECT_EQ(gGot.list->front()->m_uri, "file:///mnt/k//b.jpg");
    reader.browse("/mnt/k", cds::OBJECT_FLASH, 0, 2, kContext);
    EXPECT_NE(dynamic_cast<cds::VideoItem*>((*gGot.list)[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<cds::Container*>((*gGot.list)[1].get()), nullptr);
}

TEST_F(FileReaderTest, ContainersRootAndPathsAsTheyStand) {
    tree.file("/mnt/removable/usb/a.mp3");
    tree.dir("/mnt/removable/usb/lstor_cache");  // hidden below the mounts
    tree.file("/mnt/removable/usb/music/b.mp3");
    LogCapture log;
    // A container is browsed at its parent and id joined, here "/mnt" and "removable". The entries
    // it returns therefore have "/mnt/removable" as their parent.
    const cds::Container removable("removable", "removable", "file", "", "/mnt", 1, cds::OBJECT_CONTAINER);
    reader.browse(removable, cds::OBJECT_MUSIC, 0, 9, kContext);
    ASSERT_EQ(gGot.list->size(), 1u);
    EXPECT_EQ(gGot.list->front()->m_id, "usb");
    EXPECT_EQ(gGot.list->front()->m_parent, "/mnt/removable");
    // The song and the "music" folder make 2; counting the hidden folder would make 3.
    EXPECT_EQ(gGot.list->front()->m_childCount, 2);

    EXPECT_EQ(Page("/mnt/removable/usb", cds::OBJECT_MUSIC, 0, 9), (Entries{"a.mp3:5:0", "music:2:1"}));
    // A trailing "/" stays in the parent and doubles in the sub-folder paths.
    EXPECT_EQ(Page("/mnt/removable/usb/", cds::OBJECT_MUSIC, 0, 9), (Entries{"a.mp3:5:0", "music:2:1"}));

    reader.browseRoot(cds::OBJECT_MUSIC, 0, 9, kContext);
    ASSERT_EQ(gGot.list->size(), 1u);
    EXPECT_EQ(gGot.list->front()->m_uri, "file:///mnt//removable");

    // A missing folder is an empty one, silently.
    EXPECT_EQ(Page("/mnt/gone", cds::OBJECT_MUSIC, 0, 9), Entries{});
    // The log has been captured since before the first browse, so this covers all the calls above
    // and not just the one on the absent folder.
    EXPECT_EQ(log.text(), "");
}

// Builds a picture record without touching the disk, so it can also name a file that does not
// exist.
cds::PictureItem Item(const std::string& parent, const std::string& id) {
    return cds::PictureItem(id, id, "file", "", parent, 0, cds::OBJECT_PICTURE);
}

TEST_F(FileReaderTest, PictureBytesWithinTheCapacity) {
    Bytes("/mnt/p/ten.jpg", 10);
    Bytes("/mnt/p/empty.jpg", 0);
    LogCapture log;
    struct Row {
        const char* id;
        int capacity;
        int want;
    };
    // A capacity equal to the file's size is enough. One byte less gives -1 and not a shortened
    // picture, while an empty file is a success of size 0.
    const Row rows[] = {
        {"ten.jpg", 10, 10}, {"ten.jpg", 9, -1},   {"ten.jpg", -1, -1},
        {"empty.jpg", 4, 0}, {"none.jpg", 64, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.id) + " in " + std::to_string(r.capacity));
        // The filler shows where writing stopped. The capacity of 64 for "none.jpg" is larger than
        // this buffer, which does no harm because there is no file to read into it.
        std::vector<char> buffer(16, '#');
        gGot = Delivered{};
        reader.fetchPicture(Item("/mnt/p", r.id), buffer.data(), r.capacity, kContext);
        EXPECT_EQ(gGot.calls, 1);
        EXPECT_EQ(gGot.buffer, buffer.data());
        EXPECT_EQ(gGot.size, r.want);
        EXPECT_EQ(gGot.context, kContext);
        // The maximum turns a result of -1 into a length of 0, so a failed read is compared as an
        // empty text and the filler check below looks at the first byte.
        const std::string got(buffer.begin(), buffer.begin() + std::max(r.want, 0));
        EXPECT_EQ(got, std::string("abcdefghij").substr(0, std::max(r.want, 0)));
        // Nothing beyond what was read, and nothing at all for -1.
        EXPECT_EQ(buffer[std::max(r.want, 0)], '#');
    }
    // Just the absent file logs this line; the two capacities that are too small are refused
    // without it.
    EXPECT_EQ(log.count("fetchPicture: error opening file"), 1u);
    // The path's seam is used as it stands.
    gGot = Delivered{};
    std::vector<char> buffer(16);
    reader.fetchPicture(Item("/mnt/p/", "ten.jpg"), buffer.data(), 16, kContext);
    EXPECT_EQ(gGot.size, 10);
}

// No file is created here, so the result shows that the path is put together without looking at
// the disk. Both calls replace what the string held before, and an empty id leaves the path ending
// in "/".
TEST_F(FileReaderTest, AssetUrlIsThePathAlways) {
    std::string url = "old";
    EXPECT_TRUE(
        reader.fetchAssetUrl(cds::MusicItem("a.mp3", "", "file", "", "/mnt/usb", 0, cds::OBJECT_MUSIC), url));
    EXPECT_EQ(url, "/mnt/usb/a.mp3");
    EXPECT_TRUE(
        reader.fetchAssetUrl(cds::MusicItem("", "", "file", "", "/mnt/usb", 0, cds::OBJECT_MUSIC), url));
    EXPECT_EQ(url, "/mnt/usb/");
}

// Row order decides, wherever in the path the text stands.
TEST_F(FileReaderTest, FormatLookupGoesByRowOrder) {
    struct Row {
        const char* path;
        int picture;
        int audio;
    };
    // The whole path is searched without regard to case, one row of the reader's table after
    // another. "/mnt/x.jpg/a.png" is 1 because the JPEG text is tried before PNG and the folder
    // name contains it, and "/mnt/a.gif.png" is 2 because PNG is tried before GIF. "photo.jpgx"
    // matches too, since the text need not end the path.
    const Row rows[] = {
        {"/mnt/a.jpg", 1, 0},       {"/mnt/A.JPG", 1, 0},     {"/mnt/a.Jpeg", 1, 0},
        {"/mnt/a.png", 2, 0},       {"/mnt/a.gif", 3, 0},     {"/mnt/photo.jpgx", 1, 0},
        {"/mnt/x.jpg/a.png", 1, 0}, {"/mnt/a.gif.png", 2, 0}, {"/mnt/a.png.jpg", 1, 0},
        {"/mnt/a.bmp", 0, 0},       {"/mnt/s.mp3", 0, 1},     {"/mnt/s.MP2", 0, 1},
        {"/mnt/s.m4a", 0, 1},       {"/mnt/s.wma", 0, 2},     {"/mnt/s.wma.mp3", 0, 1},
        {"/mnt/s.ogg", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(FileReader::PictureFormat(r.path), r.picture);
        EXPECT_EQ(FileReader::AudioFormat(r.path), r.audio);
    }
}

// Whether the named extractor ran on a file it cannot open: its own open
// failure on standard error, or its line while it is not built.
bool Reached(const std::string& err, const LogCapture& log, const char* word, const char* entry) {
    return err.find(std::string("Cannot open ") + word + " file") != std::string::npos || log.contains(entry);
}

// The named files do not exist, so an extractor gives itself away by failing to open its file, and
// no real media is needed. Formats 2 and 3 of pictures are recorded but lead to no extractor.
TEST_F(FileReaderTest, MetadataGoesToTheFormatsExtractorAndBackToTheHost) {
    struct Row {
        const char* parent;
        const char* id;
        bool audio;
        int format;
        const char* word;  // the extractor reached, or null
        const char* entry;
    };
    const Row rows[] = {
        {"/mnt/gone", "a.jpg", false, 1, "JPEG", "extractMetadata_EXIF"},
        {"/mnt/x.jpg", "inner.png", false, 1, "JPEG", "extractMetadata_EXIF"},
        {"/mnt/gone", "a.png", false, 2, nullptr, nullptr},
        {"/mnt/gone", "a.gif", false, 3, nullptr, nullptr},
        {"/mnt/gone", "a.txt", false, 0, nullptr, nullptr},
        {"/mnt/gone", "s.mp3", true, 1, "MP3", "extractMetadata_MP3"},
        {"/mnt/gone", "s.m4a", true, 1, "MP3", "extractMetadata_MP3"},
        {"/mnt/gone", "s.wma", true, 2, "ASF", "extractMetadata_ASF"},
        {"/mnt/gone", "s.ogg", true, 0, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.parent) + "/" + r.id);
        char buffer[8];
        gGot = Delivered{};
        // A new capture for each row keeps an extractor's line from an earlier row from counting
        // for this one.
        LogCapture log;
        // Only one capture of standard error can be active at a time, so it must be closed by
        // GetCapturedStderr before the next row begins.
        testing::internal::CaptureStderr();
        if (r.audio) {
            cds::MetadataAudio record;
            // 77 is not a format used here, so the check below proves that the field was written
            // even when the answer is 0.
            record.mediaFormat = 77;
            record.isDlna = true;
            record.id3.title.assign(1, 'K');  // what the host left: kept unless its extractor runs
            record.asf.title = u"K";
            const cds::MusicItem item(r.id, r.id, "file", "", r.parent, 0, cds::OBJECT_MUSIC);
            reader.fetchAudioMetadata(item, &record, buffer, sizeof buffer, kContext);
            EXPECT_EQ(record.mediaFormat, r.format);
            EXPECT_TRUE(record.isDlna);
            // When the format is 1 the ID3 extractor may have changed this part, so the old title
            // is demanded only for the other formats. The ASF part is treated the same way for
            // format 2.
            if (r.format != 1) {
                EXPECT_EQ(record.id3.title.size(), 1u);
            }
            if (r.format != 2) {
                EXPECT_EQ(record.asf.title, u"K");
            }
            EXPECT_EQ(gGot.record, &record);
        } else {
            cds::MetadataPicture record;
            record.mediaFormat = 77;
            record.isDlna = true;
            record.exif.orientation = 5;
            const cds::PictureItem item(r.id, r.id, "file", "", r.parent, 0, cds::OBJECT_PICTURE);
            reader.fetchPictureMetadata(item, &record, buffer, sizeof buffer, kContext);
            EXPECT_EQ(record.mediaFormat, r.format);
            EXPECT_TRUE(record.isDlna);
            // The orientation set above must survive unless the EXIF extractor was chosen, so a
            // PNG or GIF row leaves it at 5.
            if (r.format != 1) {
                EXPECT_EQ(record.exif.orientation, 5);
            }
            EXPECT_EQ(gGot.record, &record);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(gGot.calls, 1);
        EXPECT_EQ(gGot.buffer, buffer);
        EXPECT_EQ(gGot.context, kContext);
        // All three extractors are checked for every row, so reaching a wrong one fails as surely
        // as not reaching the right one. A null word makes `want` false for all three and keeps
        // strcmp from being given a null pointer.
        for (const auto& [word, entry] :
             {std::pair{"JPEG", "extractMetadata_EXIF"}, std::pair{"MP3", "extractMetadata_MP3"},
              std::pair{"ASF", "extractMetadata_ASF"}}) {
            const bool want = r.word && std::strcmp(r.word, word) == 0;
            EXPECT_EQ(Reached(err, log, word, entry), want) << entry << "\n" << err << log.text();
        }
    }
}

}  // namespace
