// Primary video (with the dependent view when it is to be played) and
// secondary video into the demultiplexer, and the rule that decides whether
// the dependent view is played.
#include "config_fixture.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"

namespace {

using cfgdoubles::Call;
using cfgfix::ConfigTest;
using cfgfix::kPsrDisplayCapability;
using cfgfix::kPsrStereoCapability;
using cfgfix::kPsrStereoStatus;
using mplsfix::onSubPath;
using mplsfix::Stream;
using mplsfix::video;

constexpr u8 kFormat1080pAt23976 = 16;  // sourceVideoFormat of 1080p at 23.976 Hz
constexpr u8 kFormat720pAt23976 = 12;

// Stereo status must be set in every case. At 1080p a display capability of 1 is then enough, even
// with stereo capability 0. At 720p a display capability of 1 is refused, and 3 is accepted only
// together with stereo capability 1.
TEST_F(ConfigTest, DependentViewIsPlayedWhenOutputAndDisplayAreStereoscopic) {
    struct Row {
        u32 psr22, psr23, psr24;
        u8 format;
        u32 expected;
    };
    const Row rows[] = {
        {0, 1, 1, kFormat1080pAt23976, 0}, {1, 0, 1, kFormat1080pAt23976, 0},
        {1, 1, 0, kFormat1080pAt23976, 1}, {1, 1, 1, kFormat720pAt23976, 0},
        {1, 3, 0, kFormat720pAt23976, 0},  {1, 3, 1, kFormat720pAt23976, 1},
        {0, 3, 1, kFormat720pAt23976, 0},
    };
    for (const Row& r : rows) {
        SetPsr(kPsrStereoStatus, r.psr22);
        SetPsr(kPsrDisplayCapability, r.psr23);
        SetPsr(kPsrStereoCapability, r.psr24);
        // The braces turn the u8 into an int, because a stream would otherwise print format 16 as
        // a control character.
        EXPECT_EQ(PbcPLCtrlDoPlaySSVideo(r.format), r.expected)
            << r.psr22 << " " << r.psr23 << " " << r.psr24 << " format " << int{r.format};
    }
}

TEST_F(ConfigTest, PrimaryVideoCodings) {
    struct Row {
        u8 coding;
        i64 type;  // -1 refused
    };
    for (const Row r : {Row{0x02, 0}, Row{0x1B, 1}, Row{0xEA, 2}, Row{0x20, -1}, Row{0x24, -1}}) {
        Stream v = video(0x1011, 6, 1);
        v.coding = r.coding;
        mplsfix::Stn stn;
        stn.pv = {v};
        LoadStn(stn);
        // Each row starts with an empty call record, so the comparison below covers this selection
        // alone.
        cfgdoubles::Reset();
        const int result = PbcPLCtrlSelectVideo(h(), 0, 0);
        if (r.type < 0) {
            EXPECT_EQ(result, -1);
            // A refused coding must stop before anything reaches the demultiplexer, not merely
            // return -1.
            EXPECT_TRUE(Calls().empty());
            EXPECT_TRUE(log_.contains("PbcPLCtrlSelectVideo(): Invalid video format!"));
        } else {
            EXPECT_EQ(result, 0);
            // The coding is mapped to the third argument: 0x1B gives {0x1011, 0, 1, 1, 0}, and
            // 0xEA puts 2 in the same place.
            EXPECT_EQ(Calls(), (std::vector<Call>{{"AddVideoTS", {0x1011, 0, r.type, 1, 0}}}));
        }
    }
}

// Prepares a title whose dependent view is to be played: status 1, display capability 1 and format
// 16 form the combination the table above accepts even with stereo capability 0. Each test then
// varies one condition.
class StereoVideoTest : public ConfigTest {
protected:
    void SetUp() override {
        // The override replaces the base set-up, so it has to be called explicitly, and before the
        // playlist, registers and handle are touched.
        ConfigTest::SetUp();
        Load(cfgfix::StereoGraphicsFile(false));  // dependent view 0x1012
        SetPsr(kPsrStereoStatus, 1);
        SetPsr(kPsrDisplayCapability, 1);
        h()->sourceVideoFormat = kFormat1080pAt23976;
        Script().readerStream = {{PBC_KIND_DEPENDENT_VIEW, PBC_DR_STREAM_SUBPATH}};
    }
};

TEST_F(StereoVideoTest, DependentViewJoinsTheBaseView) {
    ASSERT_EQ(PbcPLCtrlSelectVideo(h(), 0, 0), 0);
    // Both views go in with a single call that carries 0x1011 and 0x1012; no separate AddVideoTS
    // for the base view may appear.
    EXPECT_EQ(Calls(), (std::vector<Call>{{"AddSSVideoTS", {0x1011, 0, 0x1012, 1, 11, 1, 0}}}));
    // Base view to both eyes.
    cfgdoubles::Reset(Script());
    // Only the last argument changes from 0 to 1. The registers still allow stereo, yet the base
    // view is added alone through the ordinary call.
    ASSERT_EQ(PbcPLCtrlSelectVideo(h(), 0, 1), 0);
    EXPECT_EQ(Calls(), (std::vector<Call>{{"AddVideoTS", {0x1011, 0, 1, 1, 0}}}));
}

TEST_F(StereoVideoTest, Failures) {
    // The reader names a stream that is not the sub path one, so the selection fails before it can
    // add the pair.
    Script().readerStream = {{PBC_KIND_DEPENDENT_VIEW, PBC_DR_STREAM_IG}};
    EXPECT_EQ(PbcPLCtrlSelectVideo(h(), 0, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlSelectVideo(): Could not determine DR stream"));

    // The valid reader answer is put back first; otherwise the selection would stop at the earlier
    // check and never reach the scripted demultiplexer failure.
    Script().readerStream = {{PBC_KIND_DEPENDENT_VIEW, PBC_DR_STREAM_SUBPATH}};
    Script().failing = {"AddSSVideoTS"};
    EXPECT_EQ(PbcPLCtrlSelectVideo(h(), 0, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlSelectVideo: PEiStreamCtrlDemuxAddSSVideoTS() FAILED!"));

    // A playlist without a stereoscopic table.
    mplsfix::Stn stn;
    // The registers still ask for the dependent view while this table has only a base view. The
    // selection then fails and does not fall back to playing 0x1011 alone.
    stn.pv = {video(0x1011, 6, 1)};
    LoadStn(stn);
    cfgdoubles::Reset();
    EXPECT_EQ(PbcPLCtrlSelectVideo(h(), 0, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlSelectVideo(): Could not retrieve STN table for SS"));
    EXPECT_TRUE(Calls().empty());
}

struct SecondaryCase {
    const char* what;
    // 1 leaves the entry in the main clip; 2 and 3 are passed to onSubPath. Only 2 changes the
    // second argument of the expected AddSecondaryVideoTS call to 1, while 3 keeps it at 0.
    u8 entryType;
    // Decides the fourth argument of the expected add call: 5 gives 2, and 6 gives 1.
    u8 subPathType;
    u8 format, rate;  // of the secondary video entry
    // Compared as an ordered list, so the source format has to be set before the stream is added.
    std::vector<Call> calls;
};

// ConfigTest already brings in the test base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class SecondaryVideoTest : public ConfigTest, public ::testing::WithParamInterface<SecondaryCase> {};

// The primary video runs at 50 Hz: the secondary takes its frame rate.
TEST_P(SecondaryVideoTest, SourceFormatInputAndSyncMode) {
    const SecondaryCase& c = GetParam();
    Stream sv = video(0x1B00, c.format, c.rate);
    if (c.entryType != 1) sv = onSubPath(sv, c.entryType, 0);
    mplsfix::Stn stn;
    stn.pv = {video(0x1011, 5, 6)};
    stn.sv = {{sv, {}, {}}};
    // The sub path is loaded for every case, also for the main clip entry that does not refer to
    // it.
    LoadStn(stn, {mplsfix::SubPath{.type = c.subPathType, .items = {mplsfix::SubPlayItem{}}}});
    // The secondary video number counts from 1, so 1 selects the first entry of stn.sv.
    ASSERT_EQ(PbcPLCtrlConfigSecondaryVideo(h(), 0, 1), 0);
    EXPECT_EQ(Calls(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SecondaryVideoTest,
    ::testing::Values(
        SecondaryCase{"main clip, 720p",
                      1,
                      5,
                      5,
                      1,
                      {{"SetSecondaryVideoSrcFormat", {12}}, {"AddSecondaryVideoTS", {0x1B00, 0, 1, 2, 0}}}},
        SecondaryCase{"muxed with the main clip, 480i",
                      3,
                      5,
                      1,
                      1,
                      {{"SetSecondaryVideoSrcFormat", {0}}, {"AddSecondaryVideoTS", {0x1B00, 0, 1, 2, 0}}}},
        SecondaryCase{"synchronous sub path, 1080i",
                      2,
                      5,
                      4,
                      3,
                      {{"SetSecondaryVideoSrcFormat", {9}}, {"AddSecondaryVideoTS", {0x1B00, 1, 1, 2, 0}}}},
        SecondaryCase{"asynchronous sub path, 576p",
                      2,
                      6,
                      7,
                      3,
                      {{"SetSecondaryVideoSrcFormat", {8}}, {"AddSecondaryVideoTS", {0x1B00, 1, 1, 1, 0}}}}),
    [](const auto& info) {
        std::string name = info.param.what;
        // Test names may hold only letters, digits and underscores: "main clip, 720p" becomes
        // "main_clip__720p". The cast is needed because isalnum is undefined for negative char
        // values.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(ConfigTest, SecondaryVideoRemovalAndFailures) {
    Stream bad = video(0x1B01, 5, 6);
    bad.coding = 0x24;
    mplsfix::Stn stn;
    stn.pv = {video(0x1011, 5, 6)};
    // Entry 1 is usable, entry 2 has a refused coding, and entry 3 refers to sub path 4, which
    // this playlist does not have.
    stn.sv = {{video(0x1B00, 5, 6), {}, {}}, {bad, {}, {}}, {onSubPath(video(0x1B02, 5, 6), 2, 4), {}, {}}};
    LoadStn(stn);
    // With three entries, 0 and 4 lie just outside the range 1 to 3. Both count as a request to
    // remove the secondary video and succeed.
    for (u32 number : {0u, 4u}) {
        cfgdoubles::Reset();
        EXPECT_EQ(PbcPLCtrlConfigSecondaryVideo(h(), 0, number), 0);
        EXPECT_EQ(Names(), std::vector<std::string>{"RemoveSecondaryVideo"});
    }
    cfgdoubles::Reset();
    EXPECT_EQ(PbcPLCtrlConfigSecondaryVideo(h(), 0, 2), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlConfigSecondaryVideo: Invalid video format!"));
    // Only the add is ruled out here; the check says nothing about other calls made before the
    // refusal.
    EXPECT_TRUE(CallsOf("AddSecondaryVideoTS").empty());
    EXPECT_EQ(PbcPLCtrlConfigSecondaryVideo(h(), 0, 3), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlConfigSecondaryVideo: Failed to get subpath!"));
    Script().failing = {"AddSecondaryVideoTS"};
    EXPECT_EQ(PbcPLCtrlConfigSecondaryVideo(h(), 0, 1), -1);
    EXPECT_TRUE(
        log_.contains("PbcPLCtrlConfigSecondaryVideo: PEiStreamCtrlDemuxAddSecondaryVideoTS() FAILED!"));
    EXPECT_EQ(PbcPLCtrlConfigSecondaryVideo(h(), 2, 1), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlConfigSecondaryVideo: Failed to get playitem info"));
}

}  // namespace
