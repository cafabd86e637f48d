// The disc's files at the mount point: extracted from UDF (libudfread) or ISO
// 9660 (libiso9660) at insertion, or the directory disc linked there.
#include <cdio/bytesex.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <cdio/xa.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <udfread/blockinput.h>
#include <udfread/udfread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "disc.h"
#include "drive/loader.h"

namespace drive {

namespace {

namespace fs = std::filesystem;

// A disc is untrusted: its directories may loop or list one extent many times.
constexpr u32 kMaxEntries = 65536;
// Entries of the root have depth 0, so an entry at depth 64 still passes admit() and one at depth
// 65 ends the extraction.
constexpr u32 kMaxDepth = 64;
// Buffer size of the UDF copy loop; the ISO 9660 loop sizes its own buffer in sectors.
constexpr size_t kCopyChunk = 64 * 1024;

// Passes libcdio's warnings and anything more severe to the drive log and drops the chatter below
// that level.
void CdioLog(cdio_log_level_t level, const char* message) {
    if (level >= CDIO_LOG_WARN) DriveLog("iso9660: %s", message);
}

// The handler is global to the process, so it is installed once however many discs are mounted,
// even from several threads.
void QuietCdio() {
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler(CdioLog); });
}

// Accepts a name only if it is a single path component. A slash or ".." would place the file
// outside the mount point, and an embedded NUL would cut the path short at c_str().
bool SafeName(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos &&
           n.find('\0') == std::string::npos;
}

// Volume identifiers are padded to a fixed width: "MOVIE   " becomes "MOVIE". Leading spaces stay,
// and a label of nothing but padding becomes empty.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// The state shared by one extraction: the limits, the first error and the path prefix. Both file
// system walkers create and write their output through it and stop as soon as error is set, so no
// walker has to pass a result back up its recursion.
class Extractor {
public:
    Extractor(Disc& disc, const std::string& mountDir) : disc_(disc), mount_(mountDir) {
        // Twice the disc's size plus 1 MiB, which leaves room for files that share extents. With
        // 2048-byte sectors, a disc of 1000 sectors may yield 5144576 bytes. The cast comes first
        // so that the product is computed in 64 bits.
        budget_ = static_cast<u64>(disc.sectors) * kSectorBytes * 2 + (1u << 20);
    }

    // Stays DRIVE_OK until the first fail(), and MountDisc returns it as the result of the mount.
    int error = DRIVE_OK;

    // Called once for each entry before anything is created for it. The count runs over the whole
    // tree, not one directory: entry 65536 is accepted and the next one fails, which also ends a
    // directory loop that stays shallow.
    bool admit(u32 depth) {
        if (depth > kMaxDepth || ++entries_ > kMaxEntries) {
            fail(DRIVE_ERR_NOT_A_DISC, "directory tree too deep or too large");
            return false;
        }
        return true;
    }

    // An existing directory counts as success, so two directory entries with the same name merge
    // into one.
    bool makeDir(const std::string& relative) {
        if (::mkdir((mount_ + "/" + relative).c_str(), 0755) != 0 && errno != EEXIST) {
            fail(DRIVE_ERR_MOUNT, "cannot create " + relative + ": " + std::strerror(errno));
            return false;
        }
        return true;
    }

    // O_EXCL refuses a path that already exists, symbolic links included, so a second file of the
    // same name fails the mount instead of overwriting the first. Returns -1 with the error
    // recorded; otherwise the caller must close the descriptor.
    int create(const std::string& relative) {
        const int fd =
            ::open((mount_ + "/" + relative).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) fail(DRIVE_ERR_MOUNT, "cannot create " + relative + ": " + std::strerror(errno));
        return fd;
    }

    // Writes all n bytes or records an error. The budget is checked and charged before the first
    // byte, so a chunk that exceeds it leaves nothing in the file.
    bool write(int fd, const u8* data, size_t n, const std::string& relative) {
        if (n > budget_) {
            fail(DRIVE_ERR_NOT_A_DISC, "files add up to more than the disc holds");
            return false;
        }
        budget_ -= n;
        while (n > 0) {
            // The kernel may take fewer bytes than asked, so the loop moves on by what was
            // written. An interrupted call is repeated with the same data.
            const ssize_t w = ::write(fd, data, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                fail(DRIVE_ERR_MOUNT, "cannot write " + relative + ": " + std::strerror(errno));
                return false;
            }
            data += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }

    // Keeps the first error. Later ones are mostly its consequences, and would hide the cause if
    // they replaced the code or were logged.
    void fail(int code, const std::string& why) {
        if (error != DRIVE_OK) return;
        error = code;
        DriveLog("disc %s: %s", disc_.path.c_str(), why.c_str());
    }

    // Not owned, and modified during extraction: the walkers fill in its label, file system and
    // fileLba.
    Disc& disc_;
    std::string mount_;

private:
    // Bytes that may still be written, over all files together.
    u64 budget_;
    u32 entries_ = 0;
};

// ---- UDF ------------------------------------------------------------------

struct DiscInput {
    udfread_block_input base;  // first: libudfread hands this pointer back
    const Disc* disc;
};

// Returns the number of blocks read, or 0 past the end and on a failed read. The cast back to
// DiscInput holds because base is its first member.
int DiscInputRead(udfread_block_input* input, uint32_t lba, void* buffer, uint32_t blocks, int) {
    const Disc* disc = reinterpret_cast<DiscInput*>(input)->disc;
    if (lba >= disc->sectors) return 0;
    // Shortens a read that runs over the end: with 1000 sectors, 32 blocks at 990 become 10. The
    // subtraction cannot wrap, as lba was found to be below the count.
    const u32 n = std::min(blocks, disc->sectors - lba);
    return disc->readUser(lba, n, static_cast<u8*>(buffer)) == LOADER_SUCCESS ? static_cast<int>(n) : 0;
}

uint32_t DiscInputSize(udfread_block_input* input) {
    return reinterpret_cast<DiscInput*>(input)->disc->sectors;
}

// Walks one directory depth first. The caller owns dir and closes it; subdirectories opened here
// are closed here. An error in a nested call ends this loop through x.error.
void ExtractUdfDir(Extractor& x, udfread* udf, UDFDIR* dir, const std::string& relative, u32 depth) {
    udfread_dirent entry{};
    while (x.error == DRIVE_OK && udfread_readdir(dir, &entry)) {
        // A missing name becomes an empty one, which SafeName refuses, so the entry is logged and
        // skipped.
        const std::string name = entry.d_name ? entry.d_name : "";
        if (name == "." || name == "..") continue;
        if (!SafeName(name)) {
            DriveLog("disc %s: skipping the entry \"%s\" of /%s", x.disc_.path.c_str(), name.c_str(),
                     relative.c_str());
            continue;
        }
        if (!x.admit(depth)) return;
        // Paths have no leading slash, for example "BDMV/index.bdmv". The same string is the key
        // in fileLba, where FileLba looks up paths relative to the mount point.
        const std::string path = relative.empty() ? name : relative + "/" + name;
        if (entry.d_type == UDF_DT_DIR) {
            if (!x.makeDir(path)) return;
            UDFDIR* sub = udfread_opendir_at(dir, name.c_str());
            if (!sub) {
                x.fail(DRIVE_ERR_TRUNCATED, "cannot read the directory " + path);
                return;
            }
            ExtractUdfDir(x, udf, sub, path, depth + 1);
            udfread_closedir(sub);
            continue;
        }
        UDFFILE* f = udfread_file_openat(dir, name.c_str());
        if (!f) {
            x.fail(DRIVE_ERR_TRUNCATED, "cannot open the file " + path);
            return;
        }
        const int64_t size = udfread_file_size(f);
        const int fd = x.create(path);
        // If the file could not be created, the error is already recorded; control still falls
        // through so that f is closed.
        if (fd >= 0) {
            std::vector<u8> chunk(kCopyChunk);
            int64_t done = 0;
            while (x.error == DRIVE_OK && done < size) {
                const ssize_t n = udfread_file_read(f, chunk.data(), chunk.size());
                // A read error and an early end both just leave the loop. The comparison of done
                // with size below turns either into a truncation error.
                if (n <= 0) break;
                if (!x.write(fd, chunk.data(), static_cast<size_t>(n), path)) break;
                done += n;
            }
            if (x.error == DRIVE_OK && done != size)
                x.fail(DRIVE_ERR_TRUNCATED, "cannot read all of " + path);
            ::close(fd);
        }
        if (size > 0) {
            // Asks for the file's first block alone; libudfread answers 0 when it has no address
            // for it. Such files and empty ones get no entry, so they cannot be resolved to a
            // sector.
            const u32 lba = udfread_file_lba(f, 0);
            if (lba != 0) x.disc_.fileLba[path] = lba;
        }
        udfread_file_close(f);
    }
}

// The volume recognition sequence from sector 16 names a UDF volume with an
// NSR descriptor; without one libudfread is not asked (it would complain).
bool HasUdfRecognition(const Disc& disc) {
    // A disc carrying both file systems may show CD001, CD001, BEA01, NSR02 and is recognised at
    // the fourth sector. An unknown identifier ends the sequence, and an unreadable sector counts
    // as no UDF, which leaves the disc to ISO 9660.
    u8 sector[kSectorBytes];
    for (u32 lba = 16; lba < 16 + 64 && lba < disc.sectors; ++lba) {
        if (disc.readUser(lba, 1, sector) != LOADER_SUCCESS) return false;
        // The five-character identifier follows a one-byte descriptor type, hence the offset of 1.
        const std::string id(reinterpret_cast<const char*>(sector) + 1, 5);
        if (id == "NSR02" || id == "NSR03") return true;
        if (id != "CD001" && id != "BEA01" && id != "TEA01" && id != "BOOT2" && id != "CDW02") return false;
    }
    return false;
}

// The result says whether a UDF volume was found, not whether it was extracted: an unreadable root
// returns true with x.error set. After false the caller goes on to ISO 9660.
bool TryUdf(Extractor& x) {
    if (!HasUdfRecognition(x.disc_)) return false;
    // Lives on the stack, so udf must be closed before this function returns. The null close
    // callback leaves the Disc and its descriptors with their owner.
    DiscInput input{{nullptr, DiscInputRead, DiscInputSize}, &x.disc_};
    udfread* udf = udfread_init();
    if (!udf) return false;
    if (udfread_open_input(udf, &input.base) < 0) {
        udfread_close(udf);
        return false;
    }
    // The identifier belongs to udf and is copied before udf is closed.
    if (const char* id = udfread_get_volume_id(udf)) x.disc_.volumeLabel = Trim(id);
    UDFDIR* root = udfread_opendir(udf, "/");
    if (!root) {
        udfread_close(udf);
        x.fail(DRIVE_ERR_TRUNCATED, "cannot read the UDF root directory");
        return true;
    }
    ExtractUdfDir(x, udf, root, "", 0);
    udfread_closedir(root);
    udfread_close(udf);
    x.disc_.fileSystem = LOADER_FS_UDF;
    return true;
}

// ---- ISO 9660 ----------------------------------------------------------------

// Names as Linux's iso9660 driver shows them by default (map=normal): a
// plain ISO 9660 name in lower case, its ";1" version (and the dot before an
// empty extension) dropped and any other ';' made a '.': "INFO.VCD;1" ->
// "info.vcd", "README.;1" -> "readme". Rock Ridge and Joliet names are kept
// as written, only without a version.
std::string IsoName(const iso9660_stat_t* st, bool joliet) {
    std::string n = st->filename;
    // Must come before the other rules, since a Rock Ridge name may legitimately hold capitals or
    // end in ";1".
    if (st->rr.b3_rock == yep) return n;
    if (joliet) {
        const size_t semi = n.rfind(';');
        // Only digits after the last ';' count as a version: "Read Me.txt;1" loses it, while "a;b"
        // stays whole. An empty tail passes too, so "name;" becomes "name".
        if (semi != std::string::npos && std::all_of(n.begin() + static_cast<long>(semi) + 1, n.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; })) {
            n.erase(semi);
        }
        if (!n.empty() && n.back() == '.') n.pop_back();
        return n;
    }
    // Only version 1 is dropped. "A.TXT;2" reaches the loop below and becomes "a.txt.2", so it
    // does not collide with "a.txt".
    if (n.size() >= 2 && n.compare(n.size() - 2, 2, ";1") == 0) {
        n.erase(n.size() - 2);
        if (!n.empty() && n.back() == '.') n.pop_back();
    }
    for (char& c : n) {
        // Plain ASCII arithmetic, so the result does not depend on the process's locale.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == ';') c = '.';
    }
    return n;
}

// Copies one file, then notes its first sector. Every failure goes to x.error, and each path that
// has opened fd closes it.
void ExtractIsoFile(Extractor& x, const iso9660_stat_t* st, const std::string& path) {
    const int fd = x.create(path);
    if (fd < 0) return;
    // The XA attributes are stored big-endian, whatever the host's byte order.
    const bool form2 = st->b_xa && (uint16_from_be(st->xa.attributes) & XA_ATTR_MODE2FORM2);
    // Form 2 files (Video CD streams) hold 2324 bytes per sector.
    const u64 unit = form2 ? kForm2Bytes : kSectorBytes;
    // For ordinary files the size is rounded up, so 5000 bytes take 3 sectors of 2048. A Form 2
    // file is measured by its sector count instead and is written as whole 2324-byte payloads.
    const u64 sectors = form2 ? st->secsize : (static_cast<u64>(st->size) + kSectorBytes - 1) / kSectorBytes;
    const u64 bytes = form2 ? sectors * unit : st->size;
    // The sum is taken in 64 bits so that it cannot wrap for a valid start. A negative lsn turns
    // into a huge unsigned value whose sum may wrap to a small one, which is why the sign is
    // tested as well.
    if (static_cast<u64>(st->lsn) + sectors > x.disc_.sectors || st->lsn < 0) {
        x.fail(DRIVE_ERR_TRUNCATED, path + " lies beyond the end of the image");
        ::close(fd);
        return;
    }
    // Holds 32 sectors, the same limit as the one on count below; the two must change together.
    std::vector<u8> chunk(32 * kSectorBytes);
    u64 done = 0;
    u32 lba = static_cast<u32>(st->lsn);
    while (x.error == DRIVE_OK && done < bytes) {
        size_t n = 0;
        if (form2) {
            // Form 2 payloads are fetched one sector at a time.
            if (x.disc_.readForm2(lba, chunk.data()) != LOADER_SUCCESS) break;
            n = kForm2Bytes;
            lba += 1;
        } else {
            const u32 count =
                static_cast<u32>(std::min<u64>(32, (bytes - done + kSectorBytes - 1) / kSectorBytes));
            if (x.disc_.readUser(lba, count, chunk.data()) != LOADER_SUCCESS) break;
            // The last read covers whole sectors, but only the file's own bytes are written. For
            // 70000 bytes the first round reads 32 sectors and writes 65536, the second reads 3
            // and writes 4464.
            n = static_cast<size_t>(std::min<u64>(static_cast<u64>(count) * kSectorBytes, bytes - done));
            lba += count;
        }
        if (!x.write(fd, chunk.data(), n, path)) break;
        done += n;
    }
    // A failed sector read only breaks the loop, and becomes an error here.
    if (x.error == DRIVE_OK && done != bytes) x.fail(DRIVE_ERR_TRUNCATED, "cannot read all of " + path);
    ::close(fd);
    // An empty file occupies no sector, so its lsn is not recorded.
    if (sectors > 0) x.disc_.fileLba[path] = static_cast<u32>(st->lsn);
}

// Lists the directory by its path and recurses depth first. Like the UDF walker, it reports
// through x.error.
void ExtractIsoDir(Extractor& x, iso9660_t* iso, bool joliet, const std::string& relative, u32 depth) {
    CdioList_t* list = iso9660_ifs_readdir(iso, ("/" + relative).c_str());
    if (!list) {
        x.fail(DRIVE_ERR_TRUNCATED, "cannot read the directory /" + relative);
        return;
    }
    for (CdioListNode_t* node = _cdio_list_begin(list); node && x.error == DRIVE_OK;
         node = _cdio_list_node_next(node)) {
        const auto* st = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
        const std::string name = IsoName(st, joliet);
        if (name == "." || name == ".." || name.empty()) continue;
        if (!SafeName(name)) {
            DriveLog("disc %s: skipping the entry \"%s\" of /%s", x.disc_.path.c_str(), name.c_str(),
                     relative.c_str());
            continue;
        }
        // Leaves by break rather than return, so that the list is still freed.
        if (!x.admit(depth)) break;
        const std::string path = relative.empty() ? name : relative + "/" + name;
        if (st->type == iso9660_stat_s::_STAT_DIR) {
            if (x.makeDir(path)) ExtractIsoDir(x, iso, joliet, path, depth + 1);
        } else {
            ExtractIsoFile(x, st, path);
        }
    }
    // Frees the entries along with the list, so no st may be used after this.
    iso9660_filelist_free(list);
}

// Takes over iso and closes it on every path; null means no file system was recognised. As with
// TryUdf, true may come with x.error set.
bool TryIso(Extractor& x, iso9660_t* iso) {
    if (!iso) return false;
    iso9660_pvd_t pvd{};
    if (iso9660_ifs_read_pvd(iso, &pvd)) {
        const int space = iso9660_get_pvd_space_size(&pvd);
        // A volume larger than its image is refused before anything is extracted: an image of 1000
        // sectors whose descriptor claims 1200 is truncated. The check applies to plain images,
        // not to a cue's data track.
        if (space > 0 && x.disc_.kind == DRIVE_DISC_IMAGE && static_cast<u32>(space) > x.disc_.sectors) {
            x.fail(DRIVE_ERR_TRUNCATED, "the image holds " + std::to_string(x.disc_.sectors) +
                                            " sectors, its volume " + std::to_string(space));
            iso9660_close(iso);
            return true;
        }
    }
    // A label that is already set is kept.
    if (x.disc_.volumeLabel.empty()) {
        cdio_utf8_t* id = nullptr;
        if (iso9660_ifs_get_volume_id(iso, &id) && id) x.disc_.volumeLabel = Trim(id);
        // libcdio allocates the identifier and leaves it to the caller; free() accepts the null of
        // a failed call.
        std::free(id);
    }
    ExtractIsoDir(x, iso, iso9660_ifs_get_joliet_level(iso) > 0, "", 0);
    iso9660_close(iso);
    if (x.disc_.fileSystem == LOADER_FS_NONE) x.disc_.fileSystem = LOADER_FS_ISO9660;
    return true;
}

// Empties the directory but keeps it as the mount point. Errors are ignored. Links inside are
// removed themselves, not what they point to.
void RemoveContents(const std::string& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
}

// BDMV wins when both directories exist, and a tree with neither counts as a DVD. Callers use this
// guess only while no default media type is set.
u32 MediaTypeOfTree(const std::string& root) {
    std::error_code ec;
    if (fs::is_directory(root + "/BDMV", ec)) return LOADER_MEDIA_BD_ROM;
    if (fs::is_directory(root + "/BDAV", ec)) return LOADER_MEDIA_BD_RE;
    return LOADER_MEDIA_DVD_ROM;
}

// The mount point: absent, an empty directory, or a link we left behind.
int PrepareMountPoint(const std::string& mountDir, bool asLink) {
    std::error_code ec;
    fs::create_directories(fs::path(mountDir).parent_path(), ec);
    // Looks at the link itself. Following it would show the linked directory disc, which would
    // then be refused as a directory that is not empty.
    const auto st = fs::symlink_status(mountDir, ec);
    if (fs::is_symlink(st)) {
        fs::remove(mountDir, ec);
    } else if (fs::is_directory(st)) {
        // A directory with contents is refused, not emptied, because unmounting later deletes
        // everything in it.
        if (!fs::is_empty(mountDir, ec)) {
            DriveLog("mount point %s is not empty", mountDir.c_str());
            return DRIVE_ERR_MOUNT;
        }
        // A symbolic link cannot replace an existing directory, so the empty one has to go first.
        if (asLink) fs::remove(mountDir, ec);
    } else if (fs::exists(st)) {
        DriveLog("mount point %s is not a directory", mountDir.c_str());
        return DRIVE_ERR_MOUNT;
    }
    if (!asLink && !fs::is_directory(mountDir, ec) && ::mkdir(mountDir.c_str(), 0755) != 0) {
        DriveLog("cannot create mount point %s: %s", mountDir.c_str(), std::strerror(errno));
        return DRIVE_ERR_MOUNT;
    }
    return DRIVE_OK;
}

}  // namespace

// Makes the disc's files visible at mountDir and completes the Disc with label, file system, file
// sectors and default media type. It changes the Disc, so it must run before the disc is shared
// with readers.
int MountDisc(Disc& disc, const std::string& mountDir) {
    QuietCdio();
    if (disc.kind == DRIVE_DISC_TREE) {
        // A directory disc is linked, not copied; OpenTreeDisc has already assigned its sectors.
        int r = PrepareMountPoint(mountDir, true);
        if (r != DRIVE_OK) return r;
        std::error_code ec;
        fs::create_directory_symlink(disc.path, mountDir, ec);
        if (ec) {
            DriveLog("cannot link %s to %s: %s", mountDir.c_str(), disc.path.c_str(), ec.message().c_str());
            return DRIVE_ERR_MOUNT;
        }
        if (!disc.defaultMediaType) disc.defaultMediaType = MediaTypeOfTree(disc.path);
        return DRIVE_OK;
    }
    int r = PrepareMountPoint(mountDir, false);
    if (r != DRIVE_OK) return r;
    // The mount point is known to be empty here, so a name clash reported by create() comes from
    // the disc itself.
    Extractor x(disc, mountDir);
    bool found = false;
    if (disc.kind == DRIVE_DISC_IMAGE) {
        // UDF goes first: a disc with both file systems is extracted from UDF, and its ISO 9660
        // tree is not read.
        found = TryUdf(x);
        if (x.error == DRIVE_OK) {
            // With UDF present the ISO 9660 side only checks the image's length.
            if (!found) {
                found = TryIso(x, iso9660_open_ext(disc.path.c_str(), ISO_EXTENSION_ALL));
            } else if (iso9660_t* iso = iso9660_open(disc.path.c_str())) {
                iso9660_pvd_t pvd{};
                if (iso9660_ifs_read_pvd(iso, &pvd) && iso9660_get_pvd_space_size(&pvd) > 0 &&
                    static_cast<u32>(iso9660_get_pvd_space_size(&pvd)) > disc.sectors) {
                    x.fail(DRIVE_ERR_TRUNCATED, "the image is shorter than its volume");
                }
                iso9660_close(iso);
            }
        }
        if (x.error == DRIVE_OK && !found) x.fail(DRIVE_ERR_NOT_A_DISC, "no UDF or ISO 9660 file system");
        // Needs the extracted files in place, as it looks for directories under the mount point.
        if (x.error == DRIVE_OK && !disc.defaultMediaType) disc.defaultMediaType = MediaTypeOfTree(mountDir);
    } else if (disc.kind == DRIVE_DISC_CUE && !disc.tracks.empty()) {
        const CdTrack& first = disc.tracks.front();
        const Extent& e = disc.extents.front();
        // The data track's file system, when track 1 is data from the first
        // byte of its file on: its sector numbers are then the disc's.
        if (first.mode != 0 && first.toc.start == 0 && e.first == 0 && e.offset == 0 && e.source == 0) {
            // The result is ignored: when track 1 holds no readable file system the disc still
            // mounts, with an empty directory. The fuzzy open tolerates an image whose volume does
            // not start exactly where expected.
            TryIso(x, iso9660_open_fuzzy_ext(disc.sources.front().path.c_str(), ISO_EXTENSION_ALL, 32));
        }
        // The CD-TEXT title is a fallback, so it comes after TryIso has had its chance to set a
        // label.
        if (disc.volumeLabel.empty() && !disc.cdText.titles.empty()) disc.volumeLabel = disc.cdText.titles[0];
    }
    // Undoes a partial extraction. Without this the next insertion would find the mount point not
    // empty and be refused.
    if (x.error != DRIVE_OK) {
        RemoveContents(mountDir);
        disc.fileLba.clear();
        return x.error;
    }
    return DRIVE_OK;
}

// The two kinds must stay apart: RemoveContents on a linked directory disc would go through the
// link and delete the user's own files.
void UnmountDisc(const Disc& disc, const std::string& mountDir) {
    std::error_code ec;
    if (disc.kind == DRIVE_DISC_TREE) {
        // Removes the path only if it is still a link; an empty directory then takes its place as
        // the mount point.
        if (fs::is_symlink(fs::symlink_status(mountDir, ec))) fs::remove(mountDir, ec);
        ::mkdir(mountDir.c_str(), 0755);
        return;
    }
    RemoveContents(mountDir);
}

}  // namespace drive
