#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "util/log.h"

namespace {

// Where the header keeps the three start addresses.
constexpr std::size_t kPlayListAddress = 8;
constexpr std::size_t kPlayListMarkAddress = 12;
constexpr std::size_t kExtensionDataAddress = 16;

struct Addresses {
    u32 playList = 0;
    u32 playListMark = 0;
    u32 extensionData = 0;
};

// The address at `at` of the copy being read; a twin whose own address cannot
// be read keeps the one given.
void readAddress(std::span<const u8> file, std::size_t at, u32& out) {
    if (const auto value = bdmvStartAddress(file, at)) out = *value;
}

bool readAddresses(std::span<const u8> file, Addresses& out) {
    const auto playList = bdmvStartAddress(file, kPlayListAddress);
    const auto playListMark = bdmvStartAddress(file, kPlayListMarkAddress);
    const auto extensionData = bdmvStartAddress(file, kExtensionDataAddress);
    if (!playList || !playListMark || !extensionData) return false;
    out = {*playList, *playListMark, *extensionData};
    return true;
}

DbResult loadAddresses(BdmvFilePair& files, Addresses& out) {
    if (!files.mainRejected() && readAddresses(files.main(), out)) return DbResult::Ok;
    if (files.twinReady()) {
        if (files.twin().size() < kPlayListAddress) {
            AppLog("MPLSLoad:  Failed to seek in file!");
            return DbResult::Io;
        }
        if (readAddresses(files.twin(), out)) return DbResult::Ok;
    }
    AppLog("MPLSLoad: Failed to read type indicator!");
    return DbResult::Io;
}

// The extension step differs from the others: a twin whose own address is 0
// has no extension data, which ends the step successfully. A rejected main
// file has left `start` the twin's own address.
DbResult loadExtension(BdmvFilePair& files, u32 start, MplsContent& out) {
    if (start == 0) return DbResult::Ok;
    if (!files.mainRejected()) {
        const DbResult rc = mplsLoadExtensionData(files.main(), start, out.PlayList, out.Extension);
        if (rc == DbResult::Ok) return rc;
        if (!files.twinReady()) {
            AppLog("MPLSLoad: no backup - mplsLoadExtensionData Failed!");
            return rc;
        }
        readAddress(files.twin(), kExtensionDataAddress, start);
        if (start == 0) return DbResult::Ok;
        AppLog("MPLSLoad: mplsLoadExtensionData Using Backup!");
    }
    const DbResult rc = mplsLoadExtensionData(files.twin(), start, out.PlayList, out.Extension);
    if (rc != DbResult::Ok) AppLog("MPLSLoad: mplsLoadExtensionData backup Failed!");
    return rc;
}

u32 playlistNumber(unsigned long playlist) {
    // A number that does not fit stays too long for a file name.
    return static_cast<u32>(std::min<unsigned long>(playlist, std::numeric_limits<u32>::max()));
}

// Runs the load into a playlist built aside and puts it in place only when
// every step succeeded: a failed load leaves the held playlist, its number
// and its extension data exactly as they were.
int loadAndReplace(u32 number, BdmvFilePair& files, int misauthored) {
    MplsContent* fresh = nullptr;
    if (!mplsAllocArray(fresh, 1)) {
        AppLog("MPLSLoad: Error allocating playlist!");
        return DbCode(DbResult::NoTable);
    }
    const DbResult rc = mplsLoadFiles(files, *fresh);
    if (rc != DbResult::Ok) {
        mplsUnloadContent(*fresh);
        mplsFree(fresh);
        return DbCode(rc);
    }
    mplsApplyDiscWorkarounds(*fresh, number, misauthored);
    {
        // Readers on other threads hold the guard while they use the tables
        // freed here; the files are read before, without it.
        MplsReading lock{__FILE__, __LINE__};
        mplsUnloadContent(hMPLS->playlist);
        hMPLS->playlist = *fresh;  // the tables now belong to the handle
        hMPLS->loaded_playlist_number = number;
    }
    mplsFree(fresh);
    return DbCode(DbResult::Ok);
}

}  // namespace

DbResult mplsLoadFiles(BdmvFilePair& files, MplsContent& out) {
    DbResult rc =
        bdmvRunHeaderStep(files,
                          {.noTwin = "MPLSLoad: Failed to load indicator!",
                           .twinFailed = "MPLSLoad: Failed to load indicator!"},
                          [&](std::span<const u8> file, BdmvCopy) { return mplsLoadIndicator(file, out); });
    if (rc != DbResult::Ok) return rc;

    Addresses at{};
    if (rc = loadAddresses(files, at); rc != DbResult::Ok) return rc;

    rc = bdmvRunStep(files,
                     {.noTwin = "MPLSLoad: mplsLoadAppInfoPlayList Failed!",
                      .usingTwin = "MPLSLoad: mplsLoadAppInfoPlayList Using Backup!",
                      .twinFailed = "MPLSLoad: mplsLoadAppInfoPlayList Failed!"},
                     [&](std::span<const u8> file, BdmvCopy) {
                         return mplsLoadAppInfoPlayList(file, out.AppInfoPlayList);
                     });
    if (rc != DbResult::Ok) return rc;

    std::array<char, 4> versionChars{};
    std::copy(std::begin(out.version_number), std::end(out.version_number), versionChars.begin());
    const i32 version = bdmvVersionDecimal(versionChars);
    rc = bdmvRunStep(files,
                     {.noTwin = "MPLSLoad: mplsLoadPlayList Failed!",
                      .usingTwin = "MPLSLoad: mplsLoadPlayList Using Backup!",
                      .twinFailed = "MPLSLoad: mplsLoadPlayList backup Failed!"},
                     [&](std::span<const u8> file, BdmvCopy copy) {
                         u32 start = at.playList;
                         // The twin's own address, when it can be read.
                         if (copy == BdmvCopy::Twin) readAddress(file, kPlayListAddress, start);
                         return mplsLoadPlayList(file, start, version, out.PlayList);
                     });
    if (rc != DbResult::Ok) return rc;

    rc = bdmvRunStep(files,
                     {.noTwin = "MPLSLoad: mplsLoadPlayListMark Failed!",
                      .usingTwin = "MPLSLoad: mplsLoadPlayListMark Using Backup!",
                      .twinFailed = "MPLSLoad: mplsLoadPlayListMark Failed!"},
                     [&](std::span<const u8> file, BdmvCopy copy) {
                         u32 start = at.playListMark;
                         if (copy == BdmvCopy::Twin) readAddress(file, kPlayListMarkAddress, start);
                         return mplsLoadPlayListMark(file, start, out.PlayListMark);
                     });
    if (rc != DbResult::Ok) return rc;

    return loadExtension(files, at.extensionData, out);
}

int MPLSLoad(unsigned long playlist, const char* directory, const char* backupDirectory) {
    const int misauthored = bdmvMisauthored();
    if (!hMPLS) {
        AppLog("MPLSLoad: Database not created!");
        return DbCode(DbResult::Fail);
    }
    const u32 number = playlistNumber(playlist);
    BdmvPath mainPath{}, twinPath{};
    // A path that cannot be built is a file that does not open.
    const bool mainBuilt = bdmvBuildPath(mainPath, "MPLSLoad", directory, number, ".mpls");
    const bool twinBuilt = bdmvBuildPath(twinPath, "MPLSLoad", backupDirectory, number, ".mpls");
    BdmvFilePair files{mainBuilt ? mainPath.data() : "", twinBuilt ? twinPath.data() : nullptr};
    if (!files.open(BdmvTwinOpen::Eager)) {
        AppLog("MPLSLoad: Could not open movie playlist file!");
        return DbCode(DbResult::Fail);
    }
    return loadAndReplace(number, files, misauthored);
}

int MPLSLoadFromBytes(unsigned long playlist, std::span<const u8> main, std::span<const u8> backup) {
    const int misauthored = bdmvMisauthored();
    if (!hMPLS) {
        AppLog("MPLSLoad: Database not created!");
        return DbCode(DbResult::Fail);
    }
    BdmvFilePair files = BdmvFilePair::fromBytes(
        main, backup.empty() ? std::nullopt : std::optional<std::span<const u8>>{backup});
    if (!files.open(BdmvTwinOpen::Eager)) {
        AppLog("MPLSLoad: Could not open movie playlist file!");
        return DbCode(DbResult::Fail);
    }
    return loadAndReplace(playlistNumber(playlist), files, misauthored);
}
