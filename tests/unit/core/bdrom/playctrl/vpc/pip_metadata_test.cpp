// Picture-in-picture metadata in PSR 14, the base-view query, and what every
// video-positioning call answers without an engine.
#include <functional>

#include "vpc_fixture.h"

namespace {

using vpcfix::Call;
using vpcfix::kPsrSecondaryStreams;
using vpcfix::VpcTest;

// Exercises the picture-in-picture metadata switch kept in bits 24-27 of PSR 14, the base-view
// query over the handle's videoBBFlags, and the answers of the positioning calls once the handle
// is gone. The tests write the register or the handle field directly, make the call, and compare
// its answer with the register and with what the doubles recorded. The fixture resets the doubles
// once per test, so a loop that compares the whole call list resets them again for each case.
constexpr u32 kMetadataBits = 0xFu << 24;

// The field is inverted: zero in all four bits means on. A single set bit, as in 0x01000000,
// already means off, while 0xF0FFFFFF is on because the bits around the field do not count.
TEST_F(VpcTest, MetadataProcessingIsOnOnlyWithAllFourBitsClear) {
    struct Case {
        u32 psr;
        u32 on;
    };
    const Case cases[] = {{0x0000'1234, 1}, {0x0F00'1234, 0}, {0x0100'0000, 0}, {0xF0FF'FFFF, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.psr);
        SetPsr(kPsrSecondaryStreams, c.psr);
        // 7 is neither possible answer, so a call that returned 0 without writing its result would
        // fail the comparison.
        u32 on = 7;
        ASSERT_EQ(PlayCtrlVPCIsPIPMetaDataProcessingOn(&on), 0);
        EXPECT_EQ(on, c.on);
    }
    EXPECT_EQ(PlayCtrlVPCIsPIPMetaDataProcessingOn(nullptr), -2);
    EXPECT_TRUE(log_.contains("PlayCtrlVPCIsPIPMetaDataProcessingOn: null pointer!"));
}

// Only bits 24-27 change; the stream numbers stay, and the secondary video
// is placed again each time.
TEST_F(VpcTest, SettingMetadataProcessingChangesOnlyItsBitsAndPlacesTheVideoAgain) {
    struct Case {
        u32 before, value, after;
    };
    // Turning on clears the whole field even when only part of it was set, so 0x05000001 becomes
    // 0x00000001. Turning off fills it and keeps the neighbouring top four bits, so 0xF000FFFF
    // becomes 0xFF00FFFF.
    const Case cases[] = {
        {0x0F00'0305, 1, 0x0000'0305},
        {0x0000'0305, 0, 0x0F00'0305},
        {0xF000'FFFF, 2, 0xFF00'FFFF},  // anything but 1 is off
        {0x0500'0001, 1, 0x0000'0001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // The expected list holds exactly one UpdatePIP, so the calls of the previous case have to
        // be forgotten first.
        vpcdoubles::Reset();
        SetPsr(kPsrSecondaryStreams, c.before);
        ASSERT_EQ(PlayCtrlVPCSetPIPMetaDataProcessingOn(c.value), 0);
        EXPECT_EQ(Psr(kPsrSecondaryStreams), c.after);
        EXPECT_EQ(Calls(), (std::vector<Call>{{"UpdatePIP", {0}}}));
        // Reading back through the query shows that setter and getter agree on the inverted sense;
        // the value 2 reads back as 0.
        u32 on = 7;
        ASSERT_EQ(PlayCtrlVPCIsPIPMetaDataProcessingOn(&on), 0);
        EXPECT_EQ(on, c.value == 1 ? 1u : 0u);
    }
    // This holds because the last case switches processing on. A case added at the end that
    // switches it off would need this check moved or changed.
    EXPECT_EQ(Psr(kPsrSecondaryStreams) & kMetadataBits, 0u);
}

// Sets the field in the handle directly, as the fixture runs no engine task. The answer is folded
// to 0 or 1, so the flags 4 and 7 both come out as 1 and not as their own value.
TEST_F(VpcTest, BaseViewQueryReportsAnyRequester) {
    for (u8 flags : {u8{0}, u8{1}, u8{2}, u8{4}, u8{7}}) {
        // Widened because a u8 would be streamed as a character, which for 0 to 7 prints nothing
        // readable.
        SCOPED_TRACE(int{flags});
        h()->videoBBFlags = flags;
        u8 on = 9;
        ASSERT_EQ(PlayCtrlVPCIsStereoVideoBB(&on), 0);
        EXPECT_EQ(on, flags != 0 ? 1 : 0);
    }
    EXPECT_EQ(PlayCtrlVPCIsStereoVideoBB(nullptr), -2);
    EXPECT_TRUE(log_.contains("PlayCtrlVPCIsStereoVideoBB(): Invalid input pointer!"));
}

// Without an engine every call logs its name and answers -1, except the
// positioning capability, which needs none; the calls that test their
// pointers first answer a null one -2 without an engine too.
TEST_F(VpcTest, WithoutAnEngine) {
    // From here on h() must not be used, since it dereferences the handle that this has just
    // destroyed. TearDown resets the handle again, which does nothing when it is already empty.
    DropEngine();
    u32 w = 0, w2 = 0;
    u8 b = 0;
    i32 s[4] = {};
    float f[3] = {};
    u32 eight[8] = {};
    const tagPBC_KEEP_RESOLUTION_CONFIG config{1920, 1080, 0, 0, 0, {}};
    struct Case {
        // Serves both as the trace label and as the start of the expected log line, so it has to
        // be spelled exactly as the function logs itself.
        const char* name;
        std::function<int()> call;
    };
    // Most entries pass valid pointers, so that -1 can come only from the missing engine.
    // GetClipRegion gets null ones and still answers -1, which shows that it tests for the engine
    // before its pointers.
    const Case cases[] = {
        {"PlayCtrlVPCGetVideoFormat", [&] { return PlayCtrlVPCGetVideoFormat(&w); }},
        {"PlayCtrlVPCSetVideoFormat", [&] { return PlayCtrlVPCSetVideoFormat(1); }},
        {"PlayCtrlVPCGetAspectRatio", [&] { return PlayCtrlVPCGetAspectRatio(&w); }},
        {"PlayCtrlVPCSetAspectRatio", [&] { return PlayCtrlVPCSetAspectRatio(1); }},
        {"PlayCtrlVPCGetSourceVideoFormat", [&] { return PlayCtrlVPCGetSourceVideoFormat(&w); }},
        {"PlayCtrlVPCGetKeepResolution", [&] { return PlayCtrlVPCGetKeepResolution(&w); }},
        {"PlayCtrlVPCSetKeepResolution", [&] { return PlayCtrlVPCSetKeepResolution(1, &config); }},
        {"PlayCtrlVPCIsPIPSyncedDuringTrickplay", [&] { return PlayCtrlVPCIsPIPSyncedDuringTrickplay(&w); }},
        {"PlayCtrlVPCGetVideoPosition", [&] { return PlayCtrlVPCGetVideoPosition(1, &s[0], &s[1]); }},
        {"PlayCtrlVPCSetVideoPosition", [&] { return PlayCtrlVPCSetVideoPosition(1, 0, 0); }},
        {"PlayCtrlVPCGetScalingFactors", [&] { return PlayCtrlVPCGetScalingFactors(1, &f[0], &f[1]); }},
        {"PlayCtrlVPCSetScalingFactors", [&] { return PlayCtrlVPCSetScalingFactors(1, 1, 1); }},
        {"PlayCtrlVPCGetTotalVideoArea",
         [&] { return PlayCtrlVPCGetTotalVideoArea(1, &s[0], &s[1], &s[2], &s[3]); }},
        {"PlayCtrlVPCGetActiveVideoAreaOnScreen",
         [&] { return PlayCtrlVPCGetActiveVideoAreaOnScreen(1, &s[0], &s[1], &s[2], &s[3]); }},
        {"PlayCtrlVPCSetClipRegion", [&] { return PlayCtrlVPCSetClipRegion(1, 0, 0, 1, 1); }},
        {"PlayCtrlVPCGetClipRegion",
         [&] { return PlayCtrlVPCGetClipRegion(1, nullptr, nullptr, nullptr, nullptr); }},
        {"PlayCtrlVPCGetInputVideoSize", [&] { return PlayCtrlVPCGetInputVideoSize(1, &w, &w2); }},
        {"PlayCtrlVPCGetVideoSize", [&] { return PlayCtrlVPCGetVideoSize(1, &w, &w2); }},
        {"PlayCtrlVPCScaleSourceWindowToDestinationWindow",
         [&] { return PlayCtrlVPCScaleSourceWindowToDestinationWindow(1, 0, 0, 1, 1, 0, 0, 1, 1); }},
        {"PlayCtrlVPCCanScaleSourceWindowToDestinationWindow",
         [&] {
             return PlayCtrlVPCCanScaleSourceWindowToDestinationWindow(
                 1, 0, 0, 1, 1, 0, 0, 1, 1, &eight[0], &eight[1], &eight[2], &eight[3], &eight[4], &eight[5],
                 &eight[6], &eight[7]);
         }},
        {"PlayCtrlVPCGetIsPanAndScan", [&] { return PlayCtrlVPCGetIsPanAndScan(1, &w); }},
        {"PlayCtrlVPCGetVerticalScalingFactorsArray",
         [&] { return PlayCtrlVPCGetVerticalScalingFactorsArray(1, f, &w); }},
        {"PlayCtrlVPCGetArbitraryHorizontalScalingCapability",
         [&] { return PlayCtrlVPCGetArbitraryHorizontalScalingCapability(1, &w, &f[0], &f[1]); }},
        {"PlayCtrlVPCIsPIPMetaDataProcessingOn", [&] { return PlayCtrlVPCIsPIPMetaDataProcessingOn(&w); }},
        {"PlayCtrlVPCSetPIPMetaDataProcessingOn", [&] { return PlayCtrlVPCSetPIPMetaDataProcessingOn(1); }},
        {"PlayCtrlVPCIsStereoVideoBB", [&] { return PlayCtrlVPCIsStereoVideoBB(&b); }},
        {"PlayCtrlVPCSetStereoVideoBB", [&] { return PlayCtrlVPCSetStereoVideoBB(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that a line logged by an earlier call cannot satisfy the check.
        log_.clear();
        EXPECT_EQ(c.call(), -1);
        EXPECT_TRUE(log_.contains(std::string(c.name) + ": playback control engine not created!"))
            << log_.text();
    }
    // None of the refused calls may have got as far as the output configuration or the playlist
    // control.
    EXPECT_TRUE(Calls().empty());

    EXPECT_EQ(PlayCtrlVPCGetPositioningCapability(1, &w), 0);
    // These test their pointers before the engine. PlayCtrlVPCIsStereoVideoBB shows both sides: -1
    // in the table with a valid pointer, -2 here with a null one.
    EXPECT_EQ(PlayCtrlVPCGetVideoPosition(1, nullptr, &s[1]), -2);
    EXPECT_EQ(PlayCtrlVPCGetActiveVideoArea(1, &s[0], nullptr, &s[2], &s[3]), -2);
    EXPECT_EQ(PlayCtrlVPCGetTotalVideoAreaOnScreen(1, &s[0], &s[1], &s[2], nullptr), -2);
    EXPECT_EQ(PlayCtrlVPCGetInputVideoSize(1, nullptr, &w2), -2);
    EXPECT_EQ(PlayCtrlVPCIsStereoVideoBB(nullptr), -2);
}

}  // namespace
