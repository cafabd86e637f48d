// Video positioning as playlist control uses it: the full-screen mode and its
// refusal while picture-in-picture plays, the test whether the video fills
// the output, and the default layout with and without a kept resolution.
#include <cstring>
#include <limits>

#include "config_fixture.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"

namespace {

using cfgdoubles::Call;
using cfgfix::ConfigTest;
using cfgfix::kPsrSubtitle;
using cfgfix::kSubtitleOn;

// A rectangle that can be compared and printed as a whole, so one EXPECT_EQ covers position and
// size. The fields are unsigned, like the output parameters they are filled through; a position
// left of the screen cannot be expressed.
struct Rect {
    u32 x, y, width, height;
    bool operator==(const Rect&) const = default;
};
// Found by the test framework through the argument's namespace, so a mismatch is printed as
// numbers and not as raw bytes.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

struct Scaling {
    int result;
    Rect source, destination;
};

// Collects the eight output parameters into two rectangles. They start at zero, so a refused call
// leaves defined values behind. No handle is passed: the function works on the one registered
// through PbcSetHandle.
Scaling DefaultScaling() {
    Scaling s{};
    s.result = PlayCtrlVPCGetDefaultScaling(&s.source.x, &s.source.y, &s.source.width, &s.source.height,
                                            &s.destination.x, &s.destination.y, &s.destination.width,
                                            &s.destination.height);
    return s;
}

// The keep-resolution configuration as the BD-J module lays it out.
void KeepResolution(tagPBC_HANDLE* h, u16 baseWidth, u16 baseHeight, u32 positioned, float horizontal,
                    float vertical) {
    // Clears the whole block first, so nothing from an earlier row remains behind the 16 bytes
    // written below.
    std::memset(h->keepResolutionConfig, 0, sizeof h->keepResolutionConfig);
    // The block is raw memory with fields at fixed byte offsets: two 16-bit sizes at 0 and 2, the
    // flag at 4 and the two factors at 8 and 12, all in the machine's byte order. Copying avoids
    // any demand on alignment.
    std::memcpy(h->keepResolutionConfig + 0, &baseWidth, 2);
    std::memcpy(h->keepResolutionConfig + 2, &baseHeight, 2);
    std::memcpy(h->keepResolutionConfig + 4, &positioned, 4);
    std::memcpy(h->keepResolutionConfig + 8, &horizontal, 4);
    std::memcpy(h->keepResolutionConfig + 12, &vertical, 4);
    // The block has no effect until this flag is set, so the helper does both.
    h->keepResolution = 1;
}

// Starts every test in the playing state, since the default layout is refused while the engine is
// stopped.
class PositioningTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        h()->engineState = PBC_STATE_PLAYING;
    }
    // Changes the script in place, as Input does. A later Reset with another script replaces these
    // sizes, so they must be set after it.
    void Output(u32 width, u32 height) {
        Script().outputWidth = width;
        Script().outputHeight = height;
    }
    void Input(u32 width, u32 height) {
        Script().inputWidth = width;
        Script().inputHeight = height;
    }
};

TEST_F(PositioningTest, DefaultScalingWithoutKeptResolution) {
    struct Case {
        const char* what;
        u8 source;
        u32 display, outWidth, outHeight;
        Rect destination;
    };
    // Source codes 2 and 3 are 4:3 and 16:9; display 1 acts as a 4:3 screen and display 4 as a
    // 16:9 one. Pillarbox: 1080 * 4 / 3 = 1440 wide, and (1920 - 1440) / 2 = 240 from the left.
    // Letterbox: 720 * 9 / 16 = 405 high, and half of the remaining 75 lines rounds down to 37. In
    // the last row the width of 768 is kept although the output has only 720; just the position is
    // held at 0.
    const Case cases[] = {
        {"4:3 on display 4: pillarbox", 2, 4, 1920, 1080, {240, 0, 1440, 1080}},
        {"16:9 on display 1: letterbox", 3, 1, 720, 480, {0, 37, 720, 405}},
        {"16:9 on display 4: whole output", 3, 4, 1920, 1080, {0, 0, 1920, 1080}},
        {"4:3 on display 1: whole output", 2, 1, 1920, 1080, {0, 0, 1920, 1080}},
        // Narrower than 4:3: the picture stays at the left edge instead of
        // being placed two billion pixels away.
        {"4:3 on an output narrower than 4:3", 2, 4, 720, 576, {0, 0, 768, 576}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Output(c.outWidth, c.outHeight);
        Input(1280, 720);
        h()->sourceAspectRatio = c.source;
        h()->displayAspectRatio = c.display;
        const Scaling s = DefaultScaling();
        ASSERT_EQ(s.result, 0);
        EXPECT_EQ(s.source, (Rect{0, 0, 1280, 720}));
        EXPECT_EQ(s.destination, c.destination);
    }
}

TEST_F(PositioningTest, DefaultScalingWithKeptResolution) {
    struct Case {
        const char* what;
        u8 source;
        u16 baseWidth, baseHeight;
        u32 positioned;
        float horizontal, vertical;
        u32 inWidth, inHeight, outWidth, outHeight;
        Rect destination;
        bool outOfBound;
    };
    // Comparisons with it are false, so a plain test for a value below zero lets it through.
    // Converting it, or a number as large as 1e30, to an integer is undefined in C++, which is why
    // both have rows below.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The size is multiplied by output over base: 1280 * 720 / 1920 = 480 and 720 * 480 / 1080 =
    // 320 on the small output, and twice the size for the 960x540 base. A 4:3 source is first
    // widened to 576 * 4 / 3 = 768. With the flag at 1 a factor of 0.25 places the picture at 480
    // and 270. A factor of 0.5 would end at 960 + 1280 = 2240, beyond 1920, so the whole output is
    // used and a line logged. Negative and invalid factors become 0.
    const Case cases[] = {
        {"the disc's size at the output's",
         3,
         1920,
         1080,
         0,
         0,
         0,
         1280,
         720,
         1920,
         1080,
         {0, 0, 1280, 720},
         false},
        {"a small output is not bound-checked",
         3,
         1920,
         1080,
         0,
         0,
         0,
         1280,
         720,
         720,
         480,
         {0, 0, 480, 320},
         false},
        {"placed by the position factors",
         3,
         1920,
         1080,
         1,
         0.25f,
         0.25f,
         1280,
         720,
         1920,
         1080,
         {480, 270, 1280, 720},
         false},
        {"factors ignored without the position flag",
         3,
         1920,
         1080,
         2,
         0.25f,
         0.25f,
         1280,
         720,
         1920,
         1080,
         {0, 0, 1280, 720},
         false},
        {"4:3 source", 2, 1920, 1080, 0, 0, 0, 720, 576, 1920, 1080, {0, 0, 768, 576}, false},
        {"scaled from a smaller base", 3, 960, 540, 0, 0, 0, 640, 360, 1920, 1080, {0, 0, 1280, 720}, false},
        {"leaving the output", 3, 1920, 1080, 1, 0.5f, 0.5f, 1280, 720, 1920, 1080, {0, 0, 1920, 1080}, true},
        {"negative factor", 3, 1920, 1080, 1, -0.5f, 0, 1280, 720, 1920, 1080, {0, 0, 1280, 720}, false},
        {"factor not a number", 3, 1920, 1080, 1, nan, nan, 1280, 720, 1920, 1080, {0, 0, 1280, 720}, false},
        {"huge factor", 3, 1920, 1080, 1, 1e30f, 0, 1280, 720, 1920, 1080, {0, 0, 1920, 1080}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The message is checked for presence and absence in each row, so a line from an earlier
        // one must not remain.
        log_.clear();
        Output(c.outWidth, c.outHeight);
        Input(c.inWidth, c.inHeight);
        h()->sourceAspectRatio = c.source;
        KeepResolution(h(), c.baseWidth, c.baseHeight, c.positioned, c.horizontal, c.vertical);
        const Scaling s = DefaultScaling();
        ASSERT_EQ(s.result, 0);
        EXPECT_EQ(s.source, (Rect{0, 0, c.inWidth, c.inHeight}));
        EXPECT_EQ(s.destination, c.destination);
        EXPECT_EQ(log_.contains("PlayCtrlVPCGetDefaultScaling: scaling out of bound of the video output"),
                  c.outOfBound);
    }
}

TEST_F(PositioningTest, DefaultScalingRefusals) {
    u32 v[8];
    // One null among the eight pointers is enough for the refusal, and -2 sets this caller's
    // mistake apart from the -1 of the failures below.
    EXPECT_EQ(PlayCtrlVPCGetDefaultScaling(&v[0], &v[1], &v[2], nullptr, &v[4], &v[5], &v[6], &v[7]), -2);
    Script().failing = {"GetInputVideoSize"};
    EXPECT_EQ(DefaultScaling().result, -1);
    EXPECT_TRUE(log_.contains("PlayCtrlVPCGetDefaultScaling: Failed to get video input size"));
    Script().failing = {"GetVideoOutputSettings"};
    EXPECT_EQ(DefaultScaling().result, -1);
    EXPECT_TRUE(log_.contains("PlayCtrlVPCGetDefaultScaling: Failed to get video output settings"));
    // Keep resolution set without a base resolution.
    Script().failing = {};
    // A base of 0 by 0 cannot be used, since the picture's size is divided by it.
    std::memset(h()->keepResolutionConfig, 0, sizeof h()->keepResolutionConfig);
    h()->keepResolution = 1;
    EXPECT_EQ(DefaultScaling().result, -1);
    EXPECT_TRUE(log_.contains("PlayCtrlVPCGetDefaultScaling: base resolution is not valid!"));
    // The base resolution is still zero here and would give -1 too, so it is the log line that
    // tells this refusal from the previous one.
    h()->engineState = PBC_STATE_STOPPED;
    EXPECT_EQ(DefaultScaling().result, -1);
    EXPECT_TRUE(log_.contains("PlayCtrlVPCGetDefaultScaling: playback control engine stopped.!"));
}

// In full-screen mode with a kept resolution the video goes to the default
// layout's destination.
TEST_F(PositioningTest, VideoWindowOfAKeptResolution) {
    Input(1280, 720);
    h()->sourceAspectRatio = 3;
    h()->displayAspectRatio = 3;
    KeepResolution(h(), 1920, 1080, 1, 0.25f, 0.25f);
    ASSERT_EQ(PbcPLCtrlConfigVideoDisplay(h()), 0);
    // Only the destination is filled in, with 0.25 * 1920 = 480 and 0.25 * 1080 = 270. The source
    // rectangle stays zero, although the default layout reports 1280x720 for it.
    EXPECT_EQ(CallsOf("Scale"), (std::vector<Call>{{"Scale", {1, 0, 0, 0, 0, 480, 270, 1280, 720}}}));
    EXPECT_EQ(Calls().back(), (Call{"SetAspectRatio", {3, 1}}));
    // Without a usable default layout the scaling fails, the aspect mode is still set.
    cfgdoubles::Reset(cfgdoubles::Failing({"GetInputVideoSize"}));
    EXPECT_EQ(PbcPLCtrlConfigVideoDisplay(h()), -1);
    EXPECT_TRUE(CallsOf("Scale").empty());
    EXPECT_EQ(Calls().back(), (Call{"SetAspectRatio", {3, 1}}));
}

TEST_F(PositioningTest, IsVideoFullScreen) {
    // 7 is neither of the two answers, so the checks below show that the function really wrote its
    // result.
    u32 out = 7;
    EXPECT_EQ(PlayCtrlVPCIsVideoFullScreen(1, nullptr), -2);
    EXPECT_TRUE(log_.contains("PlayCtrlVPCIsVideoFullScreen(): Invalid input pointer!"));
    // Full-screen mode answers at once for the primary video.
    ASSERT_EQ(PlayCtrlVPCIsVideoFullScreen(1, &out), 0);
    EXPECT_EQ(out, 1u);
    EXPECT_TRUE(Calls().empty());

    struct Case {
        u32 window, fullScreen, keep;
        i32 areaX, areaWidth, areaHeight;
        u32 expected;
    };
    // Only the sizes are compared: an area starting at 40 still counts as full, while a single
    // missing line, 1079 for 1080, does not. The shortcut of full-screen mode applies to window 1
    // without a kept resolution; with one, or for window 2, the area is measured.
    const Case cases[] = {
        {1, 0, 0, 0, 1920, 1080, 1}, {1, 1, 1, 0, 1280, 720, 0},  {1, 0, 0, 40, 1920, 1080, 1},
        {2, 1, 0, 0, 960, 540, 0},   {2, 1, 0, 0, 1920, 1080, 1}, {1, 0, 0, 0, 1920, 1079, 0},
    };
    for (const Case& c : cases) {
        cfgdoubles::Reset(cfgdoubles::WithArea(c.areaX, c.areaWidth, c.areaHeight));
        h()->fullScreenMode = c.fullScreen;
        h()->keepResolution = c.keep;
        // Set again for each row, since the previous answer could equal the expected one.
        out = 7;
        ASSERT_EQ(PlayCtrlVPCIsVideoFullScreen(c.window, &out), 0);
        EXPECT_EQ(out, c.expected) << c.window << " " << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(CallsOf("GetVideoArea"), (std::vector<Call>{{"GetVideoArea", {c.window}}}));
    }
    // Without this, window 1 would be answered by the shortcut and neither failing call would be
    // reached.
    h()->fullScreenMode = 0;
    for (const char* failing : {"GetVideoOutputSettings", "GetVideoArea"}) {
        cfgdoubles::Reset(cfgdoubles::Failing({failing}));
        out = 7;
        EXPECT_EQ(PlayCtrlVPCIsVideoFullScreen(1, &out), -1) << failing;
        // On failure the result is written as well, as not full screen, so a caller that ignores
        // the return value does not read the old 7.
        EXPECT_EQ(out, 0u);
    }
    EXPECT_TRUE(
        log_.contains("PlayCtrlVPCIsVideoFullScreen(): Could not get the size of the output window!"));
    EXPECT_TRUE(
        log_.contains("PlayCtrlVPCIsVideoFullScreen(): Could not get the size of the decode window!"));
}

TEST_F(PositioningTest, FullScreenModeIsRefusedWhilePictureInPicturePlays) {
    mplsfix::File f;
    f.items = {mplsfix::PlayItem{}, mplsfix::PlayItem{}};
    // The second item holds a primary and a secondary video, the latter being the
    // picture-in-picture; the first item has none.
    f.items[1].stn.pv = {mplsfix::video(0x1011, 6, 1)};
    f.items[1].stn.sv = {{mplsfix::video(0x1B00, 5, 1), {}, {}}};
    Load(f);
    EXPECT_EQ(PlayCtrlVPCSetFullScreenMode(0), -1);
    EXPECT_TRUE(log_.contains("PlayCtrlVPCSetFullScreenMode: Cannot set full-screen OFF when there is PIP"));
    // Read back to show that the refused call left the stored mode at 1. It also made no engine
    // call and asked for no new placement.
    u32 mode = 7;
    ASSERT_EQ(PlayCtrlVPCGetFullScreenMode(&mode), 0);
    EXPECT_EQ(mode, 1u);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(h()->activeWindowUpdate.load(), 0);
    // Once nothing plays, the mode is only stored.
    h()->engineState = PBC_STATE_STOPPED;
    EXPECT_EQ(PlayCtrlVPCSetFullScreenMode(0), 0);
    ASSERT_EQ(PlayCtrlVPCGetFullScreenMode(&mode), 0);
    EXPECT_EQ(mode, 0u);
    EXPECT_TRUE(Calls().empty());
    // Although no engine call is made, the flag is raised, so the change is not lost for the next
    // location update.
    EXPECT_EQ(h()->activeWindowUpdate.load(), 1);
}

// While playing, the new mode takes effect at once: the window is configured
// again, then the subtitles follow it.
TEST_F(PositioningTest, FullScreenModeTakesEffectWhilePlaying) {
    // A playlist with primary video alone, so that leaving full-screen mode is not refused.
    mplsfix::Stn stn;
    stn.pv = {mplsfix::video(0x1011, 6, 1)};
    LoadStn(stn);
    h()->displayAspectRatio = 3;
    SetPsr(kPsrSubtitle, kSubtitleOn);
    // The area is smaller than the output, so the subtitle step finds a video that does not fill
    // it and turns the forced ones off, although the display bit is set.
    cfgdoubles::Reset(cfgdoubles::WithArea(0, 960, 540));
    ASSERT_EQ(PlayCtrlVPCSetFullScreenMode(0), 0);
    // Leaving full screen makes no Scale call; the raised flag leaves the placing of the window to
    // a later update.
    EXPECT_EQ(Names(), (std::vector<std::string>{"SetAspectRatio", "GetVideoOutputSettings", "GetVideoArea",
                                                 "DisableForcedSubPics"}));
    EXPECT_EQ(h()->activeWindowUpdate.load(), 1);

    cfgdoubles::Reset();
    h()->activeWindowUpdate = 0;
    ASSERT_EQ(PlayCtrlVPCSetFullScreenMode(1), 0);
    // Back in full screen the window is scaled first and the subtitles follow last. Neither size
    // is queried this time, because full-screen mode already answers whether the video fills the
    // output.
    EXPECT_EQ(Calls(),
              (std::vector<Call>{
                  {"Scale", {1, 0, 0, 0, 0, 0, 0, 0, 0}}, {"SetAspectRatio", {3, 1}}, {"ShowSubPic", {}}}));
    EXPECT_EQ(h()->activeWindowUpdate.load(), 1);
}

TEST_F(ConfigTest, VideoPositioningWithoutEngine) {
    u32 out = 0;
    EXPECT_EQ(PlayCtrlVPCGetFullScreenMode(nullptr), -2);
    // Takes the handle away while the fixture still owns it, so each function has to notice the
    // missing engine by itself.
    PbcSetHandle(nullptr);
    EXPECT_EQ(PlayCtrlVPCGetFullScreenMode(&out), -1);
    EXPECT_EQ(PlayCtrlVPCSetFullScreenMode(0), -1);
    EXPECT_EQ(PlayCtrlVPCIsVideoFullScreen(1, &out), -1);
    EXPECT_EQ(PlayCtrlVPCIsVideoFullScreen(1, nullptr), -2);  // the pointer is tested first
    EXPECT_EQ(DefaultScaling().result, -1);
    EXPECT_TRUE(log_.contains("PlayCtrlVPCGetFullScreenMode: playback control engine not created!"));
    EXPECT_TRUE(log_.contains("PlayCtrlVPCGetDefaultScaling: playback control engine not created!"));
    // Puts the handle back before the fixture is taken down. The checks above are EXPECTs and not
    // ASSERTs, so a failing one does not skip this line.
    PbcSetHandle(h());
}

}  // namespace
