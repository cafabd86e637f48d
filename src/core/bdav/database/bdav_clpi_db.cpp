/*
 * Keeps the clip information database: one handle, one fixed buffer and a list of entries that
 * live inside that buffer. Create comes first, then clips are loaded by directory and clip number,
 * and Reset or Delete drops them together. A load opens a primary file and its backup as a pair
 * and runs the segment loaders in file order, turning to the backup for a segment that the primary
 * cannot supply. Memory is handed out by moving a fill mark forward, so single blocks are never
 * given back; a clip that fails moves the mark back to where it stood.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "bdmv/bdmv_common/bdmv_common.h"
#include "core/bdav/database/bdav_clpi_internal.h"
#include "os/os.h"
#include "util/log.h"

// Shared with the clip interface, which looks up its entry here. Null means that no database
// exists.
tagBDAV_CLPI_DB* hClpiDB = nullptr;

namespace {

constexpr const char* kSource = "src/core/bdav/database/bdav_clpinfodb";
// The longest path, /mnt/cdrom/BDAV4/BACKUP/CLIPINF/99999.clpi, needs 42 characters and a
// terminator.
constexpr std::size_t kPathBytes = 64;
constexpr u32 kClipNumberMax = 99999;
constexpr u8 kDirectoryMax = 4;

void Line(const char* level, int line, const char* format, va_list args) {
    char text[256];
    // A message longer than 255 characters is cut, not overrun.
    std::vsnprintf(text, sizeof text, format, args);
    AppLog("*** %s - %s(line %d): %s", level, kSource, line, text);
}

int DbFailed(const char* what, int line) {
    bdavclpiError(line, "%s", what);
    return -5;
}

// Each segment in file order with its loader: ClipMark and
// MakersPrivateData are not read.
int LoadNothing(std::span<const u8>, u32, tagBDAV_CLPI_DB_ENTRY* entry) { return bdavclpiCheckEntry(entry); }
// The index is also the index into the start addresses of the header, so the two orders must
// match. Sequence info has to stay ahead of CPI, whose TU map reads the ATC sequence count from
// the entry.
constexpr BdavClpiSegmentLoader kLoaders[kBdavClpiSegments] = {
    bdavclpiLoadClipInfo, bdavclpiLoadSequenceInfo, bdavclpiLoadProgramInfo, bdavclpiLoadCPI, LoadNothing,
    LoadNothing};

bool Path(char (&out)[kPathBytes], bool copy, u8 directory, u32 clip) {
    const char* form =
        copy ? "/mnt/cdrom/BDAV%.0u/BACKUP/CLIPINF/%.5u.clpi" : "/mnt/cdrom/BDAV%.0u/CLIPINF/%.5u.clpi";
    // A precision of zero prints nothing for the value 0, so directory 0 and clip 7 give
    // /mnt/cdrom/BDAV/CLIPINF/00007.clpi, while directory 3 gives BDAV3.
    const int n = std::snprintf(out, sizeof out, form, unsigned{directory}, clip);
    // snprintf returns the length it wanted to write, so a result of the buffer size or more means
    // a cut path.
    return n > 0 && static_cast<std::size_t>(n) < sizeof out;
}

// Runs every segment on the primary and, when it fails there, on the copy
// at the copy's own start addresses.
int ReadSegments(BdmvFilePair& files, const char* copyPath, tagBDAV_CLPI_DB_ENTRY* entry) {
    BdavClpiStarts primary{};
    const DbResult header = bdmvRunHeaderStep(files, {}, [&](std::span<const u8> file, BdmvCopy) {
        return bdavclpiReadHeader(file, primary, true) ? DbResult::Ok : DbResult::Io;
    });
    if (header != DbResult::Ok) {
        bdavclpiError(__LINE__, "Failed to load main clpi data!\n");
        return -4;
    }
    // Limits the message about an unopened copy to one per clip, however many segments fail.
    bool copyOpenLogged = false;
    for (std::size_t k = 0; k < kBdavClpiSegments; ++k) {
        int rc = 0;
        // A rejected primary is not parsed at all; the segment goes straight to the copy.
        const bool rejected = files.mainRejected();
        if (!rejected) rc = kLoaders[k](files.main(), primary[k], entry);
        if (rejected || rc != 0) {
            // When the pair has only one usable file, a second attempt would read the same bytes
            // again, so the first result stands.
            if (!files.twinIsMain() && (rejected || files.twinReady())) {
                BdavClpiStarts own{};
                rc = bdavclpiReadHeader(files.twin(), own, false) ? kLoaders[k](files.twin(), own[k], entry)
                                                                  : -4;
            } else if (!files.twinIsMain() && !copyOpenLogged) {
                copyOpenLogged = true;
                bdavclpiError(__LINE__, "Failed to open the specified clip information file (%s)\n",
                              copyPath);
            }
        }
        // The first segment that neither file supplies ends the load. What earlier segments stored
        // is dropped by the caller.
        if (rc != 0) {
            bdavclpiError(__LINE__, "Failed to load clpi data (segment %d)!\n", static_cast<int>(k));
            return rc;
        }
    }
    return 0;
}

int LoadClip(u8 directory, u32 clip, BdmvFilePair& files, const char* primaryPath, const char* copyPath) {
    tagBDAV_CLPI_DB* db = hClpiDB;
    if (!db) return DbFailed("Clip information database doesn't exist!\n", __LINE__);
    if (db->count >= kBdavClpiMaxClips) {
        bdavclpiError(__LINE__, "Clip information database is full!\n");
        return -6;
    }
    // A clip that is already present counts as loaded, and its files are not opened again.
    for (u32 i = 0; i < db->count; ++i)
        if (db->entries[i]->clip_number == clip && db->entries[i]->directory_number == directory) return 0;

    // Taken before the entry is allocated, so that going back to this mark releases the entry as
    // well as the tables its segments allocated.
    const std::size_t fill = db->fill;
    auto* entry = static_cast<tagBDAV_CLPI_DB_ENTRY*>(bdavclpiAllocMemory(sizeof(tagBDAV_CLPI_DB_ENTRY)));
    if (!entry) {
        bdavclpiError(__LINE__, "Failed to create a new clip information database entry!\n");
        return -3;
    }
    // The slot lies at index count, outside the range that lookups walk, until the count is raised
    // after a complete load.
    db->entries[db->count] = entry;
    entry->clip_number = clip;
    entry->directory_number = directory;

    int rc = 0;
    if (!files.open(BdmvTwinOpen::Lazy)) {
        bdavclpiError(__LINE__, "Failed to open the specified clip information file (%s)\n", primaryPath);
        bdavclpiError(__LINE__, "Failed to open the specified clip information file (%s)\n", copyPath);
        rc = -4;
    } else {
        if (files.twinIsMain())
            bdavclpiError(__LINE__, "Failed to open the specified clip information file (%s)\n", primaryPath);
        rc = ReadSegments(files, copyPath, entry);
        // A failed close is only reported; the data has been read by then and the result code
        // stays unchanged.
        if (files.twinCloseFailed()) bdavclpiWarning(__LINE__, "Failed to close the backup clpi file!\n");
        if (files.mainCloseFailed()) bdavclpiWarning(__LINE__, "Failed to close the primary clpi file!\n");
    }
    if (rc != 0) {
        // A clip that failed holds no space: a disc whose clips keep failing
        // would otherwise fill the buffer before the next reset.
        db->entries[db->count] = nullptr;
        db->fill = fill;
        return rc;
    }
    ++db->count;
    return 0;
}

// The arguments that name files: a directory beyond BDAV4 or a clip number
// of more than five digits would open a file no directory lists.
int CheckNames(u8 directory, u32 clip) {
    if (directory > kDirectoryMax) {
        bdavclpiError(__LINE__, "Invalid BDAV directory number (%u)!\n", unsigned{directory});
        return -2;
    }
    if (clip > kClipNumberMax) {
        bdavclpiError(__LINE__, "Invalid clip number (%u)!\n", clip);
        return -6;
    }
    return 0;
}

}  // namespace

void bdavclpiError(int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Line("ERROR", line, format, args);
    va_end(args);
}

void bdavclpiWarning(int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Line("WARNING", line, format, args);
    va_end(args);
}

void* bdavclpiAllocMemory(std::size_t n) {
    tagBDAV_CLPI_DB* db = hClpiDB;
    if (!db) {
        bdavclpiError(__LINE__, "Clip information database doesn't exist!\n");
        return nullptr;
    }
    // Rounds the mark up to the alignment, which must be a power of two for the mask to work. With
    // an alignment of 8, a mark of 13 becomes (13 + 7) & ~7 = 16.
    const std::size_t at = (db->fill + kBdavClpiAlign - 1) & ~(kBdavClpiAlign - 1);
    // The first test keeps the unsigned subtraction in the second from wrapping. A block that
    // would exactly use up the rest is refused too.
    if (at >= kBdavClpiBufferBytes || n >= kBdavClpiBufferBytes - at) {
        bdavclpiError(__LINE__, "Clip information database memory buffer is full!\n");
        return nullptr;
    }
    u8* block = db->buffer + at;
    // Memory behind a moved-back mark still holds old data, and the loaders rely on new entries
    // and tables starting at zero.
    std::memset(block, 0, n);
    db->fill = at + n;
    return block;
}

int BDAVClpiDBManagerCreate() {
    if (hClpiDB) {
        bdavclpiError(__LINE__, "Clip information database already exists!\n");
        return -6;
    }
    void* memory = OS_MemAlloc(sizeof(tagBDAV_CLPI_DB));
    if (!memory) {
        bdavclpiError(__LINE__, "Failed to allocate the clip information database handle!\n");
        return -3;
    }
    auto* db = new (memory) tagBDAV_CLPI_DB{};
    db->buffer = static_cast<u8*>(OS_MemAlloc(static_cast<u32>(kBdavClpiBufferBytes)));
    if (!db->buffer) {
        bdavclpiError(__LINE__, "Failed to allocate clip information database memory buffer!\n");
        OS_MemFree(db);
        return -3;
    }
    // The handle is published only when both allocations have succeeded, so other code never sees
    // a database without a buffer.
    hClpiDB = db;
    return 0;
}

// Keeps the buffer and only moves the marks back. Pointers obtained from loaded clips must not be
// used afterwards, because the next load writes over that memory.
int BDAVClpiDBManagerReset() {
    tagBDAV_CLPI_DB* db = hClpiDB;
    if (!db) return DbFailed("Clip information database doesn't exist!\n", __LINE__);
    db->fill = 0;
    db->count = 0;
    db->entries.fill(nullptr);
    return 0;
}

// Without a database this returns the -5 that the reset gives and frees nothing.
int BDAVClpiDBManagerDelete() {
    const int rc = BDAVClpiDBManagerReset();
    if (tagBDAV_CLPI_DB* db = hClpiDB) {
        OS_MemFree(db->buffer);
        OS_MemFree(db);
        hClpiDB = nullptr;
    }
    return rc;
}

int BDAVClpiDBManagerLoadClip(unsigned char directory, unsigned int clip) {
    if (!hClpiDB) return DbFailed("Clip information database doesn't exist!\n", __LINE__);
    if (const int rc = CheckNames(directory, clip); rc != 0) return rc;
    char primary[kPathBytes], copy[kPathBytes];
    if (!Path(primary, false, directory, clip) || !Path(copy, true, directory, clip)) return -6;
    BdmvFilePair files(primary, copy);
    return LoadClip(directory, clip, files, primary, copy);
}

int BDAVClpiDBManagerLoadClipFromBytes(unsigned char directory, unsigned int clip,
                                       std::optional<std::span<const u8>> primary,
                                       std::optional<std::span<const u8>> copy) {
    if (!hClpiDB) return DbFailed("Clip information database doesn't exist!\n", __LINE__);
    if (const int rc = CheckNames(directory, clip); rc != 0) return rc;
    BdmvFilePair files = BdmvFilePair::fromBytes(primary, copy);
    // The bracketed names stand in for paths in the log messages; the rest of the load is the same
    // as from disc.
    return LoadClip(directory, clip, files, "(primary)", "(copy)");
}
