// Segment readers on streams built here: malformed segments are refused with
// their log line, and text, codes and parameters stop at the record's limits.
#include "textst/textst_segments.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/bd_pes_writer.h"
#include "recorders/log_capture.h"

namespace {

using Bytes = std::vector<u8>;

// Takes the left side by value and appends to that copy, so chains of parts leave their operands
// unchanged. The leftmost part has to be a Bytes for the chain to work, hence the many one-byte
// Bytes{...} starts.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// High byte first, keeping only the low 16 bits: 300 becomes 1, 44.
Bytes Be16(std::size_t v) { return {static_cast<u8>(v >> 8), static_cast<u8>(v)}; }
// High byte first: 90000 becomes 0, 1, 0x5F, 0x90.
Bytes Be32(u32 v) {
    return {static_cast<u8>(v >> 24), static_cast<u8>(v >> 16), static_cast<u8>(v >> 8), static_cast<u8>(v)};
}
Bytes Text(const std::string& s) { return {s.begin(), s.end()}; }
// The payload starts six bytes into the packet, behind the start code, the 0xBF id and a two-byte
// length. The offsets patched below count on that.
Bytes Pes(const Bytes& payload) { return bdpes::ShortPacket(0xBF, payload); }
// One inline item: the 0x1B mark, the type, a one-byte length and the data. The length is cut to
// eight bits, so data must stay within 255 bytes. Item(1, Text("ab")) is 0x1B, 1, 2, 'a', 'b'.
Bytes Item(u8 type, const Bytes& data) { return Bytes{0x1B, type, static_cast<u8>(data.size())} + data; }
// One region: flags, style reference, then the byte length of all items with their heads, not the
// count of items.
Bytes Region(u8 flags, u8 style, const Bytes& items) {
    return Bytes{flags, style} + Be16(items.size()) + items;
}

// References 0 and 1 are valid, 2 is the first that is not. ReadDialog passes this as the limit,
// so it has to match what StylePacket writes by default.
constexpr u8 kRegionStyles = 2;

// The first packet: a set of `styles` region styles with one user style each
// and a palette of two entries, then the dialog count.
Bytes StylePacket(u16 dialogs, u8 styles = kRegionStyles) {
    // Four head bytes, the third being the region style count and the fourth the user style count.
    // The loop must add one user style per region style to agree with that 1.
    Bytes body{0, 0, styles, 1};
    for (u8 i = 0; i < styles; ++i) {
        // A region style takes 29 bytes and its user style 15, so each turn adds 44; a reader
        // finds style i by stepping over i such blocks.
        Bytes style(29, 0);
        style[0] = i;
        style[4] = 100 + i;  // vertical position, low byte
        Bytes user(15, 0);
        // The top bit is the direction and the low bits the amount, read back as fontSizeIncDec 1
        // and fontSizeDelta 4.
        user[5] = 0x80 | 4;  // font size down by 4
        body = body + style + user;
    }
    // The palette length is in bytes: two entries of five are 10.
    body = body + Be16(10) + Bytes{1, 235, 128, 128, 255, 2, 16, 128, 128, 0};
    // The dialog count follows the segment: it is inside the PES packet but not in the segment's
    // own length. With two styles the body has 104 bytes, and the packet 6 + 3 + 104 + 2 = 115.
    return Pes(Bytes{0x81} + Be16(body.size()) + body + Be16(dialogs));
}

// Builds one dialog packet. The region count is given apart from the regions and is not checked
// against them, so a test can make the two disagree.
Bytes DialogPacket(const Bytes& regions, u8 count, const Bytes& palette = {}) {
    // Each time takes five bytes, the first of which holds bit 32.
    Bytes body = Bytes{0} + Be32(90000) + Bytes{1} + Be32(180000);  // the end PTS has bit 32 set
    body = body + Bytes{static_cast<u8>(palette.empty() ? 0 : 0x80)};
    // The length and the entries exist only with the flag set, so the region count moves: it is at
    // body offset 11 without a palette and at 18 behind one of five bytes.
    if (!palette.empty()) body = body + Be16(palette.size()) + palette;
    body = body + Bytes{count} + regions;
    return Pes(Bytes{0x82} + Be16(body.size()) + body);
}

// The smallest useful dialog: one region without flags, holding one text item.
Bytes Plain(const std::string& s, u8 style = 0) {
    return DialogPacket(Region(0, style, Item(1, Text(s))), 1);
}

// A stream of the style packet and the given dialogs.
Bytes Stream(const std::vector<Bytes>& dialogs) {
    // The declared count always fits the list; tests that need a wrong one patch it afterwards.
    Bytes out = StylePacket(static_cast<u16>(dialogs.size()));
    for (const Bytes& d : dialogs) out = out + d;
    return out;
}

// Gives the offset the finder reports. A failed search is recorded as a test failure but does not
// stop the caller, so use it where the walk to the dialog is expected to succeed.
std::size_t DialogAt(const Bytes& stream, u32 index) {
    u32 offset = 0;
    EXPECT_EQ(textstFindDPS(stream, index, offset, "test"), 0);
    return offset;
}

// Finds, then reads. A failure in either step returns -1, so a caller tells them apart by the log
// line. Without a converter the text bytes are copied as they are.
int ReadDialog(const Bytes& stream, u32 index, tag_TextSTCompInfo& comp, iconv_t converter = nullptr) {
    u32 offset = 0;
    if (textstFindDPS(stream, index, offset, "test") != 0) return -1;
    return textstReadDPS(stream, index, offset, kRegionStyles, converter, "test", comp);
}

TEST(TextSTSegments, ReadsTheSetTheDialogsAndTheirFields) {
    const Bytes palette{7, 81, 240, 90, 255};
    // The second dialog is the full one, with a palette update, two regions and flags on the
    // first; the first dialog has none of these and serves as the contrast.
    const Bytes stream =
        Stream({Plain("one"), DialogPacket(Region(0x80 | 0x40 | 0x20 | 5, 1, Item(1, Text("two"))) +
                                               Region(0, 0, Item(1, Text("three"))),
                                           2, palette)});
    tag_TextSTDSS dss{};
    ASSERT_EQ(textstReadDSS(stream, dss), 0);
    EXPECT_EQ(dss.numberOfRegionStyles, 2);
    EXPECT_EQ(dss.numberOfUserStyles, 1);
    ASSERT_EQ(dss.palette.length, 10);
    // The entries are not copied but pointed at inside the stream, so the stream must outlive the
    // set. They end where the two count bytes begin: 115 - 2 - 10 = 103.
    EXPECT_EQ(dss.palette.entries, stream.data() + StylePacket(2).size() - 2 - 10);
    tag_TextSTUserStyle user{};
    tag_TextSTRegionStyle style{};
    ASSERT_EQ(textstReadRegionStyle(stream, dss, 1, style, &user), 0);
    EXPECT_EQ(style.regionStyleId, 1);
    // Style 1 was written with 100 + 1, which shows that the reader stepped over style 0 and its
    // user style.
    EXPECT_EQ(style.regionVerticalPosition, 101);
    EXPECT_EQ(user.fontSizeIncDec, 1);
    EXPECT_EQ(user.fontSizeDelta, 4);

    auto comp = std::make_unique<tag_TextSTCompInfo>();
    ASSERT_EQ(ReadDialog(stream, 1, *comp), 0);
    EXPECT_EQ(comp->startPts, 90000u);
    EXPECT_EQ(comp->startPtsBit32, 0u);
    EXPECT_EQ(comp->endPts, 180000u);
    EXPECT_EQ(comp->endPtsBit32, 1u);
    ASSERT_EQ(comp->paletteUpdate, 1);
    ASSERT_EQ(comp->palette.length, 5);
    EXPECT_EQ(Bytes(comp->palette.entries, comp->palette.entries + 5), palette);
    // The region count is found behind the palette.
    ASSERT_EQ(comp->numberOfRegions, 2);
    // The flag byte 0x80 | 0x40 | 0x20 | 5 gives forced 1, direction 1 and value 5; the plain
    // second region must not take anything over from the first.
    EXPECT_EQ(
        (std::vector<int>{comp->forced[0], comp->offsetDirection[0], static_cast<int>(comp->offsetValue[0]),
                          comp->regionStyle[0], comp->forced[1], comp->regionStyle[1]}),
        (std::vector<int>{1, 1, 5, 1, 0, 0}));
    EXPECT_EQ(std::string(comp->region[1].text, comp->region[1].text + comp->region[1].textLength), "three");

    TextSTDPSHeader header{};
    ASSERT_EQ(textstReadDPSHeader(stream, 1, static_cast<u32>(DialogAt(stream, 1)), "test", header), 0);
    EXPECT_EQ(header.continuousPresent, 1);
    EXPECT_EQ(header.paletteUpdate, 1);
    // The same header record is used again on purpose: the 1 left from the other dialog has to be
    // overwritten with 0.
    ASSERT_EQ(textstReadDPSHeader(stream, 0, static_cast<u32>(DialogAt(stream, 0)), "test", header), 0);
    EXPECT_EQ(header.continuousPresent, 0);
}

TEST(TextSTSegments, SetWithoutRegionStylesHasItsPaletteBehindByte12) {
    const Bytes stream = StylePacket(0, 0);
    tag_TextSTDSS dss{};
    ASSERT_EQ(textstReadDSS(stream, dss), 0);
    EXPECT_EQ(dss.numberOfRegionStyles, 0);
    // Nine bytes come before the body and its head takes four, up to byte 12. The palette length
    // is in bytes 13 and 14, so the entries start at 15.
    EXPECT_EQ(dss.palette.entries, stream.data() + 15);
    u32 offset = 0;
    EXPECT_EQ(textstFindDPS(stream, 0, offset, "test"), 0);
    // A count of 0 is valid: looking for a dialog succeeds and yields the marker instead of an
    // error.
    EXPECT_EQ(offset, kTextSTNoDialog);
}

// Each case breaks one length, count or reference; the reader named by `read`
// must refuse it with the line.
struct Malformed {
    const char* name;
    // A function, so the stream is built when the case runs and not when the table is set up.
    std::function<Bytes()> build;
    std::function<int(const Bytes&)> read;
    // Looked for anywhere in the log, so the start of a line is enough where the rest holds
    // offsets.
    const char* line;
};

int ReadSet(const Bytes& b) {
    tag_TextSTDSS dss{};
    return textstReadDSS(b, dss);
}
// The index is captured by value because the returned reader outlives this call.
std::function<int(const Bytes&)> Find(u32 index) {
    return [index](const Bytes& b) {
        u32 offset = 0;
        return textstFindDPS(b, index, offset, "test");
    };
}
// Covers the walk to the dialog as well as its reading, so damage in an earlier dialog can be what
// stops it.
std::function<int(const Bytes&)> Read(u32 index) {
    return [index](const Bytes& b) {
        auto comp = std::make_unique<tag_TextSTCompInfo>();
        return ReadDialog(b, index, *comp);
    };
}
// Uses the short reader, which has its own view of a broken dialog: the same bytes may give a
// different line than Read does.
std::function<int(const Bytes&)> Header(u32 index) {
    return [index](const Bytes& b) {
        TextSTDPSHeader h{};
        return textstReadDPSHeader(b, index, static_cast<u32>(DialogAt(b, index)), "test", h);
    };
}
// Works on a copy, and at() throws for an offset outside the stream, so a wrong offset in a case
// cannot go unnoticed.
Bytes Patched(Bytes b, std::size_t at, u8 value) {
    b.at(at) = value;
    return b;
}
Bytes Cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}
// 115 bytes whatever the number of dialogs, as the count always takes two bytes. It is therefore
// also the offset of the first dialog's packet.
const std::size_t kSetBytes = StylePacket(1).size();

// Offsets patched in the cases: 11 is the region style count (9 bytes before the body, then its
// third byte); kSetBytes - 14 is the high byte of the palette length, in front of 2 length bytes,
// 10 entry bytes and 2 count bytes; kSetBytes - 1 is the low byte of the dialog count; kSetBytes +
// 6 is the first dialog's segment type, behind its six-byte packet head.
const Malformed kMalformed[] = {
    {"set cut short", [] { return Cut(Stream({Plain("a")}), 40); }, ReadSet,
     "textstLoadDSS: DSS runs past the collected bytes!"},
    {"dialog count cut off", [] { return Cut(StylePacket(1), kSetBytes - 1); }, ReadSet,
     "textstLoadDSS: DSS runs past the collected bytes!"},
    {"more region styles than the segment holds", [] { return Patched(Stream({Plain("a")}), 11, 3); },
     ReadSet, "textstLoadDSS: DSS styles and palette run past the segment!"},
    {"palette past the segment", [] { return Patched(Stream({Plain("a")}), kSetBytes - 14, 0x40); }, ReadSet,
     "textstLoadDSS: DSS styles and palette run past the segment!"},
    {"first packet longer than the segment",
     [] {
         Bytes set = StylePacket(1);
         set[5] += 1;  // the PES packet holds one byte more than the segment and the count
         // The added byte makes the raised packet length true, so only the gap between the count
         // and the first dialog is wrong.
         return set + Bytes{0} + Plain("a");
     },
     ReadSet, "textstLoadDSS: First DPS at"},
    {"dialog of another segment type", [] { return Patched(Stream({Plain("a")}), kSetBytes + 6, 0x83); },
     Read(0), "test: Invalid DPS, dps #0!"},
    {"walk over a dialog of another type",
     [] {
         // Dialog 2 is wanted but dialog 0 is broken: the finder checks the type of the dialogs it
         // steps over and names the one that failed.
         return Patched(Stream({Plain("a"), Plain("b"), Plain("c")}), kSetBytes + 6, 0x80);
     },
     Find(2), "test: Invalid DPS, dps #0!"},
    {"last dialog cut short",
     [] {
         Bytes b = Stream({Plain("a"), Plain("bc")});
         // Takes away the 'c' of the second dialog. The first stays whole, so the line must name
         // #1.
         return Cut(b, b.size() - 1);
     },
     Read(1), "test: DPS #1 runs past the collected bytes!"},
    {"count above the dialogs collected", [] { return Patched(Stream({Plain("a")}), kSetBytes - 1, 2); },
     Read(1), "test: DPS #1 runs past the collected bytes!"},
    {"walk past the collected bytes",
     [] {
         // The count promises three dialogs while one is there, so the count check passes and the
         // walk itself has to stop.
         Bytes b = Patched(Stream({Plain("a")}), kSetBytes - 1, 3);
         // Both lengths say 20, yet the stream ends right after them; stepping over this dialog to
         // reach #2 would leave the collected bytes.
         return b + Bytes{0, 0, 1, 0xBF, 0, 20, 0x82, 0, 20};  // a dialog whose segment is not there
     },
     Find(2), "test: DPS #1 runs past the collected bytes!"},
    {"dialog shorter than its fields",
     [] {
         // Five bytes cannot hold the two times of five bytes each, the palette flag and the
         // region count, which need 12.
         return Stream({Pes(Bytes{0x82, 0, 5, 0, 0, 0, 0, 0})});
     },
     Read(0), "test: DPS #0 is shorter than its fields!"},
    {"palette update past the segment",
     [] { return Stream({Pes(Bytes{0x82} + Be16(14) + Bytes(10, 0) + Bytes{0x80} + Be16(200) + Bytes{0})}); },
     Read(0), "test: DPS #0 is shorter than its fields!"},
    {"region data past the segment",
     [] {
         // The length bytes 1, 44 claim 300 bytes of region data where four follow.
         return Stream({DialogPacket(Bytes{0, 0, 1, 44, 0x1B, 1, 1, 'a'}, 1)});
     },
     Read(0), "test: Region 0 of DPS #0 runs past the segment!"},
    {"region data past the segment, fixed fields only",
     [] {
         // The same bytes as in the case before, but the header reader reports them as missing
         // fields and names no region.
         return Stream({DialogPacket(Bytes{0, 0, 1, 44, 0x1B, 1, 1, 'a'}, 1)});
     },
     Header(0), "test: DPS #0 is shorter than its fields!"},
    {"region style reference at the count",
     [] {
         // The first dialog is valid, so the line has to name #1 along with the reference and the
         // count.
         return Stream({Plain("a"), Plain("b", kRegionStyles)});
     },
     Read(1), "test: Region style 2 of DPS #1 is not in the DSS (2 styles)!"},
    {"inline item past its region",
     [] {
         // The region's own length of 6 is right; only the item inside claims 10 bytes and has 3.
         // This gets past the region check and reaches the item check.
         return Stream({DialogPacket(Region(0, 0, Bytes{0x1B, 1, 10, 'a', 'b', 'c'}), 1)});
     },
     Read(0), "test: Inline data of DPS #0 runs past its region!"},
    {"region style index at the count", [] { return Stream({}); },
     [](const Bytes& b) {
         tag_TextSTDSS dss{};
         // Returns 0, which the test takes as a failure, so that a refused set cannot pass for the
         // refused style index.
         if (textstReadDSS(b, dss) != 0) return 0;
         tag_TextSTRegionStyle style{};
         tag_TextSTUserStyle user{};
         return textstReadRegionStyle(b, dss, kRegionStyles, style, &user);
     },
     "textstLoadDSS: Invalid region style 2!"},
};

TEST(TextSTSegments, MalformedSegmentsAreRefusedWithTheirLine) {
    for (const Malformed& m : kMalformed) {
        SCOPED_TRACE(m.name);
        LogCapture log;
        // Both the result and the line are needed: -1 alone could come from a different check than
        // the one the case is meant for.
        EXPECT_EQ(m.read(m.build()), -1);
        EXPECT_TRUE(log.contains(m.line)) << log.text();
    }
}

// The same streams whole are read, so each case above fails by its break alone.
TEST(TextSTSegments, MalformedCasesAreWholeWithoutTheirBreak) {
    // Three dialogs, so the finder also has to step over whole ones, of different lengths, without
    // complaint.
    const Bytes stream = Stream({Plain("a"), Plain("bc"), Plain("c")});
    tag_TextSTDSS dss{};
    ASSERT_EQ(textstReadDSS(stream, dss), 0);
    for (u32 i = 0; i < 3; ++i) {
        auto comp = std::make_unique<tag_TextSTCompInfo>();
        EXPECT_EQ(ReadDialog(stream, i, *comp), 0) << i;
    }
}

// Null stands for no converter and makes the reader copy bytes unchanged. A failed iconv_open
// gives -1 instead, which the test asserts against before using it.
struct Converter {
    explicit Converter(const char* from) : cd(from ? iconv_open("UTF-8//TRANSLIT", from) : nullptr) {}
    ~Converter() {
        if (cd) iconv_close(cd);
    }
    iconv_t cd;
};

// A count of 0 gives an empty string; n must not be negative, as the loop ends only at zero.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    while (n--) out += s;
    return out;
}

// Region data that reaches or passes a limit, or holds items to skip: what
// the region keeps.
struct Limit {
    const char* name;
    // Put into a single region as they are, so the lengths in the items must be right even where
    // the contents are odd.
    Bytes items;
    const char* from;  // source encoding of the converter, null for none
    std::string text;
    std::vector<u8> codes;
    // The expected parameters of the kept codes, back to back; the slots behind them have to be
    // zero.
    Bytes parameters;
    const char* line;  // null: nothing logged
};

Bytes Repeated(const Bytes& item, int n) {
    Bytes out;
    while (n--) out = out + item;
    return out;
}

// The limit is 200 for text bytes, codes and parameters alike. Copied text fills it exactly: 125 +
// 75. Converted text stops at whole characters: the euro sign takes three bytes, so 66 of them
// make 198 and the next would need 201. Codes of three parameters stop at 66 for the same reason,
// since a code is kept with all its parameters or not at all.
const Limit kLimits[] = {
    {"copied text stops at 200 bytes",
     Item(1, Text(Repeat("a", 125))) + Item(1, Text(Repeat("b", 125))),
     nullptr,
     Repeat("a", 125) + Repeat("b", 75),
     {},
     {},
     "test: Character buffer full"},
    {"copied text leaves zero bytes out", Item(1, Bytes{'a', 0, 'b', 0}), nullptr, "ab", {}, {}, nullptr},
    {"converted text stops before the character that does not fit",
     Item(1, Text(Repeat("\xE2\x82\xAC", 70))),
     "UTF-8",
     Repeat("\xE2\x82\xAC", 66),
     {},
     {},
     "test: Character buffer full"},
    {"an invalid sequence keeps the text before it and the next item",
     Item(1, Bytes{'a', 'b', 0xFF, 'c'}) + Item(1, Text("de")),
     "UTF-8",
     "abde",
     {},
     {},
     "test: Invalid multibyte sequence encountered"},
    {"an incomplete sequence at the end of an item",
     Item(1, Bytes{'a', 0xE2, 0x82}),
     "UTF-8",
     "a",
     {},
     {},
     "test: Incomplete multibyte sequence encountered"},
    {"UTF-16 text", Item(1, Bytes{0x03, 0x93, 0x04, 0x1F}), "UTF-16BE", "\xCE\x93\xD0\x9F", {}, {}, nullptr},
    {"codes stop at 200",
     Repeated(Item(10, {}), 201),
     nullptr,
     "",
     std::vector<u8>(200, 10),
     {},
     "test: Inline code buffer full, dps #0"},
    {"a code whose parameters do not fit is left out", Repeated(Item(3, {1, 2, 3}), 67), nullptr, "",
     std::vector<u8>(66, 3), Repeated({1, 2, 3}, 66), "test: Inline code buffer full, dps #0"},
    {"a code without its parameter is left out",
     Item(4, {}) + Item(5, {9}),
     nullptr,
     "",
     {5},
     {9},
     "test: Inline code 4 of DPS #0 is too short!"},
    {"a code keeps only its own parameters",
     Item(2, {1, 7, 7}) + Item(4, {30}),
     nullptr,
     "",
     {2, 4},
     {1, 30},
     nullptr},
    {"items of other types are skipped by their length",
     Item(1, Text("ab")) + Item(0x30, {1, 0x1B, 1, 2}) + Item(1, Text("cd")),
     nullptr,
     "abcd",
     {},
     {},
     nullptr},
};

// A limit, a bad character or an unknown item does not make the dialog fail: the reader returns 0
// and keeps what it can. After an invalid sequence the rest of that item is lost, so the 'c'
// behind 0xFF is missing, but the next item is still read.
TEST(TextSTSegments, RegionDataStopsAtTheLimitsAndSkipsWhatItDoesNotKnow) {
    for (const Limit& l : kLimits) {
        SCOPED_TRACE(l.name);
        const Bytes stream = Stream({DialogPacket(Region(0, 0, l.items), 1)});
        Converter converter(l.from);
        ASSERT_NE(converter.cd, reinterpret_cast<iconv_t>(-1));
        LogCapture log;
        auto comp = std::make_unique<tag_TextSTCompInfo>();
        ASSERT_EQ(ReadDialog(stream, 0, *comp, converter.cd), 0);
        const TextSTRegionData& r = comp->region[0];
        // Counts the raw bytes of the items, heads and skipped ones included, and not what was
        // kept.
        EXPECT_EQ(r.dataLength, l.items.size());
        EXPECT_EQ(std::string(r.text, r.text + r.textLength), l.text);
        std::vector<u8> codes;
        // A zero slot is unused, so the codes that are not zero are the ones kept.
        for (u8 c : r.inlineCodes)
            if (c) codes.push_back(c);
        EXPECT_EQ(codes, l.codes);
        // Type 2 keeps the first of its three bytes and type 4 its only one, which gives 1, 30.
        EXPECT_EQ(Bytes(r.codeParameters, r.codeParameters + l.parameters.size()), l.parameters);
        // A code left out must not leave part of its parameters behind.
        for (std::size_t i = l.parameters.size(); i < kTextSTRegionBytes; ++i)
            EXPECT_EQ(r.codeParameters[i], 0) << i;
        // A case without a line must log nothing at all, so ordinary skipping stays silent.
        if (l.line)
            EXPECT_TRUE(log.contains(l.line)) << log.text();
        else
            EXPECT_EQ(log.text(), "");
    }
}

TEST(TextSTSegments, CodePositionsAreTheTextLengthWhereEachApplies) {
    // Codes add nothing to the text length: the first stands after "ab" at 2, and the other two
    // both after "abcde" at 5.
    const Bytes items =
        Item(1, Text("ab")) + Item(5, {2}) + Item(1, Text("cde")) + Item(10, {}) + Item(11, {});
    const Bytes stream = Stream({DialogPacket(Region(0, 0, items), 1)});
    auto comp = std::make_unique<tag_TextSTCompInfo>();
    ASSERT_EQ(ReadDialog(stream, 0, *comp), 0);
    const TextSTRegionData& r = comp->region[0];
    // The fourth slot is unused and holds the marker, not 0, which would be a valid position.
    EXPECT_EQ((Bytes(r.codePositions, r.codePositions + 4)), (Bytes{2, 5, 5, kTextSTNoPosition}));
    EXPECT_EQ((Bytes(r.inlineCodes, r.inlineCodes + 4)), (Bytes{5, 10, 11, 0}));
}

// The decoder refuses a dialog of more regions by its count; none of them is
// read into the two the record holds.
TEST(TextSTSegments, ThreeRegionsAreCountedAndNotRead) {
    // The first region is forced and has text, so reading it would leave traces in the record; the
    // zeros checked below show that it was not read.
    const Bytes regions = Region(0x40, 0, Item(1, Text("a"))) + Region(0, 1, Item(1, Text("b"))) +
                          Region(0, 0, Item(1, Text("c")));
    const Bytes stream = Stream({DialogPacket(regions, 3)});
    auto comp = std::make_unique<tag_TextSTCompInfo>();
    // The read still succeeds, so the caller has to check the region count before it uses the
    // regions.
    ASSERT_EQ(ReadDialog(stream, 0, *comp), 0);
    EXPECT_EQ(comp->numberOfRegions, 3);
    EXPECT_EQ(comp->forced[0], 0);
    EXPECT_EQ(comp->region[0].dataLength, 0);
    EXPECT_EQ(comp->region[0].textLength, 0);
}

}  // namespace
