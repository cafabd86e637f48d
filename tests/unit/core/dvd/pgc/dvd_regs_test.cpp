/*
 * Checks the player's system and general registers: which numbers and values the access functions
 * accept, and which register values follow from the user's preferences. SetUp() clears the
 * registers and the disc tables that these values are derived from, and the table-driven tests
 * call it again for every row. The preference tests fill dvd_system_params, call
 * sprm_init_from_system_params() and then read one register. The tests of sprm_init() check the
 * starting values, including registers it must leave alone.
 */
#include "core/dvd/vm/dvd_regs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "recorders/log_capture.h"

namespace {

// Packs two letters as the registers hold them, the first in the high byte: "en" becomes 0x656E.
// The string must have at least two characters.
constexpr u16 Code(const char* two) { return static_cast<u16>(two[0] << 8 | two[1]); }

class DvdRegsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& r : sprm) r = 0;
        gprm_init();
        dvd_system_params = {};
        vtsi_mat = {};
        pgc_gi = {};
        tt_srpti = {};
        std::memset(tt_srp, 0, sizeof tt_srp);
        // The first-play domain changes how SPRM 13 reads, so tests start in the title domain and
        // switch when they want that effect.
        pgc_domain = DOMAIN_TITLE;
    }
    void TearDown() override { pgc_domain = DOMAIN_FIRST_PLAY; }
};

TEST_F(DvdRegsTest, AccessRulesAtTheBounds) {
    // act runs first and its return value is compared, then after reads the state it left behind.
    // Rows with nothing more to check use an after that returns 0.
    struct Row {
        const char* what;
        std::function<u32()> act;
        u32 result;
        std::function<u32()> after;
        u32 expected;
    };
    // Register numbers are taken modulo 256 by set_sprm, so 259 reaches SPRM 3. Numbers from 24 up
    // for SPRMs and from 16 up for GPRMs are ignored on writing and read as 0.
    const Row rows[] = {
        {"set_sprm 23 stores the low 16 bits", [] { return set_sprm(23, 0x12345) != 0; }, 1,
         [] { return u32{sprm[23]}; }, 0x2345},
        {"set_sprm 24 is ignored", [] { return set_sprm(24, 7); }, 0, [] { return u32{get_sprm(24)}; }, 0},
        {"set_sprm 256 + 3 is SPRM 3", [] { return set_sprm(259, 9) != 0; }, 1, [] { return u32{sprm[3]}; },
         9},
        {"get_sprm 30 answers 0", [] { return u32{get_sprm(30)}; }, 0, [] { return 0u; }, 0},
        {"modify_sprm 24 changes nothing", [] { return u32{modify_sprm(24, 0, 0xFFFF)}; }, 0,
         [] { return u32{sprm[0]}; }, 0},
        {"modify_sprm masks then sets",
         [] {
             // The mask is applied before the new bits are set: 0x7F & 0x3F = 0x3F, then | 0x100 =
             // 0x13F.
             sprm[2] = 0x7F;
             return u32{modify_sprm(2, 0x3F, 0x100)};
         },
         0x13F, [] { return u32{sprm[2]}; }, 0x13F},
        {"set_gprm 15", [] { return set_gprm(15, 1, 77) != 0; }, 1,
         [] { return u32{gprm[15].mode} << 16 | get_gprm(15); }, 1u << 16 | 77},
        {"set_gprm 16 is ignored", [] { return set_gprm(16, 1, 5); }, 0, [] { return u32{get_gprm(16)}; }, 0},
        {"get_gprm 20 answers 0", [] { return u32{get_gprm(20)}; }, 0, [] { return 0u; }, 0},
        {"modify_gprm 16 answers 0", [] { return u32{modify_gprm(16, 0, 1)}; }, 0, [] { return 0u; }, 0},
        {"modify_gprm keeps the mode",
         [] {
             // 0xF0F0 & 0xFF00 = 0xF000, then | 0x000F = 0xF00F. The mode was set to 1 and must
             // still be 1 afterwards.
             set_gprm(4, 1, 0xF0F0);
             return u32{modify_gprm(4, 0xFF00, 0x000F)};
         },
         0xF00F, [] { return u32{gprm[4].mode}; }, 1},
        {"button 0 highlights 1",
         [] {
             // Buttons run from 1 to 36, and a number outside that range falls back to button 1
             // instead of being rejected.
             set_hl_btnn_sprm(0);
             return u32{sprm[8]};
         },
         1024, [] { return 0u; }, 0},
        {"button 36 is the last",
         [] {
             // The register holds the button number times 1024, so the highest value is 36 * 1024
             // = 36864.
             set_hl_btnn_sprm(36);
             return u32{sprm[8]};
         },
         36864, [] { return 0u; }, 0},
        {"button 37 highlights 1",
         [] {
             set_hl_btnn_sprm(37);
             return u32{sprm[8]};
         },
         1024, [] { return 0u; }, 0},
    };
    for (const Row& row : rows) {
        SetUp();
        EXPECT_EQ(row.act(), row.result) << row.what;
        EXPECT_EQ(row.after(), row.expected) << row.what;
    }
}

TEST_F(DvdRegsTest, ParentalLevelReadsOffOnlyInFirstPlay) {
    sprm[13] = 3;
    LogCapture log;
    // Read in the title domain first, because the log is never cleared: the message must still be
    // absent here and appear only after the domain changes.
    EXPECT_EQ(get_sprm(13), 3);
    EXPECT_FALSE(log.contains("parental off"));
    pgc_domain = DOMAIN_FIRST_PLAY;
    EXPECT_EQ(get_sprm(13), 15);
    EXPECT_TRUE(log.contains("get_sprm return parental off for First play domain"));
    EXPECT_EQ(sprm[13], 3) << "the register itself keeps the level";
    EXPECT_EQ(get_sprm(12), 0) << "only SPRM 13 reads differently";
}

TEST_F(DvdRegsTest, LanguageAndCountryTables) {
    // The length of 2 is given explicitly, so the comparison does not need the table's entries to
    // be terminated.
    EXPECT_EQ(std::string(lang_string[1], 2), "en");
    EXPECT_EQ(std::string(lang_string[15], 2), "iw");
    EXPECT_EQ(std::string(lang_string[17], 2), "aa");
    EXPECT_EQ(std::string(lang_string[95], 2), "pt");
    EXPECT_EQ(std::string(lang_string[138], 2), "zu");
    // These blank positions are preferences with a meaning of their own in the tests below: 0
    // names no language, 16 takes a raw code for the menu language and 139 turns sub-pictures off.
    for (u32 blank : {0u, 16u, 139u}) EXPECT_EQ(std::string(lang_string[blank], 2), "  ") << blank;
    // The preference is used directly as a position in the table, so each entry's own index has to
    // match it.
    for (u32 i = 0; i < kCountries; ++i) EXPECT_EQ(country_table[i].index, i);
    EXPECT_EQ(std::string(country_table[43].code, 2), "US");
}

// A title set with an English and a German audio and sub-picture stream, the
// German ones marked available in the PGC, English ones not.
void LoadTwoLanguageTitleSet() {
    vtsi_mat.vts_audio_count[1] = 2;
    vtsi_mat.vts_audio_attr[0] = {{0, 0}, Code("en"), 1, 0};
    vtsi_mat.vts_audio_attr[1] = {{0, 0}, Code("de"), 3, 0};
    vtsi_mat.vts_subp_count[1] = 2;
    vtsi_mat.vts_subp_attr[0] = {0, Code("en"), 5};
    vtsi_mat.vts_subp_attr[1] = {0, Code("de"), 9};
    // Only stream 1, the German one, gets the available bit. The English one counts as unavailable
    // because SetUp() has cleared pgc_gi, so call this after it. The extensions 3 and 9 differ
    // from the English 1 and 5, which shows which stream was found.
    pgc_gi.audio_control[1][0] = 0x80;
    pgc_gi.subp_control[1][0] = 0x80;
}

TEST_F(DvdRegsTest, RegistersFollowThePreferences) {
    struct Row {
        const char* what;
        std::function<void()> prepare;
        u32 reg;
        u16 expected;
    };
    // Takes the audio language first and the sub-picture language second. In the table 1 is
    // English, 2 French and 5 German.
    const auto prefs = [](u8 audio, u8 subp) {
        dvd_system_params.audio_lang = audio;
        dvd_system_params.subpicture_lang = subp;
    };
    // The expected 0x2020 is two spaces, the blank entry of the language table, so an index past
    // its end is treated like index 0.
    const Row rows[] = {
        {"menu language", [] { dvd_system_params.menu_lang = 2; }, 0, Code("fr")},
        {"menu language of index 16 is the raw code",
         [] {
             dvd_system_params.menu_lang = 16;
             dvd_system_params.menu_lang_code = Code("xx");
         },
         0, Code("xx")},
        {"a host index past the table counts as none", [] { dvd_system_params.menu_lang = 200; }, 0, 0x2020},
        {"audio index 0 gives 0", [&] { prefs(0, 1); }, 16, 0},
        {"audio language", [&] { prefs(5, 1); }, 16, Code("de")},
        {"audio extension of the available stream",
         [&] {
             prefs(5, 1);
             LoadTwoLanguageTitleSet();
         },
         17, 3},
        {"no extension of a stream the PGC marks unavailable",
         [&] {
             prefs(1, 1);
             LoadTwoLanguageTitleSet();
         },
         17, 0},
        {"a chosen audio stream keeps SPRM 16",
         [&] {
             prefs(5, 1);
             // A marker that is no language code used here; with a stream chosen by the user, the
             // preference for German must not overwrite it.
             sprm[16] = 0x1234;
             dvd_system_params.audio_selected = 1;
         },
         16, 0x1234},
        {"sub-picture 0 takes the audio language", [&] { prefs(5, 0); }, 18, Code("de")},
        {"sub-picture extension",
         [&] {
             prefs(1, 5);
             LoadTwoLanguageTitleSet();
         },
         19, 9},
        {"none switches the stream off",
         [&] {
             prefs(1, 139);
             // Bit 0x40 means that the sub-picture is displayed and the low bits name the stream,
             // so 0x45 is stream 5 on display. The explicit choice of none clears it even then.
             sprm[2] = 0x45;
             sprm[19] = 4;
         },
         2, 0},
        {"none clears the extension",
         [&] {
             prefs(1, 139);
             sprm[2] = 0x45;
             sprm[19] = 4;
         },
         19, 0},
        {"audio none through sub-picture 0 switches off",
         [&] {
             // Sub-picture 0 follows the audio language, which is blank too. The stream is not on
             // display, as 0x05 lacks bit 0x40, and so it is switched off.
             prefs(0, 0);
             sprm[2] = 0x05;
         },
         2, 0},
        {"a blank preference keeps a displayed stream",
         [&] {
             // Same preferences as in the row before, but with bit 0x40 set: a stream on display
             // stays, and its extension 4 with it.
             prefs(0, 0);
             sprm[2] = 0x45;
             sprm[19] = 4;
         },
         19, 4},
        {"a language keeps the stream",
         [&] {
             prefs(1, 2);
             sprm[2] = 0x05;
         },
         2, 0x05},
        {"country", [] { dvd_system_params.country = 43; }, 12, Code("US")},
        {"country index 50 has no entry", [] { dvd_system_params.country = 50; }, 12, 0},
        {"aspect 0 pan-scan", [] { dvd_system_params.aspect_ratio = 0; }, 14, 0x0100},
        {"aspect 1 letterbox", [] { dvd_system_params.aspect_ratio = 1; }, 14, 0x0200},
        {"aspect 2 has no mode", [] { dvd_system_params.aspect_ratio = 2; }, 14, 0},
        {"aspect 4 wide", [] { dvd_system_params.aspect_ratio = 4; }, 14, 0x0C00},
    };
    for (const Row& row : rows) {
        // The order matters: clear everything, let the row change what it needs, and only then
        // derive the registers.
        SetUp();
        row.prepare();
        sprm_init_from_system_params();
        EXPECT_EQ(sprm[row.reg], row.expected) << row.what;
    }
}

TEST_F(DvdRegsTest, InitialValues) {
    // A mark that shows which registers sprm_init() skips. SPRM 0 is marked too, but is then
    // filled from the menu language, while 6, 10 and 13 must keep the mark.
    for (u32 untouched : {0u, 6u, 10u, 13u}) sprm[untouched] = 0xBEEF;
    tt_srpti.number_of_titles = 1;
    tt_srp[0].vts_ttn = 4;
    dvd_system_params.menu_lang = 1;
    dvd_system_params.audio_lang = 1;
    dvd_system_params.subpicture_lang = 1;
    dvd_system_params.country = 19;
    dvd_system_params.aspect_ratio = 3;
    sprm_init();
    // SPRM 5 is the vts_ttn of title 1, the title that SPRM 4 starts with, and 1024 in SPRM 8 is
    // button 1. SPRM 17 and 19 are 0 because no title set is loaded whose streams could supply an
    // extension.
    const std::pair<u32, u16> expected[] = {{1, 15},      {2, 62},          {3, 1},      {4, 1},
                                            {5, 4},       {6, 0xBEEF},      {7, 1},      {8, 1024},
                                            {9, 0},       {10, 0xBEEF},     {11, 0},     {12, Code("GB")},
                                            {13, 0xBEEF}, {14, 0x0C00},     {15, 20480}, {16, Code("en")},
                                            {17, 0},      {18, Code("en")}, {19, 0}};
    for (auto [reg, value] : expected) EXPECT_EQ(sprm[reg], value) << "SPRM " << reg;
    EXPECT_EQ(sprm[0], Code("en")) << "derived from the preferences, not reset";
}

TEST_F(DvdRegsTest, TitleSetTitleStaysZeroWithoutTheTitle) {
    // The entry still holds a 4, so a 0 in SPRM 5 shows that the number of titles is checked
    // before the entry is read.
    tt_srpti.number_of_titles = 0;
    tt_srp[0].vts_ttn = 4;
    sprm_init();
    EXPECT_EQ(sprm[5], 0);
}

}  // namespace
