#include <algorithm>

#include "core/bdrom/mvplaylistdb/mpls_internal.h"

namespace {

const BdmvHeaderMessages kIndicatorMessages{
    .readFailed = "mplsLoadIndicator: Failed to read type indicator!",
    .badType = "mplsLoadIndicator: Invalid type indicator!",
    .badVersion = "mplsLoadIndicator: Version Number Invalid!",
};

// The same check with nothing logged, for the readers that only choose a copy.
const BdmvHeaderMessages kQuietMessages{};

}  // namespace

DbResult mplsLoadIndicator(std::span<const u8> file, MplsContent& out) {
    ByteReader in{file};
    BdmvHeader header{};
    const DbResult rc = bdmvParseHeader(in, "MPLS", header, kIndicatorMessages);
    // What was read is kept even when the check refuses it; a short file
    // leaves the stored characters as they were.
    if (rc != DbResult::Io) {
        std::copy(header.type.begin(), header.type.end(), out.type_indicator);
        std::copy(header.version.begin(), header.version.end(), out.version_number);
    }
    return rc;
}

bool mplsHeaderPasses(std::span<const u8> file, i32& version) {
    ByteReader in{file};
    BdmvHeader header{};
    const DbResult rc = bdmvParseHeader(in, "MPLS", header, kQuietMessages);
    if (rc != DbResult::Io) version = bdmvVersionDecimal(header.version);
    return rc == DbResult::Ok;
}
