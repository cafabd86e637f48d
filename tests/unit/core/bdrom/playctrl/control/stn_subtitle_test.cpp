// Subtitle and IG selection over STN tables read from playlist bytes: PG and
// text subtitles against the character-code and language capabilities, the
// user's subtitle language, picture-in-picture admission, and the IG rule.
#include "stn_fixture.h"

using namespace stnfix;
using mplsfix::graphics;
using mplsfix::text;

namespace {

// Feeds subtitle and menu streams through the playlist parser and checks the number the selection
// returns for a given register snapshot. A stream must first qualify by coding, character code,
// language and, for picture-in-picture, the secondary video's list; a qualifying current stream is
// then kept, otherwise the preferred language wins, otherwise the first that qualifies. The result
// 4095 means that streams exist but none qualifies, whereas an empty table hands back the current
// number.
constexpr u8 kPg = 0x90, kIg = 0x91;
// Bit 16 of PSR 30 makes the per-language bits irrelevant; the character code is still checked on
// its own.
constexpr u32 kEveryLanguage = 0x10000;
constexpr u32 kEnglishBit = 0x20000;  // "eng" in PSR 51, as the application announces it

// Stream numbers count from 1 in the order of streams, and current 0 means that none is in force.
struct SubtitleCase {
    const char* name;
    std::vector<Stream> streams;
    u32 psr30;
    u32 psr51;
    const char* preferred;
    u32 current;
    u32 expected;
};

class StnSubtitle : public StnTest {};

TEST_F(StnSubtitle, MainSubtitlesByLanguageAndTextCapability) {
    const Stream pgFra = graphics(0x1200, kPg, "fra");
    const Stream pgEng = graphics(0x1201, kPg, "eng");
    // Character codes 1 and 2 need no bit in psr30, while 3 and 7 need the bit of their own
    // number, 0x8 and 0x80. Code 8 is refused even with 0xFF set. In the last row text entry 1 is
    // English but has no language bit, so the choice is between PG entries 2 and 3, and English
    // makes it 3.
    const std::vector<SubtitleCase> cases = {
        {"the preferred language", {pgFra, pgEng}, 0, 0, "eng", 0, 2},
        {"else the first", {pgFra, pgEng}, 0, 0, "deu", 0, 1},
        {"a current PG stream is kept", {pgFra, pgEng}, 0, 0, "eng", 1, 1},
        {"a current number above the count is replaced", {pgFra, pgEng}, 0, 0, "eng", 3, 2},
        {"a current stream of another coding is replaced",
         {graphics(0x1400, kIg, "eng"), pgFra},
         0,
         0,
         "eng",
         1,
         2},
        {"no entries keep the current number", {}, 0, 0, "eng", 77, 77},
        {"text in a renderable language", {text(0x1800, 1, "eng")}, 0, kEnglishBit, "eng", 0, 1},
        {"text in UTF-16BE", {text(0x1800, 2, "eng")}, 0, kEnglishBit, "eng", 0, 1},
        {"text whose language bit is clear", {text(0x1800, 1, "eng")}, 0, 0, "eng", 0, 4095},
        {"the bit counted from the bottom is not English",
         {text(0x1800, 1, "eng")},
         0,
         0x4000,
         "eng",
         0,
         4095},
        {"every language renderable", {text(0x1800, 1, "eng")}, kEveryLanguage, 0, "eng", 0, 1},
        {"a code the table lacks", {text(0x1800, 1, "xyz")}, 0, 0xFFFFFFFF, "xyz", 0, 4095},
        {"national character set without its bit",
         {text(0x1800, 3, "eng")},
         kEveryLanguage,
         0,
         "eng",
         0,
         4095},
        {"national character set with its bit",
         {text(0x1800, 3, "eng")},
         kEveryLanguage | 0x8,
         0,
         "eng",
         0,
         1},
        {"character code 7 by bit 7", {text(0x1800, 7, "eng")}, kEveryLanguage | 0x80, 0, "eng", 0, 1},
        {"an unknown character code", {text(0x1800, 8, "eng"), pgFra}, kEveryLanguage | 0xFF, 0, "eng", 0, 2},
        {"a current text stream that cannot render is replaced",
         {text(0x1800, 1, "eng"), pgFra},
         0,
         0,
         "eng",
         1,
         2},
        {"language preference among qualifying streams only",
         {text(0x1800, 1, "eng"), pgFra, graphics(0x1202, kPg, "eng")},
         0,
         0,
         "eng",
         0,
         3},
    };
    for (const SubtitleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stn stn;
        stn.pg = c.streams;
        const tagSTN_TABLE_db* t = table(stn);
        ASSERT_NE(t, nullptr);
        tagPBC_STN_PSRS psrs = player();
        psrs.textCapability = c.psr30;
        // The array begins at PSR 48, so PSR 51 is element 3.
        psrs.textLanguages[51 - 48] = c.psr51;
        psrs.subtitleLanguage = lang(c.preferred);
        u32 result = 0xDEAD;
        EXPECT_EQ(PbcStnSelectPGandSTFrom(psrs, c.current, t, &result, 0, 0), 0);
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(StnSubtitle, TextCapabilityFailuresAreLogged) {
    Stn stn;
    stn.pg = {text(0x1800, 9, "eng")};
    const tagSTN_TABLE_db* t = table(stn);
    ASSERT_NE(t, nullptr);
    LogCapture log;
    tagPBC_STN_PSRS psrs = player();
    // The check answers 0 for an unusable stream rather than an error code, so the log is what
    // tells one reason from another.
    EXPECT_EQ(pbcstnselectCheckTextSTCapability(psrs, 1, t), 0);
    EXPECT_TRUE(log.contains("pbcstnselectCheckTextSTCapability: Unknow character encoding format"));
    stn.pg = {graphics(0x1200, kPg, "eng")};
    // The parsed table does not follow changes to stn; it has to be built again after pg is
    // replaced.
    t = table(stn);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(pbcstnselectCheckTextSTCapability(psrs, 1, t), 0);
    EXPECT_TRUE(log.contains("pbcstnselectCheckTextSTCapability: Subtitle stream is not TextST!"));
    EXPECT_EQ(pbcstnselectCheckLanguageCapability(psrs, nullptr), 0);
    EXPECT_TRUE(log.contains("pbcstnselectCheckLanguageCapability: NULL pointer!"));
}

// The ids in pipRefs count from 0 over the main subtitles and then the PiP ones, while current and
// expected count from 1: id 2 is the first PiP subtitle, number 3.
struct PipCase {
    const char* name;
    std::vector<u8> pipRefs;
    u32 current, secondaryVideo;
    const char* preferred;
    u32 expected;
};

// Main subtitles 1 eng and 2 fra, PiP subtitles 3 fra and 4 eng; the one
// secondary video lists the PiP subtitles it allows.
TEST_F(StnSubtitle, PictureInPictureSubtitlesFollowTheSecondaryVideo) {
    // The list comes before the language. With {1} only number 2, the French main subtitle, is
    // admitted, so it is chosen although number 1 is English. With {2} the current number 1 is id
    // 0, which is not listed, and gives way to 3.
    const std::vector<PipCase> cases = {
        {"the preferred of the admitted", {2, 3}, 0, 1, "eng", 4},
        {"the first admitted", {2, 3}, 0, 1, "deu", 3},
        {"a main entry may be listed", {1}, 0, 1, "eng", 2},
        {"an admitted current number is kept", {2, 3}, 3, 1, "eng", 3},
        {"an unadmitted current number is replaced", {2}, 1, 1, "eng", 3},
        {"secondary video 0 admits nothing", {2, 3}, 0, 0, "eng", 4095},
        {"a secondary video above the count admits nothing", {2, 3}, 0, 2, "eng", 4095},
        {"an empty list admits nothing", {}, 0, 1, "eng", 4095},
    };
    for (const PipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stn stn;
        stn.pg = {graphics(0x1200, kPg, "eng"), graphics(0x1201, kPg, "fra")};
        stn.pip = {graphics(0x1210, kPg, "fra"), graphics(0x1211, kPg, "eng")};
        // There is just one secondary video, so number 2 in the cases lies above the count.
        stn.sv = {SecVideo{.s = mplsfix::video(0x1B00, 3, 1), .pipRefs = c.pipRefs}};
        const tagSTN_TABLE_db* t = table(stn);
        ASSERT_NE(t, nullptr);
        tagPBC_STN_PSRS psrs = player();
        psrs.subtitleLanguage = lang(c.preferred);
        u32 result = 0xDEAD;
        // The 1 after the result asks for picture-in-picture subtitles, and the last argument is
        // the secondary video whose list applies.
        EXPECT_EQ(PbcStnSelectPGandSTFrom(psrs, c.current, t, &result, 1, c.secondaryVideo), 0);
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(StnSubtitle, PictureInPictureSubtitlesNeedAProfileWithSecondaryStreams) {
    Stn stn;
    stn.pg = {graphics(0x1200, kPg, "eng")};
    const tagSTN_TABLE_db* t = table(stn);
    ASSERT_NE(t, nullptr);
    tagPBC_STN_PSRS psrs = player();
    psrs.profile = 2u << 16;
    u32 result = 0xDEAD;
    // Profile 2 in the upper half of the register refuses the PiP request, and the output keeps
    // its old value.
    EXPECT_EQ(PbcStnSelectPGandSTFrom(psrs, 0, t, &result, 1, 1), -1);
    EXPECT_EQ(result, 0xDEADu);
    EXPECT_EQ(PbcStnSelectPGandSTFrom(psrs, 0, t, &result, 0, 0), 0);  // main subtitles need no profile
    EXPECT_EQ(result, 1u);
}

TEST_F(StnSubtitle, IgFirstStreamUnlessTheCurrentOneExists) {
    struct IgCase {
        size_t entries;
        u32 current, expected;
    };
    // A current number from 1 to the count stays: 2 of 2 is kept, 3 of 2 becomes 1. With no
    // entries even an impossible 5 is returned unchanged.
    const std::vector<IgCase> cases = {{0, 0, 0}, {0, 5, 5}, {2, 0, 1}, {2, 3, 1}, {2, 2, 2}, {2, 1, 1}};
    for (const IgCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, current " << c.current);
        Stn stn;
        for (size_t i = 0; i < c.entries; ++i)
            stn.ig.push_back(graphics(static_cast<u16>(0x1400 + i), kIg, "eng"));
        const tagSTN_TABLE_db* t = table(stn);
        ASSERT_NE(t, nullptr);
        u32 result = 0xDEAD;
        EXPECT_EQ(PbcStnSelectIG(c.current, t, &result), 0);
        EXPECT_EQ(result, c.expected);
    }
}

}  // namespace
