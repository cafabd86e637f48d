// The secondary input: which sub path reader stream 1 reads for a selection
// of streams, and its switch when one kind's change moves the selection.
#include <gtest/gtest.h>

#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "streams_fixture.h"

namespace {

using stfix::StreamsTest;

constexpr u32 kNone = 255;

TEST_F(StreamsTest, TheSubPathFollowsTheFirstKindInOrderThatIsOnOne) {
    struct Case {
        const char* name;
        PbcAvPresSelection selection;  // audio, IG, PG/TextST, secondary video, secondary audio
        u32 subPath;
    };
    const Case cases[] = {
        {"everything in the clip", {1, 1, 1, kNone, 2}, kNone},
        {"audio on a sub path", {3, 1, 1, kNone, 2}, 0},
        {"audio before the secondary video", {3, 1, 1, 2, 1}, 0},
        {"asynchronous IG is not read here", {1, 2, 1, kNone, 2}, kNone},
        {"nor is asynchronous stereoscopic IG", {1, 4, 1, kNone, 2}, kNone},
        {"IG on a synchronous sub path, before the secondary video", {1, 3, 1, 2, 2}, 2},
        {"text subtitles are not read here", {1, 1, 2, kNone, 2}, kNone},
        {"PiP PG counted after the PG entries", {1, 1, 3, kNone, 2}, 2},
        {"asynchronous secondary video", {1, 1, 1, 2, 2}, 4},
        {"secondary audio", {1, 1, 1, kNone, 1}, 2},
        {"numbers beyond every table", {5, 5, 4095, 3, 3}, kNone},
        {"no stream of any kind", {0, 0, 0, 0, 0}, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pbcAvPresGetSecondarySubpathID(&*handle_, c.selection), c.subPath);
    }
}

TEST_F(StreamsTest, ASubPathOrPlayItemThatCannotBeFetchedGivesNone) {
    // Item 1's IG 2 names sub path 9, which the playlist lacks.
    ASSERT_EQ(PbcRegSetPSR(7, 1), 0);
    EXPECT_EQ(pbcAvPresGetSecondarySubpathID(&*handle_, {1, 2, 4095, kNone, kNone}), kNone);
    EXPECT_TRUE(log_.contains("pbcAvPresGetSecondarySubpathID: Failed to get subpath!"));
    ASSERT_EQ(PbcRegSetPSR(7, 5), 0);
    EXPECT_EQ(pbcAvPresGetSecondarySubpathID(&*handle_, {3, 1, 1, kNone, 2}), kNone);
    EXPECT_TRUE(log_.contains("pbcAvPresGetSecondarySubpathID: Failed to get playitem!"));
}

TEST_F(StreamsTest, MovingToAnotherSubPathRestartsReaderStream1ThereAtThePresentedTime) {
    ASSERT_EQ(pbcAvPresStartStopSecondary(&*handle_, PBC_KIND_SECONDARY_VIDEO, 1), 0);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"stop 1", "resume 1", "flush 1",
                                        "sub kind 4 stream 1 item 0 time 5000 connection 1 prefill 0"}));

    // Audio 3 holds stream 1 on sub path 0; with audio 1 the secondary
    // video's sub path takes its place, and its stream is the one started.
    stdoubles::Reset();
    ASSERT_EQ(PbcRegSetPSR(1, 3), 0);
    ASSERT_EQ(PbcRegSetPSR(14, 0x0102), 0);
    ASSERT_EQ(pbcAvPresStartStopSecondary(&*handle_, PBC_KIND_AUDIO, 1), 0);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"stop 1", "resume 1", "flush 1",
                                        "sub kind 4 stream 1 item 0 time 5000 connection 1 prefill 0"}));
}

// Input 1 may hold the stopped sub path's item at its begin of stream: the
// hold is lifted before the flush, or the item stays queued in front of
// whatever comes next; an item waiting for a decode done goes with it.
TEST_F(StreamsTest, LeavingTheLastSubPathStopsReaderStream1) {
    ASSERT_EQ(PbcRegSetPSR(14, 0x0102), 0);
    tagPBC_STREAM_CONTEXT held{};
    handle_->deferredSubPathContext = &held;
    ASSERT_EQ(pbcAvPresStartStopSecondary(&*handle_, PBC_KIND_SECONDARY_VIDEO, kNone), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"stop 1", "resume 1", "flush 1"}));
    EXPECT_EQ(handle_->deferredSubPathContext, nullptr);

    // Nothing on a sub path before or after: the reader is left alone.
    stdoubles::Reset();
    ASSERT_EQ(PbcRegSetPSR(14, 0xFF02), 0);
    ASSERT_EQ(pbcAvPresStartStopSecondary(&*handle_, PBC_KIND_AUDIO, 2), 0);
    EXPECT_TRUE(calls().empty());
}

TEST_F(StreamsTest, OnTheSameSubPathOnlyReaderStream1sContextsTakeTheNewSelection) {
    // Secondary video 1 and secondary audio 1 share sub path 2.
    ASSERT_EQ(PbcRegSetPSR(14, 0x0102), 0);
    tagPBC_STREAM_CONTEXT now{}, queued{};
    now.secondaryVideoStream = queued.secondaryVideoStream = 1;
    stdoubles::script().current[1] = &now;
    stdoubles::script().next[1] = &queued;
    ASSERT_EQ(pbcAvPresStartStopSecondary(&*handle_, PBC_KIND_SECONDARY_AUDIO, 1), 0);
    EXPECT_TRUE(calls().empty());
    for (const tagPBC_STREAM_CONTEXT* c : {&now, &queued}) {
        EXPECT_EQ(c->secondaryAudioStream, 1u);
        EXPECT_EQ(c->secondaryVideoStream, 1u);
        EXPECT_EQ(c->audioStream, 1u);
        EXPECT_EQ(c->igStream, 1u);
        EXPECT_EQ(c->subtitleStream, 4095u);
    }
    // Without contexts on stream 1 there is nothing to rewrite.
    stdoubles::script().current[1] = stdoubles::script().next[1] = nullptr;
    EXPECT_EQ(pbcAvPresStartStopSecondary(&*handle_, PBC_KIND_SECONDARY_AUDIO, 1), 0);
}

TEST_F(StreamsTest, AFailedSubPlayItemStartFailsTheSwitch) {
    stdoubles::script().subPlayItem = -1;
    EXPECT_EQ(pbcAvPresStartStopSecondary(&*handle_, PBC_KIND_SECONDARY_AUDIO, 1), -1);
    EXPECT_TRUE(log_.contains("pbcAvPresStartStopSecondary: Failed to play subplayitem!"));
}

}  // namespace
