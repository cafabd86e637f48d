#include <algorithm>

#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "util/log.h"

namespace {

// The PlayList start address ends the first 12 bytes of the file.
constexpr std::size_t kPlayListAddress = 8;

bool readStart(std::span<const u8> file, u32& out) {
    ByteReader in{file};
    in.skip(kPlayListAddress);
    const u32 start = in.be32();
    if (!in.ok()) return false;
    out = start;
    return true;
}

enum class Count { Ok, Seek, Read };

Count readCount(std::span<const u8> file, u32 start, u16& out) {
    ByteReader in{file};
    if (!in.seek(start)) return Count::Seek;
    in.skip(6);  // length and a reserved word
    const u16 count = in.be16();
    if (!in.ok()) return Count::Read;
    out = count;
    return Count::Ok;
}

}  // namespace

// Neither the type indicator nor the version is looked at: only the count.
DbResult mplsCountPlayItems(BdmvFilePair& files, u16& out) {
    u32 start = 0;
    if (!readStart(files.main(), start) && !(files.twinReady() && readStart(files.twin(), start))) {
        AppLog("MPLSGetNumberOfPlayItemsInPL: Failed to read type indicator!");
        return DbResult::Io;
    }
    Count got = readCount(files.main(), start, out);
    if (got != Count::Ok && files.twinReady()) got = readCount(files.twin(), start, out);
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
    MplsLock lock{hMPLS->semaphore, __FILE__, __LINE__};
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
