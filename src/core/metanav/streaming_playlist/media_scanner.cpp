#include "core/metanav/streaming_playlist/media_scanner.h"

#include <sys/stat.h>

#include <set>
#include <utility>
#include <vector>

#include "core/metanav/engine/metanav_types.h"
#include "core/metanav/streaming_playlist/streaming_playlist.h"
#include "streaming/filereader/scanner.h"
#include "sys/sys.h"

namespace {

constexpr unsigned int kDetectMaxDirs = 2048;
constexpr char kFileScheme[] = "file://";
constexpr size_t kFileSchemeLength = sizeof kFileScheme - 1;

std::string RootPath(std::string directory) {
    if (directory.find(kFileScheme) != std::string::npos) directory.erase(0, kFileSchemeLength);
    if (!directory.empty() && directory.back() == '/') directory.pop_back();
    return directory;
}

// Maps a scanner type code of the builder's kind to the item type; 0 when the
// code is not one the playlist knows.
using Classifier = StreamingMediaType (*)(const std::string& name);

StreamingMediaType MusicItem(const std::string& name) {
    switch (cds::Scanner::getMusicType(name)) {
        case 1:
            return STREAMING_MEDIA_MP3;
        case 2:
            return STREAMING_MEDIA_WMA;
        default:
            return StreamingMediaType{};
    }
}

StreamingMediaType VideoItem(const std::string& name) {
    switch (cds::Scanner::getVideoType(name)) {
        case 1:
            return STREAMING_MEDIA_AVI;
        case 2:
            return STREAMING_MEDIA_WMV;
        case 3:
            return STREAMING_MEDIA_MPG;
        case 4:
            return STREAMING_MEDIA_MP4;
        case 5:
            return STREAMING_MEDIA_MKV;
        default:
            return StreamingMediaType{};
    }
}

StreamingMediaType PictureItem(const std::string&) { return STREAMING_MEDIA_PICTURE; }

// The folders one walk has been through, by device and inode. The folder
// listing follows symbolic links, so a link back up the tree (`a -> .`)
// would otherwise be walked again below itself until the path gets too long
// to resolve, and two such links multiply that into hours.
class Visited {
public:
    // False for a folder this walk has already been through. One that cannot
    // be looked at counts as new: its listing fails and logs why.
    bool firstVisit(const std::string& path) {
        struct stat64 st;
        if (stat64(SysMappedPath(path.c_str()).c_str(), &st) != 0) return true;
        return seen_.insert({st.st_dev, st.st_ino}).second;
    }

private:
    std::set<std::pair<dev_t, ino_t>> seen_;
};

// Pushes the sub-folders of `path` while fewer than `maxDirs` wait; a folder
// that does not fit is skipped with its whole subtree.
void PushSubfolders(const std::string& path, std::vector<std::string>& pending, size_t maxDirs) {
    std::vector<std::string> dirs;
    const int count = cds::Scanner::Scan(path, cds::Scanner::FILTER_DIR, dirs);
    for (int i = 0; i < count; ++i)
        if (pending.size() < maxDirs) pending.push_back(path + "/" + dirs[static_cast<size_t>(i)]);
}

// Depth-first: the files of a folder come before everything below it, and of
// its sub-folders the greatest name is walked first (it was pushed last).
void BuildPlaylist(std::string directory, StreamingPlaylist* playlist, unsigned int maxDirs,
                   cds::Scanner::FilterType filter, Classifier classify) {
    std::vector<std::string> pending{RootPath(std::move(directory))};
    Visited visited;
    while (!pending.empty()) {
        const std::string path = std::move(pending.back());
        pending.pop_back();
        if (!visited.firstVisit(path)) continue;
        PushSubfolders(path, pending, maxDirs);
        std::vector<std::string> files;
        const int count = cds::Scanner::Scan(path, filter, files);
        for (int i = 0; i < count; ++i) {
            const std::string& name = files[static_cast<size_t>(i)];
            const StreamingMediaType type = classify(name);
            if (type != StreamingMediaType{}) playlist->addItem(kFileScheme + path + "/" + name, type);
        }
    }
}

}  // namespace

void MediaScanner::createMusicPlaylist(std::string directory, StreamingPlaylist* playlist,
                                       unsigned int maxDirs) {
    BuildPlaylist(std::move(directory), playlist, maxDirs, cds::Scanner::FILTER_MUSIC, MusicItem);
}

void MediaScanner::createVideoPlaylist(std::string directory, StreamingPlaylist* playlist,
                                       unsigned int maxDirs) {
    BuildPlaylist(std::move(directory), playlist, maxDirs, cds::Scanner::FILTER_VIDEO, VideoItem);
}

void MediaScanner::createPicturePlaylist(std::string directory, StreamingPlaylist* playlist,
                                         unsigned int maxDirs) {
    BuildPlaylist(std::move(directory), playlist, maxDirs, cds::Scanner::FILTER_PICTURE, PictureItem);
}

u32 MediaScanner::scanForStreamingMedia(std::string directory) {
    constexpr u32 kAllKinds =
        MEDIA_FORMAT_STREAM_VIDEO | MEDIA_FORMAT_MUSIC | MEDIA_FORMAT_PICTURE | MEDIA_FORMAT_FLASH;
    bool music = false, video = false, picture = false, flash = false;
    std::vector<std::string> pending{RootPath(std::move(directory))};
    Visited visited;
    while (!pending.empty()) {
        const std::string path = std::move(pending.back());
        pending.pop_back();
        if (!visited.firstVisit(path)) continue;
        cds::Scanner::DigestScan(path, music, video, picture, flash);
        if (music && video && picture && flash) return kAllKinds;
        PushSubfolders(path, pending, kDetectMaxDirs);
    }
    u32 found = 0;
    if (video) found |= MEDIA_FORMAT_STREAM_VIDEO;
    if (music) found |= MEDIA_FORMAT_MUSIC;
    if (picture) found |= MEDIA_FORMAT_PICTURE;
    if (flash) found |= MEDIA_FORMAT_FLASH;
    return found;
}
