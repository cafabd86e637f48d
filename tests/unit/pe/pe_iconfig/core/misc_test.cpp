// Language codes, the platform pass-through queries, the millisecond clock,
// and the entries that have nothing to do on this player.
#include <cstring>
#include <string>

#include "core_fixture.h"
#include "decoder/standin_bmem.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_power.h"
#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"

namespace {

using MiscTest = CoreTest;

// Rows pair listed ids with neighbours that have no code: 15 gives "heb" and 16 gives "XX", 137
// gives "yor" while 136 and 138 give "XX". An id without a code gets that string and not a null
// pointer, also for 0 and for numbers as large as 0xFFFFFFFF.
TEST_F(MiscTest, LanguageCodesByNumber) {
    struct Case {
        u32 id;
        const char* code;
    };
    const Case cases[] = {{0, "XX"},    {1, "eng"},        {2, "fra"},  {9, "jpn"},   {15, "heb"},
                          {16, "XX"},   {19, "XX"},        {20, "ara"}, {68, "kor"},  {99, "ron"},
                          {100, "rus"}, {133, "vie"},      {136, "XX"}, {137, "yor"}, {138, "XX"},
                          {1000, "XX"}, {0xFFFFFFFF, "XX"}};
    for (const Case& c : cases) EXPECT_STREQ(PEiConfigureGetLanguageCode(c.id), c.code) << c.id;
}

TEST_F(MiscTest, BootReasonsPassThroughAndUnknownOnesBecomeTwelve) {
    struct Case {
        u32 platform;
        u32 reason;
        bool logged;
    };
    const Case cases[] = {{0, 0, false},   {5, 5, false},  {11, 11, false},
                          {12, 12, false}, {13, 12, true}, {0xFFFFFFFF, 12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        standin::power::SetBootReason(c.platform);
        LogCapture log;
        EXPECT_EQ(PEiConfigureGetBootReason(), c.reason);
        // The log prints the reason as a signed number, hence the cast: 0xFFFFFFFF is looked for
        // as "(-1)". Comparing with c.logged makes an unexpected line fail as well as a missing
        // one.
        EXPECT_EQ(log.contains("PEiConfigureGetBootReason: Unrecognized bdvd_boot_reason returned (" +
                               std::to_string(static_cast<int>(c.platform)) + ")"),
                  c.logged)
            << log.text();
    }
}

TEST_F(MiscTest, BoardMemoryByPlatformMode) {
    struct Case {
        u32 mode;
        u32 megabytes;
    };
    // Modes 1 to 3 have a size; 0 and 4 lie just outside them on either side. Zero megabytes in a
    // row also means that the "not available" line is expected.
    const Case cases[] = {{1, 512}, {2, 384}, {3, 256}, {0, 0}, {4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        standin::bmem::SetBoardRamMode(c.mode);
        LogCapture log;
        // The null handle shows that the answer comes from the platform's RAM mode alone.
        EXPECT_EQ(PEiConfigureGetBMEMConfiguration(nullptr), c.megabytes);
        EXPECT_EQ(log.contains("PEiConfigureGetBMEMConfiguration: BMEM Configuration is not available \n"),
                  c.megabytes == 0);
    }
}

TEST_F(MiscTest, TheDiagnosticMonitorIsToggledWithTwoBareLines) {
    ASSERT_TRUE(env_.Up());  // the platform is up
    const u32 before = standin::decode::Global().cdbmon_toggles;
    LogCapture log;
    EXPECT_EQ(PEiConfigureToggleDiagnosticMonitor(pe()), PE_SUCCESS);
    EXPECT_EQ(standin::decode::Global().cdbmon_toggles, before + 1);
    const std::string text = log.text();
    // rfind with position 0 can match only at the very start, so the banner must be the first
    // thing logged.
    EXPECT_EQ(text.rfind("----- PEiConfigureToggleDiagnosticMonitor called -----\n", 0), 0u) << text;
    // The leading newline requires the function name to begin a line of its own. What stands
    // between its colon and " calling" is left open, which is why the line is checked in two
    // pieces.
    EXPECT_NE(text.find("\nPEiConfigureToggleDiagnosticMonitor:"), std::string::npos) << text;
    EXPECT_NE(text.find(" calling bdvd_decode_cdbmon_toggle\n"), std::string::npos) << text;
}

TEST_F(MiscTest, AudioInputAndCaptureAreNotImplemented) {
    // An address with no object behind it: it shows that a non-null handle gets the same answer as
    // a null one, and that the entry has no business reading through it.
    void* anything = reinterpret_cast<void*>(0x10);
    EXPECT_EQ(PEiConfigureAudioInputEnable(nullptr, 1), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(PEiConfigureGetAudioInputSettings(anything, nullptr), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(PEiConfigureSetAudioInputSettings(nullptr, nullptr), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(PEiConfigureAudCaptureBeginOneShotMemCapture(nullptr, nullptr, 0), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(PEiConfigureAudCapturePrepareFileCapture(nullptr, nullptr), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(PEiConfigureAudCaptureEnable(nullptr, 0), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(PEiConfigureGetAudioCaptureSettings(nullptr, 0, nullptr), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(PEiConfigureSetAudioCaptureSettings(nullptr, 0, nullptr), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(PEiConfigureAudCaptureInit(nullptr), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(PEiConfigureAudCaptureShut(anything), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(PEiConfigureAudCaptureAddBuffer(nullptr, nullptr, 4), PE_NOT_IMPLEMENTED);
    // Both outputs start with known values, so that a write by the call would show up below.
    void* buffer = anything;
    u32 size = 7;
    EXPECT_EQ(PEiConfigureAudCaptureGetBuffer(nullptr, &buffer, &size), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(buffer, anything) << "nothing is touched";
    EXPECT_EQ(size, 7u);
}

TEST_F(MiscTest, TheExternalDeviceHooksReportNoDevice) {
    // Starts out non-null, so that the null seen afterwards can only have been written by the init
    // call.
    void* device = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(PEiConfigureExternalVideoDeviceInit(&device, nullptr, nullptr), 0u);
    EXPECT_EQ(device, nullptr) << "a held value is replaced by no device";

    u32 caps[4] = {1, 2, 3, 4};
    EXPECT_EQ(PEiConfigureExternalVideoDeviceGetCapabilities(nullptr, caps), 0u);
    EXPECT_EQ(caps[0], 1u);
    EXPECT_EQ(caps[3], 4u);
    // The 17 in word 2 of the handle must come out in word 2 of the state, which shows that the
    // words keep their places. The same state then goes to the update hook.
    tagICONFIGUREHANDLE handle{};
    handle.extDeviceState[2] = 17;
    const tagPE_EXT_DEVICE_STATE state = PeExtDeviceStateOf(&handle);
    EXPECT_EQ(state.words[2], 17u);
    EXPECT_EQ(PEiConfigureExternalVideoDeviceUpdate(nullptr, state), 0u);
    EXPECT_EQ(PEiConfigureExternalVideoDeviceShutdown(nullptr), 0u);
    EXPECT_EQ(PEiConfigureExternalVideoDeviceProcessResolution(nullptr, 15, 11), 0u);
    EXPECT_EQ(PEiConfigureExtDeviceSetVideoOutputNotify(nullptr, 1, 2, 3), 0u);
    EXPECT_EQ(PEiConfigureExtDeviceSetVideoOutput(nullptr, 1, 2, 3), 0u);
    EXPECT_EQ(PEiConfigureExtDeviceDisableVideoOutput(nullptr), 0u);
}

}  // namespace
