// The window queries and settings over the output configuration: the
// conversions between its x, y, width, height and the BD-J module's edges
// and height-first sizes, the refusals of bad rectangles, source-to-
// destination scaling with the subtitle rule, and the scaler's answers.
#include <array>
#include <cstdint>

#include "vpc_fixture.h"

namespace {

using vpcfix::Call;
using vpcfix::kPsrSubtitle;
using vpcfix::kSubtitleOn;
using vpcfix::VpcTest;
using NameList = std::vector<std::string>;

using AreaGetter = int (*)(u32, i32*, i32*, i32*, i32*);

// Checks the window calls from both sides: a test scripts what the configuration answers, makes
// the call, and compares its result with what was recorded. Rectangles are x, y, width, height in
// the configuration and left, top, right, bottom for the caller, so 100, 50, 640, 360 goes out as
// 100, 50, 740, 410. A null pointer caught early answers -2 and records nothing, while a bad value
// or a refusal by the configuration answers -1. Scripted values last until a Reset without
// arguments brings back the defaults.
TEST_F(VpcTest, AreasAndClipRegionGoOutAsEdges) {
    Script().area = {100, 50, 640, 360};
    // Starts left of the output. The edges are plain sums with no clamping: -20 + 300 gives a
    // right edge of 280, and 10 + 200 a bottom of 210.
    Script().onScreen = {-20, 10, 300, 200};
    Script().clip = {8, 4, 1904, 1072};
    struct Case {
        const char* name;
        AreaGetter get;
        const char* query;
        std::array<i32, 4> edges;
    };
    // Total and active areas come from the same query, so each pair expects the same edges.
    const Case cases[] = {
        {"total", PlayCtrlVPCGetTotalVideoArea, "GetVideoArea", {100, 50, 740, 410}},
        {"active", PlayCtrlVPCGetActiveVideoArea, "GetVideoArea", {100, 50, 740, 410}},
        {"total on screen",
         PlayCtrlVPCGetTotalVideoAreaOnScreen,
         "GetVideoAreaOnScreen",
         {-20, 10, 280, 210}},
        {"active on screen",
         PlayCtrlVPCGetActiveVideoAreaOnScreen,
         "GetVideoAreaOnScreen",
         {-20, 10, 280, 210}},
        {"clip", PlayCtrlVPCGetClipRegion, "GetClipRegion", {8, 4, 1912, 1076}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing the script to itself keeps the three rectangles and drops only the calls. A
        // plain Reset() would bring back 1920x1080 and break the expected edges.
        vpcdoubles::Reset(Script());
        std::array<i32, 4> edges{};
        ASSERT_EQ(c.get(2, &edges[0], &edges[1], &edges[2], &edges[3]), 0);
        EXPECT_EQ(edges, c.edges);
        EXPECT_EQ(Calls(), (std::vector<Call>{{c.query, {2}}}));

        Script().failing = {c.query};
        log_.clear();
        EXPECT_EQ(c.get(2, &edges[0], &edges[1], &edges[2], &edges[3]), -1);
        // Any line will do here: the test asks that the failure is logged, not how it is worded.
        EXPECT_FALSE(log_.text().empty());
        // Has to be emptied by hand, because Reset(Script()) would carry the failing name along
        // and the next case using the same query would fail at its first call.
        Script().failing = {};

        vpcdoubles::Reset(Script());
        // One null among valid pointers is enough for -2, and it is noticed before the
        // configuration is asked.
        EXPECT_EQ(c.get(2, &edges[0], &edges[1], nullptr, &edges[3]), -2);
        EXPECT_TRUE(Calls().empty());
    }
}

// The reverse of the getters' conversion: the edges 10, 20, 650, 380 go in as a width of 650 - 10
// = 640 and a height of 380 - 20 = 360.
TEST_F(VpcTest, ClipRegionGoesInAsAWidthAndHeight) {
    ASSERT_EQ(PlayCtrlVPCSetClipRegion(1, 10, 20, 650, 380), 0);
    EXPECT_EQ(Calls(), (std::vector<Call>{{"SetClipRegion", {1, 10, 20, 640, 360}}}));
    // An empty region is the configuration's to judge.
    vpcdoubles::Reset();
    ASSERT_EQ(PlayCtrlVPCSetClipRegion(1, 10, 20, 10, 20), 0);
    EXPECT_EQ(Calls(), (std::vector<Call>{{"SetClipRegion", {1, 10, 20, 0, 0}}}));

    struct Case {
        const char* what;
        i32 left, top, right, bottom;
    };
    // The first two would give a negative width or height, such as 10 - 650 = -640. The last one
    // has its edges in order, but its width of 4294967295 does not fit in 32 signed bits.
    const Case refused[] = {
        {"right of the left edge", 650, 20, 10, 380},
        {"bottom above the top", 10, 380, 650, 20},
        {"wider than a signed word", INT32_MIN, 0, INT32_MAX, 100},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        vpcdoubles::Reset();
        log_.clear();
        EXPECT_EQ(PlayCtrlVPCSetClipRegion(1, c.left, c.top, c.right, c.bottom), -1);
        EXPECT_TRUE(log_.contains("PlayCtrlVPCSetClipRegion: invalid clip region")) << log_.text();
        EXPECT_TRUE(Calls().empty());
    }

    vpcdoubles::Reset();
    // The region is valid this time, so the -1 comes from the configuration's refusal.
    Script().failing = {"SetClipRegion"};
    EXPECT_EQ(PlayCtrlVPCSetClipRegion(1, 0, 0, 10, 10), -1);
}

// Both sizes go out height first.
TEST_F(VpcTest, SizesGoOutHeightFirst) {
    Script().inputWidth = 1920;
    Script().inputHeight = 1080;
    Script().windowWidth = 960;
    Script().windowHeight = 540;
    // Named by position because the first output is the height. The four scripted numbers all
    // differ, so swapped outputs or mixed-up queries would show.
    u32 first = 0, second = 0;
    ASSERT_EQ(PlayCtrlVPCGetInputVideoSize(1, &first, &second), 0);
    EXPECT_EQ(first, 1080u);
    EXPECT_EQ(second, 1920u);
    ASSERT_EQ(PlayCtrlVPCGetVideoSize(2, &first, &second), 0);
    EXPECT_EQ(first, 540u);
    EXPECT_EQ(second, 960u);
    EXPECT_EQ(Calls(), (std::vector<Call>{{"GetInputVideoSize", {1}}, {"GetVideoSize", {2}}}));

    vpcdoubles::Reset();
    EXPECT_EQ(PlayCtrlVPCGetInputVideoSize(1, nullptr, &second), -2);
    EXPECT_EQ(PlayCtrlVPCGetVideoSize(1, &first, nullptr), -2);
    EXPECT_TRUE(Calls().empty());
    Script().failing = {"GetInputVideoSize", "GetVideoSize"};
    EXPECT_EQ(PlayCtrlVPCGetInputVideoSize(1, &first, &second), -1);
    EXPECT_EQ(PlayCtrlVPCGetVideoSize(1, &first, &second), -1);
}

TEST_F(VpcTest, PositionAndScalingFactorsPassThrough) {
    Script().positionX = -30;
    Script().positionY = 40;
    // Both factors are exact in binary, which is why they can be compared with plain equality
    // below.
    Script().horizontal = 0.5f;
    Script().vertical = 0.25f;
    i32 x = 0, y = 0;
    ASSERT_EQ(PlayCtrlVPCGetVideoPosition(2, &x, &y), 0);
    EXPECT_EQ(x, -30);
    EXPECT_EQ(y, 40);
    float horizontal = 0, vertical = 0;
    ASSERT_EQ(PlayCtrlVPCGetScalingFactors(2, &horizontal, &vertical), 0);
    EXPECT_EQ(horizontal, 0.5f);
    EXPECT_EQ(vertical, 0.25f);
    ASSERT_EQ(PlayCtrlVPCSetVideoPosition(1, 12, -7), 0);
    ASSERT_EQ(PlayCtrlVPCSetScalingFactors(1, 1.5f, 0.75f), 0);
    EXPECT_EQ(Calls(), (std::vector<Call>{{"GetVideoPosition", {2}},
                                          {"GetScalingFactors", {2}},
                                          {"SetVideoPosition", {1, 12, -7}},
                                          {"SetScalingFactors", {1, 1500, 750}}}));

    // Position pointers are tested here; the factors' go to the configuration.
    vpcdoubles::Reset();
    EXPECT_EQ(PlayCtrlVPCGetVideoPosition(2, nullptr, &y), -2);
    EXPECT_TRUE(Calls().empty());
    // The null pointer travels on to the configuration, whose refusal comes back as -1. That
    // differs from the -2 of the position call, and the attempt is recorded.
    EXPECT_EQ(PlayCtrlVPCGetScalingFactors(2, nullptr, &vertical), -1);
    EXPECT_EQ(Calls(), (std::vector<Call>{{"GetScalingFactors", {2, -1}}}));

    Script().failing = {"SetVideoPosition", "SetScalingFactors"};
    EXPECT_EQ(PlayCtrlVPCSetVideoPosition(1, 0, 0), -1);
    EXPECT_EQ(PlayCtrlVPCSetScalingFactors(1, 1, 1), -1);
}

TEST_F(VpcTest, ScalingSendsBothRectanglesThenAppliesTheSubtitleRule) {
    // The fixture starts in full-screen mode; the subtitle rule is exercised here with that mode
    // off and bit 31 of PSR 2 set.
    h()->fullScreenMode = 0;
    SetPsr(kPsrSubtitle, kSubtitleOn);
    Script().area = {0, 0, 1920, 1080};
    ASSERT_EQ(PlayCtrlVPCScaleSourceWindowToDestinationWindow(1, 0, 0, 1920, 1080, 0, 0, 1920, 1080), 0);
    // The scaling has to come first, as the rule then asks for the output size and the resulting
    // area. An area of 1920x1080 fills the output, so the subtitles are shown.
    EXPECT_EQ(Calls(), (std::vector<Call>{
                           {"ScaleSourceWindowToDestination", {1, 0, 0, 1920, 1080, 1, 0, 0, 1920, 1080}},
                           {"GetVideoOutputSettings", {}},
                           {"GetVideoArea", {1}},
                           {"ShowSubPic", {}}}));

    // A quarter window, placed partly left of the output (a negative x as
    // the module passes it).
    vpcdoubles::Reset();
    // The rule looks at the area the configuration reports, not at the destination passed in, so
    // the script has to be changed to match the smaller window.
    Script().area = {-100, 0, 960, 540};
    // The position is passed unsigned, so -100 arrives as 0xFFFFFF9C and must be turned back into
    // a signed value before it reaches the configuration.
    ASSERT_EQ(PlayCtrlVPCScaleSourceWindowToDestinationWindow(1, 0, 0, 1920, 1080, static_cast<u32>(-100), 0,
                                                              960, 540),
              0);
    EXPECT_EQ(Calls().front(),
              (Call{"ScaleSourceWindowToDestination", {1, 0, 0, 1920, 1080, 1, -100, 0, 960, 540}}));
    EXPECT_EQ(Names().back(), "DisableForcedSubPics");

    // A refused scaling leaves the subtitles alone.
    vpcdoubles::Reset();
    Script().failing = {"ScaleSourceWindowToDestination"};
    EXPECT_EQ(PlayCtrlVPCScaleSourceWindowToDestinationWindow(1, 0, 0, 1920, 1080, 0, 0, 960, 540), -1);
    EXPECT_EQ(Names(), (NameList{"ScaleSourceWindowToDestination"}));

    // A size no signed word holds never reaches the configuration.
    vpcdoubles::Reset();
    log_.clear();
    // 0x80000000 is one more than the largest signed 32-bit value, and 0xFFFFFFFF below would turn
    // into -1. Unlike a position, a size may not wrap to a negative number.
    EXPECT_EQ(PlayCtrlVPCScaleSourceWindowToDestinationWindow(1, 0, 0, 0x80000000u, 1080, 0, 0, 960, 540),
              -1);
    EXPECT_EQ(PlayCtrlVPCScaleSourceWindowToDestinationWindow(1, 0, 0, 1920, 1080, 0, 0, 960, 0xFFFFFFFFu),
              -1);
    EXPECT_TRUE(Calls().empty());
    // The log was cleared once before both calls, so each of them must have added its own line.
    EXPECT_EQ(log_.count("PlayCtrlVPCScaleSourceWindowToDestinationWindow: window size out of range"), 2u);
}

struct Eight {
    std::array<u32, 8> v{};
};

// Elements 0 to 3 are the source as x, y, width, height and 4 to 7 the destination; the outputs
// use the same order, so request and result compare directly.
int CanScale(const std::array<u32, 8>& in, Eight* out) {
    u32* o = out->v.data();
    return PlayCtrlVPCCanScaleSourceWindowToDestinationWindow(1, in[0], in[1], in[2], in[3], in[4], in[5],
                                                              in[6], in[7], &o[0], &o[1], &o[2], &o[3], &o[4],
                                                              &o[5], &o[6], &o[7]);
}

TEST_F(VpcTest, CanScaleWritesTheValuesBackWhateverTheAnswer) {
    const std::array<u32, 8> request{0, 0, 1920, 1080, 10, 20, 960, 540};
    Eight out;
    EXPECT_EQ(CanScale(request, &out), 0);
    EXPECT_EQ(out.v, request);

    // The configuration narrows the destination: -1 with its values.
    Script().canScaleWidth = 900;
    // Only element 6, the destination width, differs from the request. The narrowed values have to
    // be copied out even though the answer is -1.
    EXPECT_EQ(CanScale(request, &out), -1);
    EXPECT_EQ(out.v, (std::array<u32, 8>{0, 0, 1920, 1080, 10, 20, 900, 540}));

    // A size out of range is answered -1 with the request as it came.
    vpcdoubles::Reset();
    // Its width differs from the 900 left in out by the previous call, so the comparison proves
    // that the request was written back and not that old values remained.
    const std::array<u32, 8> huge{0, 0, 1920, 1080, 0, 0, 0x90000000u, 540};
    EXPECT_EQ(CanScale(huge, &out), -1);
    EXPECT_EQ(out.v, huge);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(VpcTest, ScalerAnswers) {
    Script().panAndScan = 1;
    u32 panAndScan = 0;
    ASSERT_EQ(PlayCtrlVPCGetIsPanAndScan(1, &panAndScan), 0);
    EXPECT_EQ(panAndScan, 1u);
    // The pointer is not tested before the configuration is asked, so this is -1 and not -2, and
    // the call counts in the list of names at the end.
    EXPECT_EQ(PlayCtrlVPCGetIsPanAndScan(1, nullptr), -1);  // the configuration's refusal

    using Capability = int (*)(u32, u32*, float*, float*);
    for (Capability get : {PlayCtrlVPCGetArbitraryVerticalScalingCapability,
                           PlayCtrlVPCGetArbitraryHorizontalScalingCapability}) {
        u32 supported = 0;
        // Both start outside the expected range, so a minimum of 0 can only come from the call.
        float minimum = -1, maximum = -1;
        ASSERT_EQ(get(2, &supported, &minimum, &maximum), 0);
        EXPECT_EQ(supported, 1u);
        EXPECT_EQ(minimum, 0.0f);
        EXPECT_EQ(maximum, 32.0f);
    }

    float factors[4] = {};
    u32 count = 4;
    // Refused even with an engine and valid pointers, and without asking the configuration:
    // neither call appears in the names checked at the end.
    EXPECT_EQ(PlayCtrlVPCGetVerticalScalingFactorsArray(1, factors, &count), -1);
    EXPECT_EQ(PlayCtrlVPCGetHorizontalScalingFactorsArray(1, factors, &count), -1);

    u32 capability = 9;
    // Answers 0 for the capability by itself, with no query to the configuration; only its pointer
    // is tested.
    EXPECT_EQ(PlayCtrlVPCGetPositioningCapability(1, &capability), 0);
    EXPECT_EQ(capability, 0u);
    EXPECT_EQ(PlayCtrlVPCGetPositioningCapability(1, nullptr), -2);
    // The complete record of the test in order. The second GetIsPanAndScan is the call with the
    // null pointer, and the last two follow the order of the loop.
    EXPECT_EQ(Names(), (NameList{"GetIsPanAndScan", "GetIsPanAndScan", "GetSupportsArbitraryVerticalScaling",
                                 "GetSupportsArbitraryHorizontalScaling"}));
}

}  // namespace
