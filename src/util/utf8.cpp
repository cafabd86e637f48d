#include "util/utf8.h"

namespace {

// The range a sequence's second byte must lie in, by lead byte: it is what
// rules out overlong forms (E0, F0), surrogates (ED) and values past
// U+10FFFF (F4). Later continuation bytes are always 80..BF.
struct Lead {
    u32 length;
    u8 secondLow, secondHigh;
    u32 bits;  // the lead byte's payload mask
};

bool LeadOf(u8 b, Lead& lead) {
    if (b >= 0xC2 && b <= 0xDF)
        lead = {2, 0x80, 0xBF, 0x1F};
    else if (b == 0xE0)
        lead = {3, 0xA0, 0xBF, 0x0F};
    else if (b == 0xED)
        lead = {3, 0x80, 0x9F, 0x0F};
    else if (b >= 0xE1 && b <= 0xEF)
        lead = {3, 0x80, 0xBF, 0x0F};
    else if (b == 0xF0)
        lead = {4, 0x90, 0xBF, 0x07};
    else if (b == 0xF4)
        lead = {4, 0x80, 0x8F, 0x07};
    else if (b >= 0xF1 && b <= 0xF3)
        lead = {4, 0x80, 0xBF, 0x07};
    else
        return false;
    return true;
}

constexpr u8 kReplacementBytes[3] = {0xEF, 0xBF, 0xBD};

// The bytes of a well-formed step, taken from the input unchanged.
std::span<const u8> Encoded(std::span<const u8> in, const Utf8Step& s) {
    return s.valid ? in.first(s.length) : std::span<const u8>(kReplacementBytes);
}

}  // namespace

Utf8Step Utf8Decode(std::span<const u8> bytes) {
    Utf8Step s;
    if (bytes.empty()) return s;
    const u8 b0 = bytes[0];
    s.length = 1;
    if (b0 < 0x80) return {b0, 1, true};
    Lead lead{};
    if (!LeadOf(b0, lead)) return s;
    u32 cp = b0 & lead.bits;
    for (u32 i = 1; i < lead.length; ++i) {
        if (i >= bytes.size()) return s;
        const u8 b = bytes[i];
        const u8 low = i == 1 ? lead.secondLow : 0x80, high = i == 1 ? lead.secondHigh : 0xBF;
        if (b < low || b > high) return s;
        cp = cp << 6 | (b & 0x3F);
        s.length = i + 1;
    }
    s.codepoint = cp;
    s.valid = true;
    return s;
}

std::size_t Utf8Repair(std::span<const u8> in, std::span<u8> out) {
    std::size_t written = 0;
    while (!in.empty()) {
        const Utf8Step s = Utf8Decode(in);
        const std::span<const u8> bytes = Encoded(in, s);
        if (bytes.size() > out.size() - written) break;
        for (u8 b : bytes) out[written++] = b;
        in = in.subspan(s.length);
    }
    return written;
}

std::string Utf8Repair(std::span<const u8> in) {
    std::string text;
    text.reserve(in.size());
    while (!in.empty()) {
        const Utf8Step s = Utf8Decode(in);
        for (u8 b : Encoded(in, s)) text.push_back(static_cast<char>(b));
        in = in.subspan(s.length);
    }
    return text;
}

bool Utf8Valid(std::span<const u8> bytes) {
    while (!bytes.empty()) {
        const Utf8Step s = Utf8Decode(bytes);
        if (!s.valid) return false;
        bytes = bytes.subspan(s.length);
    }
    return true;
}
