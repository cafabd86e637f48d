// The display settings and the kept resolution: what the getters report,
// when a setter lays the video out again at once and when it only records
// the value, and what the keep-resolution setter refuses.
#include <cstring>

#include "vpc_fixture.h"

namespace {

using vpcfix::Call;
using vpcfix::kPsrSubtitle;
using vpcfix::kSubtitleOn;
using vpcfix::TwoItems;
using vpcfix::VpcTest;
using NameList = std::vector<std::string>;

using Getter = int (*)(u32*);

TEST_F(VpcTest, GettersReportTheStoredWordsAndRefuseANullPointer) {
    h()->outputVideoFormat = 0x11;
    h()->displayAspectRatio = 3;
    h()->sourceVideoFormat = 7;
    h()->keepResolution = 1;
    struct Case {
        const char* name;
        Getter get;
        u32 expected;
    };
    const Case cases[] = {
        {"PlayCtrlVPCGetVideoFormat", PlayCtrlVPCGetVideoFormat, 0x11},
        {"PlayCtrlVPCGetAspectRatio", PlayCtrlVPCGetAspectRatio, 3},
        {"PlayCtrlVPCGetSourceVideoFormat", PlayCtrlVPCGetSourceVideoFormat, 7},
        {"PlayCtrlVPCGetKeepResolution", PlayCtrlVPCGetKeepResolution, 1},
        {"PlayCtrlVPCIsPIPSyncedDuringTrickplay", PlayCtrlVPCIsPIPSyncedDuringTrickplay, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        u32 out = 0xDEAD;
        EXPECT_EQ(c.get(&out), 0);
        EXPECT_EQ(out, c.expected);
        log_.clear();
        EXPECT_EQ(c.get(nullptr), -2);
        EXPECT_TRUE(log_.contains(std::string(c.name) + ": Null pointer!"));
    }
    EXPECT_TRUE(Calls().empty());
}

// The output format and the display aspect ratio: the source's aspect ratio
// goes to stream control again, then the display is configured, and the
// configuration's answer is the setter's.
TEST_F(VpcTest, FormatAndAspectSettersReconfigureWhilePlaying) {
    h()->sourceAspectRatio = 3;
    h()->outputVideoFormat = 4;
    h()->displayAspectRatio = 1;
    ASSERT_EQ(PlayCtrlVPCSetVideoFormat(5), 0);
    EXPECT_EQ(Calls(), (std::vector<Call>{{"SetVideoSrcAspectRatio", {3}}, {"ConfigVideoDisplay", {}}}));
    EXPECT_EQ(h()->outputVideoFormat, 5u);

    vpcdoubles::Reset();
    Script().configVideoDisplay = -1;
    EXPECT_EQ(PlayCtrlVPCSetAspectRatio(4), -1);
    EXPECT_EQ(Names(), (NameList{"SetVideoSrcAspectRatio", "ConfigVideoDisplay"}));
    EXPECT_EQ(h()->displayAspectRatio, 4u);
}

TEST_F(VpcTest, FormatAndAspectSettersSkipOrOnlyRecord) {
    struct Case {
        const char* what;
        bool format;  // else the aspect ratio
        u32 value;
        u32 fullScreen;
        u32 state;
        bool reconfigures;
    };
    // Stored values: format 4, aspect 1.
    const Case cases[] = {
        {"the same format", true, 4, 1, PBC_STATE_PLAYING, false},
        {"the same format outside full screen", true, 4, 0, PBC_STATE_PLAYING, false},
        {"the same aspect in full screen", false, 1, 1, PBC_STATE_PLAYING, false},
        // Outside full screen the layout is redone for the same code.
        {"the same aspect outside full screen", false, 1, 0, PBC_STATE_PLAYING, true},
        {"a new format while stopped", true, 9, 1, PBC_STATE_STOPPED, false},
        {"a new aspect while stopped", false, 3, 1, PBC_STATE_STOPPED, false},
        {"a new format while paused", true, 9, 1, PBC_STATE_PAUSED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h()->outputVideoFormat = 4;
        h()->displayAspectRatio = 1;
        h()->fullScreenMode = c.fullScreen;
        h()->engineState = c.state;
        vpcdoubles::Reset();
        EXPECT_EQ(c.format ? PlayCtrlVPCSetVideoFormat(c.value) : PlayCtrlVPCSetAspectRatio(c.value), 0);
        EXPECT_EQ(c.format ? h()->outputVideoFormat : h()->displayAspectRatio, c.value);
        EXPECT_EQ(Names(),
                  (c.reconfigures ? NameList{"SetVideoSrcAspectRatio", "ConfigVideoDisplay"} : NameList{}));
    }
}

tagPBC_KEEP_RESOLUTION_CONFIG Config(u16 width, u16 height) {
    return {width, height, 1, 0.25f, 0.5f, {0xA1A2A3A4, 0xB1B2B3B4}};
}

// The configuration is the BD-J module's bytes, all 24 of them, the two
// words the engine does not read included.
TEST_F(VpcTest, KeepResolutionCopiesTheWholeConfiguration) {
    const tagPBC_KEEP_RESOLUTION_CONFIG config = Config(1920, 1080);
    h()->engineState = PBC_STATE_STOPPED;
    ASSERT_EQ(PlayCtrlVPCSetKeepResolution(1, &config), 0);
    EXPECT_EQ(std::memcmp(h()->keepResolutionConfig, &config, sizeof config), 0);
    EXPECT_EQ(h()->keepResolution.load(), 1u);
    EXPECT_TRUE(Calls().empty());  // applied by the next display configuration

    // Off needs no configuration and keeps the last one.
    ASSERT_EQ(PlayCtrlVPCSetKeepResolution(0, nullptr), 0);
    EXPECT_EQ(h()->keepResolution.load(), 0u);
    EXPECT_EQ(std::memcmp(h()->keepResolutionConfig, &config, sizeof config), 0);
    u32 on = 7;
    ASSERT_EQ(PlayCtrlVPCGetKeepResolution(&on), 0);
    EXPECT_EQ(on, 0u);
}

TEST_F(VpcTest, KeepResolutionRefusalsChangeNothing) {
    const tagPBC_KEEP_RESOLUTION_CONFIG kept = Config(1280, 720);
    std::memcpy(h()->keepResolutionConfig, &kept, sizeof kept);
    struct Case {
        const char* what;
        bool pip;
        u32 state;
        std::optional<tagPBC_KEEP_RESOLUTION_CONFIG> config;
        int result;
        const char* line;
    };
    const Case cases[] = {
        {"no configuration", false, PBC_STATE_STOPPED, std::nullopt, -2,
         "PlayCtrlVPCSetKeepResolution: config information is NULL!"},
        {"a zero base width", false, PBC_STATE_STOPPED, Config(0, 1080), -1,
         "PlayCtrlVPCSetKeepResolution: base resolution is not valid!"},
        {"a zero base height", false, PBC_STATE_PLAYING, Config(1920, 0), -1,
         "PlayCtrlVPCSetKeepResolution: base resolution is not valid!"},
        {"picture-in-picture playing", true, PBC_STATE_PLAYING, Config(1920, 1080), -1,
         "PlayCtrlVPCSetKeepResolution: Cannot set keep resolution on when there is PIP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(TwoItems(c.pip));
        h()->engineState = c.state;
        log_.clear();
        vpcdoubles::Reset();
        EXPECT_EQ(PlayCtrlVPCSetKeepResolution(1, c.config ? &*c.config : nullptr), c.result);
        EXPECT_TRUE(log_.contains(c.line)) << log_.text();
        EXPECT_EQ(h()->keepResolution.load(), 0u);
        EXPECT_EQ(std::memcmp(h()->keepResolutionConfig, &kept, sizeof kept), 0);
        EXPECT_TRUE(Calls().empty());
    }
}

TEST_F(VpcTest, KeepResolutionWithPictureInPictureIsRecordedWhileStoppedAndOffIsAlwaysTaken) {
    Load(TwoItems(true));
    h()->engineState = PBC_STATE_STOPPED;
    const tagPBC_KEEP_RESOLUTION_CONFIG config = Config(1920, 1080);
    EXPECT_EQ(PlayCtrlVPCSetKeepResolution(1, &config), 0);
    EXPECT_EQ(h()->keepResolution.load(), 1u);
    h()->engineState = PBC_STATE_PLAYING;
    EXPECT_EQ(PlayCtrlVPCSetKeepResolution(0, nullptr), 0);
    EXPECT_EQ(h()->keepResolution.load(), 0u);
}

// While playing the kept resolution is applied at once, and the subtitles
// follow the new window: a window smaller than the output only loses its
// forced subtitles; one that fills it shows or hides them as PSR 2 says.
TEST_F(VpcTest, KeepResolutionWhilePlayingLaysOutAndAppliesTheSubtitleRule) {
    Load(TwoItems(false));
    SetPsr(kPsrSubtitle, kSubtitleOn);
    const tagPBC_KEEP_RESOLUTION_CONFIG config = Config(1920, 1080);
    Script().area = {0, 0, 1280, 720};
    ASSERT_EQ(PlayCtrlVPCSetKeepResolution(1, &config), 0);
    EXPECT_EQ(Calls(), (std::vector<Call>{{"ConfigVideoDisplay", {}},
                                          {"GetVideoOutputSettings", {}},
                                          {"GetVideoArea", {1}},
                                          {"DisableForcedSubPics", {}}}));

    // The area's position does not matter, only its size.
    vpcdoubles::Reset();
    Script().area = {100, 50, 1920, 1080};
    SetPsr(kPsrSubtitle, 0);
    ASSERT_EQ(PlayCtrlVPCSetKeepResolution(1, &config), 0);
    EXPECT_EQ(Names(),
              (NameList{"ConfigVideoDisplay", "GetVideoOutputSettings", "GetVideoArea", "HideSubPic"}));

    // Off in full-screen mode fills the output without asking the window.
    vpcdoubles::Reset();
    SetPsr(kPsrSubtitle, kSubtitleOn);
    ASSERT_EQ(PlayCtrlVPCSetKeepResolution(0, nullptr), 0);
    EXPECT_EQ(Names(), (NameList{"ConfigVideoDisplay", "ShowSubPic"}));

    // A failed full-screen test counts as a window smaller than the output.
    vpcdoubles::Reset();
    Script().failing = {"GetVideoArea"};
    log_.clear();
    ASSERT_EQ(PlayCtrlVPCSetKeepResolution(1, &config), 0);
    EXPECT_EQ(Names().back(), "DisableForcedSubPics");
    EXPECT_TRUE(log_.contains("PlayCtrlVPCSetKeepResolution(): PlayCtrlVPCIsVideoFullScreen failed!"));
}

}  // namespace
