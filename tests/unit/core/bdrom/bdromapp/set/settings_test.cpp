// The host's settings: its language, country and parental indexes reach the
// module manager as register codes (the tables' boundary rows and rows that
// would move if a table lost or gained one), the pass-through settings, and
// the line each setter logs when the module manager refuses.
#include <gtest/gtest.h>

#include "appset_fixture.h"

namespace appsettest {
namespace {

// Builds the text of one expected call, with the value in lower-case hex and no padding: 0x656E67
// gives "ModMgrConfigMenuLanguage(0x656e67)" and 0 gives "(0x0)" after the name. A text longer
// than 95 characters would be cut and lose its closing bracket.
std::string Call(const char* name, u32 value) {
    char text[96];
    std::snprintf(text, sizeof text, "%s(0x%x)", name, value);
    return text;
}

using SettingsTest = AppSet;

// Ties a language setter to the module manager call it must end in, so one table of rows can be
// run against several setters.
struct Setter {
    const char* name;
    void (*set)(u8);
    const char* configure;
};
const Setter kLanguageSetters[] = {
    {"menu", BDROMAppSetMenuLanguage, "ModMgrConfigMenuLanguage"},
    {"audio", BDROMAppSetAudioLanguage, "ModMgrConfigAudioLanguage"},
    {"subtitle", BDROMAppSetSubtitleLanguage, "ModMgrConfigPGandSTLanguage"},
};

TEST_F(SettingsTest, LanguageIndexesGiveTheirThreeLetterCodesToEachLanguageSetting) {
    struct Row {
        u8 index;
        u32 code;
    };
    // A code is three ASCII letters packed with the first in the highest byte: 0x65, 0x6E, 0x67 is
    // "eng". 0xFFFFFF is the answer for an index that has no language, whether it is a gap or past
    // 138, the last one filled. 255 is the largest index a u8 can carry.
    const Row rows[] = {
        {0, 0xFFFFFF},   {1, 0x656E67},                                      // eng
        {7, 0x706F72},   {95, 0x706F72},                                     // por, twice
        {15, 0x686562},  {16, 0xFFFFFF},  {17, 0x616172},                    // heb, gap, aar
        {21, 0xFFFFFF},  {37, 0xFFFFFF},  {66, 0xFFFFFF},  {67, 0x6B616E},   // gaps, kan
        {89, 0xFFFFFF},  {98, 0xFFFFFF},  {100, 0x727573},                   // gaps, rus
        {105, 0xFFFFFF}, {115, 0xFFFFFF}, {124, 0xFFFFFF}, {125, 0x746F67},  // gaps, tog
        {138, 0x7A756C}, {139, 0xFFFFFF}, {200, 0xFFFFFF}, {255, 0xFFFFFF},  // zul, past the table
    };
    for (const Setter& setter : kLanguageSetters) {
        for (const Row& row : rows) {
            Reset();
            Script(setter.configure, 0);
            setter.set(row.index);
            // Comparing the whole list also fails a setter that calls twice or makes another call
            // besides, which is why the records of the preceding row must be gone by now.
            EXPECT_EQ(Calls(), std::vector<std::string>{Call(setter.configure, row.code)})
                << setter.name << " index " << int(row.index);
        }
    }
}

TEST_F(SettingsTest, CountryIndexesGiveTwoLettersAndAnUnknownIndexTheBlanks) {
    struct Row {
        u8 index;
        u32 code;
    };
    // Two ASCII letters, first one high: 0x5553 is "US" at 43 and 0x4555 is "EU" at 44, the last
    // filled index. 0x2020 is two spaces, expected for 0 as well as from 45 on.
    const Row rows[] = {
        {0, 0x2020}, {1, 0x4152}, {14, 0x5356}, {43, 0x5553}, {44, 0x4555}, {45, 0x2020}, {200, 0x2020},
    };
    for (const Row& row : rows) {
        Reset();
        Script("ModMgrConfigCountryCode", 0);
        BDROMAppSetCountryCode(row.index);
        EXPECT_EQ(Calls(), std::vector<std::string>{Call("ModMgrConfigCountryCode", row.code)})
            << "index " << int(row.index);
    }
}

TEST_F(SettingsTest, ParentalIndexesGiveTheirLevels) {
    // The position is the parental index, so 1 and 2 both give 0, 3 gives 8 and 7 gives 18. Index
    // 0 and the indexes past 7 give 255.
    const u32 levels[] = {255, 0, 0, 8, 13, 15, 17, 18, 255, 255};
    // The u8 counter matches the setter's parameter. It would wrap and never end the loop if the
    // table grew to 256 entries.
    for (u8 index = 0; index < std::size(levels); ++index) {
        Reset();
        Script("ModMgrConfigParentalLevel", 0);
        BDROMAppSetParentalLevel(index);
        EXPECT_EQ(Calls(), std::vector<std::string>{Call("ModMgrConfigParentalLevel", levels[index])})
            << "index " << int(index);
    }
}

// The setters do not look at the initialised flag: the module manager
// decides, and a refusal is logged with the setter's own line.
TEST_F(SettingsTest, EachSetterPassesItsValueAndLogsItsLineWhenRefused) {
    // The host hands over value and the module manager must receive passed. They differ where a
    // table translates the index, as with 4 becoming level 13, and are equal for the last three
    // setters.
    struct Row {
        void (*set)(u32);
        const char* configure;
        u32 value;
        u32 passed;
        const char* line;
    };
    // The lambdas capture nothing, so they convert to plain function pointers, and they narrow the
    // value for the setters that take a u8. The u32 setters fit the field directly.
    const Row rows[] = {
        {[](u32 v) { BDROMAppSetMenuLanguage(u8(v)); }, "ModMgrConfigMenuLanguage", 1, 0x656E67,
         "BDROMAppSetMenuLanguage: failed to set menu language"},
        {[](u32 v) { BDROMAppSetAudioLanguage(u8(v)); }, "ModMgrConfigAudioLanguage", 2, 0x667261,
         "BDROMAppSetAudioLanguage: failed to set audio language"},
        {[](u32 v) { BDROMAppSetSubtitleLanguage(u8(v)); }, "ModMgrConfigPGandSTLanguage", 9, 0x6A706E,
         "BDROMAppSetSubtitleLanguage: failed to set subtitle language"},
        {[](u32 v) { BDROMAppSetCountryCode(u8(v)); }, "ModMgrConfigCountryCode", 27, 0x4A50,
         "BDROMAppSetCountryCode: failed to set country code"},
        {[](u32 v) { BDROMAppSetParentalLevel(u8(v)); }, "ModMgrConfigParentalLevel", 4, 13,
         "BDROMAppSetParentalLevel: failed to set parental level"},
        {BDROMAppSetAspectRatio, "ModMgrSetAspectRatio", 0xC0DE0003, 0xC0DE0003,
         "BDROMAppSetAspectRatio: FAILED"},
        {BDROMAppSetVideoFormat, "ModMgrSetVideoFormat", 0x80000006, 0x80000006,
         "BDROMAppSetVideoFormat: FAILED"},
        {BDROMAppSetBDLiveStorage, "ModMgrConfigBDLiveStorage", 0x10002, 0x10002,
         "BDROMAppSetBDLiveStorage: failed to configure BDLive storage"},
    };
    for (bool initialised : {true, false}) {
        Initialised(initialised);
        for (const Row& row : rows) {
            for (i64 result : {0, -1}) {
                Reset();
                // A line left by a refused run would still be found in the next accepted one and
                // fail it.
                log_.clear();
                Script(row.configure, result);
                row.set(row.value);
                EXPECT_EQ(Calls(), std::vector<std::string>{Call(row.configure, row.passed)})
                    << row.configure;
                // Checks both directions: the line must appear for -1 and must be absent for 0.
                EXPECT_EQ(log_.contains(row.line), result != 0) << row.configure << " answering " << result;
            }
        }
    }
}

TEST_F(SettingsTest, DigitalAudioOutputOnlyLogs) {
    BDROMAppSetDigitalAudioOutput(1);
    EXPECT_TRUE(log_.contains("BDROMAppSetDigitalAudioOutput: stubbed"));
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace appsettest
