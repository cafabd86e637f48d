// The writer's text-subtitle streams read back through the segment readers
// and compared with the descriptions the writer made beside them.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "textst/textst_segments.h"
#include "fixtures/textst_stream.h"

namespace {

using namespace textst_fixture;

// The converters of the character codes a stream may declare.
const char* SourceEncoding(int charCode) {
    // The index is the stream's character code. Codes start at 1, so slot 0 is null and only keeps
    // the others in place: code 3 gives "MS_KANJI".
    static const char* kNames[] = {nullptr,  "UTF-8",   "UTF-16BE", "MS_KANJI",
                                   "EUC-KR", "GB18030", "CN-GB",    "BIG-5"};
    // The range check comes before the table is indexed; any code outside 1 to 7 gives null, which
    // leaves a Converter unopened.
    return charCode >= 1 && charCode <= 7 ? kNames[charCode] : nullptr;
}

// Owns one iconv descriptor for the time of a test. An unknown character code and a failed
// iconv_open both leave cd at iconv's error value of -1, and get() turns that into null, so a
// caller needs only one check.
struct Converter {
    explicit Converter(int charCode) {
        const char* from = SourceEncoding(charCode);
        if (from) cd = iconv_open("UTF-8//TRANSLIT", from);
    }
    ~Converter() {
        // The error value was never opened, so it must not reach iconv_close.
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
    iconv_t get() const { return cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd; }
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
};

// The stream keeps a delta as a direction flag and a magnitude, while the writer's description has
// one signed number. Direction 1 with delta 4 becomes -4; direction 0 leaves it at 4.
int Signed(u8 direction, u16 delta) { return direction ? -static_cast<int>(delta) : delta; }

// Compares a palette as it lies in the stream, five bytes to an entry in the order id, y, cr, cb,
// t, with the writer's entries.
void ExpectPalette(const tag_TextSTPaletteDef& def, const std::vector<PaletteEntry>& want) {
    // The length counts bytes, so two entries make 10. It must match before the loop, which reads
    // the entries by the expected count. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    ASSERT_EQ(def.length, want.size() * 5);
    for (std::size_t i = 0; i < want.size(); ++i) {
        const u8* e = def.entries + 5 * i;
        EXPECT_EQ((std::vector<int>{e[0], e[1], e[2], e[3], e[4]}),
                  (std::vector<int>{want[i].id, want[i].y, want[i].cr, want[i].cb, want[i].t}))
            << "entry " << i;
    }
}

// The parameter is a stream's bare name, which serves both to find its description and, with
// ".m2ts" added, its file.
class WriterStream : public testing::TestWithParam<const char*> {};

// Reads one stream front to back the way its parts depend on each other: the set first, whose
// style counts the later calls need, then each region style, then the dialogs found by index.
// Every value is held against the description, never against a second reading of the same bytes,
// except where the header reader is checked against the full one.
TEST_P(WriterStream, ReadsBackAsDescribed) {
    const Description want = Describe(GetParam());
    const std::vector<uint8_t> bytes = CollectPes(ReadFile(Dir() + "/" + GetParam() + ".m2ts"));
    ASSERT_FALSE(bytes.empty());

    tag_TextSTDSS dss{};
    ASSERT_EQ(textstReadDSS(bytes, dss), 0);
    EXPECT_EQ(dss.numberOfRegionStyles, want.styles.size());
    EXPECT_EQ(dss.numberOfUserStyles, want.users.size());
    ExpectPalette(dss.palette, want.palette);
    for (u8 i = 0; i < dss.numberOfRegionStyles; ++i) {
        SCOPED_TRACE("region style " + std::to_string(i));
        // The caller provides the room for the user styles, one element for each that the set
        // counts, and the reader fills it for this region style.
        std::vector<tag_TextSTUserStyle> users(dss.numberOfUserStyles);
        tag_TextSTRegionStyle s{};
        ASSERT_EQ(textstReadRegionStyle(bytes, dss, i, s, users.data()), 0);
        const RegionStyle& w = want.styles[i];
        EXPECT_EQ(
            (std::vector<int>{s.regionHorizontalPosition, s.regionVerticalPosition, s.regionWidth,
                              s.regionHeight, s.backgroundPaletteEntry, s.textBoxHorizontalPosition,
                              s.textBoxVerticalPosition, s.textBoxWidth, s.textBoxHeight, s.textFlow,
                              s.horizontalAlignment, s.verticalAlignment, s.lineSpace, s.fontId, s.fontStyle,
                              s.fontSize, s.textPaletteEntry, s.outlinePaletteEntry, s.outlineThickness}),
            (std::vector<int>{w.x, w.y, w.w, w.h, w.background, w.boxX, w.boxY, w.boxW, w.boxH, w.flow,
                              w.hAlign, w.vAlign, w.lineSpace, w.font, w.fontStyle, w.fontSize, w.text,
                              w.outline, w.thickness}));
        // The style record points at the caller's array and holds no copy, so the array has to
        // outlive the record.
        EXPECT_EQ(s.userStyles, users.data());
        for (std::size_t u = 0; u < users.size(); ++u) {
            const tag_TextSTUserStyle& g = users[u];
            const UserStyle& x = want.users[u];
            // User style ids run from 0 in array order. The same list is expected under each
            // region style, hence want.users is not indexed by i.
            EXPECT_EQ(g.userStyleId, u);
            // Eight sign and magnitude pairs are folded into signed numbers here, in the order of
            // the description's fields below.
            EXPECT_EQ((std::vector<int>{Signed(g.regionHorizontalDirection, g.regionHorizontalDelta),
                                        Signed(g.regionVerticalDirection, g.regionVerticalDelta),
                                        Signed(g.fontSizeIncDec, g.fontSizeDelta),
                                        Signed(g.textBoxHorizontalDirection, g.textBoxHorizontalDelta),
                                        Signed(g.textBoxVerticalDirection, g.textBoxVerticalDelta),
                                        Signed(g.textBoxWidthIncDec, g.textBoxWidthDelta),
                                        Signed(g.textBoxHeightIncDec, g.textBoxHeightDelta),
                                        Signed(g.lineSpaceIncDec, g.lineSpaceDelta)}),
                      (std::vector<int>{x.regionX, x.regionY, x.fontSize, x.boxX, x.boxY, x.boxW, x.boxH,
                                        x.lineSpace}))
                << "user style " << u;
        }
    }

    u16 count = 0;
    ASSERT_EQ(textstReadDPSCount(bytes, count), 0);
    // Must hold before the loop, since the count read from the stream indexes the described
    // dialogs.
    ASSERT_EQ(count, want.dialogs.size());
    // The character code belongs to the whole stream, so one converter serves all its dialogs.
    const Converter converter(want.charCode);
    ASSERT_NE(converter.get(), nullptr) << "no converter for character code " << want.charCode;
    for (u32 i = 0; i < count; ++i) {
        SCOPED_TRACE("dialog " + std::to_string(i));
        const Dialog& w = want.dialogs[i];
        u32 offset = 0;
        ASSERT_EQ(textstFindDPS(bytes, i, offset, "test"), 0);
        // A return of 0 alone does not mean the dialog was found: for an absent one the finder
        // also returns 0 and sets this marker, as the check after the loop shows.
        ASSERT_NE(offset, kTextSTNoDialog);

        TextSTDPSHeader h{};
        ASSERT_EQ(textstReadDPSHeader(bytes, i, offset, "test", h), 0);
        // The header has a single flag for the whole dialog, set when at least one of its regions
        // is continuous.
        bool continuous = false;
        for (const Region& r : w.regions) continuous = continuous || r.continuous;
        EXPECT_EQ(h.continuousPresent, continuous);

        auto comp = std::make_unique<tag_TextSTCompInfo>();
        ASSERT_EQ(textstReadDPS(bytes, i, offset, dss.numberOfRegionStyles, converter.get(), "test", *comp),
                  0);
        EXPECT_EQ(comp->dialogIndex, i);
        // A time stamp has 33 bits, and the record keeps bit 32 apart from the low 32. A high part
        // of 1 and a low part of 180000 join to 4295147296.
        EXPECT_EQ(uint64_t{comp->startPtsBit32} << 32 | comp->startPts, w.start);
        EXPECT_EQ(uint64_t{comp->endPtsBit32} << 32 | comp->endPts, w.end);
        // The header reader must agree with the full reader on the low 32 bits.
        EXPECT_EQ(h.startPts, comp->startPts);
        EXPECT_EQ(h.endPts, comp->endPts);
        EXPECT_EQ(comp->paletteUpdate, w.paletteUpdate);
        EXPECT_EQ(h.paletteUpdate, w.paletteUpdate);
        // Only a dialog that updates the palette carries entries to compare.
        if (w.paletteUpdate) ExpectPalette(comp->palette, w.palette);
        ASSERT_EQ(comp->numberOfRegions, w.regions.size());
        for (std::size_t r = 0; r < w.regions.size(); ++r) {
            SCOPED_TRACE("region " + std::to_string(r));
            const Region& x = w.regions[r];
            const TextSTRegionData& got = comp->region[r];
            EXPECT_EQ(comp->regionStyle[r], x.style);
            EXPECT_EQ(comp->forced[r], x.forced);
            EXPECT_EQ(comp->offsetDirection[r], x.offsetDirection);
            EXPECT_EQ(comp->offsetValue[r], static_cast<u32>(x.offsetValue));
            EXPECT_EQ(std::vector<uint8_t>(got.text, got.text + got.textLength), x.utf8);
            // Parameters of all codes in a region lie back to back without offsets, so p runs on
            // from code to code and must not restart in the loop.
            std::size_t p = 0;
            // Goes over every slot and not just those in use, so that a stray code behind the last
            // one is noticed.
            for (std::size_t c = 0; c < kTextSTRegionBytes; ++c) {
                if (c >= x.codes.size()) {
                    // An unused slot has code 0 and the no-position marker; a position of 0 would
                    // not do, as a code may stand before the first character.
                    EXPECT_EQ(got.inlineCodes[c], 0) << "code " << c;
                    EXPECT_EQ(got.codePositions[c], kTextSTNoPosition) << "code " << c;
                    continue;
                }
                EXPECT_EQ(got.inlineCodes[c], x.codes[c].type) << "code " << c;
                EXPECT_EQ(got.codePositions[c], x.codes[c].position) << "code " << c;
                for (uint8_t b : x.codes[c].parameters) EXPECT_EQ(got.codeParameters[p++], b) << "code " << c;
            }
        }
        // Reading a dialog fills in text and codes only; no bitmap is attached yet.
        EXPECT_EQ(comp->regionBitmaps[0], nullptr);
    }
    // The index just behind the last dialog is not an error: the call succeeds and hands out the
    // marker.
    u32 past = 0;
    EXPECT_EQ(textstFindDPS(bytes, count, past, "test"), 0);
    EXPECT_EQ(past, kTextSTNoDialog);
}

// A stream's name as a test name: gtest takes no '-'.
std::string TestName(const testing::TestParamInfo<const char*>& info) {
    // "play-styles" becomes "play_styles". Two streams whose names differ only in '-' and '_'
    // would clash within one instantiation.
    std::string n = info.param;
    for (char& c : n)
        if (c == '-') c = '_';
    return n;
}

// Instantiations of one suite need different prefixes, which is why the clip streams below have
// their own.
INSTANTIATE_TEST_SUITE_P(Subtitles, WriterStream, testing::ValuesIn(kStreams), TestName);
// The streams that discs carry as text-subtitle clips.
INSTANTIATE_TEST_SUITE_P(ClipSubtitles, WriterStream, testing::Values("play", "play-styles"), TestName);

// The styled clip stream is the plain one with the two user styles of
// "styles": the same dialogs on the clip's time line, so that a style change
// is the only difference a player shows.
TEST(WriterStreams, ClipStreamWithUserStylesIsThePlainOneStyled) {
    // Only descriptions are compared here; that the bytes of the two clip streams match theirs is
    // left to WriterStream.
    const Description plain = Describe("play"), styled = Describe("play-styles"), styles = Describe("styles");
    EXPECT_TRUE(plain.users.empty());
    ASSERT_EQ(styled.users.size(), 2u);
    for (std::size_t u = 0; u < styled.users.size(); ++u) {
        const UserStyle &a = styled.users[u], &b = styles.users[u];
        EXPECT_EQ(
            (std::vector<int>{a.regionX, a.regionY, a.fontSize, a.boxX, a.boxY, a.boxW, a.boxH, a.lineSpace}),
            (std::vector<int>{b.regionX, b.regionY, b.fontSize, b.boxX, b.boxY, b.boxW, b.boxH, b.lineSpace}))
            << "user style " << u;
    }
    // Equal counts are required first, because the loop indexes both lists with the plain stream's
    // count.
    ASSERT_EQ(styled.dialogs.size(), plain.dialogs.size());
    for (std::size_t i = 0; i < plain.dialogs.size(); ++i) {
        EXPECT_EQ(styled.dialogs[i].start, plain.dialogs[i].start) << "dialog " << i;
        EXPECT_EQ(styled.dialogs[i].end, plain.dialogs[i].end) << "dialog " << i;
        // Compares the first region's text. A dialog without regions makes at() throw, which gtest
        // reports as a failure.
        EXPECT_EQ(styled.dialogs[i].regions.at(0).utf8, plain.dialogs[i].regions.at(0).utf8)
            << "dialog " << i;
    }
}

// Every character code carries the same Greek and Cyrillic texts (where the
// code has them): converted, each is the UTF-8 text of the UTF-8 stream's
// dialog at the same time.
TEST(WriterStreams, EveryEncodingConvertsToTheUtf8Text) {
    const Description utf8 = Describe("text-utf-8");
    // Keyed by start time and not by index, since a stream that lacks some of the texts has fewer
    // dialogs and its indexes no longer line up.
    std::map<uint64_t, std::vector<uint8_t>> byStart;
    for (const Dialog& d : utf8.dialogs) byStart[d.start] = d.regions.at(0).utf8;
    // Two dialogs with one start time would fall together in the map and bring the size below 4.
    ASSERT_EQ(byStart.size(), 4u);
    for (const char* name : kStreams) {
        if (std::strcmp(name, "styles") == 0) continue;
        SCOPED_TRACE(name);
        const Description want = Describe(name);
        const std::vector<uint8_t> bytes = CollectPes(ReadFile(Dir() + "/" + name + ".m2ts"));
        tag_TextSTDSS dss{};
        ASSERT_EQ(textstReadDSS(bytes, dss), 0);
        const Converter converter(want.charCode);
        // Every code but BIG-5 holds both alphabets.
        EXPECT_EQ(want.dialogs.size(), std::strcmp(name, "text-big-5") == 0 ? 2u : 4u);
        for (u32 i = 0; i < want.dialogs.size(); ++i) {
            u32 offset = 0;
            ASSERT_EQ(textstFindDPS(bytes, i, offset, "test"), 0);
            auto comp = std::make_unique<tag_TextSTCompInfo>();
            // The region style count is given as 1 and not taken from the set, so a dialog here
            // may refer to style 0 only; a higher reference is refused.
            ASSERT_EQ(textstReadDPS(bytes, i, offset, 1, converter.get(), "test", *comp), 0);
            const TextSTRegionData& r = comp->region[0];
            // Has to come before the lookup below, where operator[] would add an empty text for an
            // unknown time.
            ASSERT_TRUE(byStart.count(comp->startPts)) << "dialog " << i;
            EXPECT_EQ(std::vector<uint8_t>(r.text, r.text + r.textLength), byStart[comp->startPts])
                << "dialog " << i;
        }
    }
}

}  // namespace
