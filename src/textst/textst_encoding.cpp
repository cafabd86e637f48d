// The converter of the stream's character code to UTF-8. Without one the
// decoder copies the text bytes as they are.
#include <iconv.h>

#include "textst/textst.h"
#include "textst/textst_module.h"
#include "util/log.h"

namespace {

// By the stream's character code; 0 has no converter.
constexpr const char* kSourceEncodings[] = {nullptr,  "UTF-8",   "UTF-16BE", "MS_KANJI",
                                            "EUC-KR", "GB18030", "CN-GB",    "BIG-5"};
constexpr u32 kEncodingCount = sizeof kSourceEncodings / sizeof kSourceEncodings[0];

}  // namespace

bool textstCloseConverter(tag_TextSTInfo* info) {
    const iconv_t converter = info->converter;
    info->converter = nullptr;
    return !converter || iconv_close(converter) == 0;
}

extern "C" int TextSTSetEncoding(void* handle, u32 encoding) {
    tag_TextSTInfo* info = TextSTInfoOf(handle);
    if (!info) {
        AppLog("TextSTSetEncoding: TextST Module not initialized!");
        return -1;
    }
    if (!textstCloseConverter(info)) AppLog("TextSTSetEncoding: iconv_close failed!");
    if (encoding == 0) return 0;
    if (encoding >= kEncodingCount) {
        AppLog("TextSTSetEncoding: Unrecognized encoding %i!\n", static_cast<int>(encoding));
        return -1;
    }
    const iconv_t converter = iconv_open("UTF-8//TRANSLIT", kSourceEncodings[encoding]);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        AppLog("TextSTSetEncoding: Failed to initialize iconv for encoding '%s'!\n",
               kSourceEncodings[encoding]);
        return -1;
    }
    info->converter = converter;
    return 0;
}
