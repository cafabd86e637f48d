/*
 * Reads the navigator's resume record by asking first for its size, then for its bytes, and words
 * the result as text.
 */
#include "host_location.h"

#include "core/metanav/engine/metanav.h"
#include "host_setting_table.h"

namespace {

// A location record larger than this is not asked for.
constexpr u32 kLocationLimit = 64 * 1024;

}  // namespace

HostLocation HostReadLocation(cMetaNav& engine) {
    HostLocation l;
    l.size = engine.GetLocationHandleSize(static_cast<tag_ZEBU_MEDIA_FORMAT>(engine.GetActiveMediaFormat()));
    // Size 0 or above 65536 still gets one zeroed byte, so GetLocation has a real buffer and its
    // status is recorded.
    l.bytes.assign(l.size == 0 || l.size > kLocationLimit ? 1 : l.size, 0);
    l.status = engine.GetLocation(l.bytes.data(), static_cast<u32>(l.bytes.size()));
    return l;
}

std::string HostDescribeLocation(const HostLocation& l) {
    // With size 0 the one-byte placeholder is left out.
    return std::to_string(l.size) + " bytes" +
           (l.size ? " " + HostBytes(l.bytes.data(), l.bytes.size()) : "");
}
