/*
 * Keeps the thumbnail tables and picture caches of five directories with two families each, all
 * behind the one handle hThumbDB. Initialization comes first, then the headers of a family are
 * loaded, and only then can its pictures be looked up, cached or copied. Loading reads the index
 * from the disc into a table; caching reads each picture's block into one buffer in table order,
 * so a position found in the table also locates the picture in the cache. For that reason a cache
 * has to be cleared before its table is unloaded.
 */
#include <cstdio>
#include <cstring>
#include <new>

#include "core/bdav/database/bdav_thumb_internal.h"
#include "os/os.h"
#include "util/byte_reader.h"
#include "util/log.h"

tagBDAV_THUMB_DB* hThumbDB = nullptr;

namespace {

constexpr u32 kIndexHeaderBytes = 44;
constexpr u32 kTableStart = 44;
constexpr unsigned short kNoThumbnail = 0xFFFF;
constexpr std::size_t kPathBytes = 64;

// Maps a family to its place in both handle arrays: directory 3 with mark gives 3 x 2 + 1 = 7. The
// arguments must have passed CheckCommon, which keeps the result at 9 or below, inside the 10
// slots.
unsigned Slot(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type) { return directory * 2u + type; }

// The tests every function with a directory and a type makes first.
int CheckCommon(const char* who, unsigned char directory, tagBDAV_THUMBNAIL_TYPE type) {
    // The handle is tested first because callers go straight on to hThumbDB's arrays once this
    // returns 0.
    if (!hThumbDB) {
        bdavthumbdbLog(who, __LINE__, "Thumbnail database has not been initialized");
        return -5;
    }
    if (directory >= kBdavThumbDirectories) {
        bdavthumbdbLog(who, __LINE__, "Invalid directory ID");
        return -2;
    }
    if (type != BDAV_THUMBNAIL_MENU && type != BDAV_THUMBNAIL_MARK) {
        bdavthumbdbLog(who, __LINE__, "Invalid thumbnail type");
        return -2;
    }
    return 0;
}

// ... and those with a thumbnail index and an output.
int CheckPicture(const char* who, unsigned char directory, tagBDAV_THUMBNAIL_TYPE type, unsigned short index,
                 const void* out) {
    if (const int rc = CheckCommon(who, directory, type); rc != 0) return rc;
    // 0xFFFF stands for no thumbnail, so it is refused before the table is searched for it.
    if (index == kNoThumbnail) {
        bdavthumbdbLog(who, __LINE__, "Invalid thumbnail index");
        return -2;
    }
    if (!out) {
        bdavthumbdbLog(who, __LINE__, "NULL pointer");
        return -2;
    }
    return 0;
}

// Widened before the addition: two full 16-bit counts give 131070, which a u16 could not hold.
u32 Count(const tagBDAV_THUMB_TABLE& t) { return u32{t.pictures_in_first_file} + t.pictures_in_second_file; }

// A linear search, since nothing requires the entries to be sorted by index. If an index occurs
// twice, the first entry wins. An empty table ends in -6 without its null entries being touched.
int SearchThumbnail(const tagBDAV_THUMB_TABLE& t, unsigned short index, u32& position) {
    const u32 count = Count(t);
    for (u32 k = 0; k < count && k < kNoThumbnail; ++k)
        if (t.entries[k].thumbnail_index == index) {
            position = k;
            return 0;
        }
    bdavthumbdbLog("bdavthumbdbSearchThumbnail", __LINE__, "Failed to find thumbnail");
    return -6;
}

int HeadersMissing(const char* who) {
    bdavthumbdbLog(who, __LINE__, "Thumbnail header has not been loaded");
    return -5;
}

// The search that the picture functions make, with their line on failure.
int Search(const char* who, const tagBDAV_THUMB_TABLE& t, unsigned short index, u32& position) {
    const int rc = SearchThumbnail(t, index, position);
    if (rc != 0) bdavthumbdbLog(who, __LINE__, "Failed to search for specified thumbnail");
    return rc;
}

// The precision in "%.0u" makes directory 0 print no digit at all, so it gives "BDAV" while
// directory 2 gives "BDAV2". The result is false when the text does not fit: snprintf returns the
// length without the terminator, so at most 63 characters pass.
bool Format(char (&out)[kPathBytes], const char* form, unsigned char directory, const char* stem) {
    const int n = std::snprintf(out, sizeof out, form, unsigned{directory}, stem);
    return n > 0 && static_cast<std::size_t>(n) < sizeof out;
}

// Opens the path when it exists; a failed existence test counts as absent.
bool OpenIfThere(const char* path, bool& exists, u32& file) {
    u32 flag = 0;
    exists = OS_FileExists(path, &flag) == 0 && flag != 0;
    return exists && OS_FileOpen(path, &file) == 0;
}

// Takes the slot by reference and nulls it, so that the family counts as not loaded and can be
// loaded again.
void FreeTable(tagBDAV_THUMB_TABLE*& t) {
    if (!t) return;
    OS_MemFree(t->entries);
    OS_MemFree(t);
    t = nullptr;
}

// The header and the table of an index, from the primary, else the copy.
int ReadIndex(const char* who, const u32* files, std::size_t open, tagBDAV_THUMB_TABLE& table) {
    u8 header[kIndexHeaderBytes];
    // The value `open` means that no file has given a header yet; the loop stops at the first file
    // that yields all 44 bytes.
    std::size_t from = open;
    for (std::size_t i = 0; i < open && from == open; ++i)
        if (bdavthumbdbRead(files[i], 0, header, kIndexHeaderBytes)) from = i;
    if (from == open) {
        bdavthumbdbLog(who, __LINE__, "Failed to read file");
        return -4;
    }
    // A wrong type or version is only logged; loading goes on, and the checks on the table decide
    // whether the content is accepted.
    if (std::memcmp(header, "TIDX", 4) != 0) bdavthumbdbLog(who, __LINE__, "Invalid type indicator");
    if (std::memcmp(header + 4, "0100", 4) != 0) bdavthumbdbLog(who, __LINE__, "Invalid version number");
    ByteReader in(header);
    // The last four of the 44 header bytes. Zero there means that no table is read, and the family
    // stays loaded but empty.
    in.skip(40);
    if (in.be32() == 0) return 0;
    // Each open file is tried from the first again, whichever one gave the header. If the
    // primary's table fails with -6 and the copy's with -4, the caller gets -4, the code of the
    // last attempt.
    int rc = -4;
    for (std::size_t i = 0; i < open && rc != 0; ++i)
        rc = bdavthumbdbLoadThumbTable(files[i], kTableStart, table);
    if (rc != 0) bdavthumbdbLog(who, __LINE__, "Failed to load thumbnail table");
    return rc;
}

// Opens the data files the family's pictures are in; false (logged) when
// one does not open.
bool OpenDataFiles(const char* who, unsigned char directory, tagBDAV_THUMBNAIL_TYPE type,
                   const tagBDAV_THUMB_TABLE& t, u32 (&files)[2], bool (&open)[2]) {
    const char* forms[2] = {"/mnt/cdrom/BDAV%.0u/%.4s.tdt1", "/mnt/cdrom/BDAV%.0u/%.4s.tdt2"};
    const u16 pictures[2] = {t.pictures_in_first_file, t.pictures_in_second_file};
    for (int i = 0; i < 2; ++i) {
        open[i] = false;
        // A file with no pictures is never opened, so a disc without it still works. Its handle
        // stays unset, and no entry refers to it.
        if (pictures[i] == 0) continue;
        char path[kPathBytes];
        if (!Format(path, forms[i], directory, bdavthumbdbStem(type)) || OS_FileOpen(path, &files[i]) != 0) {
            bdavthumbdbLog(who, __LINE__, "Could not open thumbnail data file");
            // The first file may already be open at this point. Its flag stays true, and the
            // caller closes it through CloseDataFiles.
            return false;
        }
        open[i] = true;
    }
    return true;
}

void CloseDataFiles(const u32 (&files)[2], const bool (&open)[2]) {
    for (int i = 0; i < 2; ++i)
        if (open[i]) (void)OS_FileClose(files[i]);
}

// Block 3 starts at 3 x 16384 = 49152 in its own data file.
u64 BlockOffset(const tagBDAV_THUMB_ENTRY& e) { return u64{e.block_number} * kBdavThumbBlockBytes; }

}  // namespace

void bdavthumbdbLog(const char* function, unsigned line, const char* message) {
    AppLog("%s, %u: %s\n", function, line, message);
}

const char* bdavthumbdbStem(tagBDAV_THUMBNAIL_TYPE type) {
    return type == BDAV_THUMBNAIL_MARK ? "mark" : "menu";
}

int BDAVThumbDBInitialize() {
    if (hThumbDB) {
        bdavthumbdbLog(__func__, __LINE__, "Thumbnail database has already been initialized");
        return -5;
    }
    void* memory = OS_MemAlloc(sizeof(tagBDAV_THUMB_DB));
    if (!memory) {
        bdavthumbdbLog(__func__, __LINE__, "Failed to create private data handle");
        return -3;
    }
    // The braces zero the whole handle, so every family starts with neither a table nor a cache.
    hThumbDB = new (memory) tagBDAV_THUMB_DB{};
    return 0;
}

int BDAVThumbDBUninitialize() {
    // The reset has to come before the handle is freed, because it reaches the tables and caches
    // through it. Its result is passed on: -5 when there was no database.
    const int rc = BDAVThumbDBReset();
    OS_MemFree(hThumbDB);
    hThumbDB = nullptr;
    return rc;
}

int BDAVThumbDBReset() {
    if (!hThumbDB) {
        bdavthumbdbLog(__func__, __LINE__, "Thumbnail database has not been initialized");
        return -5;
    }
    // The cache goes before the headers in each family, since BDAVThumbDBUnloadHeaders refuses
    // while a cache exists. The handle itself stays, so headers can be loaded again at once.
    for (unsigned char d = 0; d < kBdavThumbDirectories; ++d)
        for (tagBDAV_THUMBNAIL_TYPE t : {BDAV_THUMBNAIL_MENU, BDAV_THUMBNAIL_MARK}) {
            (void)BDAVThumbDBClearCache(d, t);
            (void)BDAVThumbDBUnloadHeaders(d, t);
        }
    return 0;
}

int BDAVThumbDBLoadHeaders(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type) {
    if (const int rc = CheckCommon(__func__, directory, type); rc != 0) return rc;
    tagBDAV_THUMB_TABLE*& slot = hThumbDB->headers[Slot(directory, type)];
    if (slot) {
        bdavthumbdbLog(__func__, __LINE__, "The specified thumbnail headers are already loaded");
        return -5;
    }
    auto* table = static_cast<tagBDAV_THUMB_TABLE*>(OS_MemAlloc(sizeof(tagBDAV_THUMB_TABLE)));
    if (!table) {
        bdavthumbdbLog(__func__, __LINE__, "Failed to allocate memory");
        return -3;
    }
    *table = {};
    // The slot holds the zeroed table before any file is read. Failure paths from here on must
    // free it through the slot, or the family would appear loaded.
    slot = table;
    char primary[kPathBytes], copy[kPathBytes];
    if (!Format(primary, "/mnt/cdrom/BDAV%.0u/%.4s.tidx", directory, bdavthumbdbStem(type)) ||
        !Format(copy, "/mnt/cdrom/BDAV%.0u/BACKUP/%.4s.tidx", directory, bdavthumbdbStem(type))) {
        FreeTable(slot);
        return -2;
    }
    // Open files are packed to the front: if only the copy opens, it lands in files[0] and `open`
    // is 1. ReadIndex relies on this, as does the closing loop.
    u32 files[2] = {};
    std::size_t open = 0;
    bool primaryThere = false, copyThere = false;
    if (OpenIfThere(primary, primaryThere, files[open])) ++open;
    if (OpenIfThere(copy, copyThere, files[open])) ++open;
    // Neither file: the family has no thumbnails.
    if (!primaryThere && !copyThere) return 0;
    int rc = 0;
    // Reached when at least one file exists but none opens. That is a failure, unlike a family
    // with no index files, which keeps its empty table and returns 0.
    if (open == 0) {
        bdavthumbdbLog(__func__, __LINE__, "Could not open thumbnail index file");
        rc = -4;
    } else {
        rc = ReadIndex(__func__, files, open, *table);
    }
    for (std::size_t i = 0; i < open; ++i) (void)OS_FileClose(files[i]);
    if (rc != 0) FreeTable(slot);
    return rc;
}

int BDAVThumbDBUnloadHeaders(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type) {
    if (const int rc = CheckCommon(__func__, directory, type); rc != 0) return rc;
    const unsigned s = Slot(directory, type);
    if (hThumbDB->caches[s]) {
        bdavthumbdbLog(__func__, __LINE__, "Thumbnail pictures are cached, must clear cache first");
        return -5;
    }
    // Header pointers given out by BDAVThumbDBGetHeader point into this table and end with it. A
    // family that was not loaded also returns 0.
    FreeTable(hThumbDB->headers[s]);
    return 0;
}

int BDAVThumbDBCachePictures(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type) {
    if (const int rc = CheckCommon(__func__, directory, type); rc != 0) return rc;
    const unsigned s = Slot(directory, type);
    const tagBDAV_THUMB_TABLE* t = hThumbDB->headers[s];
    if (!t) {
        bdavthumbdbLog(__func__, __LINE__, "The thumbnail headers have not been loaded");
        return -5;
    }
    if (hThumbDB->caches[s]) {
        bdavthumbdbLog(__func__, __LINE__, "The specified thumbnail pictures are already cached");
        return -5;
    }
    const u32 count = Count(*t);
    // An empty family succeeds without a cache, so its slot stays null.
    if (count == 0) return 0;
    // Each picture gets a full block, however small it is. The largest table, 131070 entries,
    // needs 2147450880 bytes, which still fits in 32 bits.
    auto* cache = static_cast<u8*>(OS_MemAlloc(count * kBdavThumbBlockBytes));
    if (!cache) {
        bdavthumbdbLog(__func__, __LINE__, "Failed to allocate memory");
        return -3;
    }
    u32 files[2] = {};
    bool open[2] = {};
    int rc = OpenDataFiles(__func__, directory, type, *t, files, open) ? 0 : -4;
    for (u32 k = 0; k < count && rc == 0; ++k) {
        const tagBDAV_THUMB_ENTRY& e = t->entries[k];
        rc = bdavthumbdbLoadTNBlock(files[e.header.in_first_file ? 0 : 1], BlockOffset(e),
                                    cache + std::size_t{k} * kBdavThumbBlockBytes);
        if (rc != 0) bdavthumbdbLog(__func__, __LINE__, "Failed to load thumbnail block");
    }
    // Runs after success and failure alike; the flags limit it to the files that were really
    // opened.
    CloseDataFiles(files, open);
    if (rc != 0) {
        OS_MemFree(cache);
        return rc;
    }
    // The cache is published only when every block has been read, so a non-null slot means that
    // the whole family is present.
    hThumbDB->caches[s] = cache;
    return 0;
}

int BDAVThumbDBClearCache(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type) {
    if (const int rc = CheckCommon(__func__, directory, type); rc != 0) return rc;
    u8*& cache = hThumbDB->caches[Slot(directory, type)];
    // Picture pointers obtained from BDAVThumbDBGetCachedPicture are no longer valid after this.
    OS_MemFree(cache);
    cache = nullptr;
    return 0;
}

int BDAVThumbDBGetHeader(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type, unsigned short index,
                         tagBDAV_THUMB_HEADER** header) {
    if (const int rc = CheckPicture(__func__, directory, type, index, header); rc != 0) return rc;
    const tagBDAV_THUMB_TABLE* t = hThumbDB->headers[Slot(directory, type)];
    if (!t) return HeadersMissing(__func__);
    u32 k = 0;
    if (const int rc = Search(__func__, *t, index, k); rc != 0) return rc;
    *header = &t->entries[k].header;
    return 0;
}

int BDAVThumbDBGetCachedPicture(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type, unsigned short index,
                                unsigned char** picture) {
    if (const int rc = CheckPicture(__func__, directory, type, index, picture); rc != 0) return rc;
    const unsigned s = Slot(directory, type);
    const tagBDAV_THUMB_TABLE* t = hThumbDB->headers[s];
    if (!t || !hThumbDB->caches[s]) {
        bdavthumbdbLog(__func__, __LINE__, "Thumbnail picture is not in the cache");
        return -5;
    }
    // The place in the cache follows from the position in the table, not from the thumbnail index:
    // index 200 found at position 3 lies at 3 x 16384 = 49152.
    u32 k = 0;
    if (const int rc = Search(__func__, *t, index, k); rc != 0) return rc;
    *picture = hThumbDB->caches[s] + std::size_t{k} * kBdavThumbBlockBytes;
    return 0;
}

// Reads the picture from the disc even if the family is cached, so the headers alone are enough.
int BDAVThumbDBCopyPicture(unsigned char directory, tagBDAV_THUMBNAIL_TYPE type, unsigned short index,
                           unsigned long size, unsigned char* buffer) {
    if (const int rc = CheckPicture(__func__, directory, type, index, buffer); rc != 0) return rc;
    const tagBDAV_THUMB_TABLE* t = hThumbDB->headers[Slot(directory, type)];
    if (!t) return HeadersMissing(__func__);
    u32 k = 0;
    if (const int rc = Search(__func__, *t, index, k); rc != 0) return rc;
    const tagBDAV_THUMB_ENTRY& e = t->entries[k];
    if (size < e.header.picture_size) {
        bdavthumbdbLog(__func__, __LINE__, "Buffer size is too small to hold picture");
        return -2;
    }
    // A shallow copy of the table with the other file's count set to 0, so that OpenDataFiles
    // opens just the file holding this picture. If that fails, nothing is left open and the
    // function can return at once. The copy shares the entries and must not free them.
    tagBDAV_THUMB_TABLE only = *t;
    (e.header.in_first_file ? only.pictures_in_second_file : only.pictures_in_first_file) = 0;
    u32 files[2] = {};
    bool open[2] = {};
    if (!OpenDataFiles(__func__, directory, type, only, files, open)) return -4;
    // The read goes through the handle's block because it always takes 16384 bytes, while the
    // caller's buffer need only hold the picture. The next copy overwrites that block.
    const int rc =
        bdavthumbdbLoadTNBlock(files[e.header.in_first_file ? 0 : 1], BlockOffset(e), hThumbDB->block);
    CloseDataFiles(files, open);
    if (rc != 0) {
        bdavthumbdbLog(__func__, __LINE__, "Failed to load thumbnail block");
        return rc;
    }
    // The loader has refused sizes above one block, so this stays inside the block. For a picture
    // of 5000 bytes, only 5000 bytes of the buffer are written.
    std::memcpy(buffer, hThumbDB->block, e.header.picture_size);
    return 0;
}
