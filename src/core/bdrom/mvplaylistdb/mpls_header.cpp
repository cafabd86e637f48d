#include <algorithm>

#include "core/bdrom/mvplaylistdb/mpls_internal.h"

namespace {

const BdmvHeaderMessages kIndicatorMessages{
    .readFailed = "mplsLoadIndicator: Failed to read type indicator!",
    .badType = "mplsLoadIndicator: Invalid type indicator!",
    .badVersion = "mplsLoadIndicator: Version Number Invalid!",
};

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
