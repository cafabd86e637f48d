// Subtitle times and the ASCII-in-UTF-16 text routines.
//
// The walks read through ByteAt/UnitAt, which answer 0 past `end`: the end of
// a mapped image then stops a walk exactly as a terminator would, and a
// one-byte UTF-16 tail reads as a zero unit.
#include "externalst/Source/ExternalST_util.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "pe/pe_app/pe_status.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

struct FrameRateRow {
    u32 code;
    u32 framesPer1000s;
};
constexpr std::array<FrameRateRow, 10> kFrameRates{{
    {1, 23970}, {2, 24000}, {3, 25000}, {4, 29970}, {5, 30000},
    {6, 50000}, {7, 59940}, {8, 60000}, {9, 12000}, {10, 8000},
}};

u8 ByteAt(const u8* p, const u8* end) { return p < end ? *p : 0; }

bool IsUtf16(u32 encoding) { return encoding == EXTST_ENC_UTF16LE || encoding == EXTST_ENC_UTF16BE; }

// The code unit at p; 0 unless both its bytes lie before `end`.
u32 UnitAt(u32 encoding, const u8* p, const u8* end) {
    if (!end || p >= end || end - p < 2) return 0;
    // The bytes 41 00 give 0x0041 in little-endian and 0x4100 in big-endian, so only the first can
    // match 'A'.
    return encoding == EXTST_ENC_UTF16BE ? (u32{p[0]} << 8 | p[1]) : (u32{p[1]} << 8 | p[0]);
}

u8 Fold(u8 c) { return (c >= 'A' && c <= 'Z') ? static_cast<u8>(c - 'A' + 'a') : c; }

bool CharMatches(u32 unit, char patternChar, bool fold) {
    // Without this test 0x0141 would lose its high byte in the cast below and match 'A'.
    if (unit > 0xFF) return false;
    const u8 a = static_cast<u8>(unit);
    const u8 b = static_cast<u8>(patternChar);
    return fold ? Fold(a) == Fold(b) : a == b;
}

// Whether the pattern begins at p. In byte mode each pattern character is a
// byte followed by a zero byte, so only one-character patterns can match.
bool MatchesAt(u32 encoding, const u8* p, const char* pattern, const u8* end, bool fold) {
    // An empty pattern skips the loop and matches anywhere, even at `end`.
    for (u32 k = 0; pattern[k] != '\0'; ++k) {
        if (IsUtf16(encoding)) {
            // A unit past `end` reads as 0, which no pattern character equals, so a pattern cut
            // off by the end fails here and the walk goes no further.
            if (!CharMatches(UnitAt(encoding, p + 2 * k, end), pattern[k], fold)) return false;
        } else {
            if (!CharMatches(ByteAt(p + k, end), pattern[k], fold) || ByteAt(p + k + 1, end) != 0) return false;
        }
    }
    return true;
}

const u8* Search(u32 encoding, const u8* text, const char* pattern, const u8* end, bool fold) {
    if (!text) return nullptr;
    if (!pattern) return text;
    if (IsUtf16(encoding)) {
        // Steps by whole units, so a match never starts in the middle of one. The zero test comes
        // before the match, so an empty text gives null even for an empty pattern.
        for (const u8* p = text; UnitAt(encoding, p, end) != 0; p += 2)
            if (MatchesAt(encoding, p, pattern, end, fold)) return p;
        return nullptr;
    }
    // One zero byte does not stop the walk, two in a row do: in 61 00 62 00 00 the pattern "b" is
    // found at offset 2.
    for (const u8* p = text; ByteAt(p, end) != 0 || ByteAt(p + 1, end) != 0; ++p)
        if (MatchesAt(encoding, p, pattern, end, fold)) return p;
    return nullptr;
}

// A prefix test, not an ordering: text that runs on after the pattern still gives 0.
i32 Compare(u32 encoding, const u8* text, const char* pattern, const u8* end, bool fold) {
    if (!text || !pattern) return -1;
    return MatchesAt(encoding, text, pattern, end, fold) ? 0 : -1;
}

}  // namespace

extern "C" {

u32 convertFrameRate(u32 frameRateCode) {
    for (const FrameRateRow& row : kFrameRates) {
        if (row.code != frameRateCode) continue;
        AppLog("%s: FrameRate=%u!\n", __func__, row.framesPer1000s);
        return row.framesPer1000s;
    }
    // Codes outside 1 to 10 land here. The default equals the rate of code 1, so the result alone
    // does not tell the two apart.
    AppLog("%s: unsupported FrameRateCode=%d!\n", __func__, static_cast<int>(frameRateCode));
    AppLog("%s: FrameRate=%u!\n", __func__, EXTST_DEFAULT_FRAME_RATE);
    return EXTST_DEFAULT_FRAME_RATE;
}

u32 ExternalST_DurationTo45Khz(const char* stamp) {
    if (!stamp) return 0;
    // Positions past the terminator read as zero: a short stamp fails its
    // first check there instead of reading on.
    const std::size_t length = strnlen(stamp, 12);
    const auto at = [&](std::size_t i) -> u8 { return i < length ? static_cast<u8>(stamp[i]) : 0; };
    if (at(2) != ':') {
        AppLog("EXTST Subtitle duration corrupted 2 p[2] %c\n", at(2));
        return 0;
    }
    if (at(5) != ':') {
        AppLog("EXTST Subtitle duration corrupted 5");
        return 0;
    }
    if (at(8) != ',' && at(8) != '.') {
        AppLog("EXTST Subtitle duration corrupted 8");
        return 0;
    }
    for (std::size_t i : {0, 1, 3, 4, 6, 7, 9, 10}) {
        if (at(i) < '0' || at(i) > '9') {
            AppLog("EXTST Subtitle duration corrupted num");
            return 0;
        }
    }
    const auto digit = [&](std::size_t i) { return static_cast<u32>(at(i)) - u32{'0'}; };
    const u32 hours = digit(0) * 10 + digit(1);
    const u32 minutes = digit(3) * 10 + digit(4);
    const u32 seconds = digit(6) * 10 + digit(7);
    // Position 11 is taken as a digit unchecked, as the stamps' writers expect.
    const u32 ms = at(8) == ',' ? digit(9) * 100 + digit(10) * 10 + digit(11) : (digit(9) * 10 + digit(10)) * 10;
    // 45 ticks make a millisecond: "00:01:02,500" is 62,500 ms, or 2,812,500 ticks. The product
    // wraps past about 26.5 hours.
    return (hours * 3600000u + minutes * 60000u + seconds * 1000u + ms) * 45u;
}

u32 FrameTo45khz(const char* text, u32 frameRate) {
    if (!text || frameRate == 0) return 0;
    // atoi's result without its overflow: the number as C's int keeps it.
    const long long n = std::strtoll(text, nullptr, 10);
    const u32 frames = static_cast<u32>(n);
    // The division comes first and drops the fraction of a second: at a rate of 25000, frames 100
    // and 110 both give 4 s, or 180,000 ticks.
    return (frames * 1000u / frameRate) * EXTST_TICKS_PER_SECOND;
}

u32 EXTERNALST_TimeReached(tagEXTERNALST_INFO* handle, u32 time) {
    u32 pts = 0;
    u32 stc = 0;
    if (!handle || PEiStreamCtrlGetVidPTS(handle->pvStreamCtrl, &pts, &stc, nullptr) != PE_SUCCESS) {
        AppLog("%s:GetPTSValue failed\n", __func__);
        return 0;
    }
    // Doubling shifts bit 31 out of both sides, so 0x80000005 and 5 compare as equal.
    return (pts * 2u) >= (time * 2u) ? 1 : 0;
}

const u8* ExternalSTSearchStringUTF16(u32 encoding, const u8* text, const char* pattern, const u8* end) {
    return Search(encoding, text, pattern, end, false);
}

const u8* ExternalSTCaseSearchStringUTF16(u32 encoding, const u8* text, const char* pattern, const u8* end) {
    return Search(encoding, text, pattern, end, true);
}

const u8* ExternalSTSearchStringRevUTF16(u32 encoding, const u8* text, u32 length, const char* pattern) {
    if (!text || !pattern || pattern[0] == '\0') return nullptr;
    const bool utf16 = IsUtf16(encoding);
    if (length <= (utf16 ? 2u : 1u)) return nullptr;
    const u32 unitBytes = utf16 ? 2 : 1;
    const u32 units = length / unitBytes;
    const u32 patternLength = static_cast<u32>(std::strlen(pattern));
    // Must come before the loop, whose unsigned start value would wrap for a pattern longer than
    // the text.
    if (patternLength > units) return nullptr;
    const u8* end = text + units * unitBytes;
    // Tries the last possible start first: 10 units and a 3-character pattern run from 7 down to
    // 0. Decrementing inside the condition lets the unsigned counter stop after 0.
    for (u32 first = units - patternLength + 1; first-- > 0;) {
        bool match = true;
        for (u32 k = 0; k < patternLength && match; ++k) {
            const u8* p = text + (first + k) * unitBytes;
            // Byte mode compares adjacent bytes here, without the zero byte MatchesAt asks for, so
            // longer patterns can match. Zero units do not stop this search; only `length` bounds
            // it.
            match = CharMatches(utf16 ? UnitAt(encoding, p, end) : *p, pattern[k], false);
        }
        if (match) return text + first * unitBytes;
    }
    return nullptr;
}

i32 ExternalSTCmpNStringUTF16(u32 encoding, const u8* text, const char* pattern, const u8* end) {
    return Compare(encoding, text, pattern, end, false);
}

i32 ExternalSTCaseCmpNStringUTF16(u32 encoding, const u8* text, const char* pattern, const u8* end) {
    return Compare(encoding, text, pattern, end, true);
}

// No `end` is taken: the caller must have `count` whole units readable, in UTF-16 twice as many
// bytes as are written. A count of 0 or less copies nothing and gives 0. High bytes are dropped,
// so 0x0141 comes out as 0x41.
i32 ExternalSTGetBytesFromUTF16(u32 encoding, const u8* source, u8* destination, i32 count) {
    if (!source || !destination) return -1;
    for (i32 i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        if (encoding == EXTST_ENC_UTF16BE)
            destination[at] = source[2 * at + 1];
        else if (encoding == EXTST_ENC_UTF16LE)
            destination[at] = source[2 * at];
        else
            destination[at] = source[at];
    }
    return 0;
}

void CL_EndianXch(const u8* source, u8* destination, u32 count) {
    if (!source || !destination) return;
    // At most 255, so the copy below fits its array; a count of 256 becomes 0 and nothing is
    // written.
    const u32 n = count & 0xFFu;
    // Through a copy: callers turn a unit around in place.
    std::array<u8, 256> copy{};
    std::memcpy(copy.data(), source, n);
    for (u32 i = 0; i < n; ++i) destination[n - 1 - i] = copy[i];
}

const char* CL_Strrstr(const char* string, const char* pattern) {
    if (!string || !pattern) return nullptr;
    if (pattern[0] == '\0') return string;
    const std::size_t length = std::strlen(string);
    const std::size_t patternLength = std::strlen(pattern);
    if (length == 0 || patternLength > length) return nullptr;
    // Counts down from the last start where the whole pattern fits, which keeps memcmp inside the
    // string: "bc" in "abcabc" is tried at 4 first and found there.
    for (std::size_t i = length - patternLength + 1; i-- > 0;)
        if (std::memcmp(string + i, pattern, patternLength) == 0) return string + i;
    return nullptr;
}

}  // extern "C"
