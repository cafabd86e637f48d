// The update manifest: fixed lines in a fixed order, every field bounded, and
// nothing after the signature, so that the bytes the signature covers are
// exactly the bytes the service acts on.
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "flash/lk.h"
#include "flash/upe.h"
#include "flash/upe_control.h"
#include "flash/upe_internal.h"

namespace standin::upe {
namespace {

// Turns the raw bytes of an update manifest into a Manifest, or refuses them. ParseManifest walks
// the text with NextLine, takes each line's keyword off with Field and hands the value to a
// checker such as Text, Size or HexBytes. The checkers keep no state; what moves along is the
// unread rest of the input. Parsing ends at the signature line and notes where that line began, so
// that the caller can check the signature over that many leading bytes.
constexpr std::size_t kMaxText = 63;
constexpr std::size_t kMaxPartition = 24;
constexpr std::size_t kMaxFile = 99;
constexpr std::size_t kMaxManifest = 64 * 1024;

bool Printable(std::string_view s) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned they fail the second. Line breaks are refused too, which keeps a value on one line
    // of the boot record.
    for (const char c : s)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

bool Text(std::string_view s) { return !s.empty() && s.size() <= kMaxText && Printable(s); }

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;  // lower case only: one spelling per digest
}

bool HexBytes(std::string_view s, unsigned char* out, std::size_t n) {
    // The length is tested first, so the indexing below stays inside s: 32 bytes need exactly 64
    // digits. The pair "3f" gives 3 * 16 + 15 = 63. Bytes before a bad digit are already in out
    // when this returns false.
    if (s.size() != 2 * n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const int hi = Hex(s[2 * i]), lo = Hex(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

bool PartitionName(std::string_view s) {
    if (s.empty() || s.size() > kMaxPartition || s == "." || s == "..") return false;
    for (const char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// A name below the update's directory: relative, no "." or ".." part, no
// blank, no empty part.
bool FileName(std::string_view s) {
    if (s.empty() || s.size() > kMaxFile || s.front() == '/' || s.back() == '/') return false;
    for (const char c : s)
        if (c <= 0x20 || c > 0x7e) return false;
    std::size_t at = 0;
    // For "a/b" the parts are "a" at 0 and "b" at 2; at then becomes 4, past the size of 3, and
    // the loop ends.
    while (at <= s.size()) {
        std::size_t end = s.find('/', at);
        if (end == std::string_view::npos) end = s.size();
        const std::string_view part = s.substr(at, end - at);
        if (part.empty() || part == "." || part == "..") return false;
        at = end + 1;
    }
    return true;
}

// Decimal without sign or leading zeros, 1 to 0xFFFFFFFF (the file list
// carries 32-bit sizes).
bool Size(std::string_view s, std::uint64_t& out) {
    // Ten digits reach 9999999999 at most, which fits 64 bits, so v cannot overflow before the
    // range test. 4294967295 passes, 4294967296 does not.
    if (s.empty() || s.size() > 10 || s[0] == '0') return false;
    std::uint64_t v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > 0xFFFFFFFFull) return false;
    out = v;
    return true;
}

bool Field(std::string_view line, std::string_view name, std::string_view& value) {
    // The size test demands at least one character after the blank, so a value is not empty, and
    // it keeps line[name.size()] in range.
    if (line.size() <= name.size() + 1 || line.substr(0, name.size()) != name || line[name.size()] != ' ')
        return false;
    value = line.substr(name.size() + 1);
    return true;
}

// Splits off the next line (without its '\n'); false when none ends.
bool NextLine(std::string_view& rest, std::string_view& line) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return false;
    line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return true;
}

}  // namespace

bool ValidDate(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return false;
    const int month = (s[5] - '0') * 10 + (s[6] - '0');
    const int day = (s[8] - '0') * 10 + (s[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool ParseManifest(const unsigned char* bytes, std::size_t size, Manifest& out) {
    // Cleared first so that nothing of an earlier manifest survives; on false, out may hold the
    // fields read so far.
    out = Manifest{};
    if (!bytes || size == 0 || size > kMaxManifest) return false;
    const std::string_view all(reinterpret_cast<const char*>(bytes), size);
    std::string_view rest = all, line, value;
    if (!NextLine(rest, line) || line != "metanav-update 1") return false;
    if (!NextLine(rest, line) || !Field(line, "device", value) || !Text(value)) return false;
    out.device = value;
    if (!NextLine(rest, line) || !Field(line, "date", value) || !ValidDate(value)) return false;
    out.date = value;
    if (!NextLine(rest, line) || !Field(line, "version", value) || !Text(value)) return false;
    out.version = value;
    std::set<std::string_view> partitions;
    for (;;) {
        // Taken before the line is split off, so it is the offset of the line's first byte. The
        // signed bytes thus include the '\n' that ends the last image line.
        const std::size_t lineStart = all.size() - rest.size();
        if (!NextLine(rest, line)) return false;
        if (Field(line, "signature", value)) {
            if (out.images.empty() || !HexBytes(value, out.signature, sizeof out.signature) || !rest.empty())
                return false;
            out.signedLength = lineStart;
            return true;
        }
        if (!Field(line, "image", value) || out.images.size() == UPE_MAX_IMAGES) return false;
        // PARTITION FILE SIZE SHA256, single blanks.
        std::string_view parts[4];
        // The last part takes all that remains, so a fifth field ends up in the digest and fails
        // its length test. Two blanks in a row give an empty part, which its checker refuses.
        for (int i = 0; i < 4; ++i) {
            const std::size_t blank = i < 3 ? value.find(' ') : value.size();
            if (blank == std::string_view::npos) return false;
            parts[i] = value.substr(0, blank);
            value.remove_prefix(i < 3 ? blank + 1 : blank);
        }
        ManifestImage image;
        // A second image for the same partition is refused, as it would overwrite the first one in
        // the bank.
        if (!PartitionName(parts[0]) || !partitions.insert(parts[0]).second) return false;
        if (!FileName(parts[1]) || !Size(parts[2], image.size)) return false;
        if (!HexBytes(parts[3], image.sha256, sizeof image.sha256)) return false;
        image.partition = parts[0];
        image.file = parts[1];
        out.images.push_back(std::move(image));
    }
}

}  // namespace standin::upe
