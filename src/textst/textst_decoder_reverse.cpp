// UTF-8 characters of right-to-left text put in drawing order.
#include <cstring>
#include <vector>

#include "textst/textst_decoder_internal.h"
#include "util/log.h"

// Reverses text by copying whole characters from its front to the back of a scratch buffer, so the
// bytes inside a character keep their order. Character lengths come from the lead byte's bit
// pattern.
u32 textstdecoderCharLength(const u8* text, u32 left) {
    const u8 lead = text[0];
    const u32 length = lead < 0x80             ? 1
                       : (lead & 0xE0) == 0xC0 ? 2
                       : (lead & 0xF0) == 0xE0 ? 3
                       : (lead & 0xF8) == 0xF0 ? 4
                                               : 0;
    // Tested before the following bytes are read, so nothing beyond left is touched.
    if (length == 0 || length > left) return 0;
    for (u32 i = 1; i < length; ++i)
        if ((text[i] & 0xC0) != 0x80) return 0;
    return length;
}

void textstdecoderReverseString(u8* text, u32 count) {
    if (!text || count < 2) return;
    std::vector<u8> reversed(count);
    u32 end = count;
    for (u32 at = 0; at < count;) {
        u32 length = textstdecoderCharLength(text + at, count - at);
        if (length == 0) {
            AppLog("%s(): bad character at byte %i\n", "textstdecoderReverseString", static_cast<int>(at));
            length = 1;
        }
        // One byte followed by a three-byte character lands at 3, then 0 to 2.
        end -= length;
        std::memcpy(reversed.data() + end, text + at, length);
        at += length;
    }
    std::memcpy(text, reversed.data(), count);
}
