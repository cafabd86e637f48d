/*
 * Turns tracks, sessions and texts into the byte layouts a CD drive answers with: the full TOC,
 * CD-TEXT packs, the Q position and the header of a raw sector. The functions share no state, and
 * each disc address goes through MsfFromLba, which adds the lead-in offset before splitting it
 * into minutes, seconds and frames. Values of several bytes are written high byte first. CD-TEXT
 * is built in two steps, the text packs first and then the size packs that count them.
 */
#include "cd_format.h"

#include <algorithm>
#include <array>

namespace drive {

namespace {

// There are 75 frames to a second and 4500 to a minute, so 10000 frames are 2:13:25. Minutes stop
// at 255 to fit their byte.
Msf MsfOfFrames(u32 frames) {
    return {static_cast<u8>(std::min<u32>(frames / 4500, 255)), static_cast<u8>(frames / 75 % 60),
            static_cast<u8>(frames % 75)};
}

// The high half of the second byte is the ADR value 1, the low half the track's control bits. The
// caller's address or number fields fill the last three bytes.
void PutDescriptor(std::vector<u8>& out, u8 session, u8 control, u8 point, u8 pm, u8 ps, u8 pf) {
    const u8 d[11] = {session, static_cast<u8>(0x10 | (control & 0x0F)), 0, point, 0, 0, 0, 0, pm, ps, pf};
    out.insert(out.end(), d, d + 11);
}

// The length leaves out its own two bytes, which must already be there. One session with one track
// has 4 header bytes and 4 descriptors of 11, so 48 bytes and a length of 46.
void PutLength(std::vector<u8>& out) {
    const size_t length = out.size() - 2;
    out[0] = static_cast<u8>(length >> 8);
    out[1] = static_cast<u8>(length);
}

}  // namespace

Msf MsfFromLba(u32 lba) { return MsfOfFrames(lba + kCdLbaOffset); }

std::vector<u8> FullToc(const std::vector<TocTrack>& tracks, const std::vector<TocSession>& sessions,
                        u8 fromSession) {
    // The last session is read from the end of the list, so sessions must be in ascending order.
    // It stays in the header even when fromSession skips sessions.
    std::vector<u8> out{0, 0, 1, static_cast<u8>(sessions.empty() ? 1 : sessions.back().number)};
    for (const TocSession& session : sessions) {
        if (session.number < fromSession) continue;
        std::vector<const TocTrack*> own;
        for (const TocTrack& t : tracks) {
            if (t.session == session.number) own.push_back(&t);
        }
        if (own.empty()) continue;
        // First and last go by position in the list, so a session's tracks must be given in track
        // order.
        const TocTrack& first = *own.front();
        const TocTrack& last = *own.back();
        const Msf lo = MsfFromLba(session.leadOut);
        PutDescriptor(out, session.number, first.control, 0xA0, first.number, session.discType, 0);
        PutDescriptor(out, session.number, last.control, 0xA1, last.number, 0, 0);
        PutDescriptor(out, session.number, last.control, 0xA2, lo.m, lo.s, lo.f);
        for (const TocTrack* t : own) {
            const Msf at = MsfFromLba(t->start);
            PutDescriptor(out, session.number, t->control, t->number, at.m, at.s, at.f);
        }
    }
    PutLength(out);
    return out;
}

bool CdText::empty() const {
    auto blank = [](const std::vector<std::string>& v) {
        return std::all_of(v.begin(), v.end(), [](const std::string& s) { return s.empty(); });
    };
    return blank(titles) && blank(performers);
}

// CRC-16 with polynomial 0x1021, started at 0, high bit first and inverted at the end, over the 16
// bytes before the checksum. Sixteen zero bytes give 0xFFFF.
u16 CdTextCrc(const u8* pack16) {
    u16 crc = 0;
    for (int i = 0; i < 16; ++i) {
        crc ^= static_cast<u16>(pack16[i] << 8);
        for (int b = 0; b < 8; ++b) crc = static_cast<u16>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return static_cast<u16>(~crc);
}

namespace {

// A block holds at most 256 packs, three of them the size information.
constexpr size_t kMaxTextPacks = 253;

struct PackWriter {
    std::vector<u8> out;
    // One byte is enough: 253 text packs and 3 size packs use the numbers 0 to 255 without a
    // repeat.
    u8 sequence = 0;
    std::array<u8, 16> perType{};

    void pack(u8 type, u8 track, u8 position, const u8* text12) {
        u8 p[18] = {type, track, sequence++, static_cast<u8>(std::min<u8>(position, 15))};
        std::copy(text12, text12 + 12, p + 4);
        const u16 crc = CdTextCrc(p);
        p[16] = static_cast<u8>(crc >> 8);
        p[17] = static_cast<u8>(crc);
        out.insert(out.end(), p, p + 18);
        // The low half of the type is the index: 0x80 counts at 0, 0x81 at 1 and 0x8F at 15.
        ++perType[type & 0x0F];
    }

    // Items 0 (disc) .. last, each NUL-terminated, run on through 12-byte
    // packs; a pack names the item and the position of its first byte.
    void items(u8 type, const std::vector<std::string>& strings, u8 firstTrack) {
        std::vector<u8> stream;
        std::vector<std::pair<u8, u32>> owner;  // per byte: item track, offset in item
        for (size_t i = 0; i < strings.size(); ++i) {
            const u8 track = i == 0 ? 0 : static_cast<u8>(firstTrack + i - 1);
            // Running one step past the last character adds the NUL, so an empty string still
            // takes one byte and keeps later items in place.
            for (size_t k = 0; k <= strings[i].size(); ++k) {
                stream.push_back(k < strings[i].size() ? static_cast<u8>(strings[i][k]) : 0);
                owner.emplace_back(track, static_cast<u32>(k));
            }
        }
        // "Album" and "First song" make a first pack of "Album", NUL and "First "; the second
        // begins with "song" and is marked track 1, position 6. The pack limit covers titles and
        // performers together, so text beyond it is dropped, performers first.
        for (size_t at = 0; at < stream.size() && out.size() / 18 < kMaxTextPacks; at += 12) {
            u8 text[12] = {};
            std::copy(stream.begin() + static_cast<long>(at),
                      stream.begin() + static_cast<long>(std::min(stream.size(), at + 12)), text);
            pack(type, owner[at].first, static_cast<u8>(std::min<u32>(owner[at].second, 15)), text);
        }
    }
};

bool AnyText(const std::vector<std::string>& v) {
    return std::any_of(v.begin(), v.end(), [](const std::string& s) { return !s.empty(); });
}

}  // namespace

std::vector<u8> CdTextPacks(const CdText& text, u8 firstTrack, u8 lastTrack) {
    PackWriter w;
    // The disc's item plus one per track: tracks 1 to 3 need 4. Missing strings are filled in as
    // empty and surplus ones dropped.
    const size_t items = static_cast<size_t>(lastTrack - firstTrack + 1) + 1;
    auto fitted = [items](std::vector<std::string> v) {
        v.resize(items);
        return v;
    };
    if (AnyText(text.titles)) w.items(0x80, fitted(text.titles), firstTrack);
    if (AnyText(text.performers)) w.items(0x81, fitted(text.performers), firstTrack);
    if (w.out.empty()) return {};
    // Size information: three packs, 36 bytes.
    std::array<u8, 36> info{};
    // The size packs count themselves, and this must be set before the counts are copied, since
    // they are written only afterwards.
    w.perType[0x0F] = 3;
    const size_t total = w.out.size() / 18 + 3;
    info[0] = 0x00;  // ISO 8859-1
    info[1] = firstTrack;
    info[2] = lastTrack;
    for (int t = 0; t < 16; ++t) info[4 + t] = w.perType[t];
    info[20] = static_cast<u8>(total - 1);  // last sequence number of block 0 (at most 255)
    info[28] = 0x09;                        // English
    for (u8 i = 0; i < 3; ++i) w.pack(0x8F, i, 0, info.data() + 12 * i);
    return w.out;
}

void QPosition(const TocTrack& track, u32 pregapStart, u32 lba, bool msf, u8 out[12]) {
    // An address before pregapStart is not taken as pregap and gets index 1.
    const bool pregap = lba < track.start && lba >= pregapStart;
    out[0] = 0x01;
    out[1] = static_cast<u8>(0x10 | (track.control & 0x0F));
    out[2] = track.number;
    out[3] = pregap ? 0 : 1;
    // Negative inside the pregap. For a track starting at 1000 and address 850 it is -150: the MSF
    // form gives the distance, 0:02:00, and the LBA form the two's complement, 0xFFFFFF6A.
    const i64 relative = static_cast<i64>(lba) - static_cast<i64>(track.start);
    if (msf) {
        const Msf a = MsfFromLba(lba);
        const Msf r = MsfOfFrames(static_cast<u32>(relative < 0 ? -relative : relative));
        const u8 q[8] = {0, a.m, a.s, a.f, 0, r.m, r.s, r.f};
        std::copy(q, q + 8, out + 4);
    } else {
        const u32 a = lba;
        const u32 r = static_cast<u32>(static_cast<i32>(relative));
        const u8 q[8] = {static_cast<u8>(a >> 24), static_cast<u8>(a >> 16), static_cast<u8>(a >> 8),
                         static_cast<u8>(a),       static_cast<u8>(r >> 24), static_cast<u8>(r >> 16),
                         static_cast<u8>(r >> 8),  static_cast<u8>(r)};
        std::copy(q, q + 8, out + 4);
    }
}

// The first 12 bytes are the sync pattern, ten 0xFF between two zeros. The address after it is in
// BCD, unlike the binary one in the TOC and the Q position.
void RawSectorHeader(u32 lba, u8 mode, u8 out[16]) {
    out[0] = 0;
    for (int i = 1; i < 11; ++i) out[i] = 0xFF;
    out[11] = 0;
    const Msf at = MsfFromLba(lba);
    out[12] = Bcd(at.m);
    out[13] = Bcd(at.s);
    out[14] = Bcd(at.f);
    out[15] = mode;
}

}  // namespace drive
