/*
 * Turns three segments of a playlist file, the UIAppInfo, the play item lists and the mark table,
 * into host records. Each loader seeks to the start it is given, parses into a local value and
 * assigns the caller's record only at the end, so a failed try leaves that record untouched and
 * can be repeated. Tables come from host memory and pass to the caller on success. The small
 * helpers decode packed decimal digits, bounded text and zeroed tables.
 */
#include <algorithm>
#include <cstring>

#include "core/bdav/database/bdav_playlist_internal.h"
#include "os/os.h"
#include "util/byte_reader.h"

namespace {

constexpr u8 kAscii = 0x10;
constexpr u8 kBridgeCondition = 3;
constexpr std::size_t kPlayItemBytes = 22;
constexpr std::size_t kBridgeBytes = 10;
constexpr std::size_t kSubPlayItemBytes = 28;
constexpr std::size_t kMarkBytes = 46;

// Two decimal digits per byte: 0x59 gives 5 * 10 + 9 = 59. Digits above 9 are not refused, so 0x5A
// gives 60.
u8 Bcd(u8 b) { return static_cast<u8>((b >> 4) * 10 + (b & 0x0F)); }

// A text field read whole, kept up to its length and cut at the field.
template <std::size_t N>
void Text(char (&out)[N], std::span<const u8> field, u32 length) {
    // N - 1 keeps room for the terminator. A stored length of 30 for the 20-byte channel field
    // copies 20 characters into the 21-byte array.
    const std::size_t n = std::min<std::size_t>({length, field.size(), N - 1});
    std::copy_n(field.begin(), n, out);
    out[n] = '\0';
}

template <std::size_t N>
void Chars(char (&out)[N], std::span<const u8> in) {
    // Adds no terminator, so clip names and codec identifiers must be handled by their fixed size.
    std::copy_n(in.begin(), std::min(N, in.size()), out);
}

// Clip names are five digits: the clip model makes file names of them.
bool FiveDigits(const char (&name)[5]) {
    return std::all_of(name, name + 5, [](char c) { return c >= '0' && c <= '9'; });
}

template <class T>
T* Table(std::size_t count) {
    // Null also stands for an empty table, so callers must test the count together with the
    // pointer to recognise a failed allocation.
    if (count == 0) return nullptr;
    auto* t = static_cast<T*>(OS_MemAlloc(static_cast<u32>(count * sizeof(T))));
    if (t) std::memset(static_cast<void*>(t), 0, count * sizeof(T));
    return t;
}

}  // namespace

int bdavplaylistdbLoadUIAppInfo(std::span<const u8> file, u32 start, tagBDAV_PLS_UIAPP& out) {
    constexpr const char* kWho = "bdavplaylistdbLoadUIAppInfo";
    ByteReader in(file);
    if (!in.seek(start)) return bdavplaylistdbLog(kWho, __LINE__, "Failed to seek in file", -4);
    tagBDAV_PLS_UIAPP r{};
    in.skip(6);
    r.character_set = in.be8();
    const u8 flags = in.be8();
    const u8 zone = in.be8();
    in.skip(1);
    const u8 century = in.be8(), year = in.be8();
    const auto date = in.bytes(5);
    const auto duration = in.bytes(3);
    r.maker_ID = in.be16();
    r.maker_model_code = in.be16();
    r.channel_number = in.be16();
    in.skip(1);
    const u8 channelLength = in.be8();
    // Text fields have a fixed width and are read whole whatever their length byte says, which
    // keeps the following fields at their places.
    const auto channel = in.bytes(20);
    const u8 nameLength = in.be8();
    const auto name = in.bytes(255);
    const u16 detailLength = in.be16();
    const auto detail = in.bytes(1200);
    // One check covers all the reads above. It has to come before the date and duration bytes are
    // indexed below.
    if (!in.ok()) return bdavplaylistdbLog(kWho, __LINE__, "Failed to read file", -4);
    // Logged only; another character set does not fail the load.
    if (r.character_set != kAscii) bdavplaylistdbLog(kWho, __LINE__, "Character set is not ASCII", 0);
    r.is_protected = (flags >> 3) & 1;
    r.flag_bit_2 = (flags >> 2) & 1;
    r.played = (flags >> 1) & 1;
    r.edited = flags & 1;
    // Century and year are separate bytes: 0x20 and 0x24 give 20 * 100 + 24 = 2024.
    r.recorded.year = static_cast<u16>(Bcd(century) * 100 + Bcd(year));
    r.recorded.month = Bcd(date[0]);
    r.recorded.day = Bcd(date[1]);
    r.recorded.hour = Bcd(date[2]);
    r.recorded.minute = Bcd(date[3]);
    r.recorded.second = Bcd(date[4]);
    // Bits 1 to 4 hold hours, bit 0 a further half hour and bit 5 the minus sign. 0x13 gives 9 *
    // 60 + 30 = 570 minutes, and 0x33 gives -570.
    const int minutes = ((zone >> 1) & 0x0F) * 60 + ((zone & 1) ? 30 : 0);
    r.recorded.timeZoneOffset = static_cast<i16>((zone & 0x20) ? -minutes : minutes);
    r.recorded.timeZoneFlag = (zone >> 7) & 1;
    // Hours, minutes and seconds: 0x01, 0x30, 0x15 give 3600 + 1800 + 15 = 5415 seconds.
    r.duration = Bcd(duration[0]) * 3600u + Bcd(duration[1]) * 60u + Bcd(duration[2]);
    Text(r.channel_name, channel, channelLength);
    Text(r.playlist_name, name, nameLength);
    Text(r.detail, detail, detailLength);
    out = r;
    return 0;
}

// Clears the pointers but not the counts, so the tables must not be walked by count afterwards.
void bdavplaylistdbFreePlayList(tagBDAV_PLS_PLAYLIST& p) {
    OS_MemFree(p.play_items);
    OS_MemFree(p.sub_play_items);
    p.play_items = nullptr;
    p.sub_play_items = nullptr;
}

int bdavplaylistdbLoadPlayList(std::span<const u8> file, u32 start, bool isVirtual,
                               tagBDAV_PLS_PLAYLIST& out) {
    constexpr const char* kWho = "bdavplaylistdbLoadPlayList";
    ByteReader in(file);
    if (!in.seek(start)) return bdavplaylistdbLog(kWho, __LINE__, "Failed to seek in file", -4);
    in.skip(5);
    tagBDAV_PLS_PLAYLIST p{};
    p.PlayList_type = in.be8() & 0x0F;
    p.number_of_play_items = in.be16();
    const u16 subs = in.be16();
    if (!in.ok()) return bdavplaylistdbLog(kWho, __LINE__, "Failed to read file", -4);
    // Sub play items belong to a virtual playlist of type 1 alone.
    p.number_of_sub_play_items = isVirtual && p.PlayList_type == 1 ? subs : 0;
    // Both counts are limited before they size an allocation.
    if (p.number_of_play_items > kBdavPlayItemsMax)
        return bdavplaylistdbLog(kWho, __LINE__, "Invalid number of playitems", -6);
    if (p.number_of_sub_play_items > kBdavSubPlayItemsMax)
        return bdavplaylistdbLog(kWho, __LINE__, "Invalid number of subplayitems", -6);
    p.play_items = Table<tagBDAV_PLS_PLAYITEM>(p.number_of_play_items);
    p.sub_play_items = Table<tagBDAV_PLS_SUBPLAYITEM>(p.number_of_sub_play_items);
    if ((p.number_of_play_items && !p.play_items) || (p.number_of_sub_play_items && !p.sub_play_items)) {
        bdavplaylistdbFreePlayList(p);
        return bdavplaylistdbLog(kWho, __LINE__, "Failed to allocate memory", -3);
    }
    // Every failure once the tables exist must leave through here, since p is local and nobody
    // else could free them.
    const auto fail = [&](unsigned line, const char* what, int code) {
        bdavplaylistdbFreePlayList(p);
        return bdavplaylistdbLog(kWho, line, what, code);
    };
    for (tagBDAV_PLS_PLAYITEM& item : std::span(p.play_items, p.number_of_play_items)) {
        // 22 bytes is the fixed part of an item: 2 + 5 + 4 + 1 + 1 + 1 + 4 + 4. The optional
        // bridge part is checked separately.
        if (in.left() < kPlayItemBytes) return fail(__LINE__, "Failed to read file", -4);
        in.skip(2);
        Chars(item.clip_name, in.bytes(5));
        Chars(item.codec_identifier, in.bytes(4));
        in.skip(1);
        item.connection_condition = in.be8() & 0x0F;
        const u8 stc = in.be8();
        // The byte is consumed for every type but kept for type 1 only; other types get 0.
        item.STC_id = p.PlayList_type == 1 ? stc : 0;
        item.IN_time = in.be32();
        item.OUT_time = in.be32();
        // The 10 bridge bytes are consumed only in a virtual playlist. Elsewhere condition 3 adds
        // nothing, the next item follows directly and the bridge names stay zero from the cleared
        // table.
        if (isVirtual && item.connection_condition == kBridgeCondition) {
            if (in.left() < kBridgeBytes) return fail(__LINE__, "Failed to read file", -4);
            Chars(item.bridge_clip_name, in.bytes(5));
            Chars(item.bridge_codec_identifier, in.bytes(4));
            in.skip(1);
            if (!FiveDigits(item.bridge_clip_name)) return fail(__LINE__, "Invalid clip name", -6);
        }
        if (!FiveDigits(item.clip_name)) return fail(__LINE__, "Invalid clip name", -6);
    }
    for (tagBDAV_PLS_SUBPLAYITEM& sub : std::span(p.sub_play_items, p.number_of_sub_play_items)) {
        if (in.left() < kSubPlayItemBytes) return fail(__LINE__, "Failed to read file", -4);
        in.skip(2);
        Chars(sub.clip_name, in.bytes(5));
        Chars(sub.codec_identifier, in.bytes(4));
        in.skip(1);
        const auto stored = in.bytes(2);
        std::copy(stored.begin(), stored.end(), sub.stored);
        sub.IN_time = in.be32();
        sub.OUT_time = in.be32();
        sub.stored_16 = in.be16();
        sub.stored_32 = in.be32();
        if (!FiveDigits(sub.clip_name)) return fail(__LINE__, "Invalid clip name", -6);
    }
    // Ownership of both tables passes to the caller, who releases them with
    // bdavplaylistdbFreePlayList.
    out = p;
    return 0;
}

int bdavplaylistdbLoadPlayListMarkTable(std::span<const u8> file, u32 start,
                                        tagBDAV_PLS_PLAYLIST_MARK_TABLE& out) {
    constexpr const char* kWho = "bdavplaylistdbLoadPlayListMarkTable";
    ByteReader in(file);
    if (!in.seek(start)) return bdavplaylistdbLog(kWho, __LINE__, "Failed to seek in file", -4);
    in.skip(4);
    tagBDAV_PLS_PLAYLIST_MARK_TABLE t{};
    t.number_of_marks = in.be16();
    // Dividing tells whether all marks fit before memory is taken: 100 bytes left hold 100 / 46 =
    // 2 marks, so a count of 3 is refused. The loop below then needs no check of its own.
    if (!in.ok() || in.left() / kMarkBytes < t.number_of_marks)
        return bdavplaylistdbLog(kWho, __LINE__, "Failed to read file", -4);
    t.marks = Table<tagBDAV_PLS_PLAYLIST_MARK>(t.number_of_marks);
    if (t.number_of_marks && !t.marks)
        return bdavplaylistdbLog(kWho, __LINE__, "Failed to allocate memory", -3);
    for (tagBDAV_PLS_PLAYLIST_MARK& m : std::span(t.marks, t.number_of_marks)) {
        const u8 first = in.be8();
        // The top bit is the flag and the low seven the type: 0x81 gives flag 1, type 1.
        m.flag = first >> 7;
        m.mark_type = first & 0x7F;
        const u8 nameLength = in.be8();
        m.maker_ID = in.be16();
        m.play_item = in.be16();
        m.time_stamp = in.be32();
        m.stored_value = in.be16();
        m.thumbnail_index = in.be16();
        m.duration = in.be32();
        const auto info = in.bytes(4);
        std::copy(info.begin(), info.end(), m.maker_information);
        Text(m.name, in.bytes(24), nameLength);
    }
    // The file's order is not relied on. Marks equal in both keys may end up in either order.
    std::sort(t.marks, t.marks + t.number_of_marks, [](const auto& a, const auto& b) {
        return a.play_item != b.play_item ? a.play_item < b.play_item : a.time_stamp < b.time_stamp;
    });
    out = t;
    return 0;
}
