// The graphics-plane rectangles that adapt the graphics of a 4:3 or 16:9
// source to the TV's aspect setting, by output format and stream type.
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "windows_fixture.h"

namespace {

// Edges and sizes are fractions of the whole plane, not pixels: x and y give the left and top
// edge, w and h the size, and 1 is the full width or height.
struct Rect4 {
    float x, y, w, h;
};
constexpr Rect4 kFull{0, 0, 1, 1};

// One request and its two answers: src is the part of the graphics that is read, scr the part of
// the screen it lands on. A 16:9 picture fitted into a 4:3 screen keeps (4/3) / (16/9) = 0.75 of
// the height, and the remaining 0.25 splits into 0.125 above and 0.125 below.
struct RectsCase {
    const char* name;
    bdvd_video_format_e output;
    _tagPE_ISTREAMCTRL_STREAM_TYPE type;
    _tagPE_ICONFIGURE_ASPECT_RATIO aspect;  // the TV setting
    u32 source;                             // 2 4:3, 3 16:9
    Rect4 src, scr;
};
// GoogleTest finds this overload by the argument's type and prints the row's name in failure
// messages instead of dumping the struct's bytes.
void PrintTo(const RectsCase& c, std::ostream* os) { *os << c.name; }

// The stream type changes the answer: for a 16:9 source on 1080i with setting 0, this type reads
// only 0.125 to 0.875 of the width, while DVD reads all of it.
constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kOther = PE_ISTREAMCTRL_STREAM_TYPE_NONE;
constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kDvd = PE_ISTREAMCTRL_STREAM_TYPE_DVD;
constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kDvdVr = PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR;

// clang-format off
const RectsCase kRects[] = {
    {"WideOnLetterbox", bdvd_video_format_1080i, kOther, 1, 3, kFull, {0, 0.125f, 1, 0.75f}},
    {"WideOnPanScan", bdvd_video_format_1080i, kOther, 0, 3, {0.125f, 0, 0.75f, 1}, kFull},
    {"WideOnLetterboxRemoved", bdvd_video_format_1080i, kOther, 2, 3, kFull, kFull},
    {"WideOnWide", bdvd_video_format_1080i, kOther, 3, 3, kFull, kFull},
    {"NarrowOnWindowbox", bdvd_video_format_1080i, kOther, 4, 2, kFull, {0.125f, 0, 0.75f, 1}},
    {"NarrowOnWideIsStretched", bdvd_video_format_1080i, kOther, 3, 2, kFull, kFull},
    {"NarrowOnPanScanNeedsNoCut", bdvd_video_format_1080i, kOther, 0, 2, kFull, kFull},
    {"NarrowOnLetterboxNeedsNoBox", bdvd_video_format_1080i, kOther, 1, 2, kFull, kFull},
    {"DvdPanScanKeepsFullWidth", bdvd_video_format_1080i, kDvd, 0, 3, kFull, kFull},
    {"DvdVrLetterboxKeepsFullHeight", bdvd_video_format_1080i, kDvdVr, 1, 3, kFull, kFull},
    {"DvdNarrowSourceUntouched", bdvd_video_format_1080i, kDvd, 4, 2, kFull, {0.125f, 0, 0.75f, 1}},
    {"SdPanScanWidens", bdvd_video_format_480i, kOther, 0, 3, {0.125f, 0, 0.7515f, 1}, kFull},
    {"SdNtscLetterboxTaller", bdvd_video_format_480i, kOther, 1, 3, kFull, {0, 0.125f, 1, 0.751f}},
    {"SdPalMLetterboxTaller", bdvd_video_format_pal_m, kOther, 1, 3, kFull, {0, 0.125f, 1, 0.751f}},
    {"SdPalLetterboxAsIs", bdvd_video_format_576i, kOther, 1, 3, kFull, {0, 0.125f, 1, 0.75f}},
    {"SdLetterboxRemovedBoxed", bdvd_video_format_480i, kOther, 2, 3, kFull, {0, 0.1111f, 1, 0.7778f}},
    {"SdDvdPanScanFullWidth", bdvd_video_format_480i, kDvd, 0, 3, kFull, kFull},
    {"SdNarrowSourceUncorrected", bdvd_video_format_480i, kOther, 2, 2, kFull, kFull},
    {"720pIsNotSd", bdvd_video_format_720p, kOther, 0, 3, {0.125f, 0, 0.75f, 1}, kFull},
};
// clang-format on

class RectsTable : public WindowsTest, public ::testing::WithParamInterface<RectsCase> {
protected:
    // The base SetUp runs first, so the value set here is the one in force when the test body
    // starts.
    void SetUp() override {
        WindowsTest::SetUp();
        g_peAllow4x3ForHd = 1;  // the 4:3 settings stay in force on HD outputs
    }
};

// EXPECT instead of ASSERT lets all four numbers report in one run. The float comparison allows 4
// units in the last place, which still tells 0.75 from 0.751.
void ExpectRect(const float got[4], const Rect4& want, const char* what) {
    EXPECT_FLOAT_EQ(got[0], want.x) << what;
    EXPECT_FLOAT_EQ(got[1], want.y) << what;
    EXPECT_FLOAT_EQ(got[2], want.w) << what;
    EXPECT_FLOAT_EQ(got[3], want.h) << what;
}

TEST_P(RectsTable, SourceAndScreenRegions) {
    const RectsCase& c = GetParam();
    SetOutputFormat(c.output);
    strm_->StreamType = c.type;
    config_->requestedAspectRatio = c.aspect;
    // No row expects -1, so a rectangle that the call leaves unwritten fails the comparison.
    float src[4] = {-1, -1, -1, -1}, scr[4] = {-1, -1, -1, -1};
    ASSERT_EQ(PEiConfigureGetGraphicsRects(pe_, c.source, src, scr), PE_SUCCESS);
    ExpectRect(src, c.src, "src");
    ExpectRect(scr, c.scr, "scr");
}

INSTANTIATE_TEST_SUITE_P(Windows, RectsTable, ::testing::ValuesIn(kRects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowsTest, GraphicsRectsRefusals) {
    g_peAllow4x3ForHd = 1;
    float src[4] = {}, scr[4] = {};
    {
        LogCapture cap;
        EXPECT_EQ(PEiConfigureGetGraphicsRects(pe_, 1, src, scr), PE_FAILURE);
        EXPECT_TRUE(cap.contains("PEiConfigureGetGraphicsRects: Invalid source aspect ratio 1"))
            << cap.text();
    }
    {
        // The source is the valid 3 here, so the refusal can only come from the screen setting.
        config_->requestedAspectRatio = 7;
        LogCapture cap;
        EXPECT_EQ(PEiConfigureGetGraphicsRects(pe_, 3, src, scr), PE_FAILURE);
        EXPECT_TRUE(cap.contains("PEiConfigureGetGraphicsRects: Invalid screen aspect ratio 7"))
            << cap.text();
        // A valid setting goes back in, so the refusals below stem from their own bad argument and
        // not from the 7.
        config_->requestedAspectRatio = PE_ICONFIGURE_ASPECT_RATIO_16X9;
    }
    EXPECT_EQ(PEiConfigureGetGraphicsRects(nullptr, 3, src, scr), PE_INVALID_HANDLE);
    EXPECT_EQ(PEiConfigureGetGraphicsRects(pe_, 3, nullptr, scr), PE_NULL_POINTER);
    // The two handles are taken out one at a time and put back, which gives each PE_INVALID_STATE
    // a single cause.
    peh_->hIStreamCtrl = nullptr;
    EXPECT_EQ(PEiConfigureGetGraphicsRects(pe_, 3, src, scr), PE_INVALID_STATE);
    peh_->hIStreamCtrl = strm_;
    peh_->hIConfigure = nullptr;
    EXPECT_EQ(PEiConfigureGetGraphicsRects(pe_, 3, src, scr), PE_INVALID_STATE);
    peh_->hIConfigure = config_;
}

}  // namespace
