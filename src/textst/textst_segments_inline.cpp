// Inline data of a dialog region: strings and style codes.
#include "textst/textst_segments_inline.h"

#include <cerrno>
#include <cstring>

#include "util/byte_reader.h"
#include "util/log.h"

namespace {

// Parameter bytes a style code carries; 0 for the codes without any.
std::size_t parameterBytes(u8 type) {
    switch (type) {
        case TEXTST_CODE_FONT_STYLE:
            return 3;  // style, outline palette entry, outline thickness
        case TEXTST_CODE_FONT:
        case TEXTST_CODE_FONT_SIZE:
        case TEXTST_CODE_TEXT_COLOUR:
            return 1;
        default:
            return 0;
    }
}

bool isCode(u8 type) {
    return (type >= TEXTST_CODE_FONT && type <= TEXTST_CODE_TEXT_COLOUR) || type == TEXTST_CODE_LINE_BREAK ||
           type == TEXTST_CODE_END_OF_STYLE;
}

void convertText(std::span<const u8> bytes, iconv_t converter, const char* who, TextSTRegionData& region) {
    std::size_t room = kTextSTRegionBytes - region.textLength;
    if (!converter) {
        std::size_t i = 0;
        for (; i < bytes.size() && room; ++i) {
            if (bytes[i] == 0) continue;
            region.text[region.textLength++] = bytes[i];
            --room;
        }
        while (i < bytes.size() && bytes[i] == 0) ++i;
        if (i < bytes.size()) AppLog("%s: Character buffer full", who);
        return;
    }
    // Each string starts in the initial shift state, whatever the last one left.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    std::size_t inLeft = bytes.size();
    char* out = reinterpret_cast<char*>(region.text + region.textLength);
    const std::size_t result = iconv(converter, &in, &inLeft, &out, &room);
    region.textLength = static_cast<u8>(kTextSTRegionBytes - room);
    if (result != static_cast<std::size_t>(-1)) return;
    const int error = errno;
    AppLog("%s: %i of %i bytes converted\n", who, static_cast<int>(bytes.size() - inLeft),
           static_cast<int>(bytes.size()));
    if (error == EILSEQ)
        AppLog("%s: Invalid multibyte sequence encountered", who);
    else if (error == EINVAL)
        AppLog("%s: Incomplete multibyte sequence encountered", who);
    else if (error == E2BIG)
        AppLog("%s: Character buffer full", who);
    else
        AppLog("%s: Unknown charset conversion error", who);
}

}  // namespace

int textstReadInlineData(std::span<const u8> data, iconv_t converter, const char* who, u32 index,
                         TextSTRegionData& region) {
    region.dataLength = static_cast<u16>(data.size());
    region.textLength = 0;
    std::memset(region.inlineCodes, 0, sizeof region.inlineCodes);
    std::memset(region.codeParameters, 0, sizeof region.codeParameters);
    std::memset(region.codePositions, kTextSTNoPosition, sizeof region.codePositions);
    std::size_t codes = 0, parameters = 0;
    bool fullLogged = false;
    ByteReader in{data};
    while (in.left()) {
        in.skip(1);  // marker
        const u8 type = in.be8();
        const std::span<const u8> item = in.bytes(in.be8());
        if (!in.ok()) {
            AppLog("%s: Inline data of DPS #%u runs past its region!", who, index);
            return -1;
        }
        if (type == TEXTST_CODE_TEXT) {
            convertText(item, converter, who, region);
            continue;
        }
        if (!isCode(type)) continue;
        const std::size_t need = parameterBytes(type);
        // A code keeps exactly its own parameters, so that the codes after it
        // still find theirs.
        if (item.size() < need) {
            AppLog("%s: Inline code %u of DPS #%u is too short!", who, type, index);
            continue;
        }
        if (codes == kTextSTRegionBytes || parameters + need > kTextSTRegionBytes) {
            if (!fullLogged) AppLog("%s: Inline code buffer full, dps #%u", who, index);
            fullLogged = true;
            continue;
        }
        region.inlineCodes[codes] = type;
        region.codePositions[codes] = region.textLength;
        if (need) std::memcpy(region.codeParameters + parameters, item.data(), need);
        ++codes;
        parameters += need;
    }
    return 0;
}
