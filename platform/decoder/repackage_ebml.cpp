#include "repackage_ebml.h"

#include <algorithm>
#include <array>

#include "util/byte_reader.h"

namespace standin {
namespace {

constexpr u32 kIdEbml = 0x1A45DFA3;
constexpr u32 kIdSegment = 0x18538067;
constexpr u32 kIdAttachments = 0x1941A469;
constexpr u32 kIdAttachedFile = 0x61A7;
constexpr u32 kIdFileName = 0x466E;
constexpr u32 kIdFileMime = 0x4660;
constexpr u32 kIdFileData = 0x465C;
constexpr u32 kIdFileUid = 0x46AE;
constexpr u64 kUnknownSize = ~0ull;
// A segment holds a handful of top-level elements and an attachment a few
// fields; a file that makes the walk visit more is not one we play.
constexpr u32 kMaxElements = 1u << 16;
constexpr size_t kMaxTextBytes = 256;

struct Element {
    u32 id = 0;
    u64 dataAt = 0;  // first byte after the header
    u64 size = 0;    // kUnknownSize when the file does not say
};

// An element id keeps its length marker; a size loses it, and all ones mean
// "unknown". Both are at most 8 bytes long (ids 4).
class Walker {
public:
    Walker(const EbmlReadAt& read, u64 fileSize) : read_{read}, fileSize_{fileSize} {}

    // `clamp`: a size past `end` is cut to it (the segment of a file cut short).
    bool header(u64 at, u64 end, Element* out, bool clamp = false) {
        if (++visited_ > kMaxElements || at >= end) return false;
        std::array<u8, 12> buf{};
        const size_t got = read_(at, buf.data(), static_cast<size_t>(std::min<u64>(buf.size(), end - at)));
        size_t used = 0;
        u64 id = 0;
        if (!vint(buf.data(), got, 4, true, &used, &id)) return false;
        size_t sizeBytes = 0;
        u64 size = 0;
        if (!vint(buf.data() + used, got - used, 8, false, &sizeBytes, &size)) return false;
        out->id = static_cast<u32>(id);
        out->dataAt = at + used + sizeBytes;
        out->size = size;
        if (out->dataAt > end) return false;
        // A known size must fit the parent; an unknown one runs to its end.
        if (size != kUnknownSize && size > end - out->dataAt) {
            if (!clamp) return false;
            out->size = end - out->dataAt;
        }
        return true;
    }

    u64 end(const Element& e, u64 parentEnd) const {
        return e.size == kUnknownSize ? parentEnd : e.dataAt + e.size;
    }

    bool uint(const Element& e, u64* out) {
        if (e.size == kUnknownSize || e.size > 8) return false;
        std::array<u8, 8> buf{};
        if (read_(e.dataAt, buf.data(), static_cast<size_t>(e.size)) != e.size) return false;
        ByteReader in(std::span<const u8>(buf.data(), static_cast<size_t>(e.size)));
        u64 v = 0;
        while (in.left()) v = v << 8 | in.be8();
        *out = v;
        return true;
    }

    std::string text(const Element& e) {
        if (e.size == kUnknownSize) return {};
        std::string s(static_cast<size_t>(std::min<u64>(e.size, kMaxTextBytes)), '\0');
        s.resize(read_(e.dataAt, reinterpret_cast<u8*>(s.data()), s.size()));
        s.resize(std::min(s.size(), s.find('\0')));
        return s;
    }

    u64 fileSize() const { return fileSize_; }

private:
    static bool vint(const u8* p, size_t n, size_t maxLen, bool keepMarker, size_t* used, u64* value) {
        if (n == 0 || p[0] == 0) return false;
        size_t len = 1;
        while (!(p[0] & (0x80 >> (len - 1)))) ++len;
        if (len > maxLen || len > n) return false;
        u64 v = keepMarker ? p[0] : p[0] & (0xFFu >> len);
        bool allOnes = (p[0] & (0xFFu >> len)) == (0xFFu >> len);
        for (size_t i = 1; i < len; ++i) {
            v = v << 8 | p[i];
            allOnes = allOnes && p[i] == 0xFF;
        }
        *used = len;
        *value = !keepMarker && allOnes ? kUnknownSize : v;
        return true;
    }

    const EbmlReadAt& read_;
    u64 fileSize_;
    u32 visited_ = 0;
};

bool IsFont(const EbmlAttachment& a) {
    static constexpr const char* kFontTypes[] = {"font/ttf",
                                                 "font/otf",
                                                 "font/sfnt",
                                                 "application/x-truetype-font",
                                                 "application/x-font-ttf",
                                                 "application/x-font-otf",
                                                 "application/vnd.ms-opentype",
                                                 "application/font-sfnt"};
    for (const char* t : kFontTypes)
        if (a.mime == t) return true;
    std::string lower = a.name;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.size() > 4 && (lower.ends_with(".ttf") || lower.ends_with(".otf"));
}

void ReadAttachedFile(Walker& w, const Element& file, u64 fileEnd, std::vector<EbmlAttachment>* out) {
    EbmlAttachment a;
    bool haveData = false;
    Element f;
    for (u64 at = file.dataAt; at < fileEnd && w.header(at, fileEnd, &f); at = w.end(f, fileEnd)) {
        if (f.size == kUnknownSize) break;
        switch (f.id) {
            case kIdFileUid:
                (void)w.uint(f, &a.uid);
                break;
            case kIdFileData:
                a.offset = f.dataAt;
                a.size = f.size;
                haveData = true;
                break;
            case kIdFileMime:
                a.mime = w.text(f);
                break;
            case kIdFileName:
                a.name = w.text(f);
                break;
            default:
                break;
        }
    }
    if (!haveData) return;
    a.font = IsFont(a);
    out->push_back(a);
}

}  // namespace

bool EbmlFindAttachments(const EbmlReadAt& read, u64 fileSize, size_t max, std::vector<EbmlAttachment>* out) {
    out->clear();
    Walker w(read, fileSize);
    Element e;
    if (!w.header(0, fileSize, &e) || e.id != kIdEbml || e.size == kUnknownSize) return false;
    u64 at = w.end(e, fileSize);
    // Void or other elements may stand between the header and the segment.
    bool found = false;
    while (!found && w.header(at, fileSize, &e, true)) {
        found = e.id == kIdSegment;
        if (found) break;
        if (e.size == kUnknownSize) return false;
        at = w.end(e, fileSize);
    }
    if (!found) return false;
    const u64 segmentEnd = w.end(e, fileSize);
    Element child;
    for (at = e.dataAt; at < segmentEnd && out->size() < max && w.header(at, segmentEnd, &child);
         at = w.end(child, segmentEnd)) {
        // A cluster of unknown size ends only where the next top-level id
        // begins, which only a scan of its blocks finds: the walk stops there.
        if (child.size == kUnknownSize) break;
        if (child.id != kIdAttachments) continue;
        const u64 attachmentsEnd = w.end(child, segmentEnd);
        Element file;
        for (u64 f = child.dataAt;
             f < attachmentsEnd && out->size() < max && w.header(f, attachmentsEnd, &file);
             f = w.end(file, attachmentsEnd)) {
            if (file.size == kUnknownSize) break;
            if (file.id == kIdAttachedFile) ReadAttachedFile(w, file, w.end(file, attachmentsEnd), out);
        }
    }
    return true;
}

}  // namespace standin
