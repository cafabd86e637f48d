/*
 * Checks how output settings travel between the host's values, the platform's configuration and
 * the running navigator. The tests call engine() and then read the outcome back through the
 * PEiConfigure getters, the engine's fields or the journal, where a setting told to the navigator
 * appears as "set id=value". Failures come from navtest::script() or from taking away the static
 * m_PE, which then has to be put back. Tests that read the journal after a start clear it first,
 * because a start writes settings of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nav_fixture.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_out.h"
#include "pe/pe_iconfig/windows/pe_iconfig_picture.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"

namespace {

using navtest::JournalOf;
using Strings = std::vector<std::string>;

struct ConversionCase {
    u32 pe;
    ZEBU_VIDEO_FORMAT host;
};

// The two numberings overlap without agreeing: presentation-engine 7 is host 3, while
// presentation-engine 3 is host 18. Each direction also has its own answer for a value it cannot
// place, 22 towards the host and 23 towards the presentation engine.
TEST(VideoFormatConversion, EveryFormatWithAWayBackRoundTripsAndTheRestFallToUnknown) {
    // Host values with a presentation-engine twin in both directions.
    const ConversionCase twins[] = {{0, 0},   {1, 1},   {2, 2},   {7, 3},   {8, 6},   {9, 7},   {10, 8},
                                    {11, 9},  {12, 10}, {13, 11}, {14, 12}, {15, 13}, {16, 14}, {17, 15},
                                    {18, 16}, {22, 17}, {3, 18},  {4, 19},  {5, 20}};
    for (const auto& [pe, host] : twins) {
        EXPECT_EQ(cMetaNav::convertVideoFormatPE2ZEBU(pe), host) << pe;
        EXPECT_EQ(cMetaNav::convertVideoFormatZEBU2PE(host), pe) << host;
    }
    LogCapture log;
    // The 720p 24 Hz host values map forward only; standby maps to invalid.
    EXPECT_EQ(cMetaNav::convertVideoFormatZEBU2PE(4), 13u);
    // Host 4 becomes 13, but 13 converts back to 11, so these values cannot stand in the table
    // above; 5 goes to 14 and returns as 12 in the same way.
    EXPECT_EQ(cMetaNav::convertVideoFormatZEBU2PE(5), 14u);
    EXPECT_EQ(cMetaNav::convertVideoFormatZEBU2PE(21), 23u);
    EXPECT_EQ(cMetaNav::convertVideoFormatPE2ZEBU(21), 21u);
    for (u32 pe : {6u, 19u, 20u, 23u, 24u, 0xFFFFFFFFu})
        EXPECT_EQ(cMetaNav::convertVideoFormatPE2ZEBU(pe), 22u) << pe;
    EXPECT_TRUE(log.contains("cMetaNav::convertVideoFormatPE2ZEBU -- Unknown format 19"));
    // The host's unknown value 22 goes to 23, and 23 came back as 22 above, so an unknown format
    // stays unknown in both directions.
    for (u32 host : {22u, 23u, 1000u}) EXPECT_EQ(cMetaNav::convertVideoFormatZEBU2PE(host), 23u) << host;
    EXPECT_TRUE(log.contains("cMetaNav::convertVideoFormatZEBU2PE() -- Unknown format"));
}

class OutputSettings : public NavTest {
protected:
    // Reads the mode from the platform's configuration, not from the engine's fields. The return
    // code is checked with EXPECT because a gtest ASSERT cannot be used in a function that returns
    // a value.
    u32 DigitalMode(bool hdmi) {
        _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG record{};
        const u32 rc = hdmi ? PEiConfigureAMGetHDMIOutputConfig(pe(), &record)
                            : PEiConfigureAMGetSPDIFOutputConfig(pe(), &record);
        EXPECT_EQ(rc, 0u);
        return record.mode;
    }
};

struct DigitalCase {
    const char* name;
    u32 playing;  // 0: nothing
    ZEBU_DIGITAL_AUDIO_MODE mode;
    u32 configured;
    // Expected value of setting 9; not looked at when playing is 0.
    u32 told;
};

class DigitalAudio : public OutputSettings, public ::testing::WithParamInterface<DigitalCase> {};

TEST_P(DigitalAudio, BothOutputsMapTheModeAndOnlyBdRomKeepsTheBitstreamModes) {
    const DigitalCase c = GetParam();
    if (c.playing) {
        ASSERT_EQ(Start(c.playing), 0u);
    }
    for (bool hdmi : {true, false}) {
        // Cleared for each output, since the comparison below wants exactly one "set 9" entry,
        // from this call alone.
        navtest::ClearJournal();
        const u32 rc =
            hdmi ? engine().SetDigitalAudioOutputHDMI(c.mode) : engine().SetDigitalAudioOutputSPDIF(c.mode);
        EXPECT_EQ(rc, 0u);
        EXPECT_EQ(DigitalMode(hdmi), c.configured) << (hdmi ? "HDMI" : "S/PDIF");
        // The field holds the request before any mapping. With DVD video playing and mode 3 asked
        // for, it stays 3 while the platform's record and the navigator both get 1.
        EXPECT_EQ(hdmi ? engine().m_HdmiAudioMode.load() : engine().m_SpdifAudioMode.load(),
                  c.mode);  // as the host asked
        EXPECT_EQ(JournalOf("set 9="), c.playing ? Strings{"set 9=" + std::to_string(c.told)} : Strings{});
    }
}

// Modes 2 and 3 drop to 1 beside DVD video, while 3 is configured as 2 beside BD-ROM or with
// nothing playing. The out-of-range 9 is configured as 2 as well, yet the navigator is told 9
// unchanged. Names become test suffixes, so they must be unique.
INSTANTIATE_TEST_SUITE_P(Modes, DigitalAudio,
                         ::testing::Values(DigitalCase{"Pcm", 0, 0, 0, 0}, DigitalCase{"Mode1", 0, 1, 1, 1},
                                           DigitalCase{"Mode3Idle", 0, 3, 2, 3},
                                           DigitalCase{"Mode3WithDvd", MEDIA_FORMAT_DVD_V, 3, 1, 1},
                                           DigitalCase{"Mode2WithDvd", MEDIA_FORMAT_DVD_V, 2, 1, 1},
                                           DigitalCase{"Mode3WithBdRom", MEDIA_FORMAT_BDROM, 3, 2, 3},
                                           DigitalCase{"Mode4", MEDIA_FORMAT_DVD_V, 4, 3, 4},
                                           DigitalCase{"Mode6", 0, 6, 5, 6},
                                           DigitalCase{"OutOfRange", MEDIA_FORMAT_BDROM, 9, 2, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputSettings, DigitalModesAndNeoModeFailWithoutAnOutputConfiguration) {
    // m_PE is static and outlives the test, so it must be restored at the end; the checks in
    // between are EXPECTs, which do not return early and skip that.
    cMetaNav::m_PE = nullptr;
    EXPECT_EQ(engine().SetDigitalAudioOutputHDMI(1), 1u);
    EXPECT_EQ(engine().SetDigitalAudioOutputSPDIF(1), 1u);
    EXPECT_EQ(engine().SetAudioNeo6Mode(1), 1u);
    EXPECT_EQ(engine().m_HdmiAudioMode.load(), 1u);  // kept for the next start all the same
    cMetaNav::m_PE = pe();
}

// CD audio and music turn mode 3 into 2; DVD video or nothing playing turns it into 1. Modes 1 and
// 2 pass unchanged, and 7 ends as 0.
TEST_F(OutputSettings, NeoModeThreeFollowsWhatPlays) {
    struct {
        u32 playing;
        tag_ZEBU_AUDIO_NEO6_MODE mode;
        u32 configured;
    } const cases[] = {{0, 1, 1},
                       {0, 2, 2},
                       {0, 3, 1},
                       {MEDIA_FORMAT_CDDA, 3, 2},
                       {MEDIA_FORMAT_MUSIC, 3, 2},
                       {MEDIA_FORMAT_DVD_V, 3, 1},
                       {0, 7, 0}};
    for (const auto& c : cases) {
        if (engine().m_ActiveFormat.load() != c.playing) {
            (void)engine().LocalStopNav();
            if (c.playing) {
                ASSERT_EQ(Start(c.playing), 0u);
            }
        }
        ASSERT_EQ(engine().SetAudioNeo6Mode(c.mode), 0u);
        // No case expects 99, so a getter that leaves the variable alone is noticed.
        u32 neo = 99;
        ASSERT_EQ(PEiConfigureAMGetNeoMode(pe(), &neo), 0u);
        EXPECT_EQ(neo, c.configured) << "mode " << c.mode << " playing " << c.playing;
    }
}

// The offset is added on the way to the platform and taken off again by the getter: with 10, a
// request of -5 is stored as 5 and shown as -5. The positive 7 is stored as it is.
TEST_F(OutputSettings, SharpnessIsBoundedAndTheBdOffsetOnlyMovesNegativeValuesWhileBdRomPlays) {
    engine().m_SharpnessOffset = 10;
    i32 platform = 0;
    EXPECT_EQ(engine().SetPostProcSharpness(-5), 0u);
    ASSERT_EQ(PEiConfigureGetVideoQualitySharpness(pe(), &platform), 0u);
    EXPECT_EQ(platform, -5);  // nothing playing: no offset

    // The field is set by hand, so the offset applies without a navigator being built.
    engine().m_ActiveFormat = MEDIA_FORMAT_BDROM;
    EXPECT_EQ(engine().SetPostProcSharpness(-5), 0u);
    ASSERT_EQ(PEiConfigureGetVideoQualitySharpness(pe(), &platform), 0u);
    EXPECT_EQ(platform, 5);
    long shown = 0;
    EXPECT_EQ(engine().GetPostProcSharpness(&shown), 0u);
    EXPECT_EQ(shown, -5);
    EXPECT_EQ(engine().SetPostProcSharpness(7), 0u);
    ASSERT_EQ(PEiConfigureGetVideoQualitySharpness(pe(), &platform), 0u);
    EXPECT_EQ(platform, 7);
    EXPECT_EQ(engine().SetPostProcSharpness(0), 0u);
    EXPECT_EQ(engine().GetPostProcSharpness(&shown), 0u);
    // Taking the offset off here would show -10.
    EXPECT_EQ(shown, 0);  // an unsharpened picture is reported as it is
    engine().m_ActiveFormat = MEDIA_FORMAT_NONE;

    EXPECT_EQ(engine().SetPostProcSharpness(32768), 1u);
    EXPECT_EQ(engine().SetPostProcSharpness(-32769), 1u);
    EXPECT_TRUE(log_.contains("Metanav::SetPostProcSharpness postProcSharpness out of bounds!"));
    EXPECT_EQ(engine().SetPostProcSharpness(32767), 0u);
    EXPECT_EQ(engine().GetPostProcSharpness(nullptr), 1u);
    EXPECT_TRUE(log_.contains("cMetaNav::GetPostProcSharpness - PostProcSharpness pointer is null!"));
}

TEST_F(OutputSettings, RefreshGraphicsTellsTheNavigatorTheDisplayFormat) {
    EXPECT_EQ(engine().RefreshGraphics(), 0u);  // no navigator: nothing to tell
    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    navtest::ClearJournal();
    _tagPE_ICONFIGURE_VIDEO_FORMAT format = 0;
    ASSERT_EQ(PEiConfigureGetVideoOutput(pe(), &format), 0u);
    EXPECT_EQ(engine().RefreshGraphics(), 0u);
    EXPECT_EQ(JournalOf("set 8="),
              Strings{"set 8=" + std::to_string(cMetaNav::convertVideoFormatPE2ZEBU(format))});
    navtest::script().setResult = 1;
    EXPECT_EQ(engine().RefreshGraphics(), 1u);
    cMetaNav::m_PE = nullptr;
    EXPECT_EQ(engine().RefreshGraphics(), 1u);
    cMetaNav::m_PE = pe();
}

TEST_F(OutputSettings, PlaybackModesReachOnlyARunningNavigator) {
    EXPECT_EQ(engine().SetTemporarilyErasedCellPlaybackMode(1), 0u);
    EXPECT_EQ(engine().SetOriginalAudioMode(1), 0u);
    ASSERT_EQ(Start(MEDIA_FORMAT_VRM), 0u);
    navtest::ClearJournal();
    // Set after the start so that the refusal touches just the two calls below; the journal shows
    // that they still reached the navigator.
    navtest::script().setResult = 1;  // refused, and still 0
    EXPECT_EQ(engine().SetTemporarilyErasedCellPlaybackMode(1), 0u);
    EXPECT_EQ(engine().SetOriginalAudioMode(0), 0u);
    EXPECT_EQ(navtest::Journal(), (Strings{"set 18=1", "set 17=0"}));
}

TEST_F(OutputSettings, QueriesOfANavigatorAnswerTheirDefaultsWithoutOneAndLogAFailure) {
    tagZEBU_VIDEO_ATTR attributes{};
    attributes.videoFormat = 0xABCD;
    EXPECT_EQ(engine().IsUnbound(), 0u);
    EXPECT_EQ(engine().GetPrimaryVideoAttributes(0, &attributes), 0u);
    EXPECT_EQ(attributes.videoFormat, 0xABCDu);  // untouched

    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    navtest::script().unbound = 1;
    EXPECT_EQ(engine().IsUnbound(), 1u);
    // The scripted answer is still 1, but a failed query falls back to 0, the same as having no
    // navigator.
    navtest::script().unboundResult = 1;
    EXPECT_EQ(engine().IsUnbound(), 0u);
    EXPECT_TRUE(log_.contains("IsUnbound failed!"));

    navtest::script().videoFormat = 7;
    EXPECT_EQ(engine().GetPrimaryVideoAttributes(0, &attributes), 0u);
    EXPECT_EQ(attributes.videoFormat, 7u);
    navtest::script().attributesResult = 1;
    EXPECT_EQ(engine().GetPrimaryVideoAttributes(0, &attributes), 1u);
    EXPECT_TRUE(log_.contains("GetPrimaryVideoAttributes failed!"));
    EXPECT_EQ(engine().GetPrimaryVideoAttributes(0, nullptr), 1u);
}

TEST_F(OutputSettings, ScalingPassesBothRectanglesAndRefusesAMissingOne) {
    _tagZEBU_SCALING_RECT source{10, 20, 300, 200};
    _tagZEBU_SCALING_RECT destination{0, 0, 1920, 1080};
    EXPECT_EQ(engine().ScaleSourceWindowToDestination(1, &source, &destination), 0u);
    const auto calls = navtest::ScaleCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].window, 1u);
    EXPECT_EQ(calls[0].source.width, 300u);
    EXPECT_EQ(calls[0].source.y, 20u);
    EXPECT_EQ(calls[0].destination.height, 1080u);

    EXPECT_EQ(engine().ScaleSourceWindowToDestination(1, nullptr, &destination), 1u);
    EXPECT_EQ(engine().ScaleSourceWindowToDestination(1, &source, nullptr), 1u);
    EXPECT_TRUE(log_.contains("cMetaNav::ScaleSourceWindowToDestination a NULL rectangle was passed in."));
    // Still one recorded call: the two refused ones never got as far as the platform.
    EXPECT_EQ(navtest::ScaleCalls().size(), 1u);
    // The platform's error code is not handed on; the caller gets 1.
    navtest::SetScaleResult(0x80000001);
    EXPECT_EQ(engine().ScaleSourceWindowToDestination(2, &source, &destination), 1u);
    EXPECT_TRUE(log_.contains("cMetaNav::ScaleSourceWindowToDestination failed on PE call."));
}

}  // namespace
