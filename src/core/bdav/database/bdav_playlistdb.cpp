/*
 * Keeps the loaded playlists in a doubly linked list and hands out each record's address as its
 * handle. A load checks the name, links a fresh record, then fills it from the file segment by
 * segment; a failure unlinks and frees it again. The getters return pointers into the record, so
 * these last only until its final reference is unloaded. Initialisation must come first, and since
 * all calls share the one list without a lock, callers must not run them at the same time.
 */
#include <cstdio>
#include <cstring>
#include <new>

#include "bdmv/bdmv_common/bdmv_common.h"
#include "core/bdav/database/bdav_playlist_internal.h"
#include "os/os.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

constexpr std::size_t kNameBytes = 10;
constexpr std::size_t kPathBytes = 64;
// UIAppInfo has a fixed place, whereas the other segments are found through the starts in the
// header.
constexpr u32 kUiAppInfoStart = 40;

// The head of the list of loaded playlists, newest first.
tagBDAV_PLS_RECORD** hPlaylistDB = nullptr;

int NotInitialized(const char* who) {
    return bdavplaylistdbLog(who, __LINE__, "Playlist database has not been initialized", -5);
}

// Only five digits and ".rpls" or ".vpls" name a playlist file: a name from
// the disc such as "../../xxxx" would open files outside the directory.
bool ValidName(const char* name) {
    // Reads 10 characters without looking for a terminator, so the caller must have made sure that
    // they exist.
    for (std::size_t i = 0; i < 5; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return std::memcmp(name + 5, ".rpls", 5) == 0 || std::memcmp(name + 5, ".vpls", 5) == 0;
}

struct Starts {
    u32 playlist = 0, marks = 0, makers = 0;
    bool ok = false;
};
// The three starts lie at bytes 8, 12 and 16, so the header needs 20 bytes.
Starts ReadStarts(std::span<const u8> file) {
    ByteReader in(file);
    in.skip(8);
    Starts s;
    s.playlist = in.be32();
    s.marks = in.be32();
    s.makers = in.be32();
    s.ok = in.ok();
    return s;
}

// A step on the file and, when it fails, once more on a second reading of
// the same file (playlists have no copy).
template <class Step>
int Retried(BdmvFilePair& files, Step&& step) {
    // The step may run twice, so it must not depend on what a failed first run left behind. The
    // second result replaces the first.
    int rc = step(files.main());
    if (rc != 0 && files.twinReady()) rc = step(files.twin());
    return rc;
}

int ReadPlaylist(BdmvFilePair& files, bool isVirtual, tagBDAV_PLS_RECORD& r) {
    constexpr const char* kWho = "BDAVPlaylistDBLoad";
    if (!files.open(BdmvTwinOpen::Lazy))
        return bdavplaylistdbLog(kWho, __LINE__, "Could not open playlist file", -4);
    const int header = Retried(files, [&](std::span<const u8> f) { return ReadStarts(f).ok ? 0 : -4; });
    if (header != 0) return bdavplaylistdbLog(kWho, __LINE__, "Failed to read file", -4);
    // The header step succeeded on one of the two readings; the size tells which one has the 20
    // bytes compared and parsed below.
    const std::span<const u8> head = files.main().size() >= 20 ? files.main() : files.twin();
    // A wrong type or version is only logged, and loading goes on.
    if (std::memcmp(head.data(), "PLST", 4) != 0)
        bdavplaylistdbLog(kWho, __LINE__, "Invalid type indicator", 0);
    if (std::memcmp(head.data() + 4, "0100", 4) != 0 && std::memcmp(head.data() + 4, "0110", 4) != 0)
        bdavplaylistdbLog(kWho, __LINE__, "Invalid version number", 0);
    const Starts at = ReadStarts(head);
    if (const int rc = Retried(
            files, [&](auto f) { return bdavplaylistdbLoadUIAppInfo(f, kUiAppInfoStart, r.ui_app_info); });
        rc != 0)
        return bdavplaylistdbLog(kWho, __LINE__, "Failed to load UIAppInfo", rc);
    if (const int rc = Retried(
            files, [&](auto f) { return bdavplaylistdbLoadPlayList(f, at.playlist, isVirtual, r.playlist); });
        rc != 0)
        return bdavplaylistdbLog(kWho, __LINE__, "Failed to load PlayList", rc);
    if (const int rc =
            Retried(files, [&](auto f) { return bdavplaylistdbLoadPlayListMarkTable(f, at.marks, r.marks); });
        rc != 0)
        return bdavplaylistdbLog(kWho, __LINE__, "Failed to load PlayList Mark table", rc);
    // A start of 0 means that the playlist has no such segment, and the record keeps its empty
    // one.
    if (at.makers != 0)
        if (const int rc = Retried(files,
                                   [&](auto f) {
                                       // The loader expects a cleared record, and a failed first
                                       // try can leave its count and lengths behind.
                                       r.makers_private_data = {};
                                       return BDAVLoadMakersPrivateData(f, at.makers, &r.makers_private_data);
                                   });
            rc != 0)
            return bdavplaylistdbLog(kWho, __LINE__, "Failed to load MakersPrivateData", rc);
    return 0;
}

// Releases the segments' memory, then unlinks the record, moving the list head when it was the
// newest. The record must already be in the list.
void Free(tagBDAV_PLS_RECORD* r) {
    (void)BDAVUnloadMakersPrivateData(&r->makers_private_data);
    OS_MemFree(r->marks.marks);
    bdavplaylistdbFreePlayList(r->playlist);
    if (r->previous) r->previous->next = r->next;
    if (r->next) r->next->previous = r->previous;
    if (*hPlaylistDB == r) *hPlaylistDB = r->next;
    OS_MemFree(r);
}

// Shared by the four getters: the member pointer picks the part of the record whose address is
// returned. Nothing is copied and no reference is added.
template <class T>
int Give(const char* who, void* handle, T tagBDAV_PLS_RECORD::*field, T** out) {
    if (!hPlaylistDB) return NotInitialized(who);
    if (!handle || !out) return bdavplaylistdbLog(who, __LINE__, "NULL pointer", -2);
    *out = &(static_cast<tagBDAV_PLS_RECORD*>(handle)->*field);
    return 0;
}

}  // namespace

int bdavplaylistdbLog(const char* function, unsigned line, const char* message, int code) {
    AppLog("%s, %u: %s\n", function, line, message);
    return code;
}

int BDAVPlaylistDBInitialize() {
    if (hPlaylistDB)
        return bdavplaylistdbLog(__func__, __LINE__, "Playlist database has already been initialized", -5);
    // The list head lives in its own allocation: a null hPlaylistDB means not initialised, while a
    // null head means an empty list.
    hPlaylistDB = static_cast<tagBDAV_PLS_RECORD**>(OS_MemAlloc(sizeof(tagBDAV_PLS_RECORD*)));
    if (!hPlaylistDB)
        return bdavplaylistdbLog(__func__, __LINE__, "Failed to create private data handle", -3);
    *hPlaylistDB = nullptr;
    return 0;
}

int BDAVPlaylistDBUninitialize() {
    // The reset has to run before the head is released, because freeing a record still reads and
    // updates it.
    if (!hPlaylistDB) return NotInitialized(__func__);
    (void)BDAVPlaylistDBReset();
    OS_MemFree(hPlaylistDB);
    hPlaylistDB = nullptr;
    return 0;
}

int BDAVPlaylistDBReset() {
    if (!hPlaylistDB) return NotInitialized(__func__);
    while (tagBDAV_PLS_RECORD* r = *hPlaylistDB) {
        // Forces the next unload to be the last, whatever references are still held; all handles
        // are invalid afterwards. Each pass removes the head, which ends the loop.
        r->reference_count = 1;
        (void)BDAVPlaylistDBUnload(r);
    }
    return 0;
}

int BDAVPlaylistDBLoad(unsigned char directory, const char* name, void** handle) {
    if (!hPlaylistDB) return NotInitialized(__func__);
    if (!name || !handle) return bdavplaylistdbLog(__func__, __LINE__, "NULL pointer", -2);
    // The name may lack a terminator, so at most 10 characters are examined. Anything after them
    // is ignored.
    if (strnlen(name, kNameBytes) < kNameBytes || !ValidName(name))
        return bdavplaylistdbLog(__func__, __LINE__, "Invalid playlist file name", -6);
    char path[kPathBytes];
    // "%.0u" prints nothing for 0, so directory 0 gives "BDAV" and 2 gives "BDAV2". "%.10s" stops
    // at the name's end without needing a terminator.
    const int n =
        std::snprintf(path, sizeof path, "/mnt/cdrom/BDAV%.0u/PLAYLIST/%.10s", unsigned{directory}, name);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) return -2;
    auto* r = static_cast<tagBDAV_PLS_RECORD*>(OS_MemAlloc(sizeof(tagBDAV_PLS_RECORD)));
    if (!r) return bdavplaylistdbLog(__func__, __LINE__, "Failed to add playlist to list", -3);
    // Zero counts and null pointers let Free handle a record that was only partly loaded.
    new (r) tagBDAV_PLS_RECORD{};
    r->reference_count = 1;
    // Linked before reading, so that the failure path can use the same Free as a normal unload.
    r->next = *hPlaylistDB;
    if (r->next) r->next->previous = r;
    *hPlaylistDB = r;
    // The same path twice: the twin is a second reading, not a backup copy.
    BdmvFilePair files(path, path);
    // Offset 6 is just past the five digits and the dot.
    const int rc = ReadPlaylist(files, std::memcmp(name + 6, "vpls", 4) == 0, *r);
    if (rc != 0) {
        // The handle is not written on failure.
        Free(r);
        return rc;
    }
    *handle = r;
    return 0;
}

int BDAVPlaylistDBAddRef(void* handle) {
    if (!hPlaylistDB) return NotInitialized(__func__);
    if (!handle) return bdavplaylistdbLog(__func__, __LINE__, "NULL pointer", -2);
    // Each added reference needs an unload of its own before the record is freed.
    ++static_cast<tagBDAV_PLS_RECORD*>(handle)->reference_count;
    return 0;
}

int BDAVPlaylistDBUnload(void* handle) {
    if (!hPlaylistDB) return NotInitialized(__func__);
    if (!handle) return bdavplaylistdbLog(__func__, __LINE__, "NULL pointer", -2);
    auto* r = static_cast<tagBDAV_PLS_RECORD*>(handle);
    // Only the last reference frees the record, and pointers taken from the getters end with it.
    if (--r->reference_count == 0) Free(r);
    return 0;
}

int BDAVPlaylistDBGetUIAppInfo(void* handle, tagBDAV_PLS_UIAPP** out) {
    return Give(__func__, handle, &tagBDAV_PLS_RECORD::ui_app_info, out);
}
int BDAVPlaylistDBGetPlaylist(void* handle, tagBDAV_PLS_PLAYLIST** out) {
    return Give(__func__, handle, &tagBDAV_PLS_RECORD::playlist, out);
}
int BDAVPlaylistDBGetPlaylistMarkTable(void* handle, tagBDAV_PLS_PLAYLIST_MARK_TABLE** out) {
    return Give(__func__, handle, &tagBDAV_PLS_RECORD::marks, out);
}
int BDAVPlaylistDBGetMakersPrivateData(void* handle, tagBDAV_MAKERS_PRIVATE_DATA** out) {
    return Give(__func__, handle, &tagBDAV_PLS_RECORD::makers_private_data, out);
}
