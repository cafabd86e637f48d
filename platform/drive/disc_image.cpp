/*
 * Builds the Disc for two kinds of source, a plain image file or a host directory. Both describe
 * the disc as a list of extents that map sector ranges to entries in sources. An image is one
 * extent over the whole file; a directory gets a made-up layout in which its files follow one
 * another and zero extents fill the gaps. Each function assigns out only on success, so after an
 * error the caller's pointer is unchanged. Label, files and media type of an image are left to the
 * mounting step.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "disc.h"
#include "os/os.h"

namespace drive {

// Until fd is stored in disc->sources this function owns it, so each earlier return has to close
// it.
int OpenImageDisc(const std::string& path, std::unique_ptr<Disc>& out) {
    // The bounded open: a FIFO or a device given as an image must not hold
    // the insertion for good.
    const int fd = OS_OpenHostFile(path.c_str(), 0);
    if (fd < 0) {
        struct stat there {};
        // Tells a path that exists but could not be opened as an image from one that is missing.
        if (::stat(path.c_str(), &there) == 0) {
            DriveLog("%s is not an image file", path.c_str());
            return DRIVE_ERR_NOT_A_DISC;
        }
        DriveLog("cannot open image %s: %s", path.c_str(), std::strerror(errno));
        return DRIVE_ERR_NOT_FOUND;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        DriveLog("%s is not an image file", path.c_str());
        ::close(fd);
        return DRIVE_ERR_NOT_A_DISC;
    }
    const u64 bytes = static_cast<u64>(st.st_size);
    // Volume descriptors start at sector 16, so an image needs at least 17 sectors, 34816 bytes at
    // 2048 each, to hold one.
    if (bytes < 17 * kSectorBytes) {
        DriveLog("%s is too small for a disc image (%llu bytes)", path.c_str(),
                 static_cast<unsigned long long>(bytes));
        ::close(fd);
        return DRIVE_ERR_NOT_A_DISC;
    }
    if (bytes % kSectorBytes != 0) {
        DriveLog("image %s ends inside a sector (%llu bytes): truncated", path.c_str(),
                 static_cast<unsigned long long>(bytes));
        ::close(fd);
        return DRIVE_ERR_TRUNCATED;
    }
    // Sector numbers are 32 bits wide; a larger count would be cut off by the cast below.
    if (bytes / kSectorBytes > 0xFFFFFFFFull) {
        DriveLog("image %s is larger than a disc can be", path.c_str());
        ::close(fd);
        return DRIVE_ERR_NOT_A_DISC;
    }
    auto disc = std::make_unique<Disc>();
    disc->kind = DRIVE_DISC_IMAGE;
    disc->path = path;
    disc->sectors = static_cast<u32>(bytes / kSectorBytes);
    disc->sources.push_back({path, fd});
    Extent e;
    e.first = 0;
    e.count = disc->sectors;
    e.kind = SectorKind::Cooked2048;
    e.mode = 1;
    e.source = 0;
    e.sourceBytes = bytes;
    disc->extents.push_back(e);
    out = std::move(disc);
    return DRIVE_OK;
}

int OpenTreeDisc(const std::string& path, std::unique_ptr<Disc>& out) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The resolved absolute path becomes disc->path, the target of the mount link, so it does not
    // depend on the current directory.
    const fs::path root = fs::canonical(path, ec);
    if (ec || !fs::is_directory(root, ec)) {
        DriveLog("cannot use directory %s as a disc", path.c_str());
        return DRIVE_ERR_NOT_FOUND;
    }
    struct Entry {
        std::string relative;
        std::string host;
        u64 size;
    };
    std::vector<Entry> files;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Errors on a single entry go to sec and skip that entry, while ec ends the walk.
        std::error_code sec;
        if (!it->is_regular_file(sec)) continue;  // follows a link to a file, not into a directory
        const u64 size = it->file_size(sec);
        if (sec) continue;
        files.push_back({it->path().lexically_relative(root).generic_string(), it->path().string(), size});
    }
    if (ec) {
        DriveLog("cannot walk directory %s: %s", path.c_str(), ec.message().c_str());
        return DRIVE_ERR_NOT_A_DISC;
    }
    // Directory order is unspecified; sorting gives the same sectors for the same files each time.
    std::sort(files.begin(), files.end(),
              [](const Entry& a, const Entry& b) { return a.relative < b.relative; });

    auto disc = std::make_unique<Disc>();
    disc->kind = DRIVE_DISC_TREE;
    disc->path = root.string();
    u64 next = DRIVE_TREE_FIRST_SECTOR;
    for (const Entry& f : files) {
        const u64 count = (f.size + kSectorBytes - 1) / kSectorBytes;
        if (next + count > 0xFFFFFFFFull) {
            DriveLog("directory %s holds more than a disc can", path.c_str());
            return DRIVE_ERR_NOT_A_DISC;
        }
        // An empty file takes no sectors, so it shares its number with the file after it.
        disc->fileLba[f.relative] = static_cast<u32>(next);
        if (count > 0) {
            Extent e;
            e.first = static_cast<u32>(next);
            e.count = static_cast<u32>(count);
            e.kind = SectorKind::Cooked2048;
            e.source = static_cast<int>(disc->sources.size());
            e.sourceBytes = f.size;
            // No descriptor is opened here; -1 marks that.
            disc->sources.push_back({f.host, -1});
            disc->extents.push_back(e);
        }
        next += count;
    }
    disc->sectors = static_cast<u32>(next);
    // The gaps between extents (the system area) read as zeros.
    std::vector<Extent> filled;
    // at is the first sector not yet covered. The extents are already ascending, so one pass
    // closes each gap.
    u32 at = 0;
    for (const Extent& e : disc->extents) {
        if (e.first > at) filled.push_back({at, e.first - at, SectorKind::Zero, 1, -1, 0, 0});
        filled.push_back(e);
        at = e.first + e.count;
    }
    // With no file that has contents, this single zero extent covers the whole disc.
    if (at < disc->sectors) filled.push_back({at, disc->sectors - at, SectorKind::Zero, 1, -1, 0, 0});
    disc->extents = std::move(filled);
    disc->fileSystem = LOADER_FS_ISO9660;
    disc->volumeLabel = root.filename().string();
    out = std::move(disc);
    return DRIVE_OK;
}

}  // namespace drive
