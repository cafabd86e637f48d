// The video set-up at the start of a playlist: the display's aspect mode,
// the source aspect ratio from the clip's program info, the source video
// format from the play item (or old content's fixed one), the events and
// host status events that report them, and the primary video.
#include "bdmv/clpinfodb/clpinfodb.h"
#include "config_fixture.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "fixtures/clpi_writer.h"
#include "fixtures/media_files.h"
#include "os/os.h"

namespace {

using cfgdoubles::Call;
using cfgfix::ConfigTest;
using cfgfix::Event;
using clpi_writer::StreamSpec;

// Event codes for the source: the format event carries the format code of the handle, not the
// different number that the engine receives.
constexpr u32 kVideoFormatEvent = 22, kVideoAspectEvent = 23;
// This one status type carries two kinds of value, told apart by order alone: first the display's
// aspect code, then the source format code.
constexpr u32 kVideoSetupStatus = 58;

// Runs the video set-up against the real clip info manager. LoadClip registers a clip under id 1,
// LoadPlaylist writes a play item that names it as 00001, and the set-up has to bring the two
// together.
class PlaylistVideoTest : public ConfigTest {
protected:
    // The base part runs first because the lines after it write through h(). The handle only
    // borrows clip_, which the fixture owns.
    void SetUp() override {
        ConfigTest::SetUp();
        ASSERT_EQ(ClpInfoMgrCreate(), 0);
        h()->clipInfoMutex = OS_SemBCreate(0, 1);
        h()->clipInfo = &clip_;
    }
    // Undone in reverse: clip_ is unloaded while the clip info manager still exists, and the base
    // part comes last because h() is still needed for the semaphore.
    void TearDown() override {
        (void)clip_.ClpInfoUnload();
        (void)OS_SemDelete(h()->clipInfoMutex);
        EXPECT_EQ(ClpInfoMgrDelete(), 0);
        ConfigTest::TearDown();
    }

    // Clip 1 with these streams in its program info.
    static void LoadClip(std::vector<StreamSpec> streams) {
        clpi_writer::ClipSpec layout;
        // All streams go into a single program and keep their order, so a test can put another
        // stream ahead of the video.
        layout.programs = {std::move(streams)};
        ASSERT_EQ(ClpInfoMgrLoadFromBytes(1, clpi_writer::Build(layout), std::nullopt), 0);
    }
    // A 16:9 AVC clip (aspect code 3).
    static StreamSpec WideVideo() { return StreamSpec{0x1011, 0x1B, {0x61, 0x30, 0, 0}}; }

    // One play item of clip 00001 whose first video has this format and rate.
    static void LoadPlaylist(u8 format, u8 rate, const char* version = "0200", const char* clip = "00001") {
        // Everything not set here keeps the writer's defaults. Version 0200 takes the format from
        // the play item; 0095 is what the old content test passes.
        mplsfix::File f;
        f.version = version;
        f.items[0].clip = clip;
        f.items[0].stn.pv = {mplsfix::video(0x1011, format, rate)};
        Load(f);
    }

    // Keeps the order in which the events arrived, which the tests rely on when they take front()
    // for the display code and back() for the format code.
    std::vector<u32> StatusOf(u32 type) const {
        std::vector<u32> out;
        for (const ZEBU_STATUS_EVENT& e : status_)
            if (e.type == type) out.push_back(static_cast<u32>(e.p1));
        return out;
    }

    ClpInfo clip_{};
};

TEST_F(PlaylistVideoTest, SetsUpAspectFormatWindowAndVideo) {
    // The first stream is not video, so the aspect ratio must come from a search through the
    // program and not from its first entry.
    LoadClip({StreamSpec{0x1100, 0x81, {0x61, 0, 0, 0}}, WideVideo()});
    LoadPlaylist(6, 1);  // 1080p at 23.976 Hz
    h()->displayAspectRatio = 0;
    ASSERT_EQ(pbcplctrlConfigVideo(h(), 1, 0, 0), 0);
    // The aspect mode is set twice: once from the display code at the start, where 0 counts as 1,
    // and again by the window set-up after its scaling. The video is added last, when the source
    // format is already known to the engine.
    EXPECT_EQ(Calls(), (std::vector<Call>{{"SetAspectRatio", {1, 1}},
                                          {"SetVideoSrcAspectRatio", {3}},
                                          {"SetVideoSrcFormat", {18}},
                                          {"Scale", {1, 0, 0, 0, 0, 0, 0, 0, 0}},
                                          {"SetAspectRatio", {1, 1}},
                                          {"AddVideoTS", {0x1011, 0, 1, 1, 0}}}));
    EXPECT_EQ(events_, (std::vector<Event>{{kVideoAspectEvent, 3}, {kVideoFormatEvent, 16}}));
    // The display code is reported as the 0 it was stored as, although mode 1 was set for it.
    EXPECT_EQ(StatusOf(kVideoSetupStatus), (std::vector<u32>{0, 16}));
    EXPECT_EQ(h()->sourceAspectRatio, 3);
    EXPECT_EQ(h()->sourceVideoFormat, 16);
}

TEST_F(PlaylistVideoTest, SourceFormatTable) {
    struct Row {
        u8 format, rate;
        u32 code;
        i64 engine;
    };
    // The two numberings differ by no fixed amount: 1080p at 23.976 Hz is code 16 and engine
    // format 18, but code 3 becomes 7 and code 2 stays 2. A new row therefore needs both columns.
    const Row rows[] = {
        {1, 4, 0, 0},   {2, 3, 2, 2},   {3, 4, 3, 7},  {4, 3, 8, 10}, {4, 4, 7, 9},   {5, 1, 12, 14},
        {5, 2, 11, 13}, {5, 6, 10, 12}, {5, 7, 9, 11}, {7, 3, 6, 8},  {6, 1, 16, 18}, {6, 6, 15, 17},
    };
    LoadClip({WideVideo()});
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "format " << int{r.format} << " rate " << int{r.rate});
        LoadPlaylist(r.format, r.rate);
        cfgdoubles::Reset();
        // Without this, the statuses of earlier rows would pile up in the list.
        status_.clear();
        ASSERT_EQ(pbcplctrlConfigVideo(h(), 1, 0, 0), 0);
        EXPECT_EQ(CallsOf("SetVideoSrcFormat"), (std::vector<Call>{{"SetVideoSrcFormat", {r.engine}}}));
        // The last status is the format code; the one before it holds the display code.
        EXPECT_EQ(StatusOf(kVideoSetupStatus).back(), r.code);
        EXPECT_EQ(h()->sourceVideoFormat, r.code);
    }
}

TEST_F(PlaylistVideoTest, OldContentHasAFixedFormat) {
    LoadClip({WideVideo()});
    // The item has the same format and rate as the first test, which gave engine format 18 and
    // code 16. Here the version overrides them and both become 9.
    LoadPlaylist(6, 1, "0095");
    h()->displayAspectRatio = 3;
    ASSERT_EQ(pbcplctrlConfigVideo(h(), 1, 0, 0), 0);
    EXPECT_TRUE(log_.contains("pbcplctrlConfigVideo: THIS IS OLD CONTENT!!!"));
    EXPECT_EQ(CallsOf("SetVideoSrcFormat"), (std::vector<Call>{{"SetVideoSrcFormat", {9}}}));
    // Only the display code is reported as a status for old content. The format still goes out,
    // but as an event.
    EXPECT_EQ(StatusOf(kVideoSetupStatus), std::vector<u32>{3});
    EXPECT_EQ(h()->sourceVideoFormat, 9);
    EXPECT_EQ(events_.back(), (Event{kVideoFormatEvent, 9}));
}

// Display codes above 4 set no aspect mode here but are still reported.
TEST_F(PlaylistVideoTest, DisplayCodeAboveFourIsOnlyReported) {
    LoadClip({WideVideo()});
    LoadPlaylist(6, 1);
    h()->displayAspectRatio = 7;
    // A placed window leaves out the scaling and limits its aspect mode to 2 or 3, which is why
    // code 7 ends as mode 3 below.
    h()->fullScreenMode = 0;
    ASSERT_EQ(pbcplctrlConfigVideo(h(), 1, 0, 0), 0);
    EXPECT_EQ(CallsOf("SetAspectRatio"),
              (std::vector<Call>{{"SetAspectRatio", {3, 1}}}));  // the window's only
    EXPECT_EQ(StatusOf(kVideoSetupStatus).front(), 7u);
}

TEST_F(PlaylistVideoTest, Failures) {
    struct Case {
        const char* what;
        std::vector<StreamSpec> clipStreams;
        const char* clipName;
        u32 index;
        const char* line;
    };
    // The index counts from zero, so 1 is already past the single entry. The stream without an
    // aspect ratio differs from WideVideo in one byte, 0x40 for 0x30: aspect code 4 is not
    // accepted where 3 is.
    const Case cases[] = {
        {"video index beyond the entries",
         {WideVideo()},
         "00001",
         1,
         "pbcplctrlConfigVideo: Invalid stream number"},
        {"clip without video",
         {StreamSpec{0x1100, 0x81, {0x61, 0, 0, 0}}},
         "00001",
         0,
         "pbcplctrlConfigVideo: Could not set source aspect ratio!"},
        {"video without aspect ratio",
         {StreamSpec{0x1011, 0x1B, {0x61, 0x40, 0, 0}}},
         "00001",
         0,
         "pbcplctrlConfigVideo: Could not set source aspect ratio!"},
        {"clip not loaded", {WideVideo()}, "00002", 0, "pbcplctrlConfigVideo: Failed to load clip info"},
        {"clip name not five digits",
         {WideVideo()},
         "0000A",
         0,
         "pbcplctrlConfigVideo: clip name is not five digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the clip of the row before, so that id 1 holds this row's streams when the set-up
        // looks for them.
        ASSERT_EQ(ClpInfoMgrUnload(), 0);
        LoadClip(c.clipStreams);
        LoadPlaylist(6, 1, "0200", c.clipName);
        cfgdoubles::Reset();
        // Two rows expect the same message; a line left over from the first would let the second
        // pass without a failure of its own.
        log_.clear();
        EXPECT_EQ(pbcplctrlConfigVideo(h(), 1, 0, c.index), -1);
        EXPECT_TRUE(log_.contains(c.line));
        // Every one of these failures must come before the video is added. Calls made earlier in
        // the set-up are not checked.
        EXPECT_TRUE(CallsOf("AddVideoTS").empty());
    }
    // The video itself refused.
    ASSERT_EQ(ClpInfoMgrUnload(), 0);
    LoadClip({WideVideo()});
    LoadPlaylist(6, 1);
    Script().failing = {"AddVideoTS"};
    EXPECT_EQ(pbcplctrlConfigVideo(h(), 1, 0, 0), -1);
    EXPECT_TRUE(log_.contains("pbcplctrlConfigVideo: Failed to select video stream"));
}

// The stereoscopic generated disc, as its files were written: the 720p
// clip at 23.976 Hz of 16:9 aspect whose dependent view (PID 0x1012) lies on
// the extension sub path.
TEST_F(PlaylistVideoTest, StereoscopicGeneratedDisc) {
    const std::string bdmv = std::string(METANAV_FIXTURES_DIR) + "/bdmv/stereo/BDMV/";
    const std::vector<u8> playlist = media::ReadFile(bdmv + "PLAYLIST/00001.mpls");
    const std::vector<u8> clip = media::ReadFile(bdmv + "CLIPINF/00021.clpi");
    // ASSERT stops the test here when a fixture file cannot be read, before empty data reaches the
    // loaders.
    ASSERT_FALSE(playlist.empty());
    ASSERT_FALSE(clip.empty());
    ASSERT_EQ(MPLSLoadFromBytes(1, playlist, {}), 0);
    // Id 21 corresponds to the file name 00021, as id 1 does to 00001 in the other tests.
    ASSERT_EQ(ClpInfoMgrLoadFromBytes(21, std::span<const u8>(clip), std::nullopt), 0);
    struct Case {
        u32 displayCapability, stereoCapability;
        Call video;
    };
    // Only the display capability differs: 3 has bit 1 set and 1 does not, and that bit decides
    // here. The stereoscopic capability and the output mode stay the same, so neither is enough by
    // itself.
    const Case cases[] = {
        // A display that takes 720p at 23.976 Hz in 3D: base and dependent view.
        {3, 1, {"AddSSVideoTS", {0x1011, 0, 0x1012, 1, 11, 1, 0}}},
        // One that does not: the base view alone.
        {1, 1, {"AddVideoTS", {0x1011, 0, 1, 1, 0}}},
    };
    for (const Case& c : cases) {
        SetPsr(cfgfix::kPsrStereoStatus, cfgfix::kStereoOutput);
        SetPsr(cfgfix::kPsrDisplayCapability, c.displayCapability);
        SetPsr(cfgfix::kPsrStereoCapability, c.stereoCapability);
        cfgdoubles::Script s;
        // Places the dependent view on the sub path's reader stream, which appears as the 1 after
        // PID 0x1012 in the stereoscopic add.
        s.readerStream = {{PBC_KIND_DEPENDENT_VIEW, PBC_DR_STREAM_SUBPATH}};
        cfgdoubles::Reset(s);
        events_.clear();
        h()->displayAspectRatio = 3;
        ASSERT_EQ(pbcplctrlConfigVideo(h(), 1, 0, 0), 0);
        // All calls but the last are the same for both displays. Engine format 14 and code 12
        // agree with the row for format 5 at rate 1 in SourceFormatTable.
        EXPECT_EQ(Calls(), (std::vector<Call>{{"SetAspectRatio", {3, 1}},
                                              {"SetVideoSrcAspectRatio", {3}},
                                              {"SetVideoSrcFormat", {14}},
                                              {"Scale", {1, 0, 0, 0, 0, 0, 0, 0, 0}},
                                              {"SetAspectRatio", {3, 1}},
                                              c.video}));
        EXPECT_EQ(events_, (std::vector<Event>{{kVideoAspectEvent, 3}, {kVideoFormatEvent, 12}}));
    }
}

}  // namespace
