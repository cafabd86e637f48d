// The text subtitle packet records of the stand-in repackager.
#include "repackage_text_records.h"

#include <algorithm>

namespace standin {
namespace {

void Record(u8 tag, std::span<const u8> value, std::vector<u8>* out) {
    const size_t length = std::min(value.size(), kTextRecordMaxValue);
    const u8 head[kTextRecordHead] = {
        0,  0, 0, 0, static_cast<u8>(length >> 16), static_cast<u8>(length >> 8), static_cast<u8>(length),
        tag};
    out->insert(out->end(), head, head + kTextRecordHead);
    out->insert(out->end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
}

}  // namespace

void AppendTextRecords(std::span<const u8> header, u32 durationMs, std::span<const u8> text,
                       std::vector<u8>* out) {
    if (!header.empty()) Record(kTextRecordHeader, header, out);
    const u8 duration[4] = {static_cast<u8>(durationMs >> 24), static_cast<u8>(durationMs >> 16),
                            static_cast<u8>(durationMs >> 8), static_cast<u8>(durationMs)};
    Record(kTextRecordDuration, duration, out);
    Record(kTextRecordText, text, out);
}

}  // namespace standin
