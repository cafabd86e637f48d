// The geometry queries of BD-ROM video positioning, the feasibility check,
// the animated scaling effect and the small display and decoder queries.
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "windows_fixture.h"

namespace {

// The lookup has three steps, tried in order: the position stored in the configuration, the
// rectangle of the decode window, then the full output. SetUp stores no position and the window
// starts as zeros, so the first call gets the 1920x1080 output. Each later step supplies one more
// source and expects it to win over those below it.
TEST_F(WindowsTest, VideoAreaFallsBackFromStoredToWindowToOutput) {
    _tagPE_ICONFIGURE_RECT area{};
    ASSERT_EQ(PEiConfigureGetVideoArea(pe_, kMain, &area), PE_SUCCESS);
    EXPECT_EQ(area, (_tagPE_ICONFIGURE_RECT{0, 0, 1920, 1080})) << "a window of zeros is the whole output";

    // The settings are read, changed and written back, so only the position differs from what the
    // window already had.
    bdvd_decode_window_settings s{};
    ASSERT_EQ(bdvd_decode_window_get(WexaDecodeWindow, &s), bdvd_ok);
    s.position = {10, 20, 300, 200};
    ASSERT_EQ(bdvd_decode_window_set(WexaDecodeWindow, &s), bdvd_ok);
    ASSERT_EQ(PEiConfigureGetVideoArea(pe_, kMain, &area), PE_SUCCESS);
    EXPECT_EQ(area, (_tagPE_ICONFIGURE_RECT{10, 20, 300, 200}));

    // The window still holds {10, 20, 300, 200} here, so this answer can come only from the stored
    // rectangle. The negative x comes back unclipped.
    config_->mainWindowPosition = {-50, 40, 800, 450};
    ASSERT_EQ(PEiConfigureGetVideoArea(pe_, kMain, &area), PE_SUCCESS);
    EXPECT_EQ(area, (_tagPE_ICONFIGURE_RECT{-50, 40, 800, 450})) << "what was asked for, not what is shown";

    i32 x = 0, y = 0;
    u32 w = 0, h = 0;
    ASSERT_EQ(PEiConfigureGetVideoPosition(pe_, kMain, &x, &y), PE_SUCCESS);
    ASSERT_EQ(PEiConfigureGetVideoSize(pe_, kMain, &w, &h), PE_SUCCESS);
    EXPECT_EQ(x, -50);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 450u);

    EXPECT_EQ(PEiConfigureGetVideoArea(nullptr, kMain, &area), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureGetVideoArea(pe_, kMain, nullptr), PE_NULL_POINTER);
    // One null output pointer out of two is enough for the refusal; the other one being valid does
    // not help.
    EXPECT_EQ(PEiConfigureGetVideoPosition(pe_, kMain, &x, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureGetVideoSize(pe_, kMain, nullptr, &h), PE_NULL_POINTER);
}

// Here the stored rectangle is cut to the 1920x1080 output edge by edge. {-100, -50, 800, 450}
// ends at x 700 and y 400, so it shows as {0, 0, 700, 400}. {1800, 1000, 400, 400} keeps its
// corner and is left with 1920 - 1800 = 120 by 1080 - 1000 = 80. A window wholly to the right, at
// x 2000, is still a success: x stops at 1920, the width is 0 and the height keeps its 100.
TEST_F(WindowsTest, AreaOnScreenIsClippedToTheOutput) {
    struct Case {
        _tagPE_ICONFIGURE_RECT stored;
        _tagPE_ICONFIGURE_RECT onScreen;
    };
    const Case cases[] = {
        {{-100, -50, 800, 450}, {0, 0, 700, 400}},
        {{1800, 1000, 400, 400}, {1800, 1000, 120, 80}},
        {{2000, 0, 100, 100}, {1920, 0, 0, 100}},
        {{100, 100, 640, 360}, {100, 100, 640, 360}},
    };
    for (const Case& c : cases) {
        config_->mainWindowPosition = c.stored;
        _tagPE_ICONFIGURE_RECT r{};
        ASSERT_EQ(PEiConfigureGetVideoAreaOnScreen(pe_, kMain, &r), PE_SUCCESS);
        EXPECT_EQ(r, c.onScreen) << c.stored;
    }
}

// With no stored clip the answer is the whole source picture, at the secondary size of 720x480
// that SetUp puts in the stream-control block. A stored clip is returned as it is.
TEST_F(WindowsTest, ClipRegionIsStoredClipOrWholePicture) {
    _tagPE_ICONFIGURE_RECT clip{};
    ASSERT_EQ(PEiConfigureGetClipRegion(pe_, kPip, &clip), PE_SUCCESS);
    EXPECT_EQ(clip, (_tagPE_ICONFIGURE_RECT{0, 0, 720, 480}));
    config_->pipWindowClip = {10, 20, 360, 240};
    ASSERT_EQ(PEiConfigureGetClipRegion(pe_, kPip, &clip), PE_SUCCESS);
    EXPECT_EQ(clip, (_tagPE_ICONFIGURE_RECT{10, 20, 360, 240}));

    // The stored clip has to be unset again, or it would answer before the source size is looked
    // at. A width of 0 alone, with the height still 480, makes the picture size unknown and the
    // query fail.
    config_->pipWindowClip = kUnsetRect;
    strm_->SecondarySrcWidth = 0;
    EXPECT_EQ(PEiConfigureGetClipRegion(pe_, kPip, &clip), PE_FAILURE);
}

// The accepted range is 720 to 1920 wide and 480 to 1080 high, both ends included. The table steps
// one pixel over each limit in turn: 719, 479, 1921 and 1081.
TEST_F(WindowsTest, InputSizeTrustsStreamControlOnlyWithinBounds) {
    struct Case {
        u32 w, h;
        u32 result;
    };
    // Outside the bounds the decoder is asked; it has decoded nothing, so the
    // size stays unknown.
    const Case cases[] = {
        {720, 480, PE_SUCCESS}, {1920, 1080, PE_SUCCESS}, {1280, 720, PE_SUCCESS},  {719, 480, PE_FAILURE},
        {720, 479, PE_FAILURE}, {1921, 1080, PE_FAILURE}, {1920, 1081, PE_FAILURE}, {0, 0, PE_FAILURE},
    };
    for (const Case& c : cases) {
        strm_->PrimarySrcWidth = c.w;
        strm_->PrimarySrcHeight = c.h;
        // Starting at 1 shows that a failed query writes 0 to both outputs instead of leaving them
        // alone.
        u32 w = 1, h = 1;
        LogCapture cap;
        EXPECT_EQ(PEiConfigureGetInputVideoSize(pe_, kMain, &w, &h), c.result) << c.w << "x" << c.h;
        if (c.result == PE_SUCCESS) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        } else {
            EXPECT_EQ(w, 0u);
            EXPECT_EQ(h, 0u);
            EXPECT_TRUE(cap.contains("peiConfigGetInputVideoSize -- could not determine input video size"));
        }
    }
    // Without stream control and without a decoder there is nothing to ask.
    peh_->hIStreamCtrl = nullptr;
    // The decoder is only taken out of the global, not closed. It must go back before the test
    // ends, because TearDown closes whatever WexaDecode holds and would otherwise leave this one
    // open.
    bdvd_decode* d = WexaDecode.exchange(nullptr);
    u32 w = 1, h = 1;
    EXPECT_EQ(PEiConfigureGetInputVideoSize(pe_, kMain, &w, &h), PE_FAILURE);
    WexaDecode = d;
    peh_->hIStreamCtrl = strm_;
}

// Each pass changes the format of the live display and asks again, so an answer remembered from
// the previous format would fail.
TEST_F(WindowsTest, OutputSettingsFollowTheDisplayFormat) {
    struct Case {
        bdvd_video_format_e format;
        u32 w, h;
    };
    for (const Case& c : {Case{bdvd_video_format_1080i, 1920, 1080}, Case{bdvd_video_format_720p, 1280, 720},
                          Case{bdvd_video_format_576i, 720, 576}}) {
        SetOutputFormat(c.format);
        _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS out{};
        ASSERT_EQ(PEiConfigureGetVideoOutputSettings(pe_, &out), PE_SUCCESS);
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
    }
}

// A failure result here means "not as asked", and the two rectangles then come back corrected to
// something that fits. On success they come back unchanged, so the after columns repeat the input.
struct CanScaleCase {
    const char* name;
    _tagPE_ICONFIGURE_RECT src, dst;
    u32 result;
    _tagPE_ICONFIGURE_RECT srcAfter, dstAfter;
};
// GoogleTest finds this by argument type and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const CanScaleCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const CanScaleCase kCanScale[] = {
    {"Possible", {0, 0, 1920, 1080}, {0, 0, 960, 540}, PE_SUCCESS, {0, 0, 1920, 1080}, {0, 0, 960, 540}},
    {"TwiceZoomIsTheLimit", {480, 270, 960, 540}, {0, 0, 1920, 1080}, PE_SUCCESS,
     {480, 270, 960, 540}, {0, 0, 1920, 1080}},
    {"TinyDestinationRaisedTo16", {0, 0, 1920, 1080}, {10, 10, 10, 10}, PE_FAILURE,
     {0, 0, 1920, 1080}, {10, 10, 16, 16}},
    {"SourceBelowHalfRaised", {100, 100, 100, 100}, {0, 0, 960, 540}, PE_FAILURE,
     {100, 100, 960, 540}, {0, 0, 960, 540}},
    {"RaisedSourcePastEdgeMovesToZero", {1500, 800, 100, 100}, {0, 0, 960, 540}, PE_FAILURE,
     {0, 0, 960, 540}, {0, 0, 960, 540}},
    {"DestinationPastEdge", {0, 0, 1920, 1080}, {1000, 600, 1000, 600}, PE_FAILURE,
     {0, 0, 1920, 1080}, {0, 0, 1000, 600}},
    {"OversizedDestination", {0, 0, 1920, 1080}, {0, 0, 4000, 2000}, PE_FAILURE,
     {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
    {"NegativePositionDoesNotWrapIntoRange", {-1, 0, 1920, 1080}, {0, 0, 960, 540}, PE_FAILURE,
     {0, 0, 1920, 1080}, {0, 0, 960, 540}},
};
// clang-format on

class CanScaleTable : public WindowsTest, public ::testing::WithParamInterface<CanScaleCase> {};

// A 960 wide source may fill 1920, a zoom of two. For a 960x540 target a 100x100 source is too
// small and is raised to the target's own 960x540, not to the half that would just do. At {1500,
// 800} the raised source would end at 2460 and 1340, so its position drops to 0, 0. An x of -1
// must be refused as negative: in unsigned arithmetic -1 + 1920 gives 1919 and would pass for
// inside the picture.
TEST_P(CanScaleTable, AnswersAndCorrects) {
    const CanScaleCase& c = GetParam();
    // The call corrects its arguments in place, so it gets copies and the shared table stays as
    // written.
    _tagPE_ICONFIGURE_RECT src = c.src, dst = c.dst;
    EXPECT_EQ(PEiConfigureCanScaleSourceWindowToDestination(pe_, kMain, &src, &dst), c.result);
    EXPECT_EQ(src, c.srcAfter);
    EXPECT_EQ(dst, c.dstAfter);
    EXPECT_EQ(Window(kMain).sets, 0u) << "a question changes no window";
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Windows, CanScaleTable, ::testing::ValuesIn(kCanScale),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowsTest, CanScaleChecks) {
    _tagPE_ICONFIGURE_RECT r{0, 0, 100, 100};
    EXPECT_EQ(PEiConfigureCanScaleSourceWindowToDestination(nullptr, kMain, &r, &r), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureCanScaleSourceWindowToDestination(pe_, kMain, nullptr, &r), PE_NULL_POINTER);
    EXPECT_EQ(PEiConfigureCanScaleSourceWindowToDestination(pe_, kMain, &r, nullptr), PE_NULL_POINTER);
}

// An effect runs from the stored position and clip to the new ones, in the given number of steps,
// here 12. Both ends are passed as value and reference pairs, not as pixels alone, and the end
// state is stored as the new position and clip.
TEST_F(WindowsTest, ScalingEffectHandsFractionsToThePlatform) {
    config_->mainWindowPosition = {100, 50, 960, 540};
    config_->mainWindowClip = {0, 0, 1920, 1080};
    const _tagPE_ICONFIGURE_RECT clip{480, 270, 960, 540};
    ASSERT_EQ(PEiConfigureSetScalingEffect(pe_, kMain, 200, 100, 1, 2, &clip, 12), PE_SUCCESS);

    // Window returns a copy of the record, so it has to be taken after the call; one taken earlier
    // would still show no scaling.
    const auto w = Window(kMain);
    ASSERT_EQ(w.scalings, 1u);
    EXPECT_EQ(w.scaling_count, 12u);
    auto eq = [](const bdvd_fraction& f, u32 v, u32 r) { return f.value == v && f.reference == r; };
    // The start comes from the configuration set above: the clip as the source, measured against
    // 1920x1080, and the position as the target.
    const bdvd_window_scaling& s = w.scaling_start;
    EXPECT_TRUE(eq(s.source_x, 0, 1920) && eq(s.source_y, 0, 1080) && eq(s.source_width, 1920, 1920) &&
                eq(s.source_height, 1080, 1080));
    EXPECT_TRUE(eq(s.target_x, 100, 1920) && eq(s.target_y, 50, 1080) && eq(s.target_width, 960, 1920) &&
                eq(s.target_height, 540, 1080));
    const bdvd_window_scaling& e = w.scaling_end;
    EXPECT_TRUE(eq(e.source_x, 480, 1920) && eq(e.source_y, 270, 1080) && eq(e.source_width, 960, 1920) &&
                eq(e.source_height, 540, 1080));
    // The target size is handed over as the factor itself, 1 over 2, while the target position is
    // in pixels over the output size.
    EXPECT_TRUE(eq(e.target_x, 200, 1920) && eq(e.target_y, 100, 1080) && eq(e.target_width, 1, 2) &&
                eq(e.target_height, 1, 2));

    // The stored size is the factor worked out: 1920 * 1 / 2 = 960 and 1080 * 1 / 2 = 540. It is
    // not half of the 960x540 clip, which would be 480x270.
    EXPECT_EQ(StoredPosition(kMain), (_tagPE_ICONFIGURE_RECT{200, 100, 960, 540}));
    EXPECT_EQ(StoredClip(kMain), clip);
}

TEST_F(WindowsTest, ScalingEffectRefusals) {
    const _tagPE_ICONFIGURE_RECT clip{0, 0, 1920, 1080};
    struct Case {
        void* pe;
        u8 den;
        const _tagPE_ICONFIGURE_RECT* clip;
        u32 result;
        const char* log;
    };
    // One row more than the 1080 of the source is enough to be out of range.
    const _tagPE_ICONFIGURE_RECT outside{0, 0, 1920, 1081};
    const Case cases[] = {
        {nullptr, 2, &clip, PE_INVALID_HANDLE, "PEiConfigureSetScalingEffect: PE_INVALID_HANDLE!"},
        {pe_, 0, &clip, PE_INVALID_PARAM, "PEiConfigureSetScalingEffect: scalefactor_denom cannot be zero!"},
        {pe_, 2, nullptr, PE_NULL_POINTER, "PEiConfigureSetScalingEffect: PE_NULL_POINTER!"},
        {pe_, 2, &outside, PE_FAILURE, "clip rectangle (0, 0) 1920x1081 is out of range"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps the message of an earlier refusal from satisfying a
        // later check.
        LogCapture cap;
        EXPECT_EQ(PEiConfigureSetScalingEffect(c.pe, kMain, 0, 0, 1, c.den, c.clip, 4), c.result);
        EXPECT_TRUE(cap.contains(c.log)) << cap.text();
    }
    // Checked once after all cases: no refusal may start an effect or leave a partly stored
    // rectangle behind.
    EXPECT_EQ(Window(kMain).scalings, 0u);
    EXPECT_EQ(StoredPosition(kMain), kUnsetRect);
    EXPECT_EQ(StoredClip(kMain), kUnsetRect);
}

// A size of 0 means undefined and is still a success with the answer 0. From 255 up the answer
// stays at 255, so 400 gives 255; 255 itself keeps its value but is logged as well, since it may
// stand for more.
TEST_F(WindowsTest, DisplayMaxHorizontalSizeIsBounded) {
    struct Case {
        u16 edid;
        u32 answer;
        const char* log;  // null: none
    };
    const Case cases[] = {
        {0, 0, "Maximum horizontal size is undefined"},
        {1, 1, nullptr},
        {120, 120, nullptr},
        {254, 254, nullptr},
        {255, 255, "greater than or equal to 255cm"},
        {400, 255, "greater than or equal to 255cm"},
    };
    for (const Case& c : cases) {
        config_->hdmiTxInfo.maxHorizontalSizeCm = c.edid;
        // 999 is no expected answer, so a call that reports success without writing the size is
        // caught, also in the case that expects 0.
        u32 size = 999;
        LogCapture cap;
        ASSERT_EQ(PEiConfigureGetDisplayMaxHorizontalSize(pe_, &size), PE_SUCCESS);
        EXPECT_EQ(size, c.answer);
        // The common part of both messages must be absent for ordinary sizes, so this also checks
        // that 1, 120 and 254 log nothing.
        EXPECT_EQ(cap.contains("Maximum horizontal size"), c.log != nullptr);
        if (c.log) {
            EXPECT_TRUE(cap.contains(c.log));
        }
    }
    u32 size = 0;
    EXPECT_EQ(PEiConfigureGetDisplayMaxHorizontalSize(pe_, nullptr), PE_NULL_POINTER);
    // Without a configuration handle the engine itself is still valid, hence an invalid state and
    // not an invalid handle.
    peh_->hIConfigure = nullptr;
    EXPECT_EQ(PEiConfigureGetDisplayMaxHorizontalSize(pe_, &size), PE_INVALID_STATE);
    peh_->hIConfigure = config_;
}

TEST_F(WindowsTest, PipLumaKeyReachesTheDisplay) {
    LogCapture cap;
    // The mode acts as a switch: 7 turns the key on just as 1 would, and 0 turns it off.
    ASSERT_EQ(PEiConfigurePiPLumaKeyMode(pe_, 7), PE_SUCCESS);
    EXPECT_TRUE(standin::display::Display(bdvd_display_primary).pip_luma_key);
    ASSERT_EQ(PEiConfigurePiPLumaKeyMode(pe_, 0), PE_SUCCESS);
    EXPECT_FALSE(standin::display::Display(bdvd_display_primary).pip_luma_key);
    EXPECT_TRUE(cap.contains("PEiConfigurePiPLumaKeyMode @ ")) << cap.text();
    peh_->hIConfigure = nullptr;
    EXPECT_EQ(PEiConfigurePiPLumaKeyMode(pe_, 1), PE_INVALID_STATE);
    peh_->hIConfigure = config_;
}

// The start values 7 and 9 are ones the queries must overwrite, so a zero afterwards was really
// written.
TEST_F(WindowsTest, DecoderStatusQueries) {
    u32 pan = 7;
    ASSERT_EQ(PEiConfigureGetIsPanAndScan(pe_, kMain, &pan), PE_SUCCESS);
    EXPECT_EQ(pan, 0u);
    EXPECT_EQ(PEiConfigureGetIsPanAndScan(pe_, kPip, &pan), PE_FAILURE) << "no secondary decoder is open";

    tagZEBU_AUDIO_DECODE_STATUS status{9, 9, 9};
    ASSERT_EQ(PEiConfigureGetDecodeStatus(&status), PE_SUCCESS);
    EXPECT_EQ(status.channelMode, 0u) << "no audio: coding mode 0";
    EXPECT_EQ(status.value, 0u);
    EXPECT_EQ(status.multichannel, 0u);

    bdvd_decode* d = WexaDecode.exchange(nullptr);
    // The status is filled with 9 again because the call before left zeros; only then does the 0
    // below show that a failing query clears the value too.
    status = {9, 9, 9};
    EXPECT_EQ(PEiConfigureGetDecodeStatus(&status), PE_FAILURE);
    EXPECT_EQ(status.value, 0u);
    WexaDecode = d;
    EXPECT_EQ(PEiConfigureGetDecodeStatus(nullptr), PE_NULL_POINTER);
}

// Unsupported queries differ in what they do to their outputs: the positioning capability is set
// to 0, while the scaling factor calls leave the count at 7.
TEST_F(WindowsTest, Capabilities) {
    u32 supported = 0;
    float lo = -1, hi = -1;
    ASSERT_EQ(PEiConfigureGetSupportsArbitraryHorizontalScaling(pe_, kMain, &supported, &lo, &hi),
              PE_SUCCESS);
    EXPECT_EQ(supported, 1u);
    EXPECT_FLOAT_EQ(lo, 0.0f);
    EXPECT_FLOAT_EQ(hi, 32.0f);
    // Reset before each query, or the 1 from the previous one would pass the check.
    supported = 0;
    ASSERT_EQ(PEiConfigureGetSupportsArbitraryVerticalScaling(pe_, kPip, &supported, &lo, &hi), PE_SUCCESS);
    EXPECT_EQ(supported, 1u);
    supported = 0;
    ASSERT_EQ(PEiConfigureGetSupportsClipping(pe_, kMain, &supported), PE_SUCCESS);
    EXPECT_EQ(supported, 1u);
    u32 capability = 5;
    EXPECT_EQ(PEiConfigureGetPositioningCapability(pe_, &capability), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(capability, 0u);
    float factors[4] = {7, 7, 7, 7};
    u32 count = 7;
    EXPECT_EQ(PEiConfigureGetHorizontalScalingFactors(pe_, kMain, factors, &count), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(PEiConfigureGetVerticalScalingFactors(pe_, kMain, factors, &count), PE_NOT_IMPLEMENTED);
    EXPECT_EQ(count, 7u);
    // Both limits are required; a caller that wants only the flag is refused.
    EXPECT_EQ(PEiConfigureGetSupportsArbitraryHorizontalScaling(pe_, kMain, &supported, nullptr, &hi),
              PE_NULL_POINTER);
}

}  // namespace
