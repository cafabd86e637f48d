// The set-up of one stream kind at an item's begin: which configuration
// each kind and reader stream gets, when a sub-play-item is needed, the
// asynchronous IG and text-subtitle clips, the picture-in-picture window and
// the dependent view's sub path.
#include <gtest/gtest.h>

#include "begend_fixture.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_stream.h"

namespace begend {
namespace {

using Lines = std::vector<std::string>;

// Runs pbcplctrlConfigStream for item 1 of the loaded playlist. The context starts at 0, which is
// where the time=0 in the expected calls comes from.
class ConfigStream : public BegEndTest {
protected:
    int Config(u32 kind, u32 number, u16 previous = 0, u8 slideshow = 0) {
        // Neither 0 nor 1, so a check for either value also proves that the handler wrote the flag
        // and did not just leave it alone.
        needs_ = 0xAA;
        return pbcplctrlConfigStream(&*handle_, kPlaylist, context_.get(), kind, number, previous, &needs_, slideshow);
    }
    Context context_ = Item(1, 0, 0, 45000);
    u8 needs_ = 0;
};

TEST_F(ConfigStream, EachKindOnTheMainPathOrASubPath) {
    struct Case {
        u32 kind;
        u32 q;
        u8 slideshow;
        Lines calls;
        u8 needs;
    };
    // All cases ask for stream 2. On the main path the stream is configured and nothing more is
    // needed; on a sub path the flag also asks for a sub-play-item. In a slideshow, audio on a sub
    // path is skipped altogether. Where the reader has no stream, stream 0 is configured instead
    // of 2. The dependent view and video kinds make no configuration call here.
    const Case cases[] = {
        {PBC_KIND_AUDIO, PBC_DR_STREAM_MAIN, 0, {"ConfigPrimaryAudio item=1 stream=2"}, 0},
        {PBC_KIND_AUDIO, PBC_DR_STREAM_SUBPATH, 0, {"ConfigPrimaryAudio item=1 stream=2"}, 1},
        {PBC_KIND_AUDIO, PBC_DR_STREAM_SUBPATH, 1, {}, 0},
        {PBC_KIND_AUDIO, PBC_DR_STREAM_NONE, 0, {"ConfigPrimaryAudio item=1 stream=0"}, 0},
        {PBC_KIND_PG_TEXTST, PBC_DR_STREAM_MAIN, 0, {"ConfigPGandTextST item=1 stream=2"}, 0},
        {PBC_KIND_PG_TEXTST, PBC_DR_STREAM_SUBPATH, 0, {"ConfigPGandTextST item=1 stream=2"}, 1},
        {PBC_KIND_IG, PBC_DR_STREAM_MAIN, 0, {"ConfigIG item=1 stream=2"}, 0},
        {PBC_KIND_IG, PBC_DR_STREAM_SUBPATH, 0, {"ConfigIG item=1 stream=2"}, 1},
        {PBC_KIND_SECONDARY_AUDIO, PBC_DR_STREAM_SUBPATH, 0, {"ConfigSecondaryAudio item=1 stream=2"}, 1},
        {PBC_KIND_SECONDARY_AUDIO, PBC_DR_STREAM_NONE, 0, {"ConfigSecondaryAudio item=1 stream=0"}, 0},
        {PBC_KIND_DEPENDENT_VIEW, PBC_DR_STREAM_MAIN, 0, {}, 0},
        {PBC_KIND_VIDEO, PBC_DR_STREAM_MAIN, 0, {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " q " << k.q << " slideshow " << int{k.slideshow});
        Script s;
        // Only this kind and number are listed; any other pair would be answered as the main path.
        s.drStream[{k.kind, 2}] = k.q;
        Reset(s);
        EXPECT_EQ(Config(k.kind, 2, 0, k.slideshow), 0);
        EXPECT_EQ(Calls(), k.calls);
        EXPECT_EQ(needs_, k.needs);
    }
    // Checked once after the loop, because log_ gathers messages over all cases; Reset clears the
    // call log only.
    EXPECT_TRUE(log_.contains("pbcplctrlConfigStream: Invalid stream type!"));
}

TEST_F(ConfigStream, FailedConfigurationIsLoggedAndPlayContinues) {
    Script s;
    s.failing = {"ConfigPGandTextST"};
    Reset(s);
    EXPECT_EQ(Config(PBC_KIND_PG_TEXTST, 2), 0);
    EXPECT_TRUE(log_.contains("pbcplctrlConfigStream: PbcPLCtrlConfigPGandTextST() FAILED!"));
    // The choice of subtitle stream is kept although its configuration failed: the value goes from
    // the 0 of SetUp to 2.
    EXPECT_EQ(handle_->activeSubtitleStream, 2u);
}

// Interactive graphics on reader stream 2 and text subtitles on reader
// stream 3 are whole clips, loaded when the previous item had another one.
TEST_F(ConfigStream, AsynchronousClipsAreLoadedUnlessAlreadyThere) {
    struct Case {
        u32 kind;
        u32 q;
        u32 same;
        Lines calls;
    };
    // With another clip, the reader queue is controlled before the sub-play-item is started, and
    // for IG a status event is sent on either side of the load. With the same clip nothing is
    // loaded, yet text subtitles still have the title time sent again.
    const Case cases[] = {
        {PBC_KIND_IG,
         PBC_DR_STREAM_IG,
         0,
         {"IsSameClip kind=3 1/2 0/1", "Status 15 1", "DRQueueControl 2 0",
          "PlaySubPlayitem item=1 time=0 conn=1 kind=3 stream=2 prefill=1", "Status 16 1"}},
        {PBC_KIND_IG, PBC_DR_STREAM_IG, 1, {"IsSameClip kind=3 1/2 0/1"}},
        {PBC_KIND_PG_TEXTST,
         PBC_DR_STREAM_TEXTST,
         0,
         {"IsSameClip kind=2 1/2 0/1", "DRQueueControl 3 0",
          "PlaySubPlayitem item=1 time=0 conn=1 kind=2 stream=2 prefill=1", "GetPlayListTime item=0 time=30000",
          "NotifyCurrentTitleTime 3 90000"}},
        {PBC_KIND_PG_TEXTST,
         PBC_DR_STREAM_TEXTST,
         1,
         {"IsSameClip kind=2 1/2 0/1", "GetPlayListTime item=0 time=30000", "NotifyCurrentTitleTime 3 90000"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " same " << k.same);
        Script s;
        s.drStream[{k.kind, 2}] = k.q;
        s.sameClip = k.same;
        Reset(s);
        handle_->activeSubtitleStream = 1;
        ASSERT_EQ(PlayCtrlSetPSR(7, 0), 0);
        // This 30000 is the time the handler passes to GetPlayListTime. The double turns it into
        // 90000, the value expected in NotifyCurrentTitleTime.
        ASSERT_EQ(PlayCtrlSetPSR(8, 30000), 0);
        EXPECT_EQ(Config(k.kind, 2, 1), 0);
        EXPECT_EQ(Calls(), k.calls);
        // The handler starts the clip itself through PlaySubPlayitem, so it must not ask its
        // caller to start a sub-play-item as well.
        EXPECT_EQ(needs_, 0);
        // Only the text-subtitle cases move the active stream to 2; the IG cases must leave the 1
        // set above.
        EXPECT_EQ(handle_->activeSubtitleStream, k.kind == PBC_KIND_PG_TEXTST ? 2u : 1u);
    }
}

TEST_F(ConfigStream, SecondaryVideoPlacesItsWindow) {
    struct Case {
        u32 number;
        u32 found;
        Lines calls;
    };
    // When a sub path is found, the plane is hidden before the window is configured, with the
    // scripted sub-play-item 3. When none is found, no window is touched. Stream 0 ends after the
    // configuration, without a search, even though the script would report a find.
    const Case cases[] = {
        {2,
         1,
         {"ConfigSecondaryVideo item=1 stream=2", "FindSecondaryVideoSubpath item=1 stream=2 time=0",
          "SetVideoPlaneVisible 0 0", "ConfigPiPWindow item=1 sub=3 time=0 flag=1"}},
        {2, 0, {"ConfigSecondaryVideo item=1 stream=2", "FindSecondaryVideoSubpath item=1 stream=2 time=0"}},
        {0, 1, {"ConfigSecondaryVideo item=1 stream=0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.number << " " << k.found);
        Script s;
        s.secondaryVideoFound = k.found;
        s.secondaryVideoSubPlayItem = 3;
        Reset(s);
        // Stays 2 in the case that asks for stream 0 too, so the logged stream=0 shows that the
        // argument decides and not the context.
        context_->secondaryVideoStream = 2;
        EXPECT_EQ(Config(PBC_KIND_SECONDARY_VIDEO, k.number), 0);
        EXPECT_EQ(Calls(), k.calls);
    }
}

// The dependent view needs its sub path started when that path is of the
// in-mux kind (5); tables that cannot be read are a stereoscopic failure.
TEST_F(ConfigStream, DependentViewOnASubPath) {
    auto file = ThreeItems();
    mplsfix::SubPath browsable;
    browsable.type = 3;
    browsable.items = {mplsfix::SubPlayItem{}};
    mplsfix::SubPath inMux;
    inMux.type = 5;
    inMux.items = {mplsfix::SubPlayItem{}};
    file.paths = {browsable, inMux};
    struct Case {
        int subPath;  // of the item's dependent view; -1 no stereoscopic table
        int result;
        u8 needs;
    };
    // Path 1 is of type 5 and needs starting; path 0 is of type 3, which succeeds with nothing to
    // start. Path 7 is not among the two paths of the playlist, and -1 leaves out the table: both
    // must return -1 with the flag at 0.
    for (const Case& k : {Case{1, 0, 1}, Case{0, 0, 0}, Case{7, -1, 0}, Case{-1, -1, 0}}) {
        SCOPED_TRACE(k.subPath);
        // The file is reused from round to round. Without this the last case would still carry the
        // table written for path 7.
        file.ext.reset();
        if (k.subPath >= 0) {
            mplsfix::SsTable table;
            table.video = {{mplsfix::onSubPath(mplsfix::video(0x1012, 6, 1), 2, static_cast<u8>(k.subPath)), 1}};
            table.pg = {mplsfix::SsPg{}, mplsfix::SsPg{}};  // one for each PG stream of the item
            table.ig = {mplsfix::SsIg{}};
            // One table for each of the three items, all alike, so item 1 of the context finds the
            // same entry as its neighbours.
            const mplsfix::Bytes ss = mplsfix::stnTablesSS({table, table, table});
            file.ext = std::vector<mplsfix::ExtEntry>{{.id1 = 2, .id2 = 1, .data = ss}};
        }
        // Loaded again under the same playlist number, so that the handler reads this round's
        // tables.
        Load(file);
        Script s;
        // Needed to reach the sub-path branch: an unlisted stream counts as main path, for which
        // the dependent view needs nothing.
        s.drStream[{PBC_KIND_DEPENDENT_VIEW, 1}] = PBC_DR_STREAM_SUBPATH;
        Reset(s);
        EXPECT_EQ(Config(PBC_KIND_DEPENDENT_VIEW, 1), k.result) << log_.text();
        EXPECT_EQ(needs_, k.needs);
    }
}

}  // namespace
}  // namespace begend
