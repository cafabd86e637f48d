/*
 * Checks a clip file's header and reads the five section start addresses behind it, which the
 * other section readers use to find their data. The addresses can also be read alone, without the
 * header check.
 */
#include "bdmv/clpinfodb/clpi_internal.h"

bool clpinfoReadStarts(std::span<const u8> file, ClpiStarts& out) {
    ByteReader in(file);
    in.seek(kBdmvHeaderBytes);
    // Initializers in braces run in the order written, so this order has to match the file's. One
    // ok() test covers all five reads, and `out` stays unchanged if it fails.
    const ClpiStarts read{.SequenceInfo_start = in.be32(),
                          .ProgramInfo_start = in.be32(),
                          .CPI_start = in.be32(),
                          .ClipMark_start = in.be32(),
                          .ExtensionData_start = in.be32()};
    if (!in.ok()) return false;
    out = read;
    return true;
}

DbResult clpinfoLoadMainData(std::span<const u8> file, ClpiStarts& out) {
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
    // Seeks past the header by itself, so it does not depend on where the parser left `in`.
    if (!clpinfoReadStarts(file, out)) {
        bdmvLogReadFailed("clpinfoLoadMainData", __LINE__);
        return DbResult::Io;
    }
    return DbResult::Ok;
}
