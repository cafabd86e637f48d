// The queries: what display 0 and the HDMI transmitter really put out, the
// aspect ratio in force, and the capabilities the BD-ROM modules ask for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "video_fixture.h"

namespace {

// ---- output format and HDMI video settings ------------------------------------

using VideoOutputQueryTest = VideoConfigTest;

// Writes a format to display 0 and asks the engine for it. The handle says HDMI Auto throughout,
// so an answer taken from the request instead of the display would fail each row.
TEST_F(VideoOutputQueryTest, TheOutputFormatIsWhatDisplayZeroShows) {
    struct Row {
        bdvd_video_format_e shown;
        _tagPE_ICONFIGURE_VIDEO_FORMAT reported;
    };
    // The last row shows that a frame-packed format is reported as its plain counterpart; this
    // query has no field for 3D.
    const Row rows[] = {
        {bdvd_video_format_480i, PE_ICONFIGURE_VIDEO_FORMAT_NTSC},
        {bdvd_video_format_720p50, PE_ICONFIGURE_VIDEO_FORMAT_720P_50},
        {bdvd_video_format_1080p24_3d, PE_ICONFIGURE_VIDEO_FORMAT_1080P_24},
    };
    // HDMI Auto is what was asked for; the query resolves it.
    h_->videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO;
    Pe()->hIConfigure = nullptr;  // the query needs the platform only
    for (const Row& r : rows) {
        bdvd_display_settings d = Display0();
        d.format = r.shown;
        SetDisplay0(d);
        // 99 is none of the expected results, so an output the call left unwritten would show.
        _tagPE_ICONFIGURE_VIDEO_FORMAT out = 99;
        EXPECT_EQ(PEiConfigureGetVideoOutput(pe_, &out), PE_SUCCESS);
        EXPECT_EQ(out, r.reported) << r.shown;
    }
    Pe()->hIConfigure = h_;
    _tagPE_ICONFIGURE_VIDEO_FORMAT out = 0;
    EXPECT_EQ(PEiConfigureGetVideoOutput(nullptr, &out), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureGetVideoOutput(pe_, nullptr), PE_NULL_POINTER);
}

TEST_F(VideoOutputQueryTest, AnUnreadableDisplayFailsTheOutputFormatQuery) {
    bdvd_display* primary = WexaDisplay;
    // Without the display pointer the read fails. It is put back before the checks that follow, so
    // the rest of the test and TearDown find the display again.
    WexaDisplay = nullptr;
    LogCapture log;
    _tagPE_ICONFIGURE_VIDEO_FORMAT out = 99;
    EXPECT_EQ(PEiConfigureGetVideoOutput(pe_, &out), PE_FAILURE);
    WexaDisplay = primary;
    // On failure the caller's variable keeps its old value.
    EXPECT_EQ(out, 99u);
    EXPECT_TRUE(log.contains("PEiConfigureGetVideoOutput -- bdvd_video_get_format_settings failed"));
}

// One row sets up the display (format, stereo flag) and the transmitter (colorimetry, depth,
// repetition), then gives the record that the query must build from both.
struct HdmiRow {
    bdvd_video_format_e format;
    u8 stereo3d;
    u32 colorimetry;  // bdvd_video_colorimetry_e, also values outside it
    u32 depth;  // the stand-in takes only the platform's values
    u32 repetition;
    // In the order active, isDVI, format, colour space, colorimetry, colour depth, pixel
    // repetition, 3D.
    _tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS expected;  // with active 1 and isDVI 0
};

const HdmiRow kHdmiRows[] = {
    {bdvd_video_format_1080i, 0, bdvd_video_colorimetry_itu_r_bt_709, 2, 0,
     {1, 0, PE_ICONFIGURE_VIDEO_FORMAT_1080I, 1, PE_ICONFIGURE_COLORIMETRY_BT709, 2, 0, 0}},
    {bdvd_video_format_480p, 0, bdvd_video_colorimetry_smpte_170m, 0, 1,
     {1, 0, PE_ICONFIGURE_VIDEO_FORMAT_480P, 1, PE_ICONFIGURE_COLORIMETRY_SMPTE_170M, 0, 1, 0}},
    {bdvd_video_format_576p, 0, bdvd_video_colorimetry_xvycc_601, 1, 2,
     {1, 0, PE_ICONFIGURE_VIDEO_FORMAT_576P_25, 2, PE_ICONFIGURE_COLORIMETRY_XVYCC_601, 1, 2, 0}},
    {bdvd_video_format_720p, 0, bdvd_video_colorimetry_xvycc_709, 0, 0,
     {1, 0, PE_ICONFIGURE_VIDEO_FORMAT_720P, 2, PE_ICONFIGURE_COLORIMETRY_XVYCC_709, 0, 0, 0}},
    {bdvd_video_format_1080p24, 0, bdvd_video_colorimetry_hdmi_rgb, 0, 0,
     {1, 0, PE_ICONFIGURE_VIDEO_FORMAT_1080P_24, 0, PE_ICONFIGURE_COLORIMETRY_RGB, 0, 0, 0}},
    {bdvd_video_format_1080p50, 0, bdvd_video_colorimetry_dvi_full_range_rgb, 0, 0,
     {1, 0, PE_ICONFIGURE_VIDEO_FORMAT_1080P_50, 0, PE_ICONFIGURE_COLORIMETRY_FULL_RANGE_RGB, 0, 0, 0}},
    // A colorimetry the tables do not know comes out as "other".
    {bdvd_video_format_1080p60, 0, bdvd_video_colorimetry_auto, 0, 0,
     {1, 0, PE_ICONFIGURE_VIDEO_FORMAT_1080P, 3, PE_ICONFIGURE_COLORIMETRY_UNRECOGNISED, 0, 0, 0}},
    // Stereoscopic: the frame-packed formats, and 1080p60 carried frame-packed.
    {bdvd_video_format_1080p60, 1, bdvd_video_colorimetry_itu_r_bt_709, 0, 0,
     {1, 0, PE_ICONFIGURE_VIDEO_FORMAT_1080P, 1, PE_ICONFIGURE_COLORIMETRY_BT709, 0, 0, 1}},
    {bdvd_video_format_1080p24_3d, 0, bdvd_video_colorimetry_itu_r_bt_709, 0, 0,
     {1, 0, PE_ICONFIGURE_VIDEO_FORMAT_1080P_24, 1, PE_ICONFIGURE_COLORIMETRY_BT709, 0, 0, 1}},
    {bdvd_video_format_720p60_3d, 0, bdvd_video_colorimetry_itu_r_bt_709, 0, 0,
     {1, 0, PE_ICONFIGURE_VIDEO_FORMAT_720P, 1, PE_ICONFIGURE_COLORIMETRY_BT709, 0, 0, 1}},
    {bdvd_video_format_720p50_3d, 0, bdvd_video_colorimetry_itu_r_bt_709, 0, 0,
     {1, 0, PE_ICONFIGURE_VIDEO_FORMAT_720P_50, 1, PE_ICONFIGURE_COLORIMETRY_BT709, 0, 0, 1}},
};

class HdmiVideoSettingsTest : public VideoConfigTest, public ::testing::WithParamInterface<HdmiRow> {};

TEST_P(HdmiVideoSettingsTest, ReportsDisplayZeroAndTheTransmitter) {
    const HdmiRow& r = GetParam();
    bdvd_display_settings d = Display0();
    d.format = r.format;
    d.stereo_3d = r.stereo3d;
    // The output has to be attached to the display; without it the query reports an inactive
    // record, whatever the transmitter holds.
    d.hdmi = h_->hdmiOutput;
    SetDisplay0(d);
    bdvd_output_hdmi_settings s{};
    // The current settings are read first, so that writing back the three fields of the row
    // disturbs nothing else in the transmitter.
    ASSERT_EQ(bdvd_output_hdmi_get(h_->hdmiOutput, &s), bdvd_ok);
    // The row keeps plain numbers, so the casts bring them back to the platform's types.
    s.colorimetry = static_cast<bdvd_video_colorimetry_e>(r.colorimetry);
    s.color_depth = static_cast<bdvd_video_color_depth_e>(r.depth);
    s.pixel_repetition = static_cast<bdvd_pixel_repetition_e>(r.repetition);
    ASSERT_EQ(bdvd_output_hdmi_set(h_->hdmiOutput, &s), bdvd_ok);

    LogCapture log;
    _tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS out{};
    ASSERT_EQ(PEiConfigureGetHDMIVideoSettings(pe_, &out), PE_SUCCESS);
    const _tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS& e = r.expected;
    EXPECT_EQ(out.active, e.active);
    EXPECT_EQ(out.isDVI, e.isDVI);
    EXPECT_EQ(out.format, e.format);
    EXPECT_EQ(out.colorSpace, e.colorSpace);
    EXPECT_EQ(out.colorimetry, e.colorimetry);
    EXPECT_EQ(out.colorDepth, e.colorDepth);
    EXPECT_EQ(out.pixelRepetition, e.pixelRepetition);
    EXPECT_EQ(out.threeD, e.threeD);
    // Holds for the row with the unlisted colorimetry too: it is reported as "other" without an
    // "unknown" in the log.
    EXPECT_FALSE(log.contains("unknown"));
}

INSTANTIATE_TEST_SUITE_P(Outputs, HdmiVideoSettingsTest, ::testing::ValuesIn(kHdmiRows));

TEST_F(VideoOutputQueryTest, HdmiSettingsOfADviSinkAndOfADisplayWithoutHdmi) {
    bdvd_display_settings d = Display0();
    d.hdmi = h_->hdmiOutput;
    SetDisplay0(d);
    // Whether the sink is DVI comes from the TV information in the handle, not from the
    // transmitter's settings.
    h_->hdmiTxInfo.isDVI = 1;
    _tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS out{};
    ASSERT_EQ(PEiConfigureGetHDMIVideoSettings(pe_, &out), PE_SUCCESS);
    EXPECT_EQ(out.active, 1u);
    EXPECT_EQ(out.isDVI, 1u);

    d.hdmi = nullptr;
    SetDisplay0(d);
    // Spoiled on purpose: the 0 expected below proves that the record is cleared when display 0
    // has no HDMI output. isDVI also comes back 0, although the handle still says 1.
    out.format = 99;
    ASSERT_EQ(PEiConfigureGetHDMIVideoSettings(pe_, &out), PE_SUCCESS);
    EXPECT_EQ(out.active, 0u);
    EXPECT_EQ(out.isDVI, 0u);
    EXPECT_EQ(out.format, 0u);
}

TEST_F(VideoOutputQueryTest, HdmiSettingsRefuseMissingHandlesAndRecord) {
    LogCapture log;
    _tagPE_ICONFIGURE_HDMI_VIDEO_SETTINGS out{};
    // This query answers PE_INVALID_PARAM for a null handle and for a null record alike, where the
    // output-format query has a separate code for each.
    EXPECT_EQ(PEiConfigureGetHDMIVideoSettings(nullptr, &out), PE_INVALID_PARAM);
    EXPECT_EQ(PEiConfigureGetHDMIVideoSettings(pe_, nullptr), PE_INVALID_PARAM);
    // Unlike the output-format query, this one needs the configuration handle as well, so a valid
    // engine object alone is not enough.
    Pe()->hIConfigure = nullptr;
    EXPECT_EQ(PEiConfigureGetHDMIVideoSettings(pe_, &out), PE_INVALID_STATE);
    Pe()->hIConfigure = h_;
    EXPECT_TRUE(log.contains("PEiConfigureGetHDMIVideoSettings: invalid parameter(s) - handle="));

    bdvd_display* primary = WexaDisplay;
    // A display that cannot be read is a failure of the platform call, with a code of its own and
    // a line in the log.
    WexaDisplay = nullptr;
    EXPECT_EQ(PEiConfigureGetHDMIVideoSettings(pe_, &out), PE_FAILURE);
    WexaDisplay = primary;
    EXPECT_TRUE(log.contains("PEiConfigureGetHDMIVideoSettings: bdvd_display_get() failed!"));
}

// ---- aspect ratio in force --------------------------------------------------------

struct AspectRow {
    // Requested and reported values are the numbers of the aspect-ratio settings, where 3 is 16:9
    // and 4 is windowbox.
    _tagPE_ICONFIGURE_ASPECT_RATIO requested;
    bdvd_video_format_e shown;
    // Goes into the global switch that lets 4:3 settings stand on HD formats.
    bool allow4x3ForHd;
    bool bdrom;
    _tagPE_ICONFIGURE_ASPECT_RATIO reported;
};

class AspectQueryTest : public VideoConfigTest, public ::testing::WithParamInterface<AspectRow> {};

// The ratio is worked out anew at each query from the request, the format on display 0, the HD
// switch and the stream type.
TEST_P(AspectQueryTest, FollowsTheRequestAndTheOutputFormat) {
    const AspectRow& r = GetParam();
    bdvd_display_settings d = Display0();
    d.format = r.shown;
    SetDisplay0(d);
    h_->requestedAspectRatio = r.requested;
    h_->aspectRatio = PE_ICONFIGURE_ASPECT_RATIO_16X9;  // the applied value plays no part
    g_peAllow4x3ForHd = r.allow4x3ForHd;
    // Stream type 4 stands for a BD-ROM title and 5 for something else. StreamCtrl() attaches a
    // stream-control handle to the engine object on first use, so the query finds one.
    StreamCtrl().StreamType.store(r.bdrom ? 4 : 5);
    _tagPE_ICONFIGURE_ASPECT_RATIO out = 99;
    EXPECT_EQ(PEiConfigureGetAspectRatio(pe_, &out), PE_SUCCESS);
    EXPECT_EQ(out, r.reported);
}

// Request 0 on 1080i shows the choices side by side: 4 with the switch off, 0 with it on, and 1
// with it on for a BD-ROM title. On 480i the switch is off and the BD-ROM title still gets 1,
// because the windowbox rule is for HD formats.
INSTANTIATE_TEST_SUITE_P(
    Table, AspectQueryTest,
    ::testing::Values(
        // 4:3 settings on HD formats become windowbox unless allowed.
        AspectRow{0, bdvd_video_format_1080i, false, false, 4}, AspectRow{1, bdvd_video_format_720p, false, true, 4},
        AspectRow{2, bdvd_video_format_1080p24, false, false, 4},
        AspectRow{0, bdvd_video_format_1080i, true, false, 0},
        // BD-ROM titles letterbox where others pan and scan.
        AspectRow{0, bdvd_video_format_1080i, true, true, 1}, AspectRow{0, bdvd_video_format_480i, false, true, 1},
        AspectRow{0, bdvd_video_format_576p, false, false, 0},
        AspectRow{1, bdvd_video_format_480p, false, true, 1}, AspectRow{2, bdvd_video_format_480i, false, true, 2},
        // 16:9, windowbox and values the selection cannot use pass unchanged.
        AspectRow{3, bdvd_video_format_1080i, false, true, 3}, AspectRow{4, bdvd_video_format_480i, false, false, 4},
        AspectRow{7, bdvd_video_format_1080i, false, false, 7}));

TEST_F(VideoConfigTest, AspectQueryChecks) {
    _tagPE_ICONFIGURE_ASPECT_RATIO out = 0;
    EXPECT_EQ(PEiConfigureGetAspectRatio(nullptr, &out), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureGetAspectRatio(pe_, nullptr), PE_NULL_POINTER);
    Pe()->hIConfigure = nullptr;
    EXPECT_EQ(PEiConfigureGetAspectRatio(pe_, &out), PE_INVALID_STATE);
    Pe()->hIConfigure = h_;
    bdvd_display* primary = WexaDisplay;
    // A missing display gives PE_INVALID_STATE here, the same code as a missing configuration,
    // while the output-format query answers PE_FAILURE.
    WexaDisplay = nullptr;
    EXPECT_EQ(PEiConfigureGetAspectRatio(pe_, &out), PE_INVALID_STATE);
    WexaDisplay = primary;
}

// ---- capabilities -------------------------------------------------------------------

struct Display3DRow {
    // The first six fields are the inputs, spread over the decoder, the handle and a global
    // switch; the mask is the expected answer.
    bool stereoMemory;  // decoder memory mode 5 available
    // 1 makes the analog display primary, 0 the HDMI one.
    u32 primaryDisplay;
    u32 tv3D50;
    u32 tv3D60;
    bool use1080p60_3d;
    bool tvLists1080p;
    u32 mask;
};

class Display3DTest : public VideoConfigTest, public ::testing::WithParamInterface<Display3DRow> {};

// Sets all inputs before the single query and checks the mask twice, in the output and in the
// trace line.
TEST_P(Display3DTest, MaskFromDecoderMemoryAndTheHdmiSink) {
    const Display3DRow& r = GetParam();
    standin::decode::SetVideoMemModeSupport(5, r.stereoMemory, 0);
    h_->primaryDisplay = r.primaryDisplay;
    h_->hdmiTxInfo.tv3D50 = r.tv3D50;
    h_->hdmiTxInfo.tv3D60 = r.tv3D60;
    // Whether the TV lists 1080p matters together with the 1080p60 switch; one without the other
    // adds nothing to the mask.
    h_->hdmiTxInfo.supportedFormats[PE_ICONFIGURE_VIDEO_FORMAT_1080P] = r.tvLists1080p;
    g_peUse1080p60_3d = r.use1080p60_3d;
    LogCapture log;
    u32 mask = 99;
    EXPECT_EQ(PEiConfigureGetDisplay3DCapability(pe_, &mask), PE_SUCCESS);
    EXPECT_EQ(mask, r.mask);
    char line[80];
    // Must match the trace letter for letter, spelling included, with the mask as eight hex
    // digits.
    std::snprintf(line, sizeof line, "3D Capabilitiy mask is 0x%08x", r.mask);
    EXPECT_TRUE(log.contains(line));
}

// Decoder memory alone gives 0x9. On HDMI, 3D at 60 Hz adds 0x2, which makes 0xB; 3D at 50 Hz
// gives 0xF even without the memory. With the memory, the 1080p60 switch and a TV that lists 1080p
// also lead to 0xF, whether or not the TV reports 3D at 60 Hz.
INSTANTIATE_TEST_SUITE_P(Table, Display3DTest,
                         ::testing::Values(
                             // Analog primary: the TV is not looked at.
                             Display3DRow{true, 1, 1, 1, true, true, 0x9}, Display3DRow{false, 1, 1, 1, true, true, 0},
                             // HDMI primary.
                             Display3DRow{true, 0, 1, 0, false, false, 0xF}, Display3DRow{false, 0, 1, 0, false, false, 0xF},
                             Display3DRow{true, 0, 0, 1, false, true, 0xB}, Display3DRow{true, 0, 0, 1, true, true, 0xF},
                             Display3DRow{true, 0, 0, 1, true, false, 0xB}, Display3DRow{true, 0, 0, 0, true, true, 0xF},
                             Display3DRow{true, 0, 0, 0, true, false, 0x9}, Display3DRow{true, 0, 0, 0, false, true, 0x9},
                             Display3DRow{false, 0, 0, 0, false, false, 0}));

// The first two answers are constants. The player's 3D answer follows decoder memory mode 5 and,
// unlike the display's, is checked without any TV data.
TEST_F(VideoConfigTest, FixedAndPlayerCapabilities) {
    u32 value = 0;
    EXPECT_EQ(PEiConfigureGetVideoCapability(pe_, &value), PE_SUCCESS);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(PEiConfigureGetTextSTCapability(pe_, &value), PE_SUCCESS);
    EXPECT_EQ(value, 3u);
    standin::decode::SetVideoMemModeSupport(5, true, 0);
    EXPECT_EQ(PEiConfigureGetPlayer3DCapability(pe_, &value), PE_SUCCESS);
    // 31 is 0x1F, the five lowest bits set; without the memory mode the answer drops to 0, with
    // nothing in between.
    EXPECT_EQ(value, 31u);
    standin::decode::SetVideoMemModeSupport(5, false, 0);
    EXPECT_EQ(PEiConfigureGetPlayer3DCapability(pe_, &value), PE_SUCCESS);
    EXPECT_EQ(value, 0u);

    using Query = u32 (*)(void*, u32*);
    // The four queries share one signature, so a single loop checks their refusals. Naming the
    // pointer type in each entry gives the list one element type.
    for (Query q : {Query{PEiConfigureGetVideoCapability}, Query{PEiConfigureGetTextSTCapability},
                    Query{PEiConfigureGetPlayer3DCapability}, Query{PEiConfigureGetDisplay3DCapability}}) {
        // A null handle and a null output have different codes here, and the two are tested one at
        // a time, so the order of the checks inside a query stays open.
        EXPECT_EQ(q(nullptr, &value), PE_INVALID_HANDLE);
        EXPECT_EQ(q(pe_, nullptr), PE_NULL_POINTER);
    }
    Pe()->hIConfigure = nullptr;
    EXPECT_EQ(PEiConfigureGetVideoCapability(pe_, &value), PE_SUCCESS);  // needs no configuration
    // The display mask depends on the primary display and the TV data, both kept in the
    // configuration handle, so it cannot be answered without one.
    EXPECT_EQ(PEiConfigureGetDisplay3DCapability(pe_, &value), PE_INVALID_STATE);
    // Put back because TearDown and the fixture's helpers work with a complete engine object.
    Pe()->hIConfigure = h_;
}

}  // namespace
