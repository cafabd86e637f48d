// Placing a decode window: what reaches the platform window (position in
// output pixels, clip in window units), what is remembered of the request,
// and how later requests build on what was remembered.
#include <cstring>
#include <limits>
#include <utility>

#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "windows_fixture.h"

namespace {

// One request and what it leaves behind. hasSrc and hasDst choose between passing a rectangle and
// passing null, which is not the same as passing a rectangle of zeros.
struct ScaleCase {
    const char* name;
    bdvd_video_format_e output;
    u32 inW, inH;  // the decoded picture, as stream control set it up
    bool hasSrc;
    _tagPE_ICONFIGURE_RECT src;
    bool hasDst;
    _tagPE_ICONFIGURE_RECT dst;
    // The destination cut to the output. RightAndBottomCut asks for 960x540 at (1500, 900) on
    // 1920x1080, so 1920 - 1500 = 420 columns and 1080 - 900 = 180 rows remain.
    bdvd_rect position;  // the platform window afterwards
    // The visible part of the picture, measured on the scale of the cut window. In
    // RightAndBottomCut 420 of 960 columns are visible, giving 420 * 420 / 960 = 183.75, kept as
    // 183, and 180 * 180 / 540 = 60 rows.
    bdvd_rect clip;
    u32 result = PE_SUCCESS;  // a refusal leaves the window and the stored request alone
    const char* log = nullptr;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const ScaleCase kScaleCases[] = {
    {"LeftCutRescalesClip", bdvd_video_format_1080i, 1920, 1080,
     false, {}, true, {-100, 0, 800, 450}, {0, 0, 700, 450}, {87, 0, 612, 450}},
    {"ZoomedSourceInWindow", bdvd_video_format_1080i, 1920, 1080,
     true, {0, 0, 960, 540}, true, {100, 100, 960, 540}, {100, 100, 960, 540}, {0, 0, 480, 270}},
    {"RightAndBottomCut", bdvd_video_format_1080i, 1920, 1080,
     false, {}, true, {1500, 900, 960, 540}, {1500, 900, 420, 180}, {0, 0, 183, 60}},
    {"WhollyOffScreen", bdvd_video_format_1080i, 1920, 1080,
     false, {}, true, {1920, 0, 100, 100}, {1920, 0, 0, 0}, {0, 0, 0, 0}},
    {"ZeroDestinationIsFullScreen", bdvd_video_format_1080i, 1920, 1080,
     true, {480, 270, 960, 540}, true, {0, 0, 0, 0}, {0, 0, 1920, 1080}, {480, 270, 960, 540}},
    {"FullPictureOn720p", bdvd_video_format_720p, 1920, 1080,
     true, {0, 0, 1920, 1080}, true, {0, 0, 1280, 720}, {0, 0, 1280, 720}, {0, 0, 1280, 720}},
    {"QuarterOn720p", bdvd_video_format_720p, 1920, 1080,
     false, {}, true, {640, 360, 1280, 720}, {640, 360, 640, 360}, {0, 0, 320, 180}},
    {"OversizedOnAllSidesOn480i", bdvd_video_format_480i, 720, 480,
     false, {}, true, {-360, -240, 1440, 960}, {0, 0, 720, 480}, {180, 120, 360, 240}},
    {"SourceOnlyTakesWholeOutput", bdvd_video_format_480i, 720, 480,
     true, {0, 120, 720, 240}, false, {}, {0, 0, 720, 480}, {0, 120, 720, 240}},
    // A 10x zoom cut 1000 output pixels on the left: that is 100 units of the
    // zoomed clip, not 1000 (which drove its width negative).
    {"ZoomedLeftCutTrimsTheClipInItsOwnUnits", bdvd_video_format_1080i, 1920, 1080,
     true, {0, 0, 192, 1080}, true, {-1000, 0, 1920, 1080}, {0, 0, 920, 1080}, {47, 0, 44, 1080}},
    // A 2x zoom cut on the left and the top keeps its 2x zoom on both axes.
    {"ZoomedCornerCutKeepsTheZoom", bdvd_video_format_1080i, 1920, 1080,
     true, {0, 0, 960, 540}, true, {-200, -100, 1920, 1080}, {0, 0, 1720, 980}, {89, 45, 770, 444}},
    {"NegativeDestinationWidthRefused", bdvd_video_format_1080i, 1920, 1080,
     false, {}, true, {100, 0, -5, 100}, {}, {},
     PE_INVALID_PARAM, "peiConfigScaleWindow -- destination size -5x100 is negative"},
    {"NegativeDestinationHeightRefused", bdvd_video_format_1080i, 1920, 1080,
     true, {0, 0, 960, 540}, true, {0, 0, 640, -1}, {}, {},
     PE_INVALID_PARAM, "peiConfigScaleWindow -- destination size 640x-1 is negative"},
};
// clang-format on

class ScaleTable : public WindowsTest, public ::testing::WithParamInterface<ScaleCase> {};

// Runs each row on a fresh fixture, so the unset rectangles expected for a refusal are simply
// those from before the call.
TEST_P(ScaleTable, WindowGetsFittedRectanglesAndRequestIsRemembered) {
    const ScaleCase& c = GetParam();
    SetOutputFormat(c.output);
    strm_->PrimarySrcWidth = c.inW;
    strm_->PrimarySrcHeight = c.inH;
    // A copy, so the later call cannot change the number of writes it is compared with.
    const auto before = Window(kMain);

    LogCapture cap;
    ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, c.hasSrc ? &c.src : nullptr,
                                                         c.hasDst ? &c.dst : nullptr),
              c.result);
    if (c.log) {
        EXPECT_TRUE(cap.contains(c.log)) << cap.text();
    }
    // Rows that are refused leave position and clip empty, so the test has to stop before these
    // are compared with the window.
    if (c.result != PE_SUCCESS) {
        EXPECT_EQ(Window(kMain).sets, before.sets) << "nothing applied";
        EXPECT_EQ(StoredPosition(kMain), kUnsetRect);
        EXPECT_EQ(StoredClip(kMain), kUnsetRect);
        return;
    }

    const auto w = Window(kMain);
    EXPECT_EQ(w.settings.position, c.position);
    // In ZoomedCornerCutKeepsTheZoom 200 of 1920 output columns are cut. At 2x that is 100 source
    // columns, leaving 860 of 960. Scaled by 1720 / 1920 the clip starts at 89.58 and is 770.4
    // wide, rounded down to 89 and 770.
    EXPECT_EQ(w.settings.clip, c.clip);
    EXPECT_EQ(w.settings.deinterlacer_enable, 1);
    // An all-zero destination means the whole output and is remembered as unset, not as a
    // rectangle of zeros.
    const bool dstZero = c.hasDst && c.dst == _tagPE_ICONFIGURE_RECT{0, 0, 0, 0};
    // The stored position is the request before any cutting, for example -100 and 800 where the
    // window got 0 and 700. Later requests can then start from the full rectangle.
    EXPECT_EQ(StoredPosition(kMain), c.hasDst && !dstZero ? c.dst : kUnsetRect) << "the caller's values";
    EXPECT_EQ(StoredClip(kMain), c.hasSrc ? c.src : kUnsetRect);
    // A request for the main window must not write into the other window's slot.
    EXPECT_EQ(StoredPosition(kPip), kUnsetRect);
}

INSTANTIATE_TEST_SUITE_P(Windows, ScaleTable, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowsTest, ClipAfterPositionKeepsThePosition) {
    const _tagPE_ICONFIGURE_RECT dst{200, 100, 960, 540};
    ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, nullptr, &dst), PE_SUCCESS);
    const _tagPE_ICONFIGURE_RECT src{960, 540, 960, 540};
    // Only a source is given here, so the destination has to come from the position stored by the
    // call before.
    ASSERT_EQ(PEiConfigureSetClipRegion(pe_, kMain, &src), PE_SUCCESS);

    const auto w = Window(kMain);
    EXPECT_EQ(w.settings.position, (bdvd_rect{200, 100, 960, 540}));
    // The picture is 1920x1080 and the window 960x540, so every source value is halved: 960
    // becomes 480 and 540 becomes 270.
    EXPECT_EQ(w.settings.clip, (bdvd_rect{480, 270, 480, 270}));
    EXPECT_EQ(StoredPosition(kMain), dst);
    EXPECT_EQ(StoredClip(kMain), src);
}

TEST_F(WindowsTest, NewPositionRederivesClipFromStoredSource) {
    // In a full-size window one source pixel equals one window unit, so the clip starts out
    // identical to this rectangle.
    const _tagPE_ICONFIGURE_RECT src{480, 270, 960, 540};
    const _tagPE_ICONFIGURE_RECT full{0, 0, 1920, 1080};
    ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, &src, &full), PE_SUCCESS);
    const _tagPE_ICONFIGURE_RECT half{0, 0, 960, 540};
    ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, nullptr, &half), PE_SUCCESS);

    // The stored source is scaled again for the new size: 480 * 960 / 1920 = 240 and 270 * 540 /
    // 1080 = 135. Scaling the window's previous clip step by step would pile up rounding losses.
    EXPECT_EQ(Window(kMain).settings.clip, (bdvd_rect{240, 135, 480, 270}));
    EXPECT_EQ(StoredClip(kMain), src);
    EXPECT_EQ(StoredPosition(kMain), half);

    // Moving keeps the size, so the clip in window units stays.
    ASSERT_EQ(PEiConfigureSetVideoPosition(pe_, kMain, 100, 50), PE_SUCCESS);
    EXPECT_EQ(Window(kMain).settings.position, (bdvd_rect{100, 50, 960, 540}));
    EXPECT_EQ(Window(kMain).settings.clip, (bdvd_rect{240, 135, 480, 270}));
    // The move replaces x and y in the stored position and takes the width and height from what
    // was stored.
    EXPECT_EQ(StoredPosition(kMain), (_tagPE_ICONFIGURE_RECT{100, 50, 960, 540}));
}

TEST_F(WindowsTest, ZeroRectanglesUnsetWhatWasStored) {
    const _tagPE_ICONFIGURE_RECT src{0, 0, 960, 540};
    const _tagPE_ICONFIGURE_RECT dst{100, 100, 640, 360};
    ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, &src, &dst), PE_SUCCESS);

    // A zero destination alone: the whole output, the stored position forgotten.
    const _tagPE_ICONFIGURE_RECT zero{0, 0, 0, 0};
    // Null for the source keeps the stored one, while zeros for the destination erase the stored
    // position.
    ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, nullptr, &zero), PE_SUCCESS);
    EXPECT_EQ(Window(kMain).settings.position, (bdvd_rect{0, 0, 1920, 1080}));
    EXPECT_EQ(StoredPosition(kMain), kUnsetRect);
    EXPECT_EQ(StoredClip(kMain), src);

    // A zero source with a destination: the whole picture in the window.
    ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, &zero, &dst), PE_SUCCESS);
    // With the source erased the clip covers the whole picture, which in window units is the
    // window's own size.
    EXPECT_EQ(Window(kMain).settings.clip, (bdvd_rect{0, 0, 640, 360}));
    EXPECT_EQ(StoredClip(kMain), kUnsetRect);
    EXPECT_EQ(StoredPosition(kMain), dst);
}

TEST_F(WindowsTest, RefusedRequestsChangeNothing) {
    const _tagPE_ICONFIGURE_RECT dst{100, 100, 640, 360};
    // One accepted request first, so that there is a window state and a stored position that the
    // refusals could damage.
    ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, nullptr, &dst), PE_SUCCESS);
    const auto before = Window(kMain);

    struct Refusal {
        _tagPE_ICONFIGURE_RECT src;
        const char* log;
    };
    // Each region breaks one bound of a 1920x1080 picture. The second is a legal size but starts
    // at 1 and so ends at 1921, which a check of the width alone would let through.
    for (const Refusal& r : {Refusal{{0, 0, 1921, 1080}, "source region (0, 0) 1921x1080 is out of range"},
                             Refusal{{1, 0, 1920, 1080}, "source region (1, 0) 1920x1080 is out of range"},
                             Refusal{{0, 1, 1920, 1080}, "source region (0, 1) 1920x1080 is out of range"},
                             Refusal{{-1, 0, 100, 100}, "source region (-1, 0) 100x100 is out of range"},
                             Refusal{{0, 0, -5, 100}, "source region (0, 0) -5x100 is out of range"}}) {
        LogCapture cap;
        EXPECT_EQ(PEiConfigureSetClipRegion(pe_, kMain, &r.src), PE_FAILURE);
        EXPECT_TRUE(cap.contains(r.log)) << cap.text();
        // Both layers log: the inner function gives the reason and the entry point names itself.
        EXPECT_TRUE(cap.contains("PEiConfigureSetClipRegion -- peiConfigScaleWindow failed"));
    }
    // Without a known input size no source can be placed.
    strm_->PrimarySrcWidth = 0;
    {
        LogCapture cap;
        const _tagPE_ICONFIGURE_RECT src{0, 0, 100, 100};
        EXPECT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, &src, &dst), PE_FAILURE);
        EXPECT_TRUE(cap.contains("could not determine input video size")) << cap.text();
    }
    // One comparison covers all six refusals, as no successful request lies in between.
    const auto after = Window(kMain);
    EXPECT_EQ(after.sets, before.sets) << "nothing applied";
    EXPECT_EQ(StoredPosition(kMain), dst);
    EXPECT_EQ(StoredClip(kMain), kUnsetRect);
}

TEST_F(WindowsTest, MissingWindowFailsCleanly) {
    // Swapping the pointer to null makes reading the window fail, and the original is put back at
    // the end of the test.
    bdvd_decode_window* pip = WexaDecodeWindowScnd.exchange(nullptr);
    LogCapture cap;
    const _tagPE_ICONFIGURE_RECT dst{0, 0, 640, 360};
    EXPECT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kPip, nullptr, &dst), PE_FAILURE);
    EXPECT_TRUE(cap.contains("peiConfigScaleWindow -- bdvd_decode_window_get failed")) << cap.text();
    // The request is stored only after the window accepted it, so a failure must not leave dst
    // behind.
    EXPECT_EQ(StoredPosition(kPip), kUnsetRect);
    WexaDecodeWindowScnd = pip;
}

TEST_F(WindowsTest, HandleChecks) {
    const _tagPE_ICONFIGURE_RECT r{0, 0, 100, 100};
    // A null pe is answered with PE_INVALID_HANDLE, and a valid pe without its configuration with
    // PE_INVALID_STATE further down.
    EXPECT_EQ(PEiConfigureScaleSourceWindowToDestination(nullptr, kMain, &r, &r), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureSetClipRegion(nullptr, kMain, &r), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureSetClipRegion(pe_, kMain, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureSetVideoPosition(nullptr, kMain, 0, 0), PE_INVALID_HANDLE);
    EXPECT_EQ(peResetWindowValues(nullptr, kMain), PE_INVALID_HANDLE);
    peh_->hIConfigure = nullptr;
    EXPECT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, &r, &r), PE_INVALID_STATE);
    EXPECT_EQ(peResetWindowValues(pe_, kMain), PE_INVALID_STATE);
    peh_->hIConfigure = config_;
}

TEST_F(WindowsTest, ResetForgetsOneWindowOnly) {
    const _tagPE_ICONFIGURE_RECT src{0, 0, 360, 240};
    const _tagPE_ICONFIGURE_RECT dst{1280, 0, 640, 360};
    // Both windows get the same rectangles, so a reset that hit the wrong slot or both slots would
    // show in the values left for the main window.
    ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, &src, &dst), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kPip, &src, &dst), PE_SUCCESS);
    ASSERT_EQ(peResetWindowValues(pe_, kPip), PE_SUCCESS);
    EXPECT_EQ(StoredPosition(kPip), kUnsetRect);
    EXPECT_EQ(StoredClip(kPip), kUnsetRect);
    EXPECT_EQ(StoredPosition(kMain), dst);
    EXPECT_EQ(StoredClip(kMain), src);
}

TEST_F(WindowsTest, PipChangeRecordsSettleStamp) {
    // 0 marks that no change has been recorded, so it is set before the main window's request to
    // show that this one records nothing.
    g_pipScaleTimeMs = 0;
    const _tagPE_ICONFIGURE_RECT dst{1280, 0, 640, 360};
    ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, nullptr, &dst), PE_SUCCESS);
    EXPECT_EQ(g_pipScaleTimeMs.load(), 0u) << "the main window leaves it";

    // After this wait a real clock reading cannot be mistaken for the 0 stored at the start.
    ASSERT_EQ(OS_TaskDelayMsec(120), 0);
    const u32 before = peGetTimeMsec();
    ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kPip, nullptr, &dst), PE_SUCCESS);
    const u32 stamp = g_pipScaleTimeMs.load();
    // The stamp must lie between the clock read before the call and the one read after it, which
    // ties it to this request without assuming how long the call takes.
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, peGetTimeMsec());
    EXPECT_GE(stamp, 120u);

    // A refused request leaves the stamp.
    ASSERT_EQ(OS_TaskDelayMsec(50), 0);
    const _tagPE_ICONFIGURE_RECT bad{0, 0, 721, 480};
    EXPECT_EQ(PEiConfigureSetClipRegion(pe_, kPip, &bad), PE_FAILURE);
    EXPECT_EQ(g_pipScaleTimeMs.load(), stamp);
    // The stamp is global, so it is cleared for the tests that follow.
    g_pipScaleTimeMs = 0;
}

TEST_F(WindowsTest, DeinterlacerOffOnlyForTheMisauthoredClip) {
    // Two conditions must hold together: the environment value and the window size. The second and
    // third rows spoil the value, the last one makes the window a single line taller.
    struct Case {
        const char* misauthored;  // null: unset
        _tagPE_ICONFIGURE_RECT dst;
        u8 deinterlacer;
    };
    const Case cases[] = {
        {"43", {0, 0, 853, 120}, 0},
        {"42", {0, 0, 853, 120}, 1},
        {nullptr, {0, 0, 853, 120}, 1},
        {"43", {0, 0, 853, 121}, 1},
    };
    for (const Case& c : cases) {
        // The environment keeps its value from row to row, so the row without one has to remove it
        // explicitly.
        if (c.misauthored)
            ASSERT_EQ(EnvSet("MISAUTHORED", c.misauthored), 0);
        else
            ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
        LogCapture cap;
        ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, nullptr, &c.dst), PE_SUCCESS);
        EXPECT_EQ(Window(kMain).settings.deinterlacer_enable, c.deinterlacer)
            << (c.misauthored ? c.misauthored : "-");
        // The message and the setting must agree: it is logged when the deinterlacer is turned off
        // and absent otherwise.
        EXPECT_EQ(cap.contains("turn off deinterlacer for JTD800"), c.deinterlacer == 0);
    }
}

TEST_F(WindowsTest, TraceFollowsTheScalingSwitch) {
    const _tagPE_ICONFIGURE_RECT dst{0, 0, 640, 360};
    {
        // The first capture ends with its block, before the switch is turned on, so the two runs
        // are judged separately.
        LogCapture cap;
        ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, nullptr, &dst), PE_SUCCESS);
        EXPECT_FALSE(cap.contains("new window position")) << cap.text();
    }
    g_peDebugScaling = 1;
    LogCapture cap;
    ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, nullptr, &dst), PE_SUCCESS);
    EXPECT_TRUE(cap.contains("Calling peiConfigScaleWindow for Primary window")) << cap.text();
    // The request has no source and nothing is cut, so the clip equals the whole window.
    EXPECT_TRUE(cap.contains("new window position=(0,0,640,360), clip_rect=(0,0,640,360)"));
    EXPECT_TRUE(cap.contains("fit window position=(0,0,640,360)"));
}

TEST_F(WindowsTest, ScalingFactorsResizeAtTheCurrentPlace) {
    const _tagPE_ICONFIGURE_RECT dst{100, 50, 1920, 1080};
    ASSERT_EQ(PEiConfigureScaleSourceWindowToDestination(pe_, kMain, nullptr, &dst), PE_SUCCESS);
    // The factors apply to the decoded picture: 0.5 * 1920 = 960 and 0.5 * 1080 = 540. The corner
    // at (100, 50) is taken from the stored position.
    ASSERT_EQ(PEiConfigureSetScalingFactors(pe_, kMain, 0.5f, 0.5f), PE_SUCCESS);
    EXPECT_EQ(StoredPosition(kMain), (_tagPE_ICONFIGURE_RECT{100, 50, 960, 540}));
    EXPECT_EQ(Window(kMain).settings.position, (bdvd_rect{100, 50, 960, 540}));

    float h = 0, v = 0;
    ASSERT_EQ(PEiConfigureGetScalingFactors(pe_, kMain, &h, &v), PE_SUCCESS);
    EXPECT_FLOAT_EQ(h, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);

    // Factors whose size no window can have are refused before anything changes.
    for (const auto& [hor, vert] : {std::pair{1.2e6f, 1.0f}, std::pair{1.0f, 1e7f},
                                    std::pair{std::numeric_limits<float>::infinity(), 0.5f}}) {
        const u32 setsBefore = Window(kMain).sets;
        LogCapture cap;
        EXPECT_EQ(PEiConfigureSetScalingFactors(pe_, kMain, hor, vert), PE_INVALID_PARAM)
            << hor << "x" << vert;
        EXPECT_TRUE(cap.contains("PEiConfigureSetScalingFactors -- scaling (hor=")) << cap.text();
        EXPECT_EQ(Window(kMain).sets, setsBefore);
        EXPECT_EQ(Window(kMain).settings.position, (bdvd_rect{100, 50, 960, 540}));
        EXPECT_EQ(StoredPosition(kMain), (_tagPE_ICONFIGURE_RECT{100, 50, 960, 540}));
    }

    // Nothing changes when the input size is unknown.
    strm_->PrimarySrcWidth = 0;
    EXPECT_EQ(PEiConfigureSetScalingFactors(pe_, kMain, 2.0f, 2.0f), PE_FAILURE);
    EXPECT_EQ(StoredPosition(kMain), (_tagPE_ICONFIGURE_RECT{100, 50, 960, 540}));
    EXPECT_EQ(PEiConfigureGetScalingFactors(pe_, kMain, &h, &v), PE_FAILURE);
}

}  // namespace
