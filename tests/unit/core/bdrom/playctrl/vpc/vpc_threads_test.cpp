// Video positioning on a playing engine: the kept disc resolution reaches
// the stand-in's main decode window as the default scaling computes it, and
// the layouts picture-in-picture cannot be shown in are refused while such
// a playlist plays.
#include <atomic>

#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "decoder/standin_display.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "doubles/next_symbol.h"
#include "unit/core/bdrom/playctrl/playlist/playlist_rig.h"

namespace {

std::atomic<bool> g_ssModeFails{false};

}  // namespace

// The output configuration's stereoscopic-mode query, made to fail on
// request so that the base-view command fails in the engine.
extern "C" u32 PEiConfigureGetSSMode(void* pe, u8* mode) {
    static const auto next = NextSymbol<u32 (*)(void*, u8*)>("PEiConfigureGetSSMode");
    if (g_ssModeFails.load()) return 1;
    return next(pe, mode);
}

namespace pbcplay {
namespace {

constexpr u32 kMainWindow = 1;
constexpr u32 kShortPlaylist = 0;  // hdmv/: one 2 s item of 1280x720 16:9
constexpr u32 kPipPlaylist = 1;

struct Place {
    i32 x, y;
    u32 width, height;
    bool operator==(const Place&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Place& p) {
    return os << "{" << p.x << ", " << p.y << ", " << p.width << ", " << p.height << "}";
}

Place MainWindow() {
    const bdvd_rect r = standin::display::Window(kMainWindow).settings.position;
    return {r.x, r.y, r.width, r.height};
}

tagPBC_KEEP_RESOLUTION_CONFIG Kept(u16 width, u16 height, u32 positioned = 0, float horizontal = 0,
                                   float vertical = 0) {
    return {width, height, positioned, horizontal, vertical, {}};
}

class VpcEngine : public PlaylistTest {
protected:
    std::string Tree() const override { return TreePath("hdmv"); }
    void TearDown() override {
        (void)PlayCtrlStop();
        PlaylistTest::TearDown();
    }
    void Present(u32 playlist) {
        ASSERT_EQ(PlayCtrlPlayPLPlayItem(playlist, 0), 0);
        ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PRESENTATION_START)) << Story();
    }
};

// Set while stopped, the kept resolution is applied when the playlist's
// video is configured; set while playing, at once. The disc's 1280x720
// inside a base of 1920x1080 on a 1920x1080 output keeps its size.
TEST_F(VpcEngine, KeptResolutionPlacesTheMainWindowAsTheDefaultScalingComputes) {
    const tagPBC_KEEP_RESOLUTION_CONFIG same = Kept(1920, 1080);
    ASSERT_EQ(PlayCtrlVPCSetKeepResolution(1, &same), 0);
    ASSERT_NO_FATAL_FAILURE(Present(kShortPlaylist));
    EXPECT_EQ(MainWindow(), (Place{0, 0, 1280, 720})) << Story();

    struct Case {
        const char* what;
        tagPBC_KEEP_RESOLUTION_CONFIG config;
        Place window;
        bool outOfBound;
    };
    const Case cases[] = {
        {"a base twice the output halves the size", Kept(3840, 2160), {0, 0, 640, 360}, false},
        {"placed a quarter in", Kept(1920, 1080, 1, 0.25f, 0.25f), {480, 270, 1280, 720}, false},
        // 540 + 720 lines leave the output: the whole output instead.
        {"placed past the bottom", Kept(1920, 1080, 1, 0.25f, 0.5f), {0, 0, 1920, 1080}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.clear();
        ASSERT_EQ(PlayCtrlVPCSetKeepResolution(1, &c.config), 0);
        EXPECT_EQ(MainWindow(), c.window);
        EXPECT_EQ(log_.contains("PlayCtrlVPCGetDefaultScaling: scaling out of bound of the video output"),
                  c.outOfBound);
    }

    // Off again: the whole output, which the window records as all zeros.
    ASSERT_EQ(PlayCtrlVPCSetKeepResolution(0, nullptr), 0);
    EXPECT_EQ(MainWindow(), (Place{0, 0, 0, 0}));
    u32 on = 7;
    ASSERT_EQ(PlayCtrlVPCGetKeepResolution(&on), 0);
    EXPECT_EQ(on, 0u);
}

// The base-view request goes through the engine: on a flat output it takes
// no effect, and a failure in the engine comes back as -1 with its line.
TEST_F(VpcEngine, BaseViewRequestGoesThroughTheEngine) {
    ASSERT_EQ(PlayCtrlVPCSetStereoVideoBB(1), 0);
    u8 on = 9;
    ASSERT_EQ(PlayCtrlVPCIsStereoVideoBB(&on), 0);
    EXPECT_EQ(on, 0);

    g_ssModeFails = true;
    EXPECT_EQ(PlayCtrlVPCSetStereoVideoBB(1), -1);
    g_ssModeFails = false;
    EXPECT_TRUE(log_.contains("PlayCtrlVPCSetStereoVideoBB: pbc engine failed to process command!"))
        << log_.text();
}

class VpcPipEngine : public VpcEngine {
protected:
    std::string Tree() const override { return TreePath("pip"); }
};

// Picture-in-picture needs the full output: while its playlist plays,
// neither full-screen mode off nor the kept resolution is taken, and the
// window stays as it was.
TEST_F(VpcPipEngine, LayoutsWithoutTheFullOutputAreRefusedWhilePictureInPicturePlays) {
    ASSERT_NO_FATAL_FAILURE(Present(kPipPlaylist));
    const Place before = MainWindow();
    EXPECT_EQ(PlayCtrlVPCSetFullScreenMode(0), -1);
    EXPECT_TRUE(log_.contains("PlayCtrlVPCSetFullScreenMode: Cannot set full-screen OFF when there is PIP"));
    const tagPBC_KEEP_RESOLUTION_CONFIG kept = Kept(1920, 1080);
    EXPECT_EQ(PlayCtrlVPCSetKeepResolution(1, &kept), -1);
    EXPECT_TRUE(
        log_.contains("PlayCtrlVPCSetKeepResolution: Cannot set keep resolution on when there is PIP"));
    u32 mode = 7, keep = 7;
    ASSERT_EQ(PlayCtrlVPCGetFullScreenMode(&mode), 0);
    ASSERT_EQ(PlayCtrlVPCGetKeepResolution(&keep), 0);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(keep, 0u);
    EXPECT_EQ(MainWindow(), before);
}

}  // namespace
}  // namespace pbcplay
