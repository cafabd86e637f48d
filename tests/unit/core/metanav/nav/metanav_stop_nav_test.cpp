#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nav_fixture.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_out.h"
#include "pe/pe_iconfig/windows/pe_iconfig_picture.h"

namespace {

using navtest::Journal;
using navtest::JournalOf;
using Strings = std::vector<std::string>;

class StopNav : public NavTest {};

TEST_F(StopNav, StopsAndDeletesTheAdapterShowsTheSplashScreenAndForgetsTheDiscWorkaround) {
    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    ASSERT_EQ(EnvSet("MISAUTHORED", "12"), 0);
    navtest::ClearJournal();
    ClearEvents();
    ASSERT_EQ(engine().LocalStopNav(), 0u);
    const Strings journal = Journal();
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(Strings(journal.begin(), journal.begin() + 3), (Strings{"stop", "get 14", "delete"}));
    EXPECT_EQ(engine().m_MediaNav.load(), nullptr);
    EXPECT_EQ(engine().m_ActiveFormat.load(), MEDIA_FORMAT_NONE);
    EXPECT_EQ(engine().m_ActiveMedium.load(), MEDIUM_NONE);
    const auto splash = EventsOf(USR_EVENT_SPLASH_SCREEN);
    ASSERT_EQ(splash.size(), 1u);
    EXPECT_EQ(splash[0].p1, 1u);
    EXPECT_FALSE(EnvIsSet("MISAUTHORED"));
}

TEST_F(StopNav, FilePlayersAreDeletedEvenWhenTheySayTheyAreUnbound) {
    navtest::script().unbound = 1;
    ASSERT_EQ(Start(MEDIA_FORMAT_MUSIC), 0u);
    ASSERT_EQ(engine().LocalStopNav(), 0u);
    EXPECT_EQ(engine().m_MediaNav.load(), nullptr);
    EXPECT_EQ(JournalOf("delete").size(), 1u);
}

struct PixelFormatCase {
    const char* name;
    const char* memoryMode;  // null: not set
    bool removed;
};

class StopNavPixelFormat : public StopNav, public ::testing::WithParamInterface<PixelFormatCase> {};

TEST_P(StopNavPixelFormat, TheBdJPixelFormatIsDroppedOnlyInThe256MbMemoryMode) {
    const PixelFormatCase c = GetParam();
    if (c.memoryMode) {
        ASSERT_EQ(EnvSet("MemoryMode256MB", c.memoryMode), 0);
    }
    ASSERT_EQ(EnvSet("BDJ_GRAPHICS_PIXELFORMAT", "argb"), 0);
    ASSERT_EQ(Start(MEDIA_FORMAT_BDROM), 0u);
    ASSERT_EQ(engine().LocalStopNav(), 0u);
    EXPECT_EQ(EnvIsSet("BDJ_GRAPHICS_PIXELFORMAT"), !c.removed);
}

INSTANTIATE_TEST_SUITE_P(Modes, StopNavPixelFormat,
                         ::testing::Values(PixelFormatCase{"Yes", "y", true},
                                           PixelFormatCase{"YesSpelledOut", "yes", false},
                                           PixelFormatCase{"Unset", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StopNav, OnlyTheStopOfADiscNavigationStopsTheDrive) {
    SetRecord(MEDIUM_DISC, MEDIA_FORMAT_CDDA);
    ASSERT_EQ(Start(MEDIA_FORMAT_CDDA, MEDIUM_DISC), 0u);
    ASSERT_EQ(engine().LocalStopNav(), 0u);
    const Strings calls = navtest::DeviceCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "startstop 1"), 1);

    ASSERT_EQ(Start(MEDIA_FORMAT_CDDA, MEDIUM_USB_A), 0u);
    ASSERT_EQ(engine().LocalStopNav(), 0u);
    const Strings after = navtest::DeviceCalls();
    EXPECT_EQ(std::count(after.begin(), after.end(), "startstop 1"), 1);
}

u32 HdmiMode(void* pe) {
    _tagPE_ICONFIGURE_AUDIO_DIGITAL_OUTPUT_CONFIG record{};
    EXPECT_EQ(PEiConfigureAMGetHDMIOutputConfig(pe, &record), 0u);
    return record.mode;
}

u32 NeoMode(void* pe) {
    u32 mode = 99;
    EXPECT_EQ(PEiConfigureAMGetNeoMode(pe, &mode), 0u);
    return mode;
}

TEST_F(StopNav, TheAudioModesAreFittedToWhatPlaysAtEveryStartAndStop) {
    engine().m_HdmiAudioMode = 3;
    engine().m_Neo6Mode = 3;
    ASSERT_EQ(Start(MEDIA_FORMAT_MUSIC), 0u);
    EXPECT_EQ(HdmiMode(pe()), 1u);  // a bitstream mode that music cannot carry
    EXPECT_EQ(NeoMode(pe()), 2u);
    ASSERT_EQ(engine().LocalStopNav(), 0u);
    EXPECT_EQ(HdmiMode(pe()), 2u);
    EXPECT_EQ(NeoMode(pe()), 1u);
    EXPECT_EQ(engine().m_HdmiAudioMode.load(), 3u);
}

TEST_F(StopNav, TheBdSharpnessOffsetAppliesWhileABdRomDiscPlaysAndComesOffAtItsStop) {
    engine().m_SharpnessOffset = 10;
    ASSERT_EQ(PEiConfigureSetVideoQualitySharpness(pe(), -5), 0u);
    ASSERT_EQ(Start(MEDIA_FORMAT_BDROM), 0u);
    i32 platform = 0;
    ASSERT_EQ(PEiConfigureGetVideoQualitySharpness(pe(), &platform), 0u);
    EXPECT_EQ(platform, 5);
    long shown = 0;
    ASSERT_EQ(engine().GetPostProcSharpness(&shown), 0u);
    EXPECT_EQ(shown, -5);
    ASSERT_EQ(engine().LocalStopNav(), 0u);
    ASSERT_EQ(PEiConfigureGetVideoQualitySharpness(pe(), &platform), 0u);
    EXPECT_EQ(platform, -5);
}

TEST_F(StopNav, SubstituteStreamControlThatCannotBeRemovedFailsTheStop) {
    ASSERT_EQ(Start(MEDIA_FORMAT_FAKE_STREAMCTRL), 0u);
    // Something put a real stream control back behind the engine's back.
    ASSERT_EQ(PEDeleteFakeiStreamCtrl(pe()), 0u);
    ASSERT_EQ(PECreateiStreamCtrl(pe()), 0u);
    EXPECT_EQ(engine().LocalStopNav(), 1u);
    EXPECT_TRUE(log_.contains("PEDeleteFakeiStreamCtrl failed!"));
}

struct MediumCase {
    const char* name;
    const char* uri;
    u32 result;
    ZEBU_MEDIUM_TYPE medium;
};

class ActiveMedium : public NavTest, public ::testing::WithParamInterface<MediumCase> {};

TEST_P(ActiveMedium, WhileFilesPlayThePathOfThePlayingItemTellsTheMedium) {
    const MediumCase c = GetParam();
    ASSERT_EQ(Start(MEDIA_FORMAT_MUSIC, MEDIUM_USB_A), 0u);
    navtest::script().uri = c.uri;
    navtest::script().uriResult = c.result;
    EXPECT_EQ(engine().GetActiveMedium(), c.medium);
    EXPECT_EQ(log_.contains("GetActiveMedium failed!"), c.result != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ActiveMedium,
    ::testing::Values(MediumCase{"UsbBInCapitals", "/mnt/removable/USBB/music/a.mp3", 0, MEDIUM_USB_B},
                      MediumCase{"Disc", "file:///mnt/cdrom/track.mp3", 0, MEDIUM_DISC},
                      MediumCase{"UsbD", "/mnt/removable/usbd/x.flac", 0, MEDIUM_USB_D},
                      MediumCase{"MemoryCard", "/media/mmc1/x.mp3", 0, MEDIUM_MEMORY_CARD},
                      MediumCase{"Network", "http://server/x.mp3", 0, MEDIUM_NONE},
                      MediumCase{"QueryFailed", "/mnt/removable/usbc/x.mp3", 1, MEDIUM_USB_A}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActiveMedium, OtherFormatsAnswerTheMediumTheyWereStartedFrom) {
    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V, MEDIUM_USB_C), 0u);
    navtest::ClearJournal();
    EXPECT_EQ(engine().GetActiveMedium(), MEDIUM_USB_C);
    EXPECT_TRUE(Journal().empty());
}

}  // namespace
