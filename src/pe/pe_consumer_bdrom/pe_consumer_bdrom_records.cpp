// Reading the BD-ROM reader's information records out of a payload, with
// every field checked against the bytes the reader wrote.
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_records.h"

#include <cstddef>
#include <cstring>
#include <span>

#include "dr/dr_base/dr.h"

namespace {

// The font list starts behind the type, length and an unused word.
constexpr std::size_t kFontListAt = 12;
constexpr std::size_t kFontIdBytes = 5;

// Spans the bytes between the read and write pointers; a null payload, a null read pointer or a
// write pointer behind it gives an empty span, which fails the callers' size checks.
std::span<const u8> Written(const cPayload* payload) {
    if (!payload || !payload->rd_ptr() || payload->wr_ptr() < payload->rd_ptr()) return {};
    return {payload->rd_ptr(), static_cast<std::size_t>(payload->wr_ptr() - payload->rd_ptr())};
}

bool IsFileNumber(std::span<const u8> id) {
    for (u8 c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool PeBdromInfoType(const cPayload* payload, u32& type) {
    const std::span<const u8> bytes = Written(payload);
    if (bytes.size() < sizeof type) return false;
    // Copied bytewise because the payload need not be aligned for a u32.
    std::memcpy(&type, bytes.data(), sizeof type);
    return true;
}

bool PeBdromReadPreClip(const cPayload* payload, tagPE_BDROM_PRECLIP& out) {
    const std::span<const u8> bytes = Written(payload);
    tagDR_TIMING_INFO record{};
    if (bytes.size() < sizeof record) return false;
    std::memcpy(&record, bytes.data(), sizeof record);
    out = {record.firstCode, record.secondCode, record.start, record.end};
    return true;
}

const u8* PeBdromFontList(const cPayload* payload) {
    const std::span<const u8> bytes = Written(payload);
    // The count byte itself must be there, or list[0] would read past the end.
    if (bytes.size() <= kFontListAt) return nullptr;
    const std::span<const u8> list = bytes.subspan(kFontListAt);
    const std::size_t count = list[0];
    // With a count of 2, ten bytes must follow the count byte: a 22-byte payload leaves nine and
    // is refused, a 23-byte one passes. A count of 0 passes with no identifiers.
    if (list.size() - 1 < count * kFontIdBytes) return nullptr;
    for (std::size_t i = 0; i < count; ++i)
        if (!IsFileNumber(list.subspan(1 + i * kFontIdBytes, kFontIdBytes))) return nullptr;
    return list.data();
}
