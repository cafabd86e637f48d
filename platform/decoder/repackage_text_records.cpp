// The text subtitle packet records of the stand-in repackager.
#include "repackage_text_records.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace standin {
namespace {

// Gives a view into the caller's bytes, not a copy. A carriage return is dropped only at the end,
// so lines ending in CR LF compare like plain ones.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The result has at least one entry: an empty line gives one empty column, and "A,,B" gives three
// with the middle one empty, so positions stay aligned.
std::vector<std::string_view> Columns(std::string_view line) {
    std::vector<std::string_view> out;
    for (size_t at = 0;;) {
        const size_t comma = line.find(',', at);
        out.push_back(Trim(line.substr(at, comma == std::string_view::npos ? comma : comma - at)));
        if (comma == std::string_view::npos) return out;
        at = comma + 1;
    }
}

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter because tolower is undefined for negative char values, which
               // bytes above 0x7F can be.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The font name of the first style line of the header's style section, in
// the column its format line gives "Fontname".
std::string_view FirstStyleFont(std::string_view text) {
    size_t section = text.find("[V4+ Styles]");
    if (section == std::string_view::npos) section = text.find("[V4 Styles]");
    if (section == std::string_view::npos) return {};
    std::vector<std::string_view> format;
    // `at` rests on the newline before the line to read, so the section heading itself is skipped;
    // a last line without a newline is still read.
    for (size_t at = text.find('\n', section); at != std::string_view::npos && at + 1 < text.size();) {
        const size_t end = text.find('\n', at + 1);
        const std::string_view line =
            Trim(text.substr(at + 1, end == std::string_view::npos ? end : end - at - 1));
        at = end;
        if (line.starts_with("[")) break;  // the next section
        if (line.starts_with("Format:")) format = Columns(line.substr(7));
        // A style line ahead of the format line is passed over, as its columns have no names yet.
        // With "Format: Name, Fontname" and "Style: Default,Arial", index 1 gives "Arial".
        if (line.starts_with("Style:") && !format.empty()) {
            const std::vector<std::string_view> values = Columns(line.substr(6));
            for (size_t i = 0; i < format.size() && i < values.size(); ++i)
                if (format[i] == "Fontname") return values[i];
            return {};
        }
    }
    return {};
}

void Record(u8 tag, std::span<const u8> value, std::vector<u8>* out) {
    const size_t length = std::min(value.size(), kTextRecordMaxValue);
    // A value of 300 bytes (0x00012C) gives the length bytes 00 01 2C; the head itself is not
    // counted.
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
    // Written even when the text is empty. Without a header, a 3-byte text appends 12 + 11 = 23
    // bytes in all.
    Record(kTextRecordText, text, out);
}

u64 TextTrackFontKey(std::span<const u8> header, const std::vector<TextTrackFont>& fonts) {
    const std::string_view font =
        FirstStyleFont({reinterpret_cast<const char*>(header.data()), header.size()});
    // Without this return, an attachment named ".ttf", whose stem is empty, would match a missing
    // font name.
    if (font.empty()) return 0;
    for (const TextTrackFont& f : fonts) {
        std::string_view stem = f.name;
        // Only the last dot counts: "Open.Sans.ttf" gives "Open.Sans".
        if (const size_t dot = stem.rfind('.'); dot != std::string_view::npos) stem = stem.substr(0, dot);
        if (SameLetters(stem, font)) return f.uid;
    }
    return 0;
}

void WriteTextTrackFontKey(u64 key, std::span<u8> setup) {
    // A block shorter than 8 bytes is left untouched.
    if (setup.size() >= sizeof key) std::memcpy(setup.data(), &key, sizeof key);
}

}  // namespace standin
