/*
 * Lists local folders page by page and reads picture files, answering through the host's callbacks
 * on the calling thread before the method returns. An object carries its parent folder and its
 * name, and joining the two gives the path that browsing, reading and the asset URL start from.
 * SysMappedPath is applied only where stat64 or open64 is called; the scanner, the listed items
 * and the URL get the path as it stands. Each browse scans the folder afresh, so a folder that
 * changes between two pages shifts the entries of the second. The only state kept between calls is
 * the set of callbacks.
 */
#include "streaming/filereader/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "streaming/filereader/scanner.h"
#include "sys/sys.h"
#include "util/log.h"

namespace cds {
namespace {

// A failed scan found nothing: the page arithmetic and the child counts the
// host shows take no -1.
i64 Found(int scanned, const std::vector<std::string>& names) {
    // Capped by the names really delivered, so an index below the result is always inside the
    // vector: a scan of 5 with 3 names gives 3, a failed one of -1 gives 0.
    return std::min<i64>(std::max(scanned, 0), static_cast<i64>(names.size()));
}

int CountOf(const std::string& path, Scanner::FilterType filter) {
    std::vector<std::string> ignored;
    return std::max(Scanner::Scan(path, filter, ignored), 0);
}

// What to scan for and what type the items found get. The two differ for flash files, which are
// listed as video.
struct Kind {
    Scanner::FilterType filter;
    ObjectType type;
};

Kind KindOf(ObjectType requested) {
    switch (requested) {
        case OBJECT_PICTURE:
            return {Scanner::FILTER_PICTURE, OBJECT_PICTURE};
        case OBJECT_MUSIC:
            return {Scanner::FILTER_MUSIC, OBJECT_MUSIC};
        case OBJECT_FLASH:
            return {Scanner::FILTER_FLASH, OBJECT_VIDEO};
        // Any other request, also one for no particular type, lists video.
        default:
            return {Scanner::FILTER_VIDEO, OBJECT_VIDEO};
    }
}

// The file name goes in twice and the folder as the parent, so LocalPath can later rebuild the
// file's path from the item alone.
std::shared_ptr<Object> MakeItem(const std::string& name, const std::string& parent, ObjectType type) {
    switch (type) {
        case OBJECT_PICTURE:
            return std::make_shared<PictureItem>(name, name, "file", "", parent, 0, type);
        case OBJECT_MUSIC:
            return std::make_shared<MusicItem>(name, name, "file", "", parent, 0, type);
        default:
            return std::make_shared<VideoItem>(name, name, "file", "", parent, 0, OBJECT_VIDEO);
    }
}

}  // namespace

FileReader::FileReader(const UiCallbacks& callbacks) : m_callbacks(callbacks) {}

std::string FileReader::LocalPath(const Object& object) { return object.m_parent + "/" + object.m_id; }

void FileReader::browseRoot(ObjectType filter, int start, int count, const void* context) {
    browse(kRoot, filter, start, count, context);
}

void FileReader::browse(const Container& container, ObjectType filter, int start, int count,
                        const void* context) {
    // The temporary string lives until the called browse returns, which is long enough for its
    // c_str().
    browse(LocalPath(container).c_str(), filter, start, count, context);
}

// The page runs over the folder's files of the kind, then its sub-folders;
// the sub-folders are listed only when the page reaches past the files.
void FileReader::browse(const char* path, ObjectType filter, int start, int count, const void* context) {
    // Held until the callback takes it, so an allocation failure part-way
    // frees what was made.
    auto list = std::make_unique<ObjectList>();
    struct stat64 st;
    // A negative window asks for nothing.
    if (start < 0 || count < 0 || stat64(SysMappedPath(path).c_str(), &st) != 0) {
        // The callback gets an empty list rather than no call, so the host's request is always
        // answered.
        m_callbacks.objectList(list.release(), context);
        return;
    }
    const Kind kind = KindOf(filter);
    const std::string folder(path);
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    const i64 fileCount = Found(Scanner::Scan(folder, kind.filter, files), files);
    // Added in 64 bits: a start of 2147483647 with a count of 10 would overflow an int.
    const i64 end = static_cast<i64>(start) + count;
    i64 dirCount = 0;
    if (fileCount < end) dirCount = Found(Scanner::Scan(folder, Scanner::FILTER_DIR, dirs), dirs);

    // With 5 files, 4 folders, start 3 and count 4, the page takes files 3 and 4, then folders 0
    // and 1. The next page, start 7, has no files left: firstDir is 7 - 5 = 2, giving folders 2
    // and 3. A start past everything makes the difference negative, which the outer max turns into
    // 0.
    const i64 nFiles = std::max<i64>(std::min<i64>(fileCount - start, count), 0);
    const i64 firstDir = nFiles > 0 ? 0 : start - fileCount;
    const i64 nDirs = std::max<i64>(std::min<i64>(count - nFiles, dirCount - firstDir), 0);

    list->reserve(static_cast<std::size_t>(nFiles + nDirs));
    for (i64 i = start; i < start + nFiles; ++i) list->push_back(MakeItem(files[i], folder, kind.type));
    for (i64 i = firstDir; i < firstDir + nDirs; ++i) {
        const std::string sub = folder + "/" + dirs[i];
        // Two more scans for each sub-folder, so they are made only for those on the page. The
        // number covers direct children alone: files of the wanted kind plus folders.
        const int children = CountOf(sub, kind.filter) + CountOf(sub, Scanner::FILTER_DIR);
        list->push_back(
            std::make_shared<Container>(dirs[i], dirs[i], "file", "", folder, children, OBJECT_CONTAINER));
    }
    m_callbacks.objectList(list.release(), context);
}

void FileReader::fetchPicture(const PictureItem& item, void* buffer, int capacity, const void* context) {
    // Stays -1 unless the read succeeds; the callback is called either way.
    int got = -1;
    const int fd = open64(SysMappedPath(LocalPath(item).c_str()).c_str(), O_RDONLY);
    if (fd < 0) {
        AppLog("%s: error opening file\n", "fetchPicture");
    } else {
        // Seeking to the end yields the size but also moves the position, so the seek back to 0
        // below is needed before reading.
        const off64_t size = lseek64(fd, 0, SEEK_END);
        // A size that cannot be taken, or a negative capacity, reads nothing.
        if (size >= 0 && lseek64(fd, 0, SEEK_SET) == 0 && capacity >= 0 && size <= capacity) {
            // A file larger than the buffer is refused with -1, not cut short. An empty file gives
            // 0.
            const ssize_t n = read(fd, buffer, static_cast<std::size_t>(size));
            got = n < 0 ? -1 : static_cast<int>(n);
        }
        close(fd);
    }
    m_callbacks.pictureData(buffer, got, context);
}

bool FileReader::fetchAssetUrl(const Object& object, std::string& url) {
    // Only builds the path; whether the file exists is not checked.
    url = LocalPath(object);
    return true;
}

namespace {

struct FormatRow {
    const char* extension;
    int code;
};

constexpr FormatRow kPictureRows[] = {{".jpg", 1}, {".jpeg", 1}, {".png", 2}, {".gif", 3}};
constexpr FormatRow kAudioRows[] = {{".mp3", 1}, {".mp2", 1}, {".m4a", 1}, {".wma", 2}};

// Row order decides, not position: the first row found anywhere in the path.
template <std::size_t N>
int FormatOf(const std::string& path, const FormatRow (&rows)[N]) {
    // Works on a lowered copy, so ".JPG" matches too; only A to Z are changed. For "/x.gif/y.jpg"
    // the result is 1, because the ".jpg" row is tried before ".gif". No match gives 0.
    std::string lowered(path);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const FormatRow& row : rows)
        if (lowered.find(row.extension) != std::string::npos) return row.code;
    return 0;
}

}  // namespace

int FileReader::PictureFormat(const std::string& path) { return FormatOf(path, kPictureRows); }
int FileReader::AudioFormat(const std::string& path) { return FormatOf(path, kAudioRows); }

}  // namespace cds
