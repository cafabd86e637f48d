// The engine object's video, HDMI and CEC settings over the real output
// configuration; the configuration calls whose answers the stand-in cannot
// be made to give (every colour code, a sub-picture on screen, a CEC device
// in the active state) are interposed here and pass through unless armed.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "decoder/standin_display.h"
#include "nav_fixture.h"
#include "doubles/next_symbol.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_cec.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_edid.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hotplug.h"
#include "pe/pe_iconfig/windows/pe_iconfig_picture.h"
#include "pe/pe_iconfig/power/pe_iconfig_power.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_iconfig/handle/pe_iconfig_switches.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "power/power_control.h"

namespace {

using navtest::JournalOf;
using Strings = std::vector<std::string>;

// What the interposed calls were asked, in order: "subpic state", "hide",
// "show", "output 9", "supports 7", "cec idle", ...
std::vector<std::string> gCalls;
std::optional<u32> gSubPicState;  // answered with success when set
std::optional<_tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS> gHdmi;
std::optional<i32> gPostProcMode;
std::optional<u32> gTvSupports;
std::optional<_tagPE_ICONFIGURE_VIDEO_FORMAT> gPreferred;
std::optional<u32> gCecResult;  // the CEC calls answer this without the real call
void* gCecPe = nullptr;
const void* gCecArgument = nullptr;
PE_CEC_EVENT_CALLBACK gCecCallback = nullptr;

void Call(std::string entry) { gCalls.push_back(std::move(entry)); }

void ResetInterposed() {
    gCalls.clear();
    gSubPicState.reset();
    gHdmi.reset();
    gPostProcMode.reset();
    gTvSupports.reset();
    gPreferred.reset();
    gCecResult.reset();
    gCecPe = nullptr;
    gCecArgument = nullptr;
    gCecCallback = nullptr;
}

}  // namespace

extern "C" u32 PEiConfigureGetSubPicState(void* pe, u32* state) {
    static const auto real = NextSymbol<u32 (*)(void*, u32*)>("PEiConfigureGetSubPicState");
    Call("subpic state");
    if (!gSubPicState) return real(pe, state);
    *state = *gSubPicState;
    return PE_SUCCESS;
}
extern "C" u32 PEiConfigureHideSubPic(void* pe) {
    static const auto real = NextSymbol<u32 (*)(void*)>("PEiConfigureHideSubPic");
    Call("hide");
    return real(pe);
}
extern "C" u32 PEiConfigureShowSubPic(void* pe) {
    static const auto real = NextSymbol<u32 (*)(void*)>("PEiConfigureShowSubPic");
    Call("show");
    return real(pe);
}
extern "C" u32 PEiConfigureSetVideoOutput(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    static const auto real =
        NextSymbol<u32 (*)(void*, _tagPE_ICONFIGURE_VIDEO_FORMAT)>("PEiConfigureSetVideoOutput");
    Call("output " + std::to_string(format));
    return real(pe, format);
}
extern "C" u32 PEiConfigureGetHDMIVideoSettings(void* pe, _tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS* settings) {
    static const auto real = NextSymbol<u32 (*)(void*, _tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS*)>(
        "PEiConfigureGetHDMIVideoSettings");
    if (!gHdmi) return real(pe, settings);
    *settings = *gHdmi;
    return PE_SUCCESS;
}
extern "C" u32 PEiConfigureGetVideoQualityPostProcMode(void* pe, i32* mode) {
    static const auto real = NextSymbol<u32 (*)(void*, i32*)>("PEiConfigureGetVideoQualityPostProcMode");
    if (!gPostProcMode) return real(pe, mode);
    *mode = *gPostProcMode;
    return PE_SUCCESS;
}
extern "C" u32 PEiConfigureDoesTVSupportVideoFormat(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    static const auto real =
        NextSymbol<u32 (*)(void*, _tagPE_ICONFIGURE_VIDEO_FORMAT)>("PEiConfigureDoesTVSupportVideoFormat");
    Call("supports " + std::to_string(format));
    return gTvSupports ? *gTvSupports : real(pe, format);
}
extern "C" _tagPE_ICONFIGURE_VIDEO_FORMAT PEiConfigureGetTVPreferredVidFmt(void* pe) {
    static const auto real =
        NextSymbol<_tagPE_ICONFIGURE_VIDEO_FORMAT (*)(void*)>("PEiConfigureGetTVPreferredVidFmt");
    return gPreferred ? *gPreferred : real(pe);
}
extern "C" u32 PEiConfigureIsCECIdle(void* pe) {
    static const auto real = NextSymbol<u32 (*)(void*)>("PEiConfigureIsCECIdle");
    if (!gCecResult) return real(pe);
    Call("cec idle");
    gCecPe = pe;
    return *gCecResult;
}
extern "C" u32 PEiConfigureGetCECAddresses(void* pe, u32* physical, u8* logical) {
    static const auto real = NextSymbol<u32 (*)(void*, u32*, u8*)>("PEiConfigureGetCECAddresses");
    if (!gCecResult) return real(pe, physical, logical);
    Call("cec addresses");
    gCecPe = pe;
    if (*gCecResult == PE_SUCCESS) {
        *physical = 0x1200;
        *logical = 4;
    }
    return *gCecResult;
}
extern "C" u32 PEiConfigureInstallCECEventCallback(void* pe, PE_CEC_EVENT_CALLBACK callback, void* context) {
    static const auto real =
        NextSymbol<u32 (*)(void*, PE_CEC_EVENT_CALLBACK, void*)>("PEiConfigureInstallCECEventCallback");
    if (!gCecResult) return real(pe, callback, context);
    Call(callback ? "cec callback" : "cec callback off");
    gCecPe = pe;
    gCecArgument = context;
    gCecCallback = callback;
    return *gCecResult;
}
extern "C" u32 PEiConfigureTransmitCECMessage(void* pe, _tagCEC_MESSAGE* message) {
    static const auto real = NextSymbol<u32 (*)(void*, _tagCEC_MESSAGE*)>("PEiConfigureTransmitCECMessage");
    if (!gCecResult) return real(pe, message);
    Call("cec transmit");
    gCecPe = pe;
    gCecArgument = message;
    return *gCecResult;
}

// Found by the test macros through the record's own (global) namespace.
bool operator==(const ZEBU_HDMI_VIDEO_SETTINGS& a, const ZEBU_HDMI_VIDEO_SETTINGS& b) {
    return a.active == b.active && a.hdmi == b.hdmi && a.format == b.format && a.colorSpace == b.colorSpace &&
           a.colorimetry == b.colorimetry && a.colorDepth == b.colorDepth &&
           a.pixelRepetition == b.pixelRepetition && a.threeD == b.threeD;
}
void PrintTo(const ZEBU_HDMI_VIDEO_SETTINGS& s, std::ostream* os) {
    *os << "{" << s.active << ", " << s.hdmi << ", " << s.format << ", " << s.colorSpace << ", "
        << s.colorimetry << ", " << s.colorDepth << ", " << s.pixelRepetition << ", " << s.threeD << "}";
}

namespace {

class VideoSettings : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        ResetInterposed();
        standin::powerdev::Reset();
        // The platform at full power with the first picture shown, as after
        // a power-up: from here on the configuration puts each change out.
        ASSERT_EQ(PEiConfigureEnterFullPowerState(pe()), PE_SUCCESS);
        ASSERT_EQ(PEiConfigureSetVideoPlaneVisible(pe(), 1, 1), PE_SUCCESS);
        gCalls.clear();
    }
    void TearDown() override {
        ResetInterposed();
        standin::powerdev::Reset();
        NavTest::TearDown();
    }

    // The configuration's stored value through one of its getters.
    template <class T>
    T Configured(u32 (*get)(void*, T*)) {
        T value{};
        EXPECT_EQ(get(pe(), &value), PE_SUCCESS);
        return value;
    }
};

// ---- the output format ---------------------------------------------------

TEST_F(VideoSettings, AtFullPowerTheFormatIsSetAroundAShownSubPictureOnly) {
    struct Case {
        const char* name;
        std::optional<u32> state;  // none: the real state read (fails: no sub-picture decoder)
        Strings calls;
    };
    const Case cases[] = {
        {"shown",
         PE_SUBPIC_STATE_VALID | PE_SUBPIC_STATE_SHOWN,
         {"subpic state", "hide", "output 7", "show"}},
        {"shown with a highlight", 0xD, {"subpic state", "hide", "output 7", "show"}},
        {"not shown", PE_SUBPIC_STATE_VALID | PE_SUBPIC_STATE_HIGHLIGHT, {"subpic state", "output 7"}},
        {"state unknown", std::nullopt, {"subpic state", "output 7"}},
    };
    for (const Case& c : cases) {
        ResetInterposed();
        gSubPicState = c.state;
        EXPECT_EQ(engine().SetVideoFormat(3), 0u);  // 480p
        EXPECT_EQ(gCalls, c.calls) << c.name;
        EXPECT_EQ(engine().m_VideoOutput.load(), 7u);
    }
    ZEBU_VIDEO_FORMAT current = 99;
    ASSERT_EQ(engine().GetCurrentVideoFormat(&current), 0u);
    EXPECT_EQ(current, 3u);  // what the display now puts out (it started at 1080i), in host terms
}

TEST_F(VideoSettings, OutsideFullPowerTheFormatIsOnlyKeptForThePowerUp) {
    const struct {
        u32 power;
        ZEBU_VIDEO_FORMAT host;
        _tagPE_ICONFIGURE_VIDEO_FORMAT kept;
    } cases[] = {{0, 13, 15}, {2, 4, 13}, {3, 17, 22}, {4, 18, 3}};
    for (const auto& c : cases) {
        engine().m_PowerState = c.power;
        gCalls.clear();
        engine().ChangeVideoOutput(c.host);
        EXPECT_EQ(gCalls, Strings{}) << "power state " << c.power;
        EXPECT_EQ(engine().m_VideoOutput.load(), c.kept);
    }
    // The unknown host value is kept as the configuration's invalid format.
    engine().ChangeVideoOutput(30);
    EXPECT_EQ(engine().m_VideoOutput.load(), PE_ICONFIGURE_VIDEO_FORMAT_INVALID);

    // Waking from drowsy (the last case) applies what was kept.
    engine().ChangeVideoOutput(9);  // 720p
    gCalls.clear();
    engine().PowerToggle(0);
    EXPECT_EQ(engine().m_PowerState.load(), 1u);
    EXPECT_EQ(gCalls, Strings{"output 11"});
    ZEBU_VIDEO_FORMAT current = 99;
    ASSERT_EQ(engine().GetCurrentVideoFormat(&current), 0u);
    EXPECT_EQ(current, 9u);
}

TEST_F(VideoSettings, CurrentFormatRefusesANullRecordAndAMissingEngine) {
    ZEBU_VIDEO_FORMAT current = 99;
    EXPECT_EQ(engine().GetCurrentVideoFormat(nullptr), 1u);
    EXPECT_TRUE(log_.contains("GetCurrentVideoFormat -- Invalid Argument"));
    cMetaNav::m_PE = nullptr;
    EXPECT_EQ(engine().GetCurrentVideoFormat(&current), 1u);
    EXPECT_EQ(current, 99u);
    cMetaNav::m_PE = pe();
}

TEST_F(VideoSettings, TvFormatQueriesConvertBothWaysAndNeverAskForAFormatWithoutATwin) {
    gTvSupports = 1;
    const struct {
        ZEBU_VIDEO_FORMAT host;
        Strings asked;
        u32 answer;
    } cases[] = {{3, {"supports 7"}, 1},
                 {4, {"supports 13"}, 1},
                 {18, {"supports 3"}, 1},
                 {21, {}, 0},
                 {22, {}, 0},
                 {40, {}, 0}};
    for (const auto& c : cases) {
        gCalls.clear();
        EXPECT_EQ(engine().DoesTVSupportVideoFormat(c.host), c.answer) << c.host;
        EXPECT_EQ(gCalls, c.asked) << c.host;
    }
    gTvSupports = 0;
    EXPECT_EQ(engine().DoesTVSupportVideoFormat(7), 0u);
    gTvSupports.reset();
    EXPECT_EQ(engine().DoesTVSupportVideoFormat(7), 0u);  // no TV connected
    EXPECT_EQ(engine().IsHDMIConnected(), 0u);

    EXPECT_EQ(engine().GetTVPreferredVideoFormat(), 22u);  // no TV: none
    gPreferred = PE_ICONFIGURE_VIDEO_FORMAT_1080P;
    EXPECT_EQ(engine().GetTVPreferredVideoFormat(), 13u);
}

// ---- HDMI settings -----------------------------------------------------------

struct HdmiCase {
    const char* name;
    _tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS pe;
    ZEBU_HDMI_VIDEO_SETTINGS host;
};

class HdmiSettings : public VideoSettings, public ::testing::WithParamInterface<HdmiCase> {};

TEST_P(HdmiSettings, TheConfigurationsRecordBecomesTheHostsWords) {
    const HdmiCase& c = GetParam();
    gHdmi = c.pe;
    ZEBU_HDMI_VIDEO_SETTINGS out;
    std::memset(&out, 0xA5, sizeof out);
    ASSERT_EQ(engine().GetCurrentHDMIVideoSettings(&out), 0u);
    EXPECT_EQ(out, c.host);
}

// Configuration words: active, isDVI, format, colour space, colour code,
// depth, repetition, 3D.
INSTANTIATE_TEST_SUITE_P(
    Words, HdmiSettings,
    ::testing::Values(HdmiCase{"Colour0", {1, 0, 9, 0, 0, 0, 0, 0}, {1, 1, 7, 0, 2, 0, 0, 0}},
                      HdmiCase{"Colour1Dvi", {1, 1, 9, 0, 1, 1, 1, 0}, {1, 0, 7, 1, 2, 1, 1, 0}},
                      HdmiCase{"Colour2", {1, 0, 15, 1, 2, 2, 2, 1}, {1, 1, 13, 2, 1, 2, 2, 1}},
                      HdmiCase{"Colour3", {1, 0, 15, 1, 3, 3, 3, 0}, {1, 1, 13, 3, 1, 3, 3, 0}},
                      HdmiCase{"Colour4", {1, 7, 22, 2, 4, 9, 4, 0}, {1, 0, 17, 4, 0, 3, 3, 0}},
                      HdmiCase{"Colour5", {1, 0, 0, 2, 5, 0, 0, 0}, {1, 1, 0, 5, 0, 0, 0, 0}},
                      HdmiCase{"ColourOther", {1, 0, 0, 3, 6, 0, 0, 0}, {1, 1, 0, 6, 0, 0, 0, 0}},
                      HdmiCase{"ColourFarOut", {1, 0, 19, 3, 0xFFFFFFFF, 0, 0, 0}, {1, 1, 22, 6, 0, 0, 0, 0}},
                      // Inactive: only word 0, whatever the others say.
                      HdmiCase{"Inactive", {0, 0, 9, 1, 3, 2, 2, 1}, {0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoSettings, HdmiSettingsRefuseANullRecordAMissingEngineAndAFailedRead) {
    ZEBU_HDMI_VIDEO_SETTINGS out{};
    out.format = 77;
    EXPECT_EQ(engine().GetCurrentHDMIVideoSettings(nullptr), 1u);
    EXPECT_TRUE(log_.contains("GetCurrentHDMIVideoSettings -- Invalid Argument, null pointer"));
    cMetaNav::m_PE = nullptr;
    EXPECT_EQ(engine().GetCurrentHDMIVideoSettings(&out), 1u);
    cMetaNav::m_PE = pe();
    EXPECT_EQ(out.format, 77u);

    // The real configuration: no TV, so the output is not active.
    std::memset(&out, 0xA5, sizeof out);
    ASSERT_EQ(engine().GetCurrentHDMIVideoSettings(&out), 0u);
    EXPECT_EQ(out, ZEBU_HDMI_VIDEO_SETTINGS{});
}

// ---- picture settings ----------------------------------------------------------

TEST_F(VideoSettings, TvTypesReachTheConfigurationAndTheNavigator) {
    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    for (tag_ZEBU_TV_TYPE type : {5u, 2u, 0u}) {
        navtest::ClearJournal();
        EXPECT_EQ(engine().SetTVType(type), 0u);
        EXPECT_EQ(Configured(PEiConfigureGetTVType), type);
        EXPECT_EQ(JournalOf("set 7="), Strings{"set 7=" + std::to_string(type)});
    }
    for (tag_ZEBU_TV_TYPE type : {6u, 0xFFFFFFFFu}) {
        navtest::ClearJournal();
        EXPECT_EQ(engine().SetTVType(type), 1u);
        EXPECT_EQ(Configured(PEiConfigureGetTVType), 0u);
        EXPECT_EQ(JournalOf("set 7="), Strings{});
    }
    EXPECT_TRUE(log_.contains("cMetaNav::SetTVType() - Invalid TV type!"));

    cMetaNav::m_PE = nullptr;
    EXPECT_EQ(engine().SetTVType(1), 1u);
    EXPECT_TRUE(log_.contains("cMetaNav::SetTVType() - PEiConfigureSetTVType failed!"));
    EXPECT_EQ(JournalOf("set 7="), Strings{});  // a refused type is not told
    cMetaNav::m_PE = pe();
}

struct AspectCase {
    const char* name;
    u32 playing;  // 0: nothing
    ZEBU_ASPECT_RATIO ratio;
    _tagPE_ICONFIGURE_ASPECT_RATIO configured;
};

class AspectRatio : public VideoSettings, public ::testing::WithParamInterface<AspectCase> {};

TEST_P(AspectRatio, TheConfigurationGetsItsRatioAndTheNavigatorTheHostsValue) {
    const AspectCase& c = GetParam();
    if (c.playing) {
        ASSERT_EQ(Start(c.playing), 0u);
    }
    // The configuration reports the requested ratio as it is, whatever the
    // display's format; the start value differs from every expected one.
    g_peAllow4x3ForHd = 1;
    ASSERT_EQ(PEiConfigureSetAspectRatio(pe(), 11, 1), PE_SUCCESS);
    navtest::ClearJournal();
    EXPECT_EQ(engine().SetAspectRatio(c.ratio), 0u);
    EXPECT_EQ(Configured(PEiConfigureGetAspectRatio), c.configured);
    EXPECT_EQ(JournalOf("set 6="), c.playing ? Strings{"set 6=" + std::to_string(c.ratio)} : Strings{});
    EXPECT_EQ(log_.contains("Metanav::SetAspectRatio default 16x9"), c.ratio > 4);
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, AspectRatio,
    ::testing::Values(AspectCase{"PanScanIdle", 0, 0, 0},
                      AspectCase{"PanScanWithDvd", MEDIA_FORMAT_DVD_V, 0, 0},
                      AspectCase{"PanScanWithBdRomLetterboxes", MEDIA_FORMAT_BDROM, 0, 1},
                      AspectCase{"LetterboxWithBdRom", MEDIA_FORMAT_BDROM, 1, 1},
                      AspectCase{"LboxRemovedWithBdRom", MEDIA_FORMAT_BDROM, 2, 2},
                      AspectCase{"WideWithDvd", MEDIA_FORMAT_DVD_V, 3, 3},
                      AspectCase{"WindowboxIdle", 0, 4, 4},
                      AspectCase{"UnknownIsWide", MEDIA_FORMAT_DVD_V, 9, 3},
                      AspectCase{"UnknownWithBdRomIsWide", MEDIA_FORMAT_BDROM, 0xFFFFFFFF, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoSettings, PostProcessingModesOutsideTheRangeAreRefusedBothWays) {
    for (_tagZEBU_POSTPROC_MODE mode : {3u, 0u, 2u}) {
        EXPECT_EQ(engine().SetPostProcMode(mode), 0u);
        _tagZEBU_POSTPROC_MODE read = 99;
        EXPECT_EQ(engine().GetPostProcMode(&read), 0u);
        EXPECT_EQ(read, mode);
    }
    EXPECT_EQ(engine().SetPostProcMode(4), 1u);
    EXPECT_EQ(Configured(PEiConfigureGetVideoQualityPostProcMode), 2);  // untouched

    const struct {
        i32 configured;
        u32 result;
        _tagZEBU_POSTPROC_MODE read;
    } answers[] = {{1, 0, 1}, {4, 1, 4}, {-1, 1, 4}, {0x7FFFFFFF, 1, 4}};
    for (const auto& a : answers) {
        gPostProcMode = a.configured;
        _tagZEBU_POSTPROC_MODE read = 99;
        EXPECT_EQ(engine().GetPostProcMode(&read), a.result) << a.configured;
        EXPECT_EQ(read, a.read) << a.configured;
    }
    EXPECT_EQ(engine().GetPostProcMode(nullptr), 1u);
    EXPECT_TRUE(log_.contains("cMetaNav::GetPostProcMode - PostProcMode pointer is null!"));
    gPostProcMode.reset();

    cMetaNav::m_PE = nullptr;
    _tagZEBU_POSTPROC_MODE read = 99;
    EXPECT_EQ(engine().SetPostProcMode(1), 1u);
    EXPECT_EQ(engine().GetPostProcMode(&read), 1u);
    EXPECT_EQ(read, 99u);
    cMetaNav::m_PE = pe();
}

TEST_F(VideoSettings, ColourDepthAndSpaceMapUnknownValuesToTheirDefaults) {
    const struct {
        u32 host;
        _tagPE_ICONFIGURE_COLOR_DEPTH depth;
        _tagPE_ICONFIGURE_COLOR_SPACE space;
    } cases[] = {{1, PE_ICONFIGURE_COLOR_DEPTH_30BIT, PE_ICONFIGURE_COLOR_SPACE_YCC},
                 {2, PE_ICONFIGURE_COLOR_DEPTH_36BIT, PE_ICONFIGURE_COLOR_SPACE_RGB},
                 {0, PE_ICONFIGURE_COLOR_DEPTH_24BIT, PE_ICONFIGURE_COLOR_SPACE_XVYCC},
                 {1, PE_ICONFIGURE_COLOR_DEPTH_30BIT, PE_ICONFIGURE_COLOR_SPACE_YCC},
                 {3, PE_ICONFIGURE_COLOR_DEPTH_24BIT, PE_ICONFIGURE_COLOR_SPACE_XVYCC},
                 {0xFFFFFFFF, PE_ICONFIGURE_COLOR_DEPTH_24BIT, PE_ICONFIGURE_COLOR_SPACE_XVYCC}};
    for (const auto& c : cases) {
        ASSERT_EQ(engine().SetColorSpace(c.host), 0u);
        ASSERT_EQ(engine().SetColorDepth(c.host), 0u);
        EXPECT_EQ(Configured(PEiConfigureGetColorDepth), c.depth) << c.host;
        EXPECT_EQ(Configured(PEiConfigureGetColorSpace), c.space) << c.host;
    }
    cMetaNav::m_PE = nullptr;
    EXPECT_EQ(engine().SetColorDepth(1), 1u);
    EXPECT_EQ(engine().SetColorSpace(1), 1u);
    cMetaNav::m_PE = pe();
}

TEST_F(VideoSettings, FilmModeTakesOnlyOffAndOn) {
    for (_tag_ZEBU_FILM_MODE mode : {1u, 0u, 1u}) {
        EXPECT_EQ(engine().SetFilmMode(mode), 0u);
        EXPECT_EQ(Configured(PEiConfigureGetFilmMode), mode);
    }
    for (_tag_ZEBU_FILM_MODE mode : {2u, 0xFFFFFFFFu}) {
        EXPECT_EQ(engine().SetFilmMode(mode), 1u);
        EXPECT_EQ(Configured(PEiConfigureGetFilmMode), 1u);
    }
    cMetaNav::m_PE = nullptr;
    EXPECT_EQ(engine().SetFilmMode(0), 1u);
    cMetaNav::m_PE = pe();
}

TEST_F(VideoSettings, AnalogOutputsMuteAndTheMonitorReachTheDisplaysAndFailWithoutAnEngine) {
    ASSERT_EQ(engine().SetVideoFormat(3), 0u);
    EXPECT_EQ(engine().SetVideoMute(1), 0u);
    EXPECT_TRUE(standin::display::Display(1).muted);
    EXPECT_TRUE(standin::display::Display(2).muted);
    EXPECT_EQ(engine().SetVideoMute(0), 0u);
    EXPECT_FALSE(standin::display::Display(1).muted);
    EXPECT_FALSE(standin::display::Display(2).muted);

    // Display 2 carries the analog outputs.
    EXPECT_NE(standin::display::Display(2).settings.composite, nullptr);
    EXPECT_EQ(engine().SetAnalogVideoOutput(0), 0u);
    EXPECT_EQ(standin::display::Display(2).settings.composite, nullptr);
    EXPECT_EQ(standin::display::Display(2).settings.svideo, nullptr);
    EXPECT_EQ(engine().SetAnalogVideoOutput(1), 0u);
    EXPECT_NE(standin::display::Display(2).settings.composite, nullptr);
    EXPECT_NE(standin::display::Display(2).settings.svideo, nullptr);
    EXPECT_EQ(engine().ToggleDiagnosticMonitor(), 0u);

    cMetaNav::m_PE = nullptr;
    EXPECT_EQ(engine().SetAnalogVideoOutput(1), 1u);
    EXPECT_TRUE(log_.contains("cMetaNav::SetAnalogVideoOutput failed"));
    EXPECT_EQ(engine().SetVideoMute(1), 1u);
    EXPECT_TRUE(log_.contains("cMetaNav::SetVideoMute failed"));
    cMetaNav::m_PE = pe();
}

// ---- CEC -----------------------------------------------------------------------

void OnCec(void*, _tagCEC_EVENT_TYPE, _tagCEC_MESSAGE*) {}

TEST_F(VideoSettings, CecCallsPassTheirArgumentsThroughAndTurnFailuresIntoOne) {
    int context = 0;
    _tagCEC_MESSAGE message{};
    for (u32 answer : {u32{PE_SUCCESS}, u32{PE_INVALID_STATE}, u32{PE_FAILURE}}) {
        gCalls.clear();
        gCecResult = answer;
        const u32 expected = answer == PE_SUCCESS ? 0 : 1;
        u32 physical = 0;
        u8 logical = 0;
        EXPECT_EQ(engine().GetCECAddresses(&physical, &logical), expected);
        if (answer == PE_SUCCESS) {
            EXPECT_EQ(physical, 0x1200u);
            EXPECT_EQ(logical, 4u);
        }
        EXPECT_EQ(gCecPe, pe());
        EXPECT_EQ(engine().InstallCECEventCallback(OnCec, &context), expected);
        EXPECT_EQ(gCecArgument, &context);
        EXPECT_EQ(gCecCallback, &OnCec);
        EXPECT_EQ(engine().TransmitCECMessage(&message), expected);
        EXPECT_EQ(gCecArgument, &message);
        EXPECT_EQ(gCalls, (Strings{"cec addresses", "cec callback", "cec transmit"}));
    }
    // The idle question's answer is the configuration's, not a status.
    for (u32 idle : {1u, 0u}) {
        gCecResult = idle;
        EXPECT_EQ(engine().IsCECIdle(), idle);
    }

    // The real configuration outside the active state.
    gCecResult.reset();
    u32 physical = 0;
    u8 logical = 0;
    EXPECT_EQ(engine().GetCECAddresses(&physical, &logical), 1u);
    EXPECT_EQ(engine().TransmitCECMessage(nullptr), 1u);
}

TEST_F(VideoSettings, CecSupportArmsTheHdmiWakeUpAndKeepsTheMaskWhenTheDeviceRefuses) {
    const u32 start = engine().m_WakeMask;
    EXPECT_EQ(engine().SetCECSupport(1), 0u);
    EXPECT_EQ(engine().m_WakeMask, start | POWER_EVENT_HDMI);
    EXPECT_EQ(engine().SetCECSupport(0), 0u);
    EXPECT_EQ(engine().m_WakeMask, start & ~POWER_EVENT_HDMI);

    standin::powerdev::FailRequests(true);
    EXPECT_EQ(engine().SetCECSupport(7), 1u);
    EXPECT_EQ(engine().m_WakeMask, start | POWER_EVENT_HDMI);
    standin::powerdev::FailRequests(false);

    const auto requests = standin::powerdev::Requests();
    ASSERT_EQ(requests.size(), 3u);
    const u32 masks[] = {start | POWER_EVENT_HDMI, start & ~POWER_EVENT_HDMI, start | POWER_EVENT_HDMI};
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].request, POWER_SET_MASK);
        EXPECT_EQ(requests[i].argument, 0u);
        EXPECT_EQ(requests[i].events, 0u);
        EXPECT_EQ(requests[i].mask, masks[i]) << i;
        EXPECT_EQ(requests[i].flag, 0u);
    }

    // Without the power device nothing can be sent; the bit is kept all the same.
    engine().m_PowerFd = -1;
    EXPECT_EQ(engine().SetCECSupport(0), 1u);
    EXPECT_EQ(engine().m_WakeMask, start & ~POWER_EVENT_HDMI);
    EXPECT_EQ(standin::powerdev::Requests().size(), 3u);
    engine().m_PowerFd = 0;
}

}  // namespace
