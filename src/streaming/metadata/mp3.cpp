#include <algorithm>
#include <memory>
#include <vector>

#include "streaming/metadata/guard.h"
#include "streaming/metadata/parsers.h"
#include "streaming/metadata/records.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace cds {

namespace {

using media::MediaPlan;

enum Field : int {
    kAlbum,
    kYear,
    kContentGroup,
    kTitle,
    kSubtitle,
    kTrack,
    kGenre,
    kComposer,
    kArtist,
    kBand,
    kConductor,
    kPublisher,
    kLength,
    kMime,
    kDescription,
};

struct TextFrame {
    char id[5];
    Field field;
};
constexpr TextFrame kTextFrames[] = {
    {"TALB", kAlbum},    {"TYER", kYear},  {"TIT1", kContentGroup}, {"TIT2", kTitle},
    {"TIT3", kSubtitle}, {"TRCK", kTrack}, {"TCON", kGenre},        {"TCOM", kComposer},
    {"TPE1", kArtist},   {"TPE2", kBand},  {"TPE3", kConductor},    {"TPUB", kPublisher},
    {"TLEN", kLength},
};

// What the parse learnt besides the byte pieces; plain memory, filled under
// the guard.
struct Mp3Scalars {
    int capacity = 0;
    bool v1 = false;  // an ID3v1 or TAG+ tag was read
    bool v2 = false;
    bool encodingSet = false;
    int encoding = 0;
    bool hasPicture = false;
    bool pictureTypeSet = false;
    u8 pictureType = 0;
};

u32 Synchsafe(std::span<const u8> b) { return u32{b[0]} << 21 | u32{b[1]} << 14 | u32{b[2]} << 7 | b[3]; }

// Offsets count from the tag header's first byte, which is the file's.
void PlanId3v2(std::span<const u8> file, MediaPlan& plan, Mp3Scalars& s) {
    s.v2 = true;
    s.hasPicture = false;
    ByteReader head(file);
    const auto h = head.bytes(10);
    if (!head.ok()) return;
    const u8 major = h[3];
    if (major > 4) {
        AppLog("cannot parse ID3 version %d. Only support ID3v2.3.x \n", major);
        return;
    }
    const u64 tagSize = Synchsafe(h.subspan(6, 4));
    if (file.size() < tagSize) {
        AppLog("Inconsistent tag size %d (file size %d)\n", static_cast<int>(tagSize),
               static_cast<int>(file.size()));
        return;
    }
    u64 at = 10;
    if (h[5] & 0x40) {
        const auto ext = head.bytes(4);
        if (!head.ok()) return;
        at = 14 + u64{Synchsafe(ext)};
    }
    // Frames stay inside the tag and the data, whichever ends first.
    const u64 end = std::min<u64>(10 + tagSize, file.size());
    const ByteReader tag = ByteReader(file).sub(0, end);
    while (at < tagSize) {
        ByteReader fh = tag.sub(at, 10);
        const auto id = fh.bytes(4);
        const auto sizeBytes = fh.bytes(4);
        fh.skip(1);
        const u8 format = fh.be8();
        if (!fh.ok()) return;
        // Version 4 counts frame sizes in seven bits a byte, as its tag size.
        const u64 size = major == 4 ? Synchsafe(sizeBytes) : Be32At(sizeBytes, 0);
        if (size == 0 && id[0] == 0) return;
        if (size > tagSize) return;
        const u64 payload = at + 10;
        if (size > end - payload) return;
        const u64 frameEnd = payload + size;
        const u64 next = frameEnd;
        if (format & 0xE0) {
            at = next;
            continue;
        }
        const TextFrame* text =
            std::find_if(std::begin(kTextFrames), std::end(kTextFrames),
                         [&](const TextFrame& f) { return std::equal(id.begin(), id.end(), f.id); });
        const bool apic = std::equal(id.begin(), id.end(), "APIC");
        if (text == std::end(kTextFrames) && !apic) {
            at = next;
            continue;
        }
        if (apic && s.hasPicture) {
            at = next;
            continue;
        }
        // The encoding byte; a frame of size 0 has its byte after the header
        // all the same, when the tag holds one there.
        ByteReader enc = tag.sub(payload, 1);
        const u8 e = enc.be8();
        if (enc.ok()) {
            s.encoding = static_cast<i8>(e);
            s.encodingSet = true;
        }
        if (!apic) {
            if (size > 1) plan.bytes(text->field, payload + 1, size - 1);
            at = next;
            continue;
        }
        s.hasPicture = true;
        const auto frame = file.subspan(payload, size);
        auto zeroFrom = [&](u64 from) -> u64 {
            for (u64 i = from; i < size; ++i)
                if (frame[i] == 0) return i;
            return size;
        };
        const u64 mimeEnd = zeroFrom(1);
        if (mimeEnd >= size) {
            if (size > 1) plan.bytes(kMime, payload + 1, size - 1);
            AppLog("APIC: bad mime type");
            return;
        }
        plan.bytes(kMime, payload + 1, mimeEnd - 1);
        if (mimeEnd + 1 >= size) {
            AppLog("APIC: bad description");
            return;
        }
        s.pictureType = frame[mimeEnd + 1];
        s.pictureTypeSet = true;
        const u64 descStart = mimeEnd + 2;
        const u64 descEnd = zeroFrom(descStart);
        if (descEnd >= size) {
            if (size > descStart) plan.bytes(kDescription, payload + descStart, size - descStart);
            AppLog("APIC: bad description");
            return;
        }
        plan.bytes(kDescription, payload + descStart, descEnd - descStart);
        plan.picture = true;
        plan.pictureOffset = payload + descEnd + 1;
        plan.pictureLength = size - (descEnd + 1);
        at = next;
    }
}

// The published layout: the 128-byte tag ends the file, the 227-byte
// extended one stands just before it.
void PlanId3v1(std::span<const u8> file, MediaPlan& plan, Mp3Scalars& s) {
    const u64 n = file.size();
    if (n >= 128 + 227 && std::equal(file.begin() + (n - 355), file.begin() + (n - 351), "TAG+")) {
        const u64 t = n - 355;
        s.v1 = true;
        plan.bytes(kTitle, t + 4, 60);
        plan.bytes(kArtist, t + 64, 60);
        plan.bytes(kAlbum, t + 124, 60);
        return;
    }
    if (n >= 128 && std::equal(file.begin() + (n - 128), file.begin() + (n - 125), "TAG")) {
        const u64 t = n - 128;
        s.v1 = true;
        plan.bytes(kTitle, t + 3, 30);
        plan.bytes(kArtist, t + 33, 30);
        plan.bytes(kAlbum, t + 63, 30);
        plan.bytes(kYear, t + 93, 4);
        plan.bytes(kTitle, t + 97, file[t + 125] != 0 ? 30 : 28);
    }
}

void Plan(std::span<const u8> file, MediaPlan& plan, void* context) {
    Mp3Scalars& s = *static_cast<Mp3Scalars*>(context);
    if (file.size() >= 3 && std::equal(file.begin(), file.begin() + 3, "ID3"))
        PlanId3v2(file, plan, s);
    else
        PlanId3v1(file, plan, s);
}

void Apply(const media::GuardResult& r, const MediaPlan& plan, const Mp3Scalars& s, MetadataID3* x) {
    if (r.outcome == media::GuardOutcome::NotMapped) return;
    std::vector<u8>* fields[] = {&x->album,     &x->year,      &x->contentGroup, &x->title,  &x->subtitle,
                                 &x->track,     &x->genre,     &x->composer,     &x->artist, &x->band,
                                 &x->conductor, &x->publisher, &x->length};
    for (int i = 0; i < r.piecesCopied; ++i) {
        const auto b = media::PieceBytes(r, plan, i);
        const int f = plan.pieces[i].field;
        if (f == kMime)
            x->pictureMimeType.append(b.begin(), b.end());
        else if (f == kDescription)
            x->pictureDescription.append(b.begin(), b.end());
        else
            fields[f]->insert(fields[f]->end(), b.begin(), b.end());
    }
    if (s.v1) {
        x->encoding = 0;
        x->hasPicture = false;
    }
    if (s.v2) {
        x->hasPicture = s.hasPicture;
        if (s.encodingSet) x->encoding = s.encoding;
        if (s.pictureTypeSet) x->pictureType = s.pictureType;
        if (r.pictureCopied) x->pictureSize = static_cast<int>(r.pictureBytes);
    }
    if (r.outcome == media::GuardOutcome::MediaFailure) {
        x->pictureSize = 0;
        x->encoding = 0;
        x->hasPicture = false;
    }
}

}  // namespace

void extractMetadata_MP3(char const* path, MetadataID3* record, void* pictureBuffer, int pictureCapacity) {
    auto plan = std::make_unique<MediaPlan>();
    Mp3Scalars s;
    s.capacity = pictureCapacity;
    const media::GuardResult r = media::RunGuarded({"MP3", "extractMetadata_MP3"}, path, Plan, *plan, &s,
                                                   pictureBuffer, pictureCapacity);
    Apply(r, *plan, s, record);
}

namespace media {

void ReadMp3(std::span<const u8> file, MetadataID3* record, void* picture, int capacity) {
    auto plan = std::make_unique<MediaPlan>();
    Mp3Scalars s;
    s.capacity = capacity;
    const GuardResult r = RunInMemory(file, Plan, *plan, &s, picture, capacity);
    Apply(r, *plan, s, record);
}

}  // namespace media

}  // namespace cds
