#include <cctype>
#include <cstdio>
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

enum Field : int {
    kTitle,
    kDateTime,
    kMaker,
    kModel,
    kSoftware,
    kArtist,
    kCopyright,
    kExposureTime,
    kFNumber,
    kExposureProgram,
    kIso,
    kShutter,
    kAperture,
    kFlash,
    kOrientation,
    kThumbIsJpeg,
    kThumbOrientation,
};

// TIFF offsets count from the TIFF header, twelve bytes into the file.
constexpr u64 kTiff = 12;

struct Tiff {
    std::span<const u8> file;
    bool big;
    // A field of the file, or nothing when it does not lie whole inside.
    bool u16At(u64 at, u32& v) const {
        ByteReader r = ByteReader(file).sub(at, 2);
        v = big ? r.be16() : r.le16();
        return r.ok();
    }
    bool u32At(u64 at, u32& v) const {
        ByteReader r = ByteReader(file).sub(at, 4);
        v = big ? r.be32() : r.le32();
        return r.ok();
    }
    u64 size() const { return file.size(); }
};

struct Entry {
    u32 tag, count, value;
    u64 at;  // the entry's position: its value field lies at at + 8
};

// Walks one directory's entries at file position `at`, handing each to
// `each` until it asks to stop; an entry table or a next-IFD field that does
// not lie inside the file ends the walk as a stop. Returns false on a stop.
template <class Each>
bool Walk(const Tiff& t, u64 at, Each each, u32* next = nullptr) {
    u32 n = 0;
    if (!t.u16At(at, n)) return false;
    u64 pos = at + 2;
    for (u32 i = 0; i < n; ++i, pos += 12) {
        Entry e{};
        u32 tag = 0;
        if (!t.u16At(pos, tag) || !t.u32At(pos + 4, e.count) || !t.u32At(pos + 8, e.value)) return false;
        e.tag = tag;
        e.at = pos;
        if (!each(e)) return false;
    }
    if (next && !t.u32At(pos, *next)) return false;
    return true;
}

bool Text(const Tiff& t, const Entry& e, int field, const char* name, MediaPlan& plan) {
    if (field == kDateTime && e.count < 4) {
        plan.bytes(field, 0, 0);
        AppLog("Malformed TIFF title entry: Image creation time too small");
        return false;
    }
    if (e.count <= 4) {
        plan.bytes(field, e.at + 8, e.count);
        return true;
    }
    const u64 start = u64{e.value} + kTiff;
    if (start + e.count > t.size()) {
        plan.bytes(field, 0, 0);
        AppLog("Malformed TIFF %s entry: fileSize %d value %d count %d\n", name, static_cast<int>(t.size()),
               static_cast<int>(e.value), static_cast<int>(e.count));
        return false;
    }
    plan.bytes(field, start, e.count);
    return true;
}

bool Rational(const Tiff& t, const Entry& e, int field, MediaPlan& plan) {
    u32 num = 0, den = 0;
    const u64 at = u64{e.value} + kTiff;
    if (!t.u32At(at, num) || !t.u32At(at + 4, den)) return false;
    plan.value(field, static_cast<i32>(num), static_cast<i32>(den));
    return true;
}

bool ExifDirectory(const Tiff& t, u64 at, MediaPlan& plan) {
    return Walk(t, at, [&](const Entry& e) {
        const u32 low16 = t.big ? (e.value >> 16) : (e.value & 0xFFFF);
        switch (e.tag) {
            case 0x829A:
                return Rational(t, e, kExposureTime, plan);
            case 0x829D:
                return Rational(t, e, kFNumber, plan);
            case 0x9201:
                return Rational(t, e, kShutter, plan);
            case 0x9202:
                return Rational(t, e, kAperture, plan);
            case 0x8822:
                plan.value(kExposureProgram, static_cast<i32>(low16));
                return true;
            case 0x8827:
                plan.value(kIso, static_cast<i32>(low16));
                return true;
            case 0x9209:
                plan.value(kFlash, static_cast<i32>(low16));
                return true;
            default:
                return true;
        }
    });
}

void Plan(std::span<const u8> file, MediaPlan& plan, void* context) {
    const int capacity = *static_cast<const int*>(context);
    ByteReader head(file);
    const auto prefix = head.bytes(12);
    if (!head.ok() || prefix[0] != 0xFF || prefix[1] != 0xD8 || prefix[2] != 0xFF || prefix[3] != 0xE1)
        return;
    static const char kExif[] = "EXIF";
    for (int i = 0; i < 4; ++i)
        if (std::toupper(prefix[6 + i]) != kExif[i]) return;
    if (prefix[10] != 0 || prefix[11] != 0) return;
    Tiff t{file, false};
    const u8 o0 = head.be8(), o1 = head.be8();
    if (o0 == 'I' && o1 == 'I') {
        t.big = false;
    } else if (o0 == 'M' && o1 == 'M') {
        t.big = true;
    } else {
        AppLog("TIFF header: Invalid endianess");
        return;
    }
    u32 ifd0 = 0;
    if (!t.u32At(16, ifd0) || ifd0 >= t.size()) return;

    u32 ifd1 = 0;
    const bool ifd0Whole = Walk(
        t, u64{ifd0} + kTiff,
        [&](const Entry& e) {
            switch (e.tag) {
                case 0x010E:
                    return Text(t, e, kTitle, "title", plan);
                case 0x010F:
                    return Text(t, e, kMaker, "camera maker", plan);
                case 0x0110:
                    return Text(t, e, kModel, "camera model", plan);
                case 0x0131:
                    return Text(t, e, kSoftware, "artist", plan);
                case 0x0132:
                    return Text(t, e, kDateTime, "title", plan);
                case 0x013B:
                    return Text(t, e, kArtist, "artist", plan);
                case 0x8298:
                    return Text(t, e, kCopyright, "artist", plan);
                case 0x0112:
                    plan.value(kOrientation, static_cast<i32>(t.big ? (e.value >> 16) : (e.value & 0xFFFF)));
                    return true;
                case 0x8769:
                    if (u64{e.value} + kTiff > t.size()) {
                        AppLog("Malformed TIFF EXIF entry: fileSize %d value %d count %d\n",
                               static_cast<int>(t.size()), static_cast<int>(e.value),
                               static_cast<int>(e.count));
                        return false;
                    }
                    return ExifDirectory(t, u64{e.value} + kTiff, plan);
                default:
                    return true;
            }
        },
        &ifd1);
    if (!ifd0Whole || ifd1 == 0) return;
    if (ifd1 > t.size()) {
        AppLog("Malformed TIFF entry: fileSize %d ifd1Offset %d\n", static_cast<int>(t.size()),
               static_cast<int>(ifd1));
        return;
    }
    u64 position = 0, length = 0;
    const bool ifd1Whole = Walk(t, u64{ifd1} + kTiff, [&](const Entry& e) {
        const u32 low16 = t.big ? (e.value >> 16) : (e.value & 0xFFFF);
        switch (e.tag) {
            case 0x0103:
                plan.value(kThumbIsJpeg, low16 == 6 ? 1 : 0);
                return true;
            case 0x0112:
                plan.value(kThumbOrientation, static_cast<i32>(low16));
                return true;
            case 0x0201:
                position = u64{e.value} + kTiff;
                if (position > t.size()) {
                    AppLog("Malformed TIFF thumbnail SOI entry: fileSize %d value %d \n",
                           static_cast<int>(t.size()), static_cast<int>(position));
                    return false;
                }
                return true;
            case 0x0202:
                length = e.value;
                if (position + length > t.size()) {
                    AppLog("Malformed TIFF thumbnail length entry: fileSize %d value %d \n",
                           static_cast<int>(t.size()), static_cast<int>(length));
                    return false;
                }
                return true;
            default:
                return true;
        }
    });
    if (!ifd1Whole || position == 0 || length == 0 || capacity < 0 || length > static_cast<u64>(capacity) ||
        position + length > t.size())
        return;
    u32 soi = 0;
    Tiff be{file, true};
    if (!be.u16At(position, soi) || soi != 0xFFD8) return;
    plan.picture = true;
    plan.pictureOffset = position;
    plan.pictureLength = length;
}

const char* ProgramName(i32 v) {
    switch (v) {
        case 1:
            return "Manual Control";
        case 2:
            return "Program Normal";
        case 3:
            return "Aperture Priority";
        case 4:
            return "Shutter Priority";
        case 5:
            return "Program Creative";
        case 6:
            return "Program Active";
        case 7:
            return "Portrait Mode";
        default:
            return "Landscape Mode";
    }
}

std::string Fraction(const media::Piece& p, const char* tail = "") {
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d%s", p.a, p.b, tail);
    return text;
}

void Apply(const media::GuardResult& r, const MediaPlan& plan, MetadataExif* x) {
    if (r.outcome == media::GuardOutcome::NotMapped) return;
    x->orientation = 0;
    x->hasThumbnail = false;
    std::string* texts[] = {&x->title,    &x->dateTime, &x->cameraMaker, &x->cameraModel,
                            &x->software, &x->artist,   &x->copyright};
    for (int i = 0; i < r.piecesCopied; ++i) {
        const media::Piece& p = plan.pieces[i];
        if (p.field <= kCopyright) {
            const auto b = media::PieceBytes(r, plan, i);
            texts[p.field]->assign(b.begin(), b.end());
            continue;
        }
        switch (p.field) {
            case kExposureTime:
                x->exposureTime = Fraction(p, " seconds");
                break;
            case kFNumber:
                x->fNumber = Fraction(p);
                break;
            case kShutter:
                x->shutterSpeed = Fraction(p);
                break;
            case kAperture:
                x->aperture = Fraction(p);
                break;
            case kExposureProgram:
                x->exposureProgram = ProgramName(p.a);
                break;
            case kIso:
                x->isoSpeed = std::to_string(p.a);
                break;
            case kFlash:
                x->flash = p.a == 0 ? "Flash Off" : "Flash Fired";
                break;
            case kOrientation:
                x->orientation = p.a;
                break;
            case kThumbIsJpeg:
                x->thumbnailIsJpeg = p.a != 0;
                break;
            case kThumbOrientation:
                x->thumbnailOrientation = p.a;
                break;
            default:
                break;
        }
    }
    if (r.pictureCopied) {
        x->hasThumbnail = true;
        x->thumbnailSize = static_cast<u32>(r.pictureBytes);
    }
    if (r.outcome == media::GuardOutcome::MediaFailure) {
        x->orientation = 0;
        x->hasThumbnail = false;
    }
}

}  // namespace

void extractMetadata_EXIF(char const* path, MetadataExif* exif, void* thumbnailBuffer,
                          int thumbnailCapacity) {
    auto plan = std::make_unique<MediaPlan>();
    int capacity = thumbnailCapacity;
    const media::GuardResult r = media::RunGuarded({"JPEG", "extractMetadata_EXIF"}, path, Plan, *plan,
                                                   &capacity, thumbnailBuffer, thumbnailCapacity);
    Apply(r, *plan, exif);
}

namespace media {

void ReadExif(std::span<const u8> file, MetadataExif* exif, void* thumbnail, int capacity) {
    auto plan = std::make_unique<MediaPlan>();
    int cap = capacity;
    const GuardResult r = RunInMemory(file, Plan, *plan, &cap, thumbnail, capacity);
    Apply(r, *plan, exif);
}

}  // namespace media

}  // namespace cds
