// Begin of stream on the secondary input: the synchronous picture-in-
// picture path's next sub-play-item, the wait for a clip not yet enabled,
// slideshow audio's repeat and the asynchronous picture-in-picture pause.
#include <gtest/gtest.h>

#include "begend_fixture.h"

namespace begend {
namespace {

using Lines = std::vector<std::string>;

// Delivers begin-of-stream contexts for sub paths to input 1 and checks the recorded calls in
// full. SetUp loads a playlist with three sub paths, Sub builds a context that names one of them
// by type and id, and Beg with 1 as its second argument sends it to the secondary input. The type
// decides what follows: the synchronous path queues its next sub-play-item, the slideshow repeats,
// and the asynchronous path may be paused. Ending with input 1 leaving idle is the normal outcome;
// the exceptions are a path held for the main input, a skipped clip and an unreadable table.
class BegSubPath : public BegEndTest {
protected:
    void SetUp() override {
        BegEndTest::SetUp();
        auto file = ThreeItems();
        mplsfix::SubPath pip;
        pip.type = 5;
        mplsfix::SubPlayItem a;
        a.syncItem = 0;
        mplsfix::SubPlayItem b;
        b.clip = "00005";
        b.connection = 5;
        b.in = 4500;
        b.syncItem = 2;
        pip.items = {a, b};
        mplsfix::SubPath slideshow;
        slideshow.type = 2;
        slideshow.repeat = true;
        slideshow.items = {a};
        mplsfix::SubPath async;
        async.type = 6;
        async.items = {a};
        // The position in this list is the id passed to Sub: 0 for the synchronous path, 1 for the
        // slideshow and 2 for the asynchronous one. Reordering it would make type and id disagree
        // in the tests below.
        file.paths = {pip, slideshow, async};
        Load(file);
    }
    // A sub-path context as sub-play-item start fills it: the sync play
    // item where a play item's start time would be.
    static Context Sub(u8 type, u8 id, u8 subPlayItem, u32 syncItem, u32 start) {
        auto c = std::make_unique<tagPBC_STREAM_CONTEXT>();
        c->playlist = kPlaylist;
        c->subPath = 1;
        c->connection = 1;
        c->subPathType = type;
        c->subPathId = id;
        c->subPlayItem = subPlayItem;
        c->startTime = syncItem;
        // The end time field carries the sub-play-item's start within the sync item. Sub(5, 0, 0,
        // 2, 9000) therefore leads to calls naming item 2 and time 9000.
        c->endTime = start;
        return c;
    }
};

TEST_F(BegSubPath, SynchronousPipStartsItsNextSubPlayItem) {
    struct Case {
        const char* name;
        u8 subPlayItem;
        u32 secondaryVideo, audio, ig;
        u16 pending;
        Lines calls;
    };
    // The queued item, time and connection come from the second sub-play-item: sync item 2, IN
    // time 4500, connection 5. A named secondary video gives kind 4, audio without video gives
    // kind 1 even when an interactive graphics stream is named too, and with nothing named kind 4
    // goes out with stream 0. Sub-play-item 1 is the last, so input 1 is only flushed and resumed.
    const Case cases[] = {
        {"first, secondary video",
         0, 2, 1, 0, kPbcNoPlayItem,
         {"Flush 1", "PlaySubPlayitem item=2 time=4500 conn=5 kind=4 stream=2 prefill=0", "ResumeFromIdle 1"}},
        {"first, audio only", 0, 0, 3, 1, kPbcNoPlayItem,
         {"Flush 1", "PlaySubPlayitem item=2 time=4500 conn=5 kind=1 stream=3 prefill=0", "ResumeFromIdle 1"}},
        {"first, nothing named", 0, 0, 0, 0, kPbcNoPlayItem,
         {"Flush 1", "PlaySubPlayitem item=2 time=4500 conn=5 kind=4 stream=0 prefill=0", "ResumeFromIdle 1"}},
        // The input is resumed by the main path's seamless begin instead.
        {"held for the main path", 0, 2, 0, 0, 2,
         {"Flush 1", "PlaySubPlayitem item=2 time=4500 conn=5 kind=4 stream=2 prefill=0"}},
        {"last", 1, 2, 0, 0, kPbcNoPlayItem, {"Flush 1", "ResumeFromIdle 1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Reset();
        // Pending item 2 is the sync item of the sub-play-item being queued. Resuming input 1 here
        // as well would let it run before the main path gets there.
        handle_->pendingSubResumeItem = k.pending;
        auto c = Sub(5, 0, k.subPlayItem, 0, 0);
        c->secondaryVideoStream = k.secondaryVideo;
        c->audioStream = k.audio;
        c->igStream = k.ig;
        EXPECT_EQ(Beg(c, 1), 0);
        EXPECT_TRUE(AbortSafeGiven());
        EXPECT_EQ(Calls(), k.calls);
    }
}

// A picture-in-picture clip that was not enabled when the reader reached it
// is asked for twice, half a second apart, with the main video paused.
TEST_F(BegSubPath, PipClipNotEnabledIsWaitedForOnce) {
    struct Case {
        std::vector<u32> answers;
        Lines calls;
        u32 waitedMs;
        u32 skipped;
    };
    // An answer of 1 to either question links to the item's playlist time and clears the skipped
    // mark. Two answers of 0 complete the playlist with code 31 and leave the mark set. Input 1 is
    // not resumed in any of the three, because playback either starts again at the linked time or
    // ends.
    const Case cases[] = {
        {{1}, {"PauseStream 0", "IsEnabledSubPlayitem 0/0", "GetPlayListTime item=2 time=9000", "LinkTime 90000 search=0"}, 0, 0},
        {{0, 1},
         {"PauseStream 0", "IsEnabledSubPlayitem 0/0", "IsEnabledSubPlayitem 0/0", "GetPlayListTime item=2 time=9000",
          "LinkTime 90000 search=0"},
         500,
         0},
        {{0, 0},
         {"PauseStream 0", "IsEnabledSubPlayitem 0/0", "IsEnabledSubPlayitem 0/0", "PlaylistComplete 31 item=2 time=9000"},
         500,
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answers.size());
        Script s;
        s.enabled = k.answers;
        Reset(s);
        auto c = Sub(5, 0, 0, 2, 9000);
        c->skipped = 1;
        // The wait happens inside the call, so the ticks around it measure it. One pause must take
        // at least 500 ms and less than 600; a further half second of waiting would break the
        // upper bound.
        const u32 before = OS_GetTicks();
        EXPECT_EQ(Beg(c, 1), 0);
        const u32 waited = (OS_GetTicks() - before) * 1000 / OS_GetTickRate();
        EXPECT_TRUE(AbortSafeGiven());
        EXPECT_EQ(Calls(), k.calls);
        EXPECT_GE(waited, k.waitedMs);
        EXPECT_LT(waited, k.waitedMs + 100);
        EXPECT_EQ(c->skipped.load(), k.skipped);
    }
}

TEST_F(BegSubPath, SlideshowAudioRepeatsAndAsyncPipStaysPaused) {
    struct Case {
        const char* name;
        u8 type, id;
        u32 asyncPending;
        Lines calls;
    };
    // The slideshow has a single sub-play-item, so its repeat starts that same one again at item
    // 0, time 0, without a flush. The pause of stream 1 needs both type 6 and the pending mark: a
    // shown asynchronous path is not paused, nor is type 3 with the mark set.
    const Case cases[] = {
        {"repeating slideshow", 2, 1, 0,
         {"PlaySubPlayitem item=0 time=0 conn=1 kind=1 stream=2 prefill=0", "ResumeFromIdle 1"}},
        {"asynchronous pip due", 6, 2, 1, {"PauseStream 1", "ResumeFromIdle 1"}},
        {"asynchronous pip shown", 6, 2, 0, {"ResumeFromIdle 1"}},
        {"other type", 3, 0, 1, {"ResumeFromIdle 1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Reset();
        handle_->asyncPipPending = k.asyncPending;
        auto c = Sub(k.type, k.id, 0, 0, 0);
        c->audioStream = 2;
        EXPECT_EQ(Beg(c, 1), 0);
        EXPECT_EQ(Calls(), k.calls);
    }
}

// After a stop, before its abort-complete message, a sub-path begin only
// lets its input leave idle: no sub-play-item goes to the stopped reader.
TEST_F(BegSubPath, StaleBeginStartsNothing) {
    // Without the pending abort, a context like this one flushes input 1 and queues sub-play-item
    // 1, as in the first test.
    handle_->abortPending = 1;
    auto c = Sub(5, 0, 0, 0, 0);
    c->secondaryVideoStream = 2;
    EXPECT_EQ(Beg(c, 1), 0);
    EXPECT_TRUE(AbortSafeGiven());
    EXPECT_EQ(Calls(), Lines{"ResumeFromIdle 1"});
}

TEST_F(BegSubPath, UnreadableTablesEndThePlaylist) {
    struct Case {
        u8 type, id;
        u32 syncItem;
        const char* line;
    };
    // Path id 9 does not exist, for either type. In the third case the path is readable but its
    // sync item 8 is not among the three play items, which gives the other message.
    for (const Case& k : {Case{5, 9, 0, "PbcPLCtrlBegStream: MPLSGetSubPath() FAILED!"},
                          Case{2, 9, 0, "PbcPLCtrlBegStream: MPLSGetSubPath() FAILED!"},
                          Case{5, 0, 8, "PbcPLCtrlBegStream: Failed to get playitem!"}}) {
        SCOPED_TRACE(k.line);
        Reset();
        auto c = Sub(k.type, k.id, 0, k.syncItem, 0);
        EXPECT_EQ(Beg(c, 1), 0);
        EXPECT_TRUE(AbortSafeGiven());
        // Only the last call is compared, since work done before the failed lookup may have logged
        // others. Input 1 must not be resumed after the completion, although the begin returns 0.
        EXPECT_EQ(Calls().back(), "PlaylistComplete 4 item=0 time=0");
        EXPECT_FALSE(Called("ResumeFromIdle"));
        EXPECT_TRUE(log_.contains(k.line));
    }
}

}  // namespace
}  // namespace begend
