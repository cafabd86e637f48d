/*
 * Loads the info.bdav file of each recorded-disc directory on request and hands out pointers to
 * the parsed records. State hangs off the one handle hInfoDB: BDAVInfoDBInitialize creates it and
 * counts the directories, BDAVInfoDBLoad fills a directory's three records, the getters lend them
 * out and BDAVInfoDBUnload frees them. A segment that fails on the primary file is tried again on
 * the backup copy. The getters' pointers belong to the database and end with an unload, reset or
 * uninitialize. Calls return 0 or a negative code.
 */
#include "core/bdav/database/bdav_infodb.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "bdmv/bdmv_common/bdmv_common.h"
#include "os/os.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

constexpr u8 kDirectoriesMax = 5;
constexpr u32 kUiAppInfoStart = 40;
constexpr u8 kAscii = 0x10;
constexpr std::size_t kPathBytes = 64;

// The three arrays run in parallel, indexed by directory number, and only the first
// number_of_directories slots are in use. A null slot means not loaded, which both the load and
// the getters test.
struct tagBDAV_INFO_DB {
    u8 number_of_directories;
    std::array<tagBDAV_INFO_UIAPP*, kDirectoriesMax> ui_app_info;
    std::array<tagBDAV_INFO_PLAYLIST_TABLE*, kDirectoriesMax> playlist_table;
    std::array<tagBDAV_MAKERS_PRIVATE_DATA*, kDirectoriesMax> makers_private_data;
};

tagBDAV_INFO_DB* hInfoDB = nullptr;

// Hands the code back so that a caller can log and return in one statement. Warnings pass 0 and
// ignore the result.
int Log(const char* who, unsigned line, const char* what, int code) {
    AppLog("%s, %u: %s\n", who, line, what);
    return code;
}

bool Format(char (&out)[kPathBytes], const char* form, unsigned directory) {
    const int n = std::snprintf(out, sizeof out, form, directory);
    // snprintf returns the length it wanted to write, so a result of 64 or more means the path was
    // cut. The longest path used here, the backup file of directory 4, has 33 characters.
    return n > 0 && static_cast<std::size_t>(n) < sizeof out;
}

int CountDirectories(u8& count) {
    count = 0;
    for (unsigned n = 0; n < kDirectoriesMax; ++n) {
        char path[kPathBytes];
        u32 exists = 0;
        // A precision of 0 prints nothing for the value 0, so the directories are BDAV, BDAV1,
        // BDAV2 and so on up to BDAV4.
        if (!Format(path, "/mnt/cdrom/BDAV%.0u", n) || OS_FileExists(path, &exists) != 0) return -4;
        // The first gap ends the count: with BDAV, BDAV1 and BDAV3 present the result is 2, and
        // directory 3 cannot be loaded.
        if (!exists) return 0;
        ++count;
    }
    return 0;
}

int LoadUIAppInfo(std::span<const u8> file, tagBDAV_INFO_UIAPP& out) {
    constexpr const char* kWho = "bdavinfodbLoadUIAppInfo";
    ByteReader in(file);
    // This segment has a fixed place, unlike the other two, whose addresses come from the header.
    if (!in.seek(kUiAppInfoStart)) return Log(kWho, __LINE__, "Failed to seek in file", -4);
    in.skip(6);
    const u8 charset = in.be8();
    const u8 flags = in.be8();
    const auto pin = in.bytes(4);
    if (!in.ok()) return Log(kWho, __LINE__, "Failed to read file", -4);
    if (charset != kAscii) Log(kWho, __LINE__, "Character set is not ASCII", 0);
    const auto resume = in.bytes(kBdavPlaylistNameBytes);
    const u16 thumbnail = in.be16();
    const u8 length = in.be8();
    // The name field is read at its full 255 bytes whatever the length byte says, so a file that
    // ends inside it fails even when the name itself is short.
    const auto name = in.bytes(255);
    if (!in.ok()) return Log(kWho, __LINE__, "Failed to read file", -4);
    tagBDAV_INFO_UIAPP record{};
    // A flags byte of 0x02 means protected with no valid resume playlist; 0x03 sets both.
    record.is_protected = (flags >> 1) & 1;
    record.resume_valid = flags & 1;
    std::copy(pin.begin(), pin.end(), record.PIN);
    std::copy(resume.begin(), resume.end(), record.resume_playlist);
    record.menu_thumbnail_index = thumbnail;
    // The length is a byte, at most 255, so the copy stays within the bytes read and the
    // terminator lands at index 255 at the latest.
    std::copy(name.begin(), name.begin() + length, record.name);
    record.name[length] = '\0';
    // Stored only once complete, so a failed primary leaves the record untouched for the retry on
    // the copy.
    out = record;
    return 0;
}

// Relies on number_of_playlists matching the size of file_names, and on slots without a name being
// null. Clearing file_names makes a second call harmless.
void FreeNames(tagBDAV_INFO_PLAYLIST_TABLE& t) {
    if (!t.file_names) return;
    for (u16 i = 0; i < t.number_of_playlists; ++i) OS_MemFree(t.file_names[i]);
    OS_MemFree(t.file_names);
    t.file_names = nullptr;
}

int LoadPlaylistTable(std::span<const u8> file, u32 start, tagBDAV_INFO_PLAYLIST_TABLE& out) {
    constexpr const char* kWho = "bdavinfodbLoadPlaylistTable";
    ByteReader in(file);
    if (!in.seek(start)) return Log(kWho, __LINE__, "Failed to seek in file", -4);
    in.skip(4);
    const u16 count = in.be16();
    if (!in.ok()) return Log(kWho, __LINE__, "Failed to read file", -4);
    if (count > kBdavPlaylistsMax) return Log(kWho, __LINE__, "Invalid number of playlists", -6);
    // Refuses a count the file cannot hold before anything is allocated. It also guarantees that
    // the reads in the loop below succeed, which is why they are not checked one by one.
    if (in.left() / kBdavPlaylistNameBytes < count) return Log(kWho, __LINE__, "Failed to read file", -4);
    tagBDAV_INFO_PLAYLIST_TABLE t{};
    t.number_of_playlists = count;
    // An empty table is a success with file_names left null.
    if (count == 0) {
        out = t;
        return 0;
    }
    t.file_names = static_cast<char**>(OS_MemAlloc(count * sizeof(char*)));
    if (!t.file_names) return Log(kWho, __LINE__, "Failed to allocate memory for filenames", -3);
    // A failure partway through the loop frees every slot, so those not reached yet must hold null
    // rather than leftover memory.
    std::fill_n(t.file_names, count, nullptr);
    for (u16 i = 0; i < count; ++i) {
        t.file_names[i] = static_cast<char*>(OS_MemAlloc(kBdavPlaylistNameBytes));
        if (!t.file_names[i]) {
            FreeNames(t);
            return Log(kWho, __LINE__, "Failed to allocate memory for filenames", -3);
        }
        const auto name = in.bytes(kBdavPlaylistNameBytes);
        // Names are copied at their fixed width with no terminator added, so a reader must bound
        // them by kBdavPlaylistNameBytes.
        std::copy(name.begin(), name.end(), t.file_names[i]);
    }
    out = t;
    return 0;
}

// Runs one segment on the primary, then on the copy when there is one.
template <class Step>
int Retried(BdmvFilePair& files, Step&& step) {
    int rc = step(files.main());
    // The copy's result replaces the primary's: -6 followed by 0 gives 0, and -6 followed by -4
    // gives -4. A step can run twice, so it has to cope with what its first run left behind.
    if (rc != 0 && files.twinReady()) rc = step(files.twin());
    return rc;
}

// Run before a slot is indexed: it covers a missing handle (-5) and a number beyond the counted
// directories (-2).
int CheckDirectory(const char* who, unsigned char directory) {
    if (!hInfoDB) return Log(who, __LINE__, "Info database has not been initialized", -5);
    if (directory >= hInfoDB->number_of_directories) return Log(who, __LINE__, "Invalid directory ID", -2);
    return 0;
}

// Lends the database's own record, not a copy. An unloaded directory is reported before a null
// output pointer.
template <class T>
int Give(const char* who, T* record, T** out) {
    if (!record) return Log(who, __LINE__, "The specified directory has not been loaded", -5);
    if (!out) return Log(who, __LINE__, "NULL pointer", -2);
    *out = record;
    return 0;
}

// The start addresses of the playlist table and the makers private data in
// a file's header; a segment retried on the copy seeks the copy at its own.
struct Starts {
    u32 playlistTable = 0, makers = 0;
    bool ok = false;
};
Starts ReadStarts(std::span<const u8> file) {
    ByteReader in(file);
    // The addresses follow the two 4-byte identifiers, at offsets 8 and 12. They mean something
    // only when ok is set.
    in.skip(8);
    Starts s;
    s.playlistTable = in.be32();
    s.makers = in.be32();
    s.ok = in.ok();
    return s;
}

int ReadDirectory(unsigned char d, BdmvFilePair& files) {
    constexpr const char* kWho = "BDAVInfoDBLoad";
    if (!files.open(BdmvTwinOpen::Eager)) return Log(kWho, __LINE__, "Could not open info.bdav file", -4);
    const int header = Retried(files, [&](std::span<const u8> file) {
        // Besides the addresses, this proves that the file has at least 16 bytes, which the two
        // comparisons below need. A wrong type or version only logs.
        if (!ReadStarts(file).ok) return -4;
        if (std::memcmp(file.data(), "BDAV", 4) != 0) Log(kWho, __LINE__, "Invalid type indicator", 0);
        if (std::memcmp(file.data() + 4, "0100", 4) != 0) Log(kWho, __LINE__, "Invalid version number", 0);
        return 0;
    });
    if (header != 0) return Log(kWho, __LINE__, "Failed to read file", -4);
    if (const int rc =
            Retried(files, [&](std::span<const u8> f) { return LoadUIAppInfo(f, *hInfoDB->ui_app_info[d]); });
        rc != 0)
        return Log(kWho, __LINE__, "Failed to load UIAppInfo", rc);
    if (const int rc = Retried(
            files,
            [&](std::span<const u8> f) {
                // Read again from whichever file is being tried, since the two may place the table
                // differently.
                const Starts at = ReadStarts(f);
                return at.ok ? LoadPlaylistTable(f, at.playlistTable, *hInfoDB->playlist_table[d]) : -4;
            });
        rc != 0)
        return Log(kWho, __LINE__, "Failed to load PlaylistTable", rc);
    // Whether there is makers private data is the word of the file whose
    // header was read; a copy that says it has none has none.
    const Starts mainAt = ReadStarts(files.main());
    // The header step succeeded, so if the primary's header is unreadable the copy's was read. An
    // address of 0 means no such data, and the record stays cleared.
    if ((mainAt.ok ? mainAt : ReadStarts(files.twin())).makers == 0) return 0;
    // Empties the record on each run, so that a retry on the copy does not build on the primary's
    // attempt.
    const auto makers = [&](std::span<const u8> f) {
        const Starts at = ReadStarts(f);
        *hInfoDB->makers_private_data[d] = {};
        if (!at.ok) return -4;
        return at.makers == 0 ? 0 : BDAVLoadMakersPrivateData(f, at.makers, hInfoDB->makers_private_data[d]);
    };
    if (const int rc = Retried(files, makers); rc != 0)
        return Log(kWho, __LINE__, "Failed to load MakersPrivateData", rc);
    return 0;
}

}  // namespace

int BDAVInfoDBInitialize() {
    if (hInfoDB) return Log(__func__, __LINE__, "Info database has already been initialized", -5);
    void* memory = OS_MemAlloc(sizeof(tagBDAV_INFO_DB));
    if (!memory) return Log(__func__, __LINE__, "Failed to create private data handle", -3);
    // Built in place with all slots null, which is how the other functions recognise directories
    // that are not loaded. The memory came from OS_MemAlloc, so it goes back through OS_MemFree,
    // not delete.
    hInfoDB = new (memory) tagBDAV_INFO_DB{};
    // The directories are counted once, here; a reset unloads them but does not count again.
    if (const int rc = CountDirectories(hInfoDB->number_of_directories); rc != 0) {
        Log(__func__, __LINE__, "Failed to count the number of directories", rc);
        (void)BDAVInfoDBUninitialize();
        return rc;
    }
    return 0;
}

// Unloads the directories before freeing the handle, because their records can be reached only
// through it.
int BDAVInfoDBUninitialize() {
    if (!hInfoDB) return Log(__func__, __LINE__, "Info database has not been initialized", -5);
    (void)BDAVInfoDBReset();
    OS_MemFree(hInfoDB);
    hInfoDB = nullptr;
    return 0;
}

// Leaves the handle and the directory count in place, so directories can be loaded again straight
// away.
int BDAVInfoDBReset() {
    if (!hInfoDB) return Log(__func__, __LINE__, "Info database has not been initialized", -5);
    for (u8 d = 0; d < hInfoDB->number_of_directories; ++d) (void)BDAVInfoDBUnload(d);
    return 0;
}

// Also serves as the clean-up for a failed load. Slots go back to null, so the directory can be
// loaded again.
int BDAVInfoDBUnload(unsigned char d) {
    if (const int rc = CheckDirectory(__func__, d); rc != 0) return rc;
    OS_MemFree(hInfoDB->ui_app_info[d]);
    hInfoDB->ui_app_info[d] = nullptr;
    // The names hang off the table, so they must go before the table itself. The makers data below
    // follows the same order, while the UI record keeps its strings inline and needs a single
    // free.
    if (tagBDAV_INFO_PLAYLIST_TABLE* t = hInfoDB->playlist_table[d]) {
        FreeNames(*t);
        OS_MemFree(t);
        hInfoDB->playlist_table[d] = nullptr;
    }
    if (tagBDAV_MAKERS_PRIVATE_DATA* m = hInfoDB->makers_private_data[d]) {
        (void)BDAVUnloadMakersPrivateData(m);
        OS_MemFree(m);
        hInfoDB->makers_private_data[d] = nullptr;
    }
    return 0;
}

int BDAVInfoDBLoad(unsigned char d) {
    if (const int rc = CheckDirectory(__func__, d); rc != 0) return rc;
    // A loaded directory is not refreshed; it has to be unloaded first, which ends the pointers
    // already lent out.
    if (hInfoDB->ui_app_info[d] || hInfoDB->playlist_table[d] || hInfoDB->makers_private_data[d])
        return Log(__func__, __LINE__, "The specified directory is already loaded", -5);
    hInfoDB->ui_app_info[d] = static_cast<tagBDAV_INFO_UIAPP*>(OS_MemAlloc(sizeof(tagBDAV_INFO_UIAPP)));
    hInfoDB->playlist_table[d] =
        static_cast<tagBDAV_INFO_PLAYLIST_TABLE*>(OS_MemAlloc(sizeof(tagBDAV_INFO_PLAYLIST_TABLE)));
    hInfoDB->makers_private_data[d] =
        static_cast<tagBDAV_MAKERS_PRIVATE_DATA*>(OS_MemAlloc(sizeof(tagBDAV_MAKERS_PRIVATE_DATA)));
    if (!hInfoDB->ui_app_info[d] || !hInfoDB->playlist_table[d] || !hInfoDB->makers_private_data[d]) {
        (void)BDAVInfoDBUnload(d);
        return Log(__func__, __LINE__, "Failed to allocate memory", -3);
    }
    *hInfoDB->ui_app_info[d] = {};
    *hInfoDB->playlist_table[d] = {};
    *hInfoDB->makers_private_data[d] = {};
    char primary[kPathBytes], copy[kPathBytes];
    if (!Format(primary, "/mnt/cdrom/BDAV%.0u/info.bdav", d) ||
        !Format(copy, "/mnt/cdrom/BDAV%.0u/BACKUP/info.bdav", d))
        return -2;
    BdmvFilePair files(primary, copy);
    const int rc = ReadDirectory(d, files);
    // Drops what was read before the failure, so the getters answer -5 rather than lend half a
    // directory, and a later load is not refused as already loaded.
    if (rc != 0) (void)BDAVInfoDBUnload(d);
    return rc;
}

// The count can be 0 when the disc has no BDAV directory, and that is still a success.
int BDAVInfoDBGetNumberOfBDAV(unsigned char* count) {
    if (!hInfoDB) return Log(__func__, __LINE__, "Info database has not been initialized", -5);
    if (!count) return Log(__func__, __LINE__, "NULL pointer", -2);
    *count = hInfoDB->number_of_directories;
    return 0;
}

int BDAVInfoDBGetUIAppInfo(unsigned char d, tagBDAV_INFO_UIAPP** out) {
    if (const int rc = CheckDirectory(__func__, d); rc != 0) return rc;
    return Give(__func__, hInfoDB->ui_app_info[d], out);
}

int BDAVInfoDBGetPlaylistTable(unsigned char d, tagBDAV_INFO_PLAYLIST_TABLE** out) {
    if (const int rc = CheckDirectory(__func__, d); rc != 0) return rc;
    return Give(__func__, hInfoDB->playlist_table[d], out);
}

// A loaded directory without makers private data still gives 0 and a cleared record, so success
// alone does not mean there is any data.
int BDAVInfoDBGetMakersPrivateData(unsigned char d, tagBDAV_MAKERS_PRIVATE_DATA** out) {
    if (const int rc = CheckDirectory(__func__, d); rc != 0) return rc;
    return Give(__func__, hInfoDB->makers_private_data[d], out);
}
