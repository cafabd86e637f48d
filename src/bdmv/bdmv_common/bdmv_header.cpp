/*
 * Checks a file's type indicator and version, and reads start addresses for the section parsers. A
 * header failure is logged in the calling reader's own words and returned as a code, which lets
 * bdmvRunStep try the twin.
 */
#include <algorithm>

#include "bdmv/bdmv_common/bdmv_common.h"
#include "util/log.h"

DbResult bdmvParseHeader(ByteReader& in, std::string_view type, BdmvHeader& out,
                         const BdmvHeaderMessages& msg) {
    const std::span<const u8> raw = in.bytes(kBdmvHeaderBytes);
    if (!in.ok()) {
        bdmvLogLine(msg.readFailed);
        return DbResult::Io;
    }
    BdmvHeader read{};
    std::copy_n(raw.begin(), 4, read.type.begin());
    std::copy_n(raw.begin() + 4, 4, read.version.begin());
    out = read;
    // The size test comes first, as std::equal reads as many characters from `type` as the
    // indicator has.
    if (type.size() != read.type.size() || !std::equal(read.type.begin(), read.type.end(), type.begin())) {
        bdmvLogLine(msg.badType);
        return DbResult::Format;
    }
    // "0100" sums to 48000 + 4900 + 480 + 48 = 53428, which passes the minimum of 53417.
    if (!bdmvVersionOk(read.version)) {
        bdmvLogLine(msg.badVersion);
        if (msg.detailFormat && msg.detail == BdmvVersionDetail::Characters) {
            // The header's characters have no terminator, which "%s" needs.
            const char chars[5] = {read.version[0], read.version[1], read.version[2], read.version[3], '\0'};
            AppLog(msg.detailFormat, chars);
        } else if (msg.detailFormat && msg.detail == BdmvVersionDetail::Decimal) {
            AppLog(msg.detailFormat, static_cast<unsigned>(bdmvVersionDecimal(read.version)));
        }
        return DbResult::Format;
    }
    return DbResult::Ok;
}

std::optional<u32> bdmvStartAddress(std::span<const u8> file, std::size_t at) {
    ByteReader in{file};
    in.seek(at);
    const u32 value = in.be32();
    if (!in.ok()) return std::nullopt;
    return value;
}
