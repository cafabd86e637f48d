/*
 * Reads the header of an ASF file (such as WMA) into a MetadataASF record in two stages. The walk
 * over the header's child objects notes in a MediaPlan where the texts and the picture lie, and
 * keeps numbers and duplicate markers in AsfScalars; it does not touch the record. The guard runs
 * that walk through the Plan callback and reports what was copied, and Apply then fills the record
 * from it. Before has to run ahead of the walk, since it seeds the markers from the record. Each
 * object handler returns the offset at which the walk goes on.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>

#include "streaming/metadata/guard.h"
#include "streaming/metadata/parsers.h"
#include "streaming/metadata/records.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace cds {

namespace {

using media::MediaPlan;
using Guid = std::array<u8, 16>;

// The GUID as ASF prints it ("75B22630-668E-11CF-A6D9-00AA0062CE6C"): the
// first three groups little-endian, the last two in file order.
constexpr Guid FromText(const char (&t)[37]) {
    // Handles digits and upper-case letters only, so the GUID texts below must stay upper case.
    auto hex = [](char c) -> u8 { return static_cast<u8>(c <= '9' ? c - '0' : c - 'A' + 10); };
    auto byteAt = [&](int i) -> u8 { return static_cast<u8>(hex(t[i]) << 4 | hex(t[i + 1])); };
    // Entry i is the text position of the first hex digit of byte i. In kHeader the group
    // "75B22630" starts at 0, so positions 6, 4, 2, 0 give the bytes 30 26 B2 75; the group "668E"
    // starts at 9, so 11 and 9 give 8E 66.
    constexpr int kOrder[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};
    Guid g{};
    for (int i = 0; i < 16; ++i) g[i] = byteAt(kOrder[i]);
    return g;
}

// Only these objects are read; every other child, known to ASF or not, is
// stepped over by its size, so no table of the rest is kept.
constexpr Guid kHeader = FromText("75B22630-668E-11CF-A6D9-00AA0062CE6C");
constexpr Guid kFileProperties = FromText("8CABDCA1-A947-11CF-8EE4-00C00C205365");
constexpr Guid kCodecList = FromText("86D15240-311D-11D0-A3A4-00A0C90348F6");
constexpr Guid kContentDescription = FromText("75B22633-668E-11CF-A6D9-00AA0062CE6C");
constexpr Guid kExtendedContent = FromText("D2D0A440-E307-11D2-97F0-00A0C95EA850");
constexpr Guid kBranding = FromText("2211B3FA-BD23-11D2-B4B7-00A0C955FC6E");

// The order carries meaning: CodecList adds 1 and 2 to a name's value, ContentDescription adds 0
// to 4 to kTitle, and Apply indexes its string table with the value. The two URLs come last
// because they are byte strings outside that table.
enum Field : int {
    kAudioName,
    kAudioDescription,
    kAudioInfo,
    kVideoName,
    kVideoDescription,
    kVideoInfo,
    kTitle,
    kAuthor,
    kCopyright,
    kDescription,
    kRating,
    kYear,
    kTrack,
    kGenre,
    kBannerUrl,
    kCopyrightUrl,
};

// What the walk learnt besides the byte pieces, and the markers that make a
// second object of a kind a duplicate.
struct AsfScalars {
    u64 capacity = 0;
    u64 duration = 0;
    u32 maxBitrate = 0;
    bool hasPicture = false;
    bool pictureTypeSet = false;
    u32 pictureType = 0;
    bool pictureSizeSet = false;
    u32 pictureSize = 0;
    u64 audioNameLength = 0;
    u64 videoNameLength = 0;
    u64 titleLength = 0;
};

using ull = unsigned long long;

struct Walker {
    std::span<const u8> file;
    MediaPlan& plan;
    AsfScalars& s;
    u64 size() const { return file.size(); }

    // A reader over the object, placed at its body.
    ByteReader Object(u64 start, u64 objectSize) const {
        // Positions in this reader count from the object's first byte, so start + r.pos() is an
        // offset in the file. The 24 bytes stepped over are the GUID (16) and the object size (8).
        ByteReader r = ByteReader(file).sub(start, objectSize);
        r.seek(24);
        return r;
    }

    // Takes two fields from fixed places in the object, the play duration at 64 and the maximum
    // bitrate at 100; start + 104 is the end of the second one.
    u64 FileProperties(u64 start, u64 objectSize) {
        const u64 body = start + 24;
        if (s.duration != 0 || s.maxBitrate != 0) {
            AppLog("\tDuplicate FileProperties object seen. Ignoring it");
            return start + objectSize;
        }
        if (!(body + 80 < size())) {
            AppLog("\t malformed FilePropertiesObject: last %llu file offset %llu file size %llu\n",
                   static_cast<ull>(body + 80), static_cast<ull>(body), static_cast<ull>(size()));
            return start + objectSize;
        }
        ByteReader r = Object(start, objectSize);
        r.seek(64);
        const u64 play = r.le64();
        r.seek(100);
        const u32 bitrate = r.le32();
        if (!r.ok()) return start + objectSize;
        // ASF counts play time in units of 100 nanoseconds, so one second, 10,000,000 in the file,
        // is kept as 1,000,000 microseconds.
        s.duration = play / 10;
        s.maxBitrate = bitrate;
        return start + 104;
    }

    // An entry is a type, then name, description and information, each led by a 16-bit length. The
    // first two lengths count UTF-16 units and are doubled; the information length counts bytes.
    // Entries planned before a malformed one stay planned.
    u64 CodecList(u64 start, u64 objectSize) {
        const u64 body = start + 24;
        const u64 end = start + objectSize;
        if (s.audioNameLength != 0 || s.videoNameLength != 0) {
            AppLog("\tDuplicate CodecList object seen. Ignoring it");
            return end;
        }
        auto fails = [&](int n, u64 last) {
            if (last <= size()) return false;
            AppLog("%d Malformed CodecListObject last %llu fileSize %llu\n", n, static_cast<ull>(last),
                   static_cast<ull>(size()));
            return true;
        };
        if (fails(1, body + 20)) return end;
        ByteReader r = Object(start, objectSize);
        r.skip(16);
        const u32 count = r.le32();
        if (!r.ok()) return end;
        // However large the count is, an entry takes at least 8 bytes, so the checks inside end
        // the loop once the data runs out.
        for (u32 i = 0; i < count; ++i) {
            const u64 entry = start + r.pos();
            if (fails(2, entry + 4)) return end;
            const u16 type = r.le16();
            const u64 nameLength = u64{r.le16()} * 2;
            const u64 name = start + r.pos();
            // The extra 2 covers the length field that follows the text.
            if (fails(3, name + nameLength + 2)) return end;
            r.skip(nameLength);
            const u64 descriptionLength = u64{r.le16()} * 2;
            const u64 description = start + r.pos();
            if (fails(4, description + descriptionLength + 2)) return end;
            r.skip(descriptionLength);
            const u64 infoLength = r.le16();
            const u64 info = start + r.pos();
            if (fails(5, info + infoLength)) return end;
            r.skip(infoLength);
            if (!r.ok()) return end;
            // Type 1 is video and type 2 audio; entries of other types are only stepped over.
            if (type == 1 || type == 2) {
                const int base = type == 1 ? kVideoName : kAudioName;
                plan.bytes(base, name, nameLength);
                plan.bytes(base + 1, description, descriptionLength);
                plan.bytes(base + 2, info, infoLength);
                (type == 1 ? s.videoNameLength : s.audioNameLength) = nameLength;
            }
        }
        return start + r.pos();
    }

    // Five 16-bit byte lengths come first, then the five texts back to back in the order kTitle to
    // kRating. With lengths 10, 6, 0, 0, 0 the title lies at body + 10, the author at body + 20,
    // and the walk goes on at body + 26.
    u64 ContentDescription(u64 start, u64 objectSize) {
        const u64 body = start + 24;
        const u64 end = start + objectSize;
        // A title already present, from the record or an earlier object, skips this object whole,
        // its author and other texts included.
        if (s.titleLength != 0) return end;
        if (!(body + 10 < size())) {
            AppLog("\t 1 Malformed content description object last %lld fileSize %lld\n",
                   static_cast<long long>(body + 10), static_cast<long long>(size()));
            return end;
        }
        ByteReader r = Object(start, objectSize);
        u64 lengths[5];
        u64 total = 0;
        for (u64& l : lengths) total += l = r.le16();
        if (!(body + 10 + total < size())) {
            AppLog("\t 2 Malformed content description object last %llu fileSize %llu\n",
                   static_cast<ull>(body + 10 + total), static_cast<ull>(size()));
            return end;
        }
        // The check above keeps the texts inside the file; this one keeps them inside the object.
        if (!r.ok() || r.left() < total) return end;
        u64 at = body + 10;
        for (int i = 0; i < 5; ++i) {
            plan.bytes(kTitle + i, at, lengths[i]);
            at += lengths[i];
        }
        s.titleLength = lengths[0];
        return at;
    }

    // Low bytes of the name's units against the keyword, upper-cased: a
    // name that is a prefix of the keyword, or has it as a prefix, matches.
    static bool Matches(std::span<const u8> name, const char* keyword) {
        // "WM/Year" has 7 characters, so at most 14 bytes are compared, and a stored name of 16
        // bytes with its closing zero unit still matches.
        const u64 limit = std::min<u64>(name.size(), 2 * std::char_traits<char>::length(keyword));
        for (u64 k = 0; k < limit; k += 2)
            if (std::toupper(name[k]) != std::toupper(static_cast<unsigned char>(keyword[k / 2])))
                return false;
        return true;
    }

    // The units' low bytes at `at`, `at` + 2, ... equal `text` (any case),
    // all inside the value.
    static bool UnitsAre(std::span<const u8> value, u64 at, const char* text) {
        const u64 n = std::char_traits<char>::length(text);
        // The last byte read is at + 2 * (n - 1), so "image/" at 0 needs 11 bytes; the high byte
        // of its last unit may be absent. Testing at first keeps the subtraction from wrapping.
        if (at > value.size() || 2 * (n - 1) >= value.size() - at) return false;
        for (u64 i = 0; i < n; ++i)
            if (std::toupper(value[at + 2 * i]) != std::toupper(static_cast<unsigned char>(text[i])))
                return false;
        return true;
    }

    // Finds the image by searching the value instead of parsing the fields ahead of it. If
    // "image/" starts at 5, it ends at 17 and "jpeg" ends at 25; with two zero units there,
    // closing the type and an empty description, the first non-zero byte is at 29 and the image
    // starts there.
    void Picture(u64 valueStart, std::span<const u8> value) {
        if (value.size() > s.capacity) {
            AppLog("\t Picture buffer too small. picBufSize %d imageSize %d\n", static_cast<int>(s.capacity),
                   static_cast<int>(value.size()));
            return;
        }
        u64 p = 0;
        bool found = false;
        // Moves by single bytes, since the text may begin at an odd offset.
        for (; p <= 63; ++p)
            if (UnitsAre(value, p, "image/")) {
                found = true;
                break;
            }
        if (!found) {
            AppLog("\t could not locate picture mime type");
            return;
        }
        u64 scan = p + 12;
        static const struct {
            const char* name;
            u32 type;
        } kTypes[] = {{"JPEG", 2}, {"JPG", 2}, {"GIF", 3}, {"PNG", 4}, {"BMP", 1}};
        for (const auto& t : kTypes)
            if (UnitsAre(value, scan, t.name)) {
                s.pictureType = t.type;
                s.pictureTypeSet = true;
                scan += 2 * std::char_traits<char>::length(t.name);
                break;
            }
        u64 startAt = scan;
        if (scan >= value.size() || value[scan] == 0) {
            // Without a non-zero byte in the next 63 bytes, or before the value ends, no picture
            // is planned.
            u64 q = scan + 1;
            for (; q <= scan + 63 && q < value.size(); ++q)
                if (value[q] != 0) break;
            if (q > scan + 63 || q >= value.size()) {
                AppLog("\t could not locate picture picture start");
                return;
            }
            startAt = q;
        }
        // Replaces a picture planned earlier, even one from a branding object; Branding in turn
        // gives way to a picture already found.
        plan.picture = true;
        plan.pictureOffset = valueStart + startAt;
        plan.pictureLength = value.size() - startAt;
        s.hasPicture = true;
        s.pictureSize = static_cast<u32>(plan.pictureLength);
        s.pictureSizeSet = true;
    }

    u64 ExtendedContent(u64 start, u64 objectSize) {
        const u64 end = start + objectSize;
        if (start + 24 + objectSize > size()) {
            AppLog("Malformed extended content description object");
            return end;
        }
        ByteReader r = Object(start, objectSize);
        const u16 count = r.le16();
        for (u16 i = 0; i < count && r.ok(); ++i) {
            // An entry is name length, name, a 2-byte value type, value length and value, with
            // both lengths in bytes. The type is stepped over, and the name alone decides where
            // the value goes.
            const u16 nameLength = r.le16();
            const auto name = r.bytes(nameLength);
            r.skip(2);
            const u64 valueLength = r.le16();
            if (objectSize < (u64{1} << 32) && valueLength > objectSize) {
                AppLog("Malformed extended content descriptor");
                return end;
            }
            const u64 valueStart = start + r.pos();
            const auto value = r.bytes(valueLength);
            if (!r.ok()) return end;
            if (Matches(name, "WM/Year"))
                plan.bytes(kYear, valueStart, valueLength);
            else if (Matches(name, "WM/TrackNumber"))
                plan.bytes(kTrack, valueStart, valueLength);
            else if (Matches(name, "WM/Genre"))
                plan.bytes(kGenre, valueStart, valueLength);
            else if (Matches(name, "WM/Picture"))
                Picture(valueStart, value);
        }
        if (!r.ok()) return end;
        return start + r.pos();
    }

    u64 Branding(u64 start, u64 objectSize) {
        const u64 body = start + 24;
        const u64 end = start + objectSize;
        if (s.hasPicture) {
            AppLog("\tDuplicate BrandingObject object seen. Ignoring it");
            return end;
        }
        // The tested offset alone decides and must lie below the file size; the printed one only
        // appears in the log.
        auto fails = [&](int n, u64 tested, u64 printed) {
            if (tested < size()) return false;
            AppLog("\t%d Malformed BrandingObject last %llu fileSize %llu\n", n, static_cast<ull>(printed),
                   static_cast<ull>(size()));
            return true;
        };
        if (fails(1, body + 8, body + 20)) return end;
        ByteReader r = Object(start, objectSize);
        s.pictureType = r.le32();
        s.pictureTypeSet = r.ok();
        const u64 imageSize = r.le32();
        if (!r.ok()) return end;
        if (imageSize > s.capacity) {
            AppLog("\t Picture buffer too small. picBufSize %d imageSize %d\n", static_cast<int>(s.capacity),
                   static_cast<int>(imageSize));
            return end;
        }
        const u64 image = start + r.pos();
        if (fails(2, image + imageSize, image + 20)) return end;
        r.skip(imageSize);
        if (!r.ok()) return end;
        plan.picture = true;
        plan.pictureOffset = image;
        plan.pictureLength = imageSize;
        s.hasPicture = true;
        s.pictureSize = static_cast<u32>(imageSize);
        s.pictureSizeSet = true;
        if (fails(3, image + imageSize + 4, image + imageSize + 20)) return end;
        const u64 bannerLength = r.le32();
        const u64 banner = start + r.pos();
        if (fails(4, banner + bannerLength, banner + 20)) return end;
        r.skip(bannerLength);
        if (!r.ok()) return end;
        plan.bytes(kBannerUrl, banner, bannerLength);
        if (fails(5, banner + bannerLength + 4, banner + bannerLength + 20)) return end;
        const u64 copyrightLength = r.le32();
        const u64 copyright = start + r.pos();
        if (fails(5, copyright + copyrightLength, copyright + 20)) return end;
        r.skip(copyrightLength);
        if (!r.ok()) return end;
        plan.bytes(kCopyrightUrl, copyright, copyrightLength);
        return start + r.pos();
    }

    void Walk() {
        ByteReader head(file);
        const auto guid = head.bytes(16);
        if (!head.ok() || !std::equal(guid.begin(), guid.end(), kHeader.begin())) {
            AppLog("File does not start with ASF header object.");
            return;
        }
        const u64 headerSize = head.le64();
        // Comparing headerSize with the file size first keeps headerSize + 16 from wrapping: 2^64
        // - 8 would otherwise turn into 8 and pass.
        if (!head.ok() || headerSize > size() || !(headerSize + 16 < size())) {
            AppLog("File size %llu too short to hold headerSize %llu\n", static_cast<ull>(size()),
                   static_cast<ull>(headerSize));
            return;
        }
        const u32 count = head.le32();
        // Children lie inside the header object.
        const ByteReader header = ByteReader(file).sub(0, headerSize);
        // The header object's own fields take 30 bytes: GUID 16, size 8, child count 4 and 2
        // reserved.
        u64 at = 30;
        for (u32 i = 0; i < count; ++i) {
            ByteReader child = header.sub(at, 24);
            const auto id = child.bytes(16);
            const u64 childSize = child.le64();
            // A child must cover its own 24-byte head and end inside the header. Subtracting at
            // avoids a sum that could wrap, and the handlers rely on this bound when they compute
            // start + objectSize.
            if (!child.ok() || childSize < 24 || childSize > headerSize - at) return;
            auto is = [&](const Guid& g) { return std::equal(id.begin(), id.end(), g.begin()); };
            u64 next = at + childSize;
            if (is(kFileProperties))
                next = FileProperties(at, childSize);
            else if (is(kCodecList))
                next = CodecList(at, childSize);
            else if (is(kContentDescription))
                next = ContentDescription(at, childSize);
            else if (is(kExtendedContent))
                next = ExtendedContent(at, childSize);
            else if (is(kBranding))
                next = Branding(at, childSize);
            at = next;
        }
    }
};

void Plan(std::span<const u8> file, MediaPlan& plan, void* context) {
    Walker w{file, plan, *static_cast<AsfScalars*>(context)};
    w.Walk();
}

// Units as the file stores them; an odd byte field drops its last byte.
std::u16string Units(std::span<const u8> b) {
    std::u16string out;
    out.reserve(b.size() / 2);
    // The bytes 41 00 42 00 43 give the two units 0x0041 and 0x0042. A closing zero unit inside
    // the field is kept in the string.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
        out.push_back(static_cast<char16_t>(b[i] | b[i + 1] << 8));
    return out;
}

// A record that already holds a codec name or a title keeps those texts, because the walk then
// takes the matching object for a duplicate. Lengths are in units here and in bytes during the
// walk, which does not matter as they are only compared with zero.
AsfScalars Before(const MetadataASF* x, unsigned int capacity) {
    AsfScalars s;
    s.capacity = capacity;
    s.pictureType = x->pictureType;
    s.audioNameLength = x->audioCodecName.size();
    s.videoNameLength = x->videoCodecName.size();
    s.titleLength = x->title.size();
    return s;
}

void Apply(const media::GuardResult& r, const MediaPlan& plan, const AsfScalars& s, MetadataASF* x) {
    // When the file was not mapped, the record stays exactly as it was.
    if (r.outcome == media::GuardOutcome::NotMapped) return;
    std::u16string* units[] = {&x->audioCodecName,
                               &x->audioCodecDescription,
                               &x->audioCodecInfo,
                               &x->videoCodecName,
                               &x->videoCodecDescription,
                               &x->videoCodecInfo,
                               &x->title,
                               &x->author,
                               &x->copyright,
                               &x->description,
                               &x->rating,
                               &x->year,
                               &x->trackNumber,
                               &x->genre};
    // Goes over the copied pieces only, so a field without one keeps its old text; of two pieces
    // for one field the later wins.
    for (int i = 0; i < r.piecesCopied; ++i) {
        const auto b = media::PieceBytes(r, plan, i);
        const int f = plan.pieces[i].field;
        if (f == kBannerUrl || f == kCopyrightUrl) {
            std::string& text = f == kBannerUrl ? x->bannerImageUrl : x->copyrightUrl;
            // A URL ends at its first zero byte, or at the end of the field if there is none.
            const auto zero = std::find(b.begin(), b.end(), u8{0});
            text.assign(b.begin(), zero);
        } else {
            *units[f] = Units(b);
        }
    }
    x->duration = s.duration;
    x->maxBitrate = s.maxBitrate;
    x->hasPicture = s.hasPicture && r.pictureCopied;
    if (s.pictureTypeSet) x->pictureType = s.pictureType;
    if (s.pictureSizeSet) x->pictureSize = s.pictureSize;
    // After a media failure the duration, bitrate and picture flag are reset, while texts already
    // copied and the picture type and size stay.
    if (r.outcome == media::GuardOutcome::MediaFailure) {
        x->duration = 0;
        x->maxBitrate = 0;
        x->hasPicture = false;
    }
}

}  // namespace

void extractMetadata_ASF(char const* path, MetadataASF* record, void* pictureBuffer,
                         unsigned int pictureCapacity) {
    auto plan = std::make_unique<MediaPlan>();
    AsfScalars s = Before(record, pictureCapacity);
    const media::GuardResult r = media::RunGuarded({"ASF", "extractMetadata_ASF"}, path, Plan, *plan, &s,
                                                   pictureBuffer, static_cast<i64>(pictureCapacity));
    Apply(r, *plan, s, record);
}

namespace media {

// Goes through the same Before, Plan and Apply as extractMetadata_ASF, but on bytes the caller
// already holds in memory instead of a path.
void ReadAsf(std::span<const u8> file, MetadataASF* record, void* picture, unsigned int capacity) {
    auto plan = std::make_unique<MediaPlan>();
    AsfScalars s = Before(record, capacity);
    const GuardResult r = RunInMemory(file, Plan, *plan, &s, picture, static_cast<i64>(capacity));
    Apply(r, *plan, s, record);
}

}  // namespace media

}  // namespace cds
