// Text-subtitle segments: byte 0 chooses the stream's character code (its
// value modulo 8, 0 for text copied without a converter), the rest are
// 192-byte source packets whose PID 0x1800 payloads make up the collected
// stream. The set, every region style and every dialog the count names are
// read; every palette handed out must lie inside the collected bytes.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "quiet_log.h"
#include "textst/textst_segments.h"
#include "textst_stream.h"

namespace {

const char* const kEncodings[] = {nullptr,  "UTF-8",   "UTF-16BE", "MS_KANJI",
                                  "EUC-KR", "GB18030", "CN-GB",    "BIG-5"};

void checkInside(const tag_TextSTPaletteDef& palette, const std::vector<u8>& bytes) {
    if (palette.length == 0) return;
    if (palette.entries < bytes.data() || palette.entries + palette.length > bytes.data() + bytes.size())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 1) return 0;
    static iconv_t converters[8] = {};
    const u8 code = data[0] % 8;
    if (code && !converters[code]) converters[code] = iconv_open("UTF-8//TRANSLIT", kEncodings[code]);
    const iconv_t converter = converters[code] == reinterpret_cast<iconv_t>(-1) ? nullptr : converters[code];
    const std::vector<u8> bytes = textst_fixture::CollectPes({data + 1, size - 1});

    tag_TextSTDSS dss{};
    if (textstReadDSS(bytes, dss) != 0) return 0;
    checkInside(dss.palette, bytes);
    std::vector<tag_TextSTUserStyle> users(dss.numberOfUserStyles);
    for (u8 i = 0; i < dss.numberOfRegionStyles; ++i) {
        tag_TextSTRegionStyle style{};
        if (textstReadRegionStyle(bytes, dss, i, style, users.data()) != 0) __builtin_trap();
    }
    u16 count = 0;
    if (textstReadDPSCount(bytes, count) != 0) __builtin_trap();
    auto comp = std::make_unique<tag_TextSTCompInfo>();
    for (u32 i = 0; i <= count; ++i) {
        u32 offset = 0;
        if (textstFindDPS(bytes, i, offset, "fuzz") != 0) break;
        if (offset == kTextSTNoDialog) {
            if (i != count) __builtin_trap();
            break;
        }
        TextSTDPSHeader header{};
        (void)textstReadDPSHeader(bytes, i, offset, "fuzz", header);
        *comp = {};
        if (textstReadDPS(bytes, i, offset, dss.numberOfRegionStyles, converter, "fuzz", *comp) != 0)
            continue;
        checkInside(comp->palette, bytes);
        // More regions than the record holds are counted, not read.
        if (comp->numberOfRegions > kTextSTMaxRegions) continue;
        for (u8 r = 0; r < comp->numberOfRegions; ++r) {
            if (comp->region[r].textLength > kTextSTRegionBytes) __builtin_trap();
            if (comp->regionStyle[r] >= dss.numberOfRegionStyles) __builtin_trap();
        }
    }
    return 0;
}
