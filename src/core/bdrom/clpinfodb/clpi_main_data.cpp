/*
 * Reads the front of a clip information file: the checked "HDMV" header, then five big-endian
 * 32-bit section starts, which go into the clip's entry. The entry is filled in one go at the end,
 * so a failure on the way leaves it unchanged.
 */
#include "core/bdrom/clpinfodb/clpi_internal.h"

DbResult clpinfoLoadMainData(std::span<const u8> file, ClpiEntry& entry) {
    static constexpr BdmvHeaderMessages kHeaderLines{
        .readFailed = "ClpInfoLoad: Failed to read type indicator!",
        .badType = "ClpInfoLoad: Invalid type indicator!",
        .badVersion = "ClpInfoLoad: Version Number Invalid!",
        .detail = BdmvVersionDetail::Decimal,
        .detailFormat = "version number:  %u\n",
    };
    ByteReader in(file);
    BdmvHeader header{};
    if (const DbResult r = bdmvParseHeader(in, "HDMV", header, kHeaderLines); r != DbResult::Ok) return r;
    const u32 sequenceInfo = in.be32();
    const u32 programInfo = in.be32();
    const u32 cpi = in.be32();
    const u32 clipMark = in.be32();
    const u32 extensionData = in.be32();
    // One check covers the five reads above, and it must precede the first assignment to entry.
    if (!in.ok()) {
        bdmvLogReadFailed("clpinfoLoadMainData", __LINE__);
        return DbResult::Io;
    }
    entry.SequenceInfo_start = sequenceInfo;
    entry.ProgramInfo_start = programInfo;
    entry.CPI_start = cpi;
    entry.ClipMark_start = clipMark;
    entry.ExtensionData_start = extensionData;
    return DbResult::Ok;
}
