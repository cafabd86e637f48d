// The BD-J key tables: module-manager command to BD-J key code, digit to
// numeric key, and BD-J callback event to module-manager command.
#include <gtest/gtest.h>

#include <map>

#include "core/bdrom/modmgr/eventmgr/eventmgr.h"

namespace {

// Calls the three lookup functions directly, without a handle or doubles. Command codes are swept
// against a table of expected keys, with the codes whose key depends on the parameter tested
// separately. Digit keys and BD-J callback events each get their own test, including values
// outside the known range.
TEST(BDJKeyTable, EveryCommandCodeGivesItsKeyAndAllOthersNone) {
    // Several commands share a key, such as 17 and 21 with 38, so a key code alone does not
    // identify the command it came from.
    const std::map<u32, u32> keys = {
        {5, 425},  {6, 424}, {7, 424},  {8, 415},  {10, 413}, {11, 19},  {12, 19},  {13, 462}, {14, 417},
        {15, 412}, {17, 38}, {21, 38},  {18, 40},  {22, 40},  {19, 37},  {23, 37},  {20, 39},  {24, 39},
        {26, 10},  {27, 10}, {31, 463}, {33, 464}, {36, 465}, {39, 461}, {40, 461}, {52, 461},
    };
    // The sweep runs far past 52, the highest code in the table, so unknown codes are also shown
    // to give 0.
    for (u32 code = 0; code <= 300; ++code) {
        if (code == MODMGR_SELECT_AND_ACTIVATE_BUTTON || code == MODMGR_COLOUR_KEY ||
            code == MODMGR_COLOUR_KEY_RELEASE)
            continue;  // parameter-dependent, below
        const auto it = keys.find(code);
        EXPECT_EQ(GetBDJEventType(static_cast<tagMODMGR_COMMAND>(code), 1),
                  it == keys.end() ? 0u : it->second)
            << "code " << code;
    }
}

TEST(BDJKeyTable, NumberAndColourKeysDependOnTheParameter) {
    struct Case {
        tagMODMGR_COMMAND code;
        u32 parameter;
        u32 key;
    };
    // Number keys are 48 plus the last decimal digit: 23 gives 48 + 3 = 51. 0xFFFFFFFF is
    // 4294967295, ending in 5, so 53 shows the parameter is treated as unsigned. Colour keys are
    // 403 plus the parameter for 0 to 3, and 0 beyond that.
    const Case cases[] = {
        {MODMGR_SELECT_AND_ACTIVATE_BUTTON, 23, 51},  // the last decimal digit counts
        {MODMGR_SELECT_AND_ACTIVATE_BUTTON, 0, 48},
        {MODMGR_SELECT_AND_ACTIVATE_BUTTON, 9, 57},
        {MODMGR_SELECT_AND_ACTIVATE_BUTTON, 0xFFFFFFFFu, 53},
        {MODMGR_COLOUR_KEY, 0, 403},
        {MODMGR_COLOUR_KEY, 3, 406},
        {MODMGR_COLOUR_KEY_RELEASE, 1, 404},
        {MODMGR_COLOUR_KEY_RELEASE, 2, 405},
        {MODMGR_COLOUR_KEY, 4, 0},
        {MODMGR_COLOUR_KEY, 7, 0},
        {MODMGR_COLOUR_KEY_RELEASE, 0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBDJEventType(c.code, c.parameter), c.key)
            << "code " << c.code << " parameter " << c.parameter;
}

// Values above 9 are held at 57 rather than wrapped: 10 gives 57, not 48. A caller that wants the
// last digit has to reduce the number first.
TEST(BDJKeyTable, DigitsMapOntoTheTenDigitKeys) {
    for (int n = 0; n <= 8; ++n) EXPECT_EQ(MapToBDJNumericKey(n), 48u + static_cast<u32>(n));
    EXPECT_EQ(MapToBDJNumericKey(9), 57u);
    EXPECT_EQ(MapToBDJNumericKey(10), 57u);
    EXPECT_EQ(MapToBDJNumericKey(1000000), 57u);
}

TEST(BDJCallbackEvents, BecomeTheBDJCommandsAndAnythingElseIsInvalid) {
    EXPECT_EQ(GetModMgrEventType(BDJ_CB_TITLE_CHANGE), MODMGR_BDJ_TITLECHANGE);
    EXPECT_EQ(GetModMgrEventType(BDJ_CB_TITLE_END), MODMGR_BDJ_TITLE_END);
    EXPECT_EQ(GetModMgrEventType(BDJ_CB_SPLASH), MODMGR_BDJ_SPLASH);
    // The values are cast into the enum to show that numbers without a matching command, negative
    // ones included, fall through to MODMGR_INVALID.
    for (int other : {3, 4, 56, -1, 0x7FFFFFFF})
        EXPECT_EQ(GetModMgrEventType(static_cast<BDJ_CallbackEvent>(other)), MODMGR_INVALID) << other;
}

}  // namespace
