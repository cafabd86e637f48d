// PG and text subtitles into the demultiplexer as their presentation asks,
// the subtitle window that moves the video, and the subtitle display that
// follows.
#include "config_fixture.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"

namespace {

using cfgdoubles::Call;
using cfgfix::ConfigTest;
using cfgfix::Event;
using cfgfix::kPsrStereoCapability;
using cfgfix::kPsrStereoStatus;
using cfgfix::kPsrSubtitle;
using cfgfix::kStereoOutput;
using cfgfix::kSubtitleOn;

// Code of the event that reports the subtitle mode: 0 without a subtitle window, 2 for the top one
// and 3 for the bottom one.
constexpr u32 kSubtitleMode = 34;
// Bit 2 of the stereoscopic capability, the subtitle counterpart of the bit for interactive
// graphics.
constexpr u32 kStereoPg = 1u << 2;
constexpr i64 kNoPid = 0xFFFFFFFF;

// Each test starts with the stereoscopic graphics playlist and a script that puts the first
// subtitle stream on reader stream 0 and the second on 1. Tests that reset the doubles have to
// carry this script over.
class SubtitleTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        Load(cfgfix::StereoGraphicsFile(false));
        Script().readerStream = {{PBC_KIND_PG_TEXTST, 0}, {PBC_KIND_PG_SECOND, 1}};
    }
    // Picks out the mode events, so that other events sent along the way do not disturb the
    // comparison.
    std::vector<Event> ModeEvents() const {
        std::vector<Event> out;
        for (const Event& e : events_)
            if (e.code == kSubtitleMode) out.push_back(e);
        return out;
    }
};

TEST_F(SubtitleTest, PresentationChoosesTheAdd) {
    struct Case {
        const char* what;
        u32 psr22, psr24;
        Call add;
        u32 mode;
    };
    // PSR 22 holds the output bit and, from bit 1 upwards, the subtitle mode: 2u << 1 asks for the
    // top window and 3u << 1 for the bottom one. Each selects its own stream, 0x1220 or 0x1230,
    // with its own offset reference. The first row sets the pair capability too, yet flat output
    // wins.
    const Case cases[] = {
        {"flat output", 0, kStereoPg, {"AddPGTS", {0x1200, 0}}, 0},
        {"stereoscopic pair from two inputs",
         kStereoOutput,
         kStereoPg,
         {"AddSSPGTS", {0x1210, 0, 4, 0x1211, 1}},
         0},
        {"one stream with its offset", kStereoOutput, 0, {"AddSSPGTS", {0x1200, 0, 3, kNoPid, 4}}, 0},
        {"top subtitle window", kStereoOutput | 2u << 1, 0, {"AddSSPGTS", {0x1220, 0, 5, kNoPid, 4}}, 2},
        {"bottom subtitle window", kStereoOutput | 3u << 1, 0, {"AddSSPGTS", {0x1230, 0, 6, kNoPid, 4}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Passing the current script back in clears the recorded calls but keeps the reader
        // streams from SetUp.
        cfgdoubles::Reset(Script());
        events_.clear();
        SetPsr(kPsrStereoStatus, c.psr22);
        SetPsr(kPsrStereoCapability, c.psr24);
        ASSERT_EQ(PbcPLCtrlConfigPGandTextST(h(), 1, 0, 1), 0);
        // Has to be an ASSERT, because front() on an empty vector is undefined.
        ASSERT_FALSE(Calls().empty());
        // Only the first call is compared; the one that shows or hides the subtitles comes after
        // it.
        EXPECT_EQ(Calls().front(), c.add);
        EXPECT_EQ(ModeEvents(), (std::vector<Event>{{kSubtitleMode, c.mode}}));
    }
}

// A subtitle window moves the video: the next location update places it,
// also once the window is gone again.
TEST_F(SubtitleTest, SubtitleWindowAsksForTheVideoToBePlacedAgain) {
    SetPsr(kPsrStereoStatus, kStereoOutput | 3u << 1);
    ASSERT_EQ(PbcPLCtrlConfigPGandTextST(h(), 1, 0, 1), 0);
    EXPECT_EQ(h()->subtitleWindowMode, 1);
    EXPECT_EQ(h()->subtitleWindowTop, 0);
    EXPECT_EQ(h()->activeWindowUpdate.load(), 1);

    // Cleared by hand so that the next 1 can only come from the call that follows. Here the window
    // moves from the bottom to the top, which counts as a change although a window stays in use.
    h()->activeWindowUpdate = 0;
    SetPsr(kPsrStereoStatus, kStereoOutput | 2u << 1);
    ASSERT_EQ(PbcPLCtrlConfigPGandTextST(h(), 1, 0, 1), 0);
    EXPECT_EQ(h()->subtitleWindowTop, 1);
    EXPECT_EQ(h()->activeWindowUpdate.load(), 1);

    h()->activeWindowUpdate = 0;
    events_.clear();
    cfgdoubles::Reset(Script());
    // Clears the display bit as well as the stream number, which is why the removal ends with
    // HideSubPic.
    SetPsr(kPsrSubtitle, 0);
    ASSERT_EQ(PbcPLCtrlConfigPGandTextST(h(), 1, 0, 0), 0);
    EXPECT_EQ(h()->subtitleWindowMode, 0);
    EXPECT_EQ(h()->activeWindowUpdate.load(), 1);
    EXPECT_TRUE(ModeEvents().empty());
    // Number 0 does not say which kind of subtitle was running, so both the PG and the text stream
    // are removed. No mode event goes with it.
    EXPECT_EQ(Names(), (std::vector<std::string>{"RemovePG", "RemoveSubtext", "HideSubPic"}));

    // Without a window before or after, nothing is to be placed.
    h()->activeWindowUpdate = 0;
    // The call before left the window mode at 0, and flat output asks for no window, so there is
    // none on either side of this call.
    SetPsr(kPsrStereoStatus, 0);
    ASSERT_EQ(PbcPLCtrlConfigPGandTextST(h(), 1, 0, 2), 0);
    EXPECT_EQ(h()->activeWindowUpdate.load(), 0);
}

// Shown or hidden by PSR 2 while the video fills the output; otherwise only
// forced subtitles are turned off, also when the output cannot be measured.
TEST_F(SubtitleTest, SubtitleDisplayFollowsTheVideoWindow) {
    struct Case {
        const char* what;
        u32 fullScreenMode;
        u32 psr2;
        i32 areaWidth;
        bool outputFails;
        const char* display;
    };
    // A placed window counts as full when it covers the output, so 1920 wide still shows the
    // subtitles. At 960 the display bit no longer matters and only the forced ones are turned off.
    const Case cases[] = {
        {"full screen, display on", 1, kSubtitleOn | 1, 1920, false, "ShowSubPic"},
        {"full screen, display off", 1, 1, 1920, false, "HideSubPic"},
        {"placed video filling the output", 0, kSubtitleOn | 1, 1920, false, "ShowSubPic"},
        {"placed video smaller than the output", 0, kSubtitleOn | 1, 960, false, "DisableForcedSubPics"},
        {"output size unknown", 0, kSubtitleOn | 1, 1920, true, "DisableForcedSubPics"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of the current script, so the reader streams survive while this row changes the
        // area or adds a failure.
        cfgdoubles::Script s = Script();
        s.areaWidth = c.areaWidth;
        if (c.outputFails) s.failing = {"GetVideoOutputSettings"};
        cfgdoubles::Reset(s);
        log_.clear();
        h()->fullScreenMode = c.fullScreenMode;
        SetPsr(kPsrSubtitle, c.psr2);
        // A failed measurement does not fail the call: the stream is already added, and the result
        // stays 0 with a line in the log.
        ASSERT_EQ(PbcPLCtrlConfigPGandTextST(h(), 1, 0, 1), 0);
        EXPECT_EQ(Names().back(), c.display);
        // Checked in both directions, so the message must also be absent when the measurement
        // works.
        EXPECT_EQ(log_.contains("PbcPLCtrlConfigPGandTextST(): PlayCtrlVPCIsVideoFullScreen failed!"),
                  c.outputFails);
    }
}

TEST_F(SubtitleTest, Failures) {
    struct Case {
        const char* what;
        u32 readerStream, secondReaderStream;
        const char* failing;
        const char* line;
    };
    // Finding a reader stream is not enough: the one for interactive graphics is refused for
    // subtitles. In the third row the first stream is fine, but the pair cannot be shown without
    // its second.
    const Case cases[] = {
        {"reader stream not available", PBC_DR_STREAM_NONE, 1, "",
         "PbcPLCtrlConfigPGandTextST(): Could not determine DR stream"},
        {"IG reader stream", PBC_DR_STREAM_IG, 1, "",
         "PbcPLCtrlConfigPGandTextST(): Could not determine DR stream"},
        {"second stream not available", 0, PBC_DR_STREAM_NONE, "",
         "PbcPLCtrlConfigPGandTextST(): Could not determine DR stream"},
        {"add refused", 0, 1, "AddSSPGTS",
         "PbcPLCtrlConfigPGandTextST: PEiStreamCtrlDemuxAddSSPGTS() FAILED!"},
    };
    // Both registers are set for all rows, because only the stereoscopic pair looks for a second
    // reader stream and uses AddSSPGTS.
    SetPsr(kPsrStereoStatus, kStereoOutput);
    SetPsr(kPsrStereoCapability, kStereoPg);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cfgdoubles::Script s;
        s.readerStream = {{PBC_KIND_PG_TEXTST, c.readerStream}, {PBC_KIND_PG_SECOND, c.secondReaderStream}};
        if (*c.failing) s.failing = {c.failing};
        cfgdoubles::Reset(s);
        events_.clear();
        EXPECT_EQ(PbcPLCtrlConfigPGandTextST(h(), 1, 0, 1), -1);
        EXPECT_TRUE(log_.contains(c.line));
        // The mode is announced only after a successful add, so listeners hear nothing of an
        // attempt that failed.
        EXPECT_TRUE(ModeEvents().empty());
    }
    // Item 3 is not in the playlist, so the call ends at the item lookup.
    EXPECT_EQ(PbcPLCtrlConfigPGandTextST(h(), 1, 3, 1), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlConfigPGandTextST: MPLSGetPlayItem() FAILED!"));
}

// Text subtitles run on the playlist's time line: their offset is the
// duration of the items before the synchronised one plus where the sub path
// starts in it.
class TextSubtitleTest : public ConfigTest {
protected:
    void LoadText(bool stereo) {
        mplsfix::File f;
        // The second item starts at 45000 on its own clock, so the sub path's 54000 lies 9000
        // ticks into it. Added to the 90000 of the first item this gives 99000; without
        // subtracting the start it would come to 144000.
        f.items = {mplsfix::PlayItem{.clip = "00001", .in = 0, .out = 90000},
                   mplsfix::PlayItem{.clip = "00002", .in = 45000, .out = 135000}};
        const Stream text = onSubPath(mplsfix::text(0x1800, 0x03, "eng"), 2, 0);
        // Both items list the same text stream, so either one can be configured. The offset
        // depends on the item the sub path is synchronised with, not on the item being set up.
        for (auto& item : f.items) {
            item.stn.pv = {mplsfix::video(0x1011, 6, 1)};
            item.stn.pg = {text};
        }
        f.paths = {mplsfix::SubPath{
            .type = 4, .items = {mplsfix::SubPlayItem{.clip = "00003", .syncItem = 1, .syncPts = 54000}}}};
        if (stereo) {
            mplsfix::SsTable ss;
            ss.video = {{mplsfix::video(0x1012, 6, 1), 1}};
            ss.pg = {mplsfix::SsPg{.offsetRef = 6, .flag = 1}};
            // One table for each of the two play items; both carry offset reference 6 and flag 1,
            // which come back as the last two arguments of the stereoscopic add.
            f.ext = std::vector<mplsfix::ExtEntry>{cfgfix::StereoTables({ss, ss})};
        }
        Load(f);
    }
    using Stream = mplsfix::Stream;
    static Stream onSubPath(Stream s, u8 type, u8 path) { return mplsfix::onSubPath(s, type, path); }
};

TEST_F(TextSubtitleTest, TitleOffsetAndPresentation) {
    LoadText(false);
    // Set here because this fixture derives from ConfigTest directly and does not get the script
    // of SubtitleTest.
    Script().readerStream = {{PBC_KIND_PG_TEXTST, PBC_DR_STREAM_TEXTST}};
    ASSERT_EQ(PbcPLCtrlConfigPGandTextST(h(), 1, 0, 1), 0);
    // 90000 ticks of item 0, then 9000 into item 1; character code 3.
    EXPECT_EQ(CallsOf("AddSubtextTS"), (std::vector<Call>{{"AddSubtextTS", {0x1800, 3, 3, 99000, 0}}}));

    LoadText(true);
    cfgdoubles::Reset(Script());
    SetPsr(kPsrStereoStatus, kStereoOutput);
    // Now item 1 is configured and not item 0, and the offset is still 99000.
    ASSERT_EQ(PbcPLCtrlConfigPGandTextST(h(), 1, 1, 1), 0);
    EXPECT_EQ(CallsOf("AddSSSubtextTS"),
              (std::vector<Call>{{"AddSSSubtextTS", {0x1800, 3, 3, 99000, 6, 1}}}));
}

TEST_F(TextSubtitleTest, SubPathWithoutItemsIsRefused) {
    mplsfix::File f;
    f.items[0].stn.pg = {mplsfix::onSubPath(mplsfix::text(0x1800, 0x03, "eng"), 2, 0)};
    f.paths = {mplsfix::SubPath{.type = 4}};
    Load(f);
    EXPECT_EQ(PbcPLCtrlConfigPGandTextST(h(), 1, 0, 1), -1);
    EXPECT_TRUE(CallsOf("AddSubtextTS").empty());
}

}  // namespace
