// Output-format selection: source format x TV capability x user setting ->
// display formats, output attachment, 3D byte and settle time; the HDMI Auto
// rank table; the HDMI signal settings (pixel repetition, colour depth,
// colorimetry); the aspect handling.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formats_fixture.h"
#include "recorders/log_capture.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/display/pe_iconfig_formats.h"
#include "pe/pe_iconfig/display/pe_iconfig_select.h"

namespace {

using formats_test::CapsOf;
using formats_test::ConfigTest;
using formats_test::SinkListing;

enum class Component { None, OnDisplay0, OnDisplay1 };

struct SelectCase {
    const char* name;
    // user settings
    u32 tvType = PE_ICONFIGURE_TV_TYPE_NTSC;
    u32 videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO;
    u32 filmMode = 0;
    bool componentDisabled = false;
    bool compositeDisabled = false;
    bool svideoDisabled = false;
    // source
    u32 source = PE_ICONFIGURE_VIDEO_FORMAT_1080I;
    bool source3D = false;
    // TV: no sink (analogue outputs primary) unless formats are listed
    std::optional<std::vector<u32>> sink = std::nullopt;
    u32 preferred = PE_ICONFIGURE_VIDEO_FORMAT_INVALID;
    bool tv3D60 = false, tv3D50 = false;
    // switches
    bool allowUnsupported = false, filmUsesNtsc = false, considerPreferred = false, use1080p60_3d = false;
    // expected
    bdvd_video_format_e display0;
    bdvd_video_format_e display1;
    Component component;
    u8 threeD = 0;
    u32 settleMs = 80;
    u32 usePreferred = 0;
    const char* logged = nullptr;
    const char* notLogged = nullptr;
};

void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

class Selection : public ConfigTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(Selection, ChoosesDisplaysAndOutputs) {
    const SelectCase& c = GetParam();
    tagICONFIGUREHANDLE& h = config();
    h.tvType = c.tvType;
    h.videoFormat = c.videoFormat;
    h.filmMode = c.filmMode;
    h.componentDisabled = c.componentDisabled;
    h.compositeDisabled = c.compositeDisabled;
    h.svideoDisabled = c.svideoDisabled;
    h.srcIs3D = c.source3D;
    h.usePreferredFormat = 7;  // every selection starts by clearing it
    if (c.sink) {
        _tagPE_ICONFIGURE_HDMI_TX_INFO tx = SinkListing({});
        for (u32 f : *c.sink) tx.supportedFormats[f] = 1;
        tx.preferredFormat = c.preferred;
        tx.tv3D60 = c.tv3D60;
        tx.tv3D50 = c.tv3D50;
        ConnectSink(tx);
    }
    g_peAllowUnsupportedResolution = c.allowUnsupported;
    g_peFilmUsesNtscOutputTimings = c.filmUsesNtsc;
    g_peConsiderTvPreferredFormat = c.considerPreferred;
    g_peUse1080p60_3d = c.use1080p60_3d;

    // Fields the selection does not own keep what the platform gave.
    bdvd_display_settings d0{}, d1{};
    d0.aspect_ratio = d1.aspect_ratio = 1;
    d0.content_mode = d1.content_mode = 2;
    d0.stereo_3d = 9;
    d0.composite = reinterpret_cast<bdvd_output_composite*>(&d0);  // must be cleared
    g_displaySettleTimeMs = 12345;

    LogCapture cap;
    ASSERT_EQ(peiConfigProcessOutput(pe(), &d0, &d1, c.source), PE_SUCCESS);

    EXPECT_EQ(d0.format, c.display0) << PeBdvdVideoFormatName(d0.format);
    EXPECT_EQ(d1.format, c.display1) << PeBdvdVideoFormatName(d1.format);
    EXPECT_EQ(d0.stereo_3d, c.threeD);
    EXPECT_EQ(g_displaySettleTimeMs.load(), c.settleMs);
    EXPECT_EQ(h.usePreferredFormat, c.usePreferred);

    const bool hdmiPrimary = c.sink.has_value();
    EXPECT_EQ(d0.hdmi, hdmiPrimary ? h.hdmiOutput : nullptr);
    EXPECT_EQ(d1.hdmi, nullptr);
    EXPECT_EQ(d0.component != nullptr, c.component == Component::OnDisplay0);
    EXPECT_EQ(d1.component != nullptr, c.component == Component::OnDisplay1);
    EXPECT_EQ(d0.composite, nullptr);
    EXPECT_EQ(d0.svideo, nullptr);
    EXPECT_EQ(d1.composite != nullptr, !c.compositeDisabled);
    EXPECT_EQ(d1.svideo != nullptr, !c.svideoDisabled);
    EXPECT_EQ(d0.aspect_ratio, 1u);
    EXPECT_EQ(d1.content_mode, 2u);

    if (c.logged) {
        EXPECT_TRUE(cap.contains(c.logged)) << cap.text();
    }
    if (c.notLogged) {
        EXPECT_FALSE(cap.contains(c.notLogged)) << cap.text();
    }
}

constexpr u32 kPal = PE_ICONFIGURE_TV_TYPE_PAL;
using F = std::vector<u32>;

INSTANTIATE_TEST_SUITE_P(
    Cases, Selection,
    ::testing::Values(
        // HDMI Auto picks by rank for the source's frame-rate class.
        SelectCase{.name = "auto_film_source_film_mode_off_prefers_1080p",
                   .source = 17,
                   .sink = F{9, 15, 17, 18},
                   .display0 = bdvd_video_format_1080p60,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay1},
        SelectCase{.name = "auto_film_source_film_mode_on_prefers_1080p24_by_value",
                   .filmMode = 1,
                   .source = 17,
                   .sink = F{9, 15, 17, 18},
                   .display0 = bdvd_video_format_1080p24,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay1,
                   .settleMs = 205},
        SelectCase{.name = "auto_50i_source_takes_720p50_over_1080i",
                   .tvType = kPal,
                   .source = PE_ICONFIGURE_VIDEO_FORMAT_PAL,
                   .sink = F{9, 11, 12},
                   .display0 = bdvd_video_format_720p50,
                   .display1 = bdvd_video_format_576i,
                   .component = Component::OnDisplay0,
                   .settleMs = 100},
        SelectCase{.name = "auto_unranked_720p24_loses_to_ntsc",
                   .source = 17,
                   .sink = F{0, 13},
                   .display0 = bdvd_video_format_480i,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay0},
        SelectCase{.name = "auto_only_720p24_is_taken_without_comparison",
                   .sink = F{13},
                   .display0 = bdvd_video_format_invalid,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay0,
                   .settleMs = 205,
                   .logged = "unsupported format `720P_24'",
                   .notLogged = "Unknown HDMI Auto rank"},
        SelectCase{.name = "auto_without_sink_falls_back_to_1080i",
                   .display0 = bdvd_video_format_1080i,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay0},
        SelectCase{.name = "auto_without_sink_on_pal_tv_falls_back_to_1080i50",
                   .tvType = kPal,
                   .display0 = bdvd_video_format_1080i50,
                   .display1 = bdvd_video_format_576i,
                   .component = Component::OnDisplay0,
                   .settleMs = 100},
        SelectCase{.name = "auto_sink_listing_nothing_falls_back",
                   .tvType = kPal,
                   .sink = F{},
                   .display0 = bdvd_video_format_1080i50,
                   .display1 = bdvd_video_format_576i,
                   .component = Component::OnDisplay0,
                   .settleMs = 100},
        // The TV's preferred format, when it converts without loss.
        SelectCase{.name = "preferred_lossless_format_beats_the_ranks",
                   .sink = F{9, 11},
                   .preferred = 11,
                   .considerPreferred = true,
                   .display0 = bdvd_video_format_720p,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay0,
                   .usePreferred = 1},
        SelectCase{.name = "preferred_lossy_format_leaves_it_to_the_scan",
                   .source = 17,
                   .sink = F{11, 15, 16},
                   .preferred = 16,
                   .considerPreferred = true,
                   .display0 = bdvd_video_format_1080p60,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay1},
        SelectCase{.name = "preferred_film_format_ignored_without_film_mode",
                   .source = 17,
                   .sink = F{15, 17},
                   .preferred = 17,
                   .considerPreferred = true,
                   .display0 = bdvd_video_format_1080p60,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay1},
        SelectCase{.name = "preferred_ignored_without_the_switch",
                   .sink = F{9, 11},
                   .preferred = 11,
                   .display0 = bdvd_video_format_1080i,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay0},
        // Manual settings follow the TV type; the sink check sends unlisted ones to HDMI Auto.
        SelectCase{.name = "manual_1080p25_on_pal_tv_is_1080p50",
                   .tvType = kPal,
                   .videoFormat = 20,
                   .source = 10,
                   .sink = F{15, 16},
                   .display0 = bdvd_video_format_1080p50,
                   .display1 = bdvd_video_format_576i,
                   .component = Component::OnDisplay1,
                   .settleMs = 100},
        SelectCase{.name = "manual_1080p25_on_ntsc_tv_is_1080p",
                   .videoFormat = 20,
                   .source = 10,
                   .sink = F{15, 16},
                   .display0 = bdvd_video_format_1080p60,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay1},
        SelectCase{.name = "manual_1080p_film_mode_takes_1080p24_for_a_film_source",
                   .videoFormat = 15,
                   .filmMode = 1,
                   .source = 18,
                   .sink = F{15, 17},
                   .display0 = bdvd_video_format_1080p24,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay1,
                   .settleMs = 205},
        SelectCase{
            .name = "manual_720p_unlisted_goes_to_hdmi_auto",
            .videoFormat = 11,
            .sink = F{7, 9},
            .display0 = bdvd_video_format_1080i,
            .display1 = bdvd_video_format_480i,
            .component = Component::OnDisplay0,
            .logged = "peiConfigProcessOutput: 720P is not supported by HDMI Receiver, using HDMI Auto"},
        SelectCase{.name = "manual_720p_unlisted_kept_when_allowed",
                   .videoFormat = 11,
                   .sink = F{7, 9},
                   .allowUnsupported = true,
                   .display0 = bdvd_video_format_720p,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay0,
                   .notLogged = "not supported by HDMI Receiver"},
        SelectCase{.name = "manual_sd_value_follows_the_tv_type_only",
                   .tvType = PE_ICONFIGURE_TV_TYPE_PAL_M,
                   .videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_PAL,
                   .display0 = bdvd_video_format_pal_m,
                   .display1 = bdvd_video_format_pal_m,
                   .component = Component::OnDisplay0},
        SelectCase{.name = "manual_standby_gives_the_50hz_sd_format",
                   .tvType = PE_ICONFIGURE_TV_TYPE_PAL_Nc,
                   .videoFormat = PE_ICONFIGURE_VIDEO_STANDBY,
                   .display0 = bdvd_video_format_pal_nc,
                   .display1 = bdvd_video_format_pal_nc,
                   .component = Component::OnDisplay0,
                   .settleMs = 100},
        SelectCase{.name = "invalid_tv_type_counts_as_60hz",
                   .tvType = 9,
                   .videoFormat = 8,
                   .display0 = bdvd_video_format_480p,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay0,
                   .logged = "Invalid tvType setting 9"},
        // Outputs: 1080p never reaches the analogue outputs.
        SelectCase{.name = "1080p_with_analogue_primary_drops_to_1080i",
                   .videoFormat = 15,
                   .source = 17,
                   .display0 = bdvd_video_format_1080i,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay0},
        SelectCase{.name = "1080p_with_hdmi_primary_moves_component_to_sd",
                   .videoFormat = 15,
                   .sink = F{15},
                   .display0 = bdvd_video_format_1080p60,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay1},
        SelectCase{.name = "component_disabled_with_analogue_primary_gives_sd",
                   .videoFormat = 11,
                   .componentDisabled = true,
                   .compositeDisabled = true,
                   .svideoDisabled = true,
                   .display0 = bdvd_video_format_480i,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::None},
        SelectCase{.name = "component_disabled_with_hdmi_primary_keeps_hd",
                   .videoFormat = 11,
                   .componentDisabled = true,
                   .sink = F{11},
                   .display0 = bdvd_video_format_720p,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::None},
        SelectCase{.name = "manual_1080p30_setting_gives_1080p",
                   .videoFormat = 19,
                   .sink = F{15},
                   .display0 = bdvd_video_format_1080p60,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay1},
        SelectCase{.name = "auto_30p_source_takes_1080p30",
                   .videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO,
                   .source = 19,
                   .sink = F{19},
                   .display0 = bdvd_video_format_1080p30,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay1,
                   .settleMs = 165},
        // The film rule on a 50-Hz TV.
        SelectCase{.name = "film_rule_analogue_primary_makes_the_tv_60hz",
                   .tvType = kPal,
                   .videoFormat = 12,
                   .source = 17,
                   .filmUsesNtsc = true,
                   .display0 = bdvd_video_format_720p,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay0,
                   .logged = "pe_film_uses_ntsc_output_timings is set, forcing NTSC output timing"},
        SelectCase{.name = "film_rule_hdmi_primary_takes_the_listed_60hz_variant",
                   .tvType = kPal,
                   .videoFormat = 12,
                   .source = 17,
                   .sink = F{11, 12},
                   .filmUsesNtsc = true,
                   .display0 = bdvd_video_format_720p,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay0,
                   .logged = "pe_film_uses_ntsc_output_timings is set, forcing NTSC output timing"},
        SelectCase{.name = "film_rule_hdmi_primary_without_the_variant_stays_50hz",
                   .tvType = kPal,
                   .videoFormat = 12,
                   .source = 17,
                   .sink = F{12},
                   .filmUsesNtsc = true,
                   .display0 = bdvd_video_format_720p50,
                   .display1 = bdvd_video_format_576i,
                   .component = Component::OnDisplay0,
                   .settleMs = 100,
                   .notLogged = "forcing NTSC"},
        SelectCase{.name = "film_rule_needs_a_film_source",
                   .tvType = kPal,
                   .videoFormat = 12,
                   .source = 16,
                   .filmUsesNtsc = true,
                   .display0 = bdvd_video_format_720p50,
                   .display1 = bdvd_video_format_576i,
                   .component = Component::OnDisplay0,
                   .settleMs = 100,
                   .notLogged = "forcing NTSC"},
        SelectCase{.name = "1080p24_on_50hz_tv_feeds_sd50",
                   .tvType = kPal,
                   .videoFormat = 17,
                   .filmMode = 1,
                   .source = 17,
                   .sink = F{17},
                   .display0 = bdvd_video_format_1080p24,
                   .display1 = bdvd_video_format_576i,
                   .component = Component::OnDisplay1,
                   .settleMs = 205},
        SelectCase{.name = "film_rule_1080p24_feeds_sd60",
                   .tvType = kPal,
                   .videoFormat = 15,
                   .filmMode = 1,
                   .source = 17,
                   .sink = F{17},
                   .filmUsesNtsc = true,
                   .display0 = bdvd_video_format_1080p24,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay1,
                   .settleMs = 205},
        // Stereoscopic output.
        SelectCase{.name = "3d_720p50_source_on_60hz_only_tv_goes_720p60_3d",
                   .tvType = kPal,
                   .source = 12,
                   .source3D = true,
                   .sink = F{11},
                   .tv3D60 = true,
                   .display0 = bdvd_video_format_720p60_3d,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay1,
                   .logged = "In 3D StereoScopic playback mode so HDMI output will be 3D"},
        SelectCase{.name = "3d_720p50_source_on_50hz_tv",
                   .source = 12,
                   .source3D = true,
                   .sink = F{12},
                   .tv3D50 = true,
                   .display0 = bdvd_video_format_720p50_3d,
                   .display1 = bdvd_video_format_576i,
                   .component = Component::OnDisplay1,
                   .settleMs = 100},
        SelectCase{.name = "3d_720p_source_on_50hz_only_tv",
                   .source = 11,
                   .source3D = true,
                   .sink = F{11},
                   .tv3D50 = true,
                   .display0 = bdvd_video_format_720p50_3d,
                   .display1 = bdvd_video_format_576i,
                   .component = Component::OnDisplay1,
                   .settleMs = 100},
        SelectCase{.name = "3d_1080p60_frame_packed_by_switch",
                   .source = 17,
                   .source3D = true,
                   .sink = F{15},
                   .use1080p60_3d = true,
                   .display0 = bdvd_video_format_1080p60,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay1,
                   .threeD = 1,
                   .logged = "Using 1080P_60 3D over HDMI 1.3 mode"},
        SelectCase{
            .name = "3d_unexpected_source_still_goes_1080p24_3d",
            .tvType = kPal,
            .source = 19,
            .source3D = true,
            .sink = F{17},
            .tv3D60 = true,
            .display0 = bdvd_video_format_1080p24_3d,
            .display1 = bdvd_video_format_576i,
            .component = Component::OnDisplay1,
            .settleMs = 165,
            .logged = "Unexpected SrcVideoFormat, 1080P_29_97, in 3D mode, using 1080P_24_3D output format"},
        SelectCase{.name = "3d_source_on_a_2d_tv_is_2d",
                   .videoFormat = 15,
                   .source = 17,
                   .source3D = true,
                   .sink = F{15},
                   .display0 = bdvd_video_format_1080p60,
                   .display1 = bdvd_video_format_480i,
                   .component = Component::OnDisplay1,
                   .notLogged = "3D"}),
    [](const ::testing::TestParamInfo<SelectCase>& info) { return std::string(info.param.name); });

// ---- sinks decoded from committed EDIDs ----------------------------------------

class SelectionFromEdid : public ConfigTest {
protected:
    void Plug(const char* edidFile) {
        const bdvd_hdmi_capabilities caps = CapsOf(edidFile);
        _tagPE_ICONFIGURE_HDMI_TX_INFO tx{};
        peiConfigFillHdmiTxInfo(&tx, &caps);
        ConnectSink(tx);
    }
    bdvd_video_format_e Select(u32 source) {
        bdvd_display_settings d0{}, d1{};
        EXPECT_EQ(peiConfigProcessOutput(pe(), &d0, &d1, source), PE_SUCCESS);
        return d0.format;
    }
};

TEST_F(SelectionFromEdid, FullHdTvFollowsFilmMode) {
    Plug("tv_1080p.edid");
    config().videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO;
    EXPECT_EQ(Select(PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976), bdvd_video_format_1080p60);
    config().filmMode = 1;
    EXPECT_EQ(Select(PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976), bdvd_video_format_1080p24);
    EXPECT_EQ(Select(PE_ICONFIGURE_VIDEO_FORMAT_1080I_25), bdvd_video_format_1080p50);
}

TEST_F(SelectionFromEdid, MonitorWithOnly720pGets720pWhateverIsAsked) {
    Plug("monitor_720p.edid");
    for (u32 setting :
         {u32{PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO}, u32{PE_ICONFIGURE_VIDEO_FORMAT_1080P}, 0u}) {
        config().videoFormat = setting;
        EXPECT_EQ(Select(PE_ICONFIGURE_VIDEO_FORMAT_1080P_24), bdvd_video_format_720p) << setting;
    }
}

// ---- rank table -------------------------------------------------------------

TEST(FormatCompare, RanksBySourceClassAndFilmMode) {
    struct Row {
        u32 f1, f2, source, film;
        int result;
    };
    const Row rows[] = {
        {15, 17, 17, 0, 1}, {15, 17, 17, 1, -1}, {18, 15, 18, 1, 1}, {17, 18, 17, 1, 0}, {17, 18, 17, 0, 0},
        {9, 15, 9, 0, -1},  {12, 9, 2, 0, 1},    {10, 9, 10, 0, 1},  {19, 9, 19, 0, 1},  {20, 16, 20, 0, -1},
        {7, 8, 7, 0, 1},    {8, 7, 8, 0, 1},     {15, 9, 21, 0, 0},  {15, 9, 22, 0, 0},  {15, 9, 23, 0, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(peiConfigFormatCompare(r.f1, r.f2, r.source, r.film), r.result)
            << PeVideoFormatName(r.f1) << " vs " << PeVideoFormatName(r.f2) << " for "
            << PeVideoFormatName(r.source) << " film " << r.film;
}

TEST(FormatCompare, UnrankedFormatIsReportedOnceAndNeverWins) {
    // 50p source, 720P_23_976: no other test looks at this cell.
    const u32 src = PE_ICONFIGURE_VIDEO_FORMAT_1080P_50, unranked = PE_ICONFIGURE_VIDEO_FORMAT_720P_23_976;
    const std::string first =
        "peiConfigFormatCompare: Unknown HDMI Auto rank for output1 format (out=14, src=16)";
    {
        LogCapture cap;
        EXPECT_EQ(peiConfigFormatCompare(unranked, PE_ICONFIGURE_VIDEO_FORMAT_SECAM, src, 0), -1);
        EXPECT_TRUE(cap.contains(first)) << cap.text();
    }
    LogCapture cap;
    EXPECT_EQ(peiConfigFormatCompare(unranked, PE_ICONFIGURE_VIDEO_FORMAT_SECAM, src, 0), -1);
    EXPECT_EQ(peiConfigFormatCompare(PE_ICONFIGURE_VIDEO_FORMAT_NTSC, unranked, src, 1), 1);
    EXPECT_FALSE(cap.contains("Unknown HDMI Auto rank")) << cap.text();
    // Two unranked formats are equal; an out-of-range one ranks like them.
    EXPECT_EQ(peiConfigFormatCompare(unranked, 99, src, 0), 0);
    EXPECT_TRUE(cap.contains("Unknown HDMI Auto rank for output2 format (out=99, src=16)")) << cap.text();
}

// Every cell of the rank table, spelled out here, against every other cell of its
// row: a wrong cell changes the order of at least one pair. Unranked cells (0)
// rank as 22, whether they were met before or not. Defined after the test
// above, which needs its cell unmet.
TEST(FormatCompare, EveryCellOfTheRankTableOrdersItsRow) {
    constexpr u8 A = 100, B = 101;  // the film-mode cells of the 24p row
    constexpr u8 kExpected[7][21] = {
        {12, 12, 13, 12, 13, 13, 13, 10, 11, 2, 7, 8, 9, 0, 0, 1, 3, 5, 5, 4, 6},
        {12, 12, 13, 12, 13, 13, 13, 10, 11, 3, 7, 8, 9, 0, 0, 1, 4, 5, 5, 2, 6},
        {12, 12, 13, 12, 13, 13, 13, 10, 11, 2, 8, 3, 9, 0, 0, 1, 4, 6, 6, 5, 7},
        {12, 12, 13, 12, 13, 13, 13, 10, 11, 6, 7, 8, 9, 0, 0, A, 3, B, B, 5, 4},
        {13, 13, 12, 13, 12, 12, 12, 11, 10, 7, 2, 9, 8, 0, 0, 3, 1, 5, 5, 6, 4},
        {13, 13, 12, 13, 12, 12, 12, 11, 10, 7, 3, 9, 8, 0, 0, 4, 1, 5, 5, 6, 2},
        {13, 13, 12, 13, 12, 12, 12, 11, 10, 8, 2, 9, 3, 0, 0, 4, 1, 6, 6, 7, 5}};
    // The source formats of each class, from the format table.
    constexpr int kClassOf[21] = {2, 2, 6, 2, 6, 6, 6, 0, 4, 2, 6, 0, 4, 3, 3, 0, 4, 3, 3, 1, 5};
    const auto rank = [&](int cls, u32 f, u32 film) -> int {
        const u8 cell = kExpected[cls][f];
        if (cell == A) return film == 1 ? 2 : 1;
        if (cell == B) return film == 1 ? 1 : 2;
        return cell == 0 ? 22 : cell;
    };
    for (u32 source = 0; source < 21; ++source) {
        const int cls = kClassOf[source];
        for (u32 film : {0u, 1u, 2u}) {
            for (u32 f1 = 0; f1 < 21; ++f1) {
                for (u32 f2 = 0; f2 < 21; ++f2) {
                    const int r1 = rank(cls, f1, film), r2 = rank(cls, f2, film);
                    const int want = r1 < r2 ? 1 : r1 > r2 ? -1 : 0;
                    ASSERT_EQ(peiConfigFormatCompare(f1, f2, source, film), want)
                        << PeVideoFormatName(f1) << " vs " << PeVideoFormatName(f2) << " for "
                        << PeVideoFormatName(source) << " (class " << cls << ") film " << film;
                }
            }
        }
    }
}

// ---- HDMI signal settings -----------------------------------------------------------

struct HdmiCase {
    const char* name;
    u32 format;
    u32 aspect = PE_ICONFIGURE_ASPECT_RATIO_4X3_PANSCAN;
    u32 colorDepth = PE_ICONFIGURE_COLOR_DEPTH_24BIT;
    u32 colorSpace = PE_ICONFIGURE_COLOR_SPACE_RGB;
    std::vector<u32> sd4x3 = {}, sd16x9 = {};
    u16 maxTmds = 0;
    bool dvi = false, ycbcr = false, xv601 = false, xv709 = false, dc30 = false, dc36 = false, y444 = false;
    bool debug = false;
    bdvd_pixel_repetition_e rep = bdvd_pixel_repetition_none;
    bdvd_video_color_depth_e depth = bdvd_video_color_depth_24bit;
    bdvd_video_colorimetry_e colorimetry = bdvd_video_colorimetry_hdmi_rgb;
    u32 result = PE_SUCCESS;
    const char* logged = nullptr;
};

void PrintTo(const HdmiCase& c, std::ostream* os) { *os << c.name; }

class HdmiSettings : public ConfigTest, public ::testing::WithParamInterface<HdmiCase> {};

TEST_P(HdmiSettings, PacksTheSignal) {
    const HdmiCase& c = GetParam();
    _tagPE_ICONFIGURE_HDMI_TX_INFO tx = SinkListing({c.format});
    for (u32 i : c.sd4x3) tx.sd4x3[i] = 1;
    for (u32 i : c.sd16x9) tx.sd16x9[i] = 1;
    tx.maxTmdsRate = c.maxTmds;
    tx.isDVI = c.dvi;
    tx.ycbcr = c.ycbcr;
    tx.xvYCC601 = c.xv601;
    tx.xvYCC709 = c.xv709;
    tx.deepColor30 = c.dc30;
    tx.deepColor36 = c.dc36;
    tx.deepColorY444 = c.y444;
    ConnectSink(tx);
    config().colorDepth = c.colorDepth;
    config().colorSpace = c.colorSpace;
    g_peDebugHdmi = c.debug ? 1 : 2;

    bdvd_output_hdmi_settings s{};
    s.audio.sample_rate = 48000;  // untouched
    s.pixel_repetition = static_cast<bdvd_pixel_repetition_e>(7);
    const _tagPE_ICONFIGURE_ASPECT_RATIO aspect = c.aspect;
    LogCapture cap;
    EXPECT_EQ(peiConfigProcessHDMISettings(pe(), c.format, &s, &aspect), c.result);
    EXPECT_EQ(s.pixel_repetition, c.rep) << PePixelRepetitionName(s.pixel_repetition);
    EXPECT_EQ(s.color_depth, c.depth) << PeColorDepthName(s.color_depth);
    EXPECT_EQ(s.colorimetry, c.colorimetry) << PeColorimetryName(s.colorimetry);
    EXPECT_EQ(s.audio.sample_rate, 48000u);
    if (c.logged) {
        EXPECT_TRUE(cap.contains(c.logged)) << cap.text();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HdmiSettings,
    ::testing::Values(
        // Pixel repetition: the best the TV takes within its TMDS limit.
        HdmiCase{.name = "480p_4x_over_the_tmds_limit_gives_2x",
                 .format = 7,
                 .sd4x3 = {2, 3, 4},
                 .maxTmds = 100,
                 .debug = true,
                 .rep = bdvd_pixel_repetition_2x,
                 .logged = "pixel repetition limited to 2x based on EDID max TMDS rate (100 MHz)"},
        HdmiCase{
            .name = "480p_4x_without_limit", .format = 7, .sd4x3 = {2, 4}, .rep = bdvd_pixel_repetition_4x},
        HdmiCase{.name = "576p_2x_only_when_flagged",
                 .format = 8,
                 .sd4x3 = {7},
                 .rep = bdvd_pixel_repetition_none},
        HdmiCase{.name = "576p_limit_below_2x_gives_none",
                 .format = 8,
                 .sd4x3 = {8, 9},
                 .maxTmds = 50,
                 .debug = true,
                 .rep = bdvd_pixel_repetition_none,
                 .logged = "pixel repetition limited to none based on EDID max TMDS rate (50 MHz)"},
        HdmiCase{
            .name = "480i_2x_always_available", .format = 0, .sd4x3 = {0}, .rep = bdvd_pixel_repetition_2x},
        HdmiCase{.name = "576i_16x9_4x_over_limit_gives_2x",
                 .format = 6,
                 .aspect = 3,
                 .sd16x9 = {5, 6},
                 .maxTmds = 50,
                 .rep = bdvd_pixel_repetition_2x},
        HdmiCase{.name = "4x3_setting_uses_4x3_flags_even_when_tv_lacks_them",
                 .format = 7,
                 .aspect = 1,
                 .sd16x9 = {2, 3, 4},
                 .rep = bdvd_pixel_repetition_none,
                 .logged = "Warning - HDMI says 4:3 not supported but setting is 4X3_LETTERBOX"},
        HdmiCase{.name = "16x9_setting_the_tv_lacks",
                 .format = 2,
                 .aspect = 4,
                 .sd4x3 = {5, 6},
                 .rep = bdvd_pixel_repetition_2x,
                 .logged = "Warning - HDMI says 16:9 not supported but setting is 16X9_WINDOWBOX"},
        HdmiCase{.name = "neither_aspect_listed",
                 .format = 3,
                 .aspect = 3,
                 .rep = bdvd_pixel_repetition_2x,
                 .logged = "ERROR - HDMI says neither 4:3 nor 16:9 supported at PAL_M"},
        HdmiCase{.name = "hd_formats_never_repeat",
                 .format = 11,
                 .sd4x3 = {0, 1, 2, 3, 4},
                 .rep = bdvd_pixel_repetition_none},
        // Colour depth within the TMDS limit.
        HdmiCase{.name = "36bit_over_limit_falls_to_30bit",
                 .format = 15,
                 .colorDepth = 2,
                 .maxTmds = 200,
                 .dc30 = true,
                 .dc36 = true,
                 .debug = true,
                 .depth = bdvd_video_color_depth_30bit,
                 .logged = "36-bit color depth exceeds EDID max TMDS rate (200 MHz)"},
        HdmiCase{.name = "36bit_without_limit",
                 .format = 15,
                 .colorDepth = 2,
                 .dc36 = true,
                 .depth = bdvd_video_color_depth_36bit},
        HdmiCase{.name = "36bit_asked_tv_only_30bit",
                 .format = 9,
                 .colorDepth = 2,
                 .dc30 = true,
                 .depth = bdvd_video_color_depth_30bit},
        HdmiCase{.name = "30bit_over_limit_falls_to_24bit",
                 .format = 9,
                 .colorDepth = 1,
                 .maxTmds = 80,
                 .dc30 = true,
                 .debug = true,
                 .depth = bdvd_video_color_depth_24bit,
                 .logged = "30-bit color depth exceeds EDID max TMDS rate (80 MHz)"},
        HdmiCase{.name = "36bit_on_repeated_480p_counts_the_repetition",
                 .format = 7,
                 .colorDepth = 2,
                 .sd4x3 = {2, 3},
                 .maxTmds = 80,
                 .dc30 = true,
                 .dc36 = true,
                 .rep = bdvd_pixel_repetition_2x,
                 .depth = bdvd_video_color_depth_30bit},
        HdmiCase{.name = "invalid_depth_setting",
                 .format = 15,
                 .colorDepth = 3,
                 .dc36 = true,
                 .result = PE_FAILURE,
                 .logged = "Invalid color depth setting = 3"},
        // Colorimetry.
        HdmiCase{.name = "rgb_on_dvi_is_full_range",
                 .format = 15,
                 .dvi = true,
                 .colorimetry = bdvd_video_colorimetry_dvi_full_range_rgb},
        HdmiCase{.name = "ycc_hd_is_bt709",
                 .format = 11,
                 .colorSpace = 1,
                 .ycbcr = true,
                 .colorimetry = bdvd_video_colorimetry_itu_r_bt_709},
        HdmiCase{.name = "ycc_sd_is_smpte170m",
                 .format = 7,
                 .colorSpace = 1,
                 .sd4x3 = {2},
                 .ycbcr = true,
                 .colorimetry = bdvd_video_colorimetry_smpte_170m},
        HdmiCase{.name = "ycc_without_tv_support_is_rgb",
                 .format = 11,
                 .colorSpace = 1,
                 .dvi = true,
                 .colorimetry = bdvd_video_colorimetry_dvi_full_range_rgb},
        HdmiCase{.name = "xvycc_hd",
                 .format = 11,
                 .colorSpace = 2,
                 .ycbcr = true,
                 .xv709 = true,
                 .colorimetry = bdvd_video_colorimetry_xvycc_709},
        HdmiCase{.name = "xvycc_sd",
                 .format = 8,
                 .colorSpace = 2,
                 .sd4x3 = {7},
                 .xv601 = true,
                 .colorimetry = bdvd_video_colorimetry_xvycc_601},
        HdmiCase{.name = "xvycc_hd_without_709_falls_to_ycc",
                 .format = 11,
                 .colorSpace = 2,
                 .ycbcr = true,
                 .xv601 = true,
                 .colorimetry = bdvd_video_colorimetry_itu_r_bt_709},
        HdmiCase{.name = "invalid_color_space_counts_as_xvycc",
                 .format = 8,
                 .colorSpace = 3,
                 .sd4x3 = {7},
                 .xv601 = true,
                 .colorimetry = bdvd_video_colorimetry_xvycc_601},
        HdmiCase{.name = "deep_color_forces_rgb_without_y444",
                 .format = 15,
                 .colorDepth = 2,
                 .colorSpace = 1,
                 .ycbcr = true,
                 .dc36 = true,
                 .depth = bdvd_video_color_depth_36bit,
                 .colorimetry = bdvd_video_colorimetry_hdmi_rgb,
                 .logged = "Forcing RGB color space to get Deeper Color"},
        HdmiCase{.name = "deep_color_keeps_ycc_with_y444",
                 .format = 15,
                 .colorDepth = 2,
                 .colorSpace = 1,
                 .ycbcr = true,
                 .dc36 = true,
                 .y444 = true,
                 .depth = bdvd_video_color_depth_36bit,
                 .colorimetry = bdvd_video_colorimetry_itu_r_bt_709},
        HdmiCase{.name = "unknown_color_space",
                 .format = 15,
                 .colorSpace = 4,
                 .result = PE_FAILURE,
                 .logged = "Unsupported or invalid color space setting = 4"}),
    [](const ::testing::TestParamInfo<HdmiCase>& info) { return std::string(info.param.name); });

// ---- aspect and handle checks ---------------------------------------------------------

class AspectAndChecks : public ConfigTest {};

TEST_F(AspectAndChecks, AspectSettingsGiveRatioAndModeOnBothDisplays) {
    struct Row {
        u32 setting, aspect, mode;
    };
    for (const Row r : {Row{0, 0, 3}, Row{1, 0, 2}, Row{2, 0, 0}, Row{3, 1, 0}, Row{4, 1, 2}}) {
        bdvd_display_settings d0{}, d1{};
        d0.aspect_ratio = d1.aspect_ratio = 9;
        d0.content_mode = d1.content_mode = 9;
        EXPECT_EQ(peiConfigProcessAspectRatio(pe(), r.setting, &d0, &d1), PE_SUCCESS);
        EXPECT_EQ(d0.aspect_ratio, r.aspect) << r.setting;
        EXPECT_EQ(d0.content_mode, r.mode) << r.setting;
        EXPECT_EQ(d1.aspect_ratio, r.aspect) << r.setting;
        EXPECT_EQ(d1.content_mode, r.mode) << r.setting;
    }
}

TEST_F(AspectAndChecks, UnknownAspectKeepsDisplay0AndStillCopiesIt) {
    bdvd_display_settings d0{}, d1{};
    d0.aspect_ratio = 1;
    d0.content_mode = 2;
    LogCapture cap;
    EXPECT_EQ(peiConfigProcessAspectRatio(pe(), 5, &d0, &d1), PE_INVALID_PARAM);
    EXPECT_EQ(d0.aspect_ratio, 1u);
    EXPECT_EQ(d1.aspect_ratio, 1u);
    EXPECT_EQ(d1.content_mode, 2u);
    // Printed without the log prefix.
    EXPECT_TRUE(cap.contains("peiConfigProcessAspectRatio: ERROR - AspectRatio unknown"));
    EXPECT_FALSE(cap.contains("app ")) << cap.text();

    EXPECT_EQ(peiConfigProcessAspectRatio(pe(), 0, nullptr, &d1), PE_NULL_POINTER);
    EXPECT_TRUE(cap.contains("pointer is NULL (display_settings="));
}

TEST_F(AspectAndChecks, NullAndMissingHandles) {
    tagPEHANDLE bare{};
    bdvd_display_settings d0{}, d1{};
    bdvd_output_hdmi_settings s{};
    const _tagPE_ICONFIGURE_ASPECT_RATIO aspect = 0;
    EXPECT_EQ(peiConfigProcessOutput(nullptr, &d0, &d1, 9), PE_INVALID_HANDLE);
    EXPECT_EQ(peiConfigProcessOutput(&bare, &d0, &d1, 9), PE_INVALID_STATE);
    EXPECT_EQ(peiConfigProcessHDMISettings(nullptr, 9, &s, &aspect), PE_INVALID_HANDLE);
    EXPECT_EQ(peiConfigProcessHDMISettings(&bare, 9, &s, &aspect), PE_INVALID_STATE);
    EXPECT_EQ(peiConfigProcessAspectRatio(nullptr, 0, &d0, &d1), PE_INVALID_HANDLE);
    EXPECT_EQ(peiConfigProcessAspectRatio(&bare, 0, &d0, &d1), PE_INVALID_STATE);
    EXPECT_EQ(peiConfigProcessOutput(pe(), nullptr, &d1, 9), PE_NULL_POINTER);
    EXPECT_EQ(peiConfigProcessHDMISettings(pe(), 9, nullptr, &aspect), PE_NULL_POINTER);
}

}  // namespace
