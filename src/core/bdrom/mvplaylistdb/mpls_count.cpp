#include <algorithm>

#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "util/log.h"

namespace {

// The PlayList start address ends the first 12 bytes of the file.
constexpr std::size_t kPlayListAddress = 8;

enum class Count { Ok, Seek, Read };

// The count as a load keeps it: the whole PlayList section must read, so that
// a copy whose count field is intact but whose PlayItems are not gives way to
// the twin here just as it does in a load.
Count readCount(std::span<const u8> file, i32 version, u16& out) {
    const auto start = bdmvStartAddress(file, kPlayListAddress);
    if (!start) return Count::Read;
    if (*start > file.size()) return Count::Seek;
    MplsPlayList playList{};
    if (mplsLoadPlayList(file, *start, version, playList) != DbResult::Ok) return Count::Read;
    out = playList.number_of_PlayItems;
    mplsUnloadPlayList(playList);
    return Count::Ok;
}

}  // namespace

// The copy a load would take: the main file, unless its header fails where
// the twin's passes. Beyond that, neither the type indicator nor the version
// is looked at.
DbResult mplsCountPlayItems(BdmvFilePair& files, u16& out) {
    i32 mainVersion = 0, twinVersion = 0;
    if (!mplsHeaderPasses(files.main(), mainVersion) && files.twinReady() &&
        mplsHeaderPasses(files.twin(), twinVersion))
        files.rejectMain();
    // A load reads the twin's PlayList, too, with the version of the header it took.
    const i32 version = files.mainRejected() ? twinVersion : mainVersion;
    Count got = readCount(files.mainRejected() ? files.twin() : files.main(), version, out);
    if (got != Count::Ok && !files.mainRejected() && files.twinReady())
        got = readCount(files.twin(), version, out);
    if (got == Count::Seek) {
        AppLog("MPLSGetNumberOfPlayItemsInPL: Failed to seek to playlist()!");
        return DbResult::Io;
    }
    if (got == Count::Read) {
        AppLog("MPLSGetNumberOfPlayItemsInPL: Failed to read type indicator!");
        return DbResult::Io;
    }
    return DbResult::Ok;
}

int MPLSGetNumberOfPlayItemsInPL(unsigned long playlist, u16* out) {
    if (!hMPLS) {
        AppLog("MPLSGetNumberOfPlayItemsInPL: Database not created!");
        return DbCode(DbResult::Fail);
    }
    if (!out) {
        AppLog("MPLSGetNumberOfPlayItemsInPL: NULL pointer!");
        return DbCode(DbResult::NullPointer);
    }
    MplsReading lock{__FILE__, __LINE__};
    const u32 number = static_cast<u32>(std::min<unsigned long>(playlist, 0xFFFFFFFFul));
    BdmvPath mainPath{}, twinPath{};
    const bool mainBuilt =
        bdmvBuildPath(mainPath, "MPLSGetNumberOfPlayItemsInPL", "/mnt/cdrom/BDMV/PLAYLIST/", number, ".mpls");
    const bool twinBuilt = bdmvBuildPath(twinPath, "MPLSGetNumberOfPlayItemsInPL",
                                         "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/", number, ".mpls");
    BdmvFilePair files{mainBuilt ? mainPath.data() : "", twinBuilt ? twinPath.data() : nullptr};
    if (!files.open(BdmvTwinOpen::Eager)) {
        AppLog("MPLSGetNumberOfPlayItemsInPL: Could not open movie playlist file!");
        return DbCode(DbResult::Fail);
    }
    return DbCode(mplsCountPlayItems(files, *out));
}
