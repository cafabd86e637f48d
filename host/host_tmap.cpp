/*
 * Loads a time map into the engine's store and prints what the store then reports of it. HostTmap
 * first puts a HostFiles in place, whose static functions serve the DRDI layer from POSIX
 * descriptors, then creates the store, loads the file and reads it back through a TmapDb. The open
 * files and the created flag are static, so they outlive a single call. PrintTime answers the
 * optional time lookup last, once the map is loaded.
 */
#include "host_tmap.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>

#include "dr/dr_base/drdi.h"
#include "hdadv_tmapdb/hdadv_tmapdb.h"
#include "host_output.h"

namespace {

// The file-access layer over the host's own files, for as long as the word
// runs, unless a navigator has installed a source of its own.
class HostFiles {
public:
    // Any result but DRDI_SUCCESS leaves installed_ false, and the destructor then leaves the
    // layer as it found it.
    HostFiles() : installed_(DRDIInitialize(3, &kConfig) == DRDI_SUCCESS) {}
    ~HostFiles() {
        if (installed_) (void)DRDIUninitialize();
        // Closes what the layer opened and did not close, so that no descriptor outlives the word.
        for (auto& [id, fd] : files()) ::close(fd);
        files().clear();
    }
    HostFiles(const HostFiles&) = delete;
    HostFiles& operator=(const HostFiles&) = delete;

private:
    // The layer calls plain functions without an object, so the table of open files is static
    // rather than a member.
    static std::map<i32, int>& files() {
        static std::map<i32, int> open;
        return open;
    }
    static int Fd(i32 file) {
        auto it = files().find(file);
        return it == files().end() ? -1 : it->second;
    }
    static i32 Open(char* name, i32* file) {
        // Handles count up from 1 and are not reused after a close, so a stale handle finds no
        // entry in the table.
        static i32 next = 1;
        const int fd = ::open(name, O_RDONLY);
        if (fd < 0) return -1;
        *file = next++;
        files()[*file] = fd;
        return 0;
    }
    static i32 Close(i32 file) {
        const int fd = Fd(file);
        files().erase(file);
        return fd >= 0 && ::close(fd) == 0 ? 0 : -1;
    }
    static i32 Read(i32 file, u32 size, void* buffer, u32* got) {
        *got = 0;
        const int fd = Fd(file);
        if (fd < 0) return DRDI_SOURCE_NULL_PTR;
        const ssize_t n = ::read(fd, buffer, size);
        if (n < 0) return DRDI_SOURCE_ERROR;
        *got = static_cast<u32>(n);
        // A short read is the end of the file, but its bytes count: with 100 bytes left and 2048
        // asked for, got is 100 and the result DRDI_SOURCE_EOF.
        return static_cast<u32>(n) < size ? DRDI_SOURCE_EOF : 0;
    }
    static i32 Seek(i32 file, i32 origin, i64 offset) {
        const int whence = origin == DRDI_SEEK_SET ? SEEK_SET : origin == DRDI_SEEK_CUR ? SEEK_CUR : SEEK_END;
        return Fd(file) >= 0 && ::lseek(Fd(file), offset, whence) >= 0 ? 0 : -1;
    }
    static i32 Tell(i32 file, u64* position) {
        const off_t at = Fd(file) >= 0 ? ::lseek(Fd(file), 0, SEEK_CUR) : -1;
        if (at < 0) return -1;
        *position = static_cast<u64>(at);
        return 0;
    }
    static constexpr DRDI_CONFIG kConfig{0, 3, &Open, &Close, &Read, &Seek, &Tell};

    bool installed_;
};

bool PrintTime(TmapDb& db, u32 time) {
    u32 index = 0, start = 0, end = 0, unit = 0, next = 0;
    // The first search turns the time into an entry index, which the second needs to find the
    // packs.
    if (db.tmapdbSearch_IndexFromTime(time, &index) != 0 ||
        db.TmapDbSearch_ReadSRPfromIndex(index, TMAP_END_ENTRY, &start, &end, &unit, &next) != 0) {
        HostError("tmap: time " + std::to_string(time) + " lies in no entry of the map");
        return false;
    }
    HostPrint("tmap time " + std::to_string(time) + " entry " + std::to_string(index) + " start " +
              std::to_string(start) + " end " + std::to_string(end) + " bitrate " +
              std::to_string(db.TmapDbGet_Bitrate(index)));
    return true;
}

}  // namespace

bool HostTmap(const std::string& path, std::optional<u32> time) {
    const HostFiles files;
    static bool created = false;
    // A failed creation leaves the flag false, so the next call tries again.
    if (!created && TmapMgrCreate() != 0) {
        HostError("tmap: the time-map store could not be made");
        return false;
    }
    created = true;
    // TmapMgrLoad is handed a writable buffer, hence the copy of the path.
    std::string name = path;
    const int rc = TmapMgrLoad(name.data(), DR_VIDEO_SYSTEM_60);
    TmapDb db;
    // The number in the message is the result of TmapMgrLoad: a 0 there means that TmapDbLoad
    // failed.
    if (rc != 0 || db.TmapDbLoad(path.c_str()) != 0) {
        HostError("tmap " + path + ": the store refused the file (" + std::to_string(rc) + ")");
        return false;
    }
    const tagTMAP_DATABASE& map = *db.TmapDbGet_TmapDatabase(nullptr);
    // The layout is in the type's upper bits: 0x42 >> 4 is 4, evob attributes.
    const bool evob = (map.gi.type >> 4) == 4;
    HostPrint("tmap " + path + " layout " + (evob ? "evob-attributes" : "interleaved-units") +
              " search-pointers " + std::to_string(map.gi.searchPointerCount) + " interleaved-units " +
              std::to_string(map.interleavedUnits ? map.gi.interleavedUnitCount : 0));
    for (u32 i = 0; i < map.gi.searchPointerCount; ++i)
        HostPrint("tmap search-pointer " + std::to_string(i + 1) + " entries " +
                  std::to_string(map.searchPointers[i].entryCount));
    return !time || PrintTime(db, *time);
}
