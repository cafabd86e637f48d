// Begin of stream on the main path: what is configured at a non-seamless
// item, what a seamless or stale begin leaves alone, the next item handed to
// the reader, the deferred and skipped cases, and the registers and events.
#include <gtest/gtest.h>

#include <algorithm>

#include "begend_fixture.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_select.h"

namespace begend {
namespace {

using Lines = std::vector<std::string>;

// Delivers begin-of-stream contexts for main-path items to a scripted engine and compares the
// recorded calls, registers and handle fields with what is expected. Item builds a context from
// item number, connection, start and end time, Beg hands it over, and Calls, CallsTo and Called
// read the log back as text lines. Connection and context flags decide the path taken: a
// non-seamless begin configures the decoders, a seamless one mostly hands on the next item, and a
// stale, skipped or failing one stops early. Where a test loops over cases, Reset comes before the
// registers and handle fields are set, so one case does not leak into the next.
class BegStream : public BegEndTest {};

TEST_F(BegStream, FirstItemIsConfiguredAndTheNextOneQueued) {
    // With this flag the begin itself raises event 5; with it at 0 the event is missing, as the
    // stale cases further down show.
    handle_->startEventAtBegOfStream = 1;
    auto c = Item(0, 0, 45000, 90000);
    c->audioStream = 2;
    c->subtitleStream = 2;
    // The registers start with values that tell written bits from kept ones. PSR 2 goes from
    // 0x80000FFF to 0x8FFF0002: bit 31 stays, the low twelve bits take stream 2 and bits 16 to 27
    // become 0xFFF. PSR 0 changes only in its low byte, from 0xAB00 to 0xAB01, and PSR 14 stays
    // whole because the item has no secondary stream.
    ASSERT_EQ(PlayCtrlSetPSR(1, 0xFF), 0);
    ASSERT_EQ(PlayCtrlSetPSR(2, 0x80000FFF), 0);
    ASSERT_EQ(PlayCtrlSetPSR(0, 0xAB00), 0);
    ASSERT_EQ(PlayCtrlSetPSR(14, 0x12340000), 0);

    EXPECT_EQ(Beg(c), 0);

    EXPECT_TRUE(AbortSafeGiven());
    EXPECT_EQ(Psr(1), 2u);
    EXPECT_EQ(Psr(2), 0x8FFF0002u);  // the display flag kept, no PiP subtitle
    EXPECT_EQ(Psr(0), 0xAB01u);
    EXPECT_EQ(Psr(14), 0x12340000u);
    EXPECT_EQ(c->nextQueued, 1u);
    // The whole log is compared, so the order counts as well. Reader stream 1 is stopped and input
    // 1 flushed before any decoder is configured, the next item is queued only after the
    // configuration, and input 0 leaves idle last, when everything it feeds is set up.
    EXPECT_EQ(Calls(), (Lines{
                           "Event 25",
                           "Flush 0",
                           "Event 13 2",
                           "Event 12 2",
                           "Event 29",
                           "DRStopStream 1",
                           "ResumeFromIdle 1",
                           "Flush 1",
                           "ConfigPGandTextST item=0 stream=2",
                           "ConfigIG item=0 stream=1",
                           "ConfigPrimaryAudio item=0 stream=2",
                           "ConfigSecondaryVideo item=0 stream=0",
                           "ConfigSecondaryAudio item=0 stream=0",
                           "SetRate 1000 dir=0",
                           "PlayPlayitem 0->1 time=0 back=0 rate=1000 shuffle=255 reload=0 ring=1 conn=9 "
                           "configure=0 quiet=0",
                           "Event 5 90000",
                           "ResumeFromIdle 0",
                       }));
    EXPECT_EQ(handle_->activeSubtitleStream, 2u);
}

// Stream numbers that do not change raise no event; a held playback that
// continues raises none at all.
TEST_F(BegStream, StreamEventsOnlyOnAChange) {
    struct Case {
        u32 quiet;
        Lines events;
    };
    // PSR 1 and PSR 2 already hold the context's own audio and subtitle numbers, so neither raises
    // an event; only the secondary video, going from 0 to 3, gives "Event 15 3". In the quiet case
    // the event list is empty, yet PSR 14 must still read 0x0300, the stream number in bits 8 to
    // 15: suppressing the events must not suppress the register write.
    for (const Case& k : {Case{0, {"Event 25", "Event 15 3", "Event 29"}}, Case{1, {}}}) {
        SCOPED_TRACE(k.quiet);
        Reset();
        ASSERT_EQ(PlayCtrlSetPSR(1, 1), 0);
        ASSERT_EQ(PlayCtrlSetPSR(2, 1), 0);
        ASSERT_EQ(PlayCtrlSetPSR(14, 0), 0);
        auto c = Item(1, 1, 0, 45000);
        c->secondaryVideoStream = 3;
        c->notifySuppressed = k.quiet;
        EXPECT_EQ(Beg(c), 0);
        EXPECT_EQ(CallsTo("Event"), k.events);
        EXPECT_EQ(Psr(14) & 0xFFFF, 0x0300u);
    }
}

TEST_F(BegStream, SeamlessItemKeepsRegistersAndInputRunning) {
    for (u32 connection : {5u, 6u}) {
        SCOPED_TRACE(connection);
        Reset();
        // Audio 2 differs from the number the context carries, so a begin that wrote the registers
        // would show up in the check of PSR 1 below.
        ASSERT_EQ(PlayCtrlSetPSR(1, 2), 0);
        auto c = Item(1, connection, 0, 45000);
        EXPECT_EQ(Beg(c), 0);
        EXPECT_TRUE(AbortSafeGiven());
        EXPECT_EQ(Psr(1), 2u);
        EXPECT_FALSE(Called("Flush"));
        // Part of a line is enough for a match, so "Config" stands for the primary, secondary,
        // graphics and subtitle configuration calls together.
        EXPECT_FALSE(Called("Config"));
        EXPECT_FALSE(Called("ResumeFromIdle"));
        EXPECT_EQ(CallsTo("PlayPlayitem"), (Lines{"PlayPlayitem 1->2 time=0 back=0 rate=1000 shuffle=255 reload=0 "
                                                  "ring=1 conn=9 configure=0 quiet=0"}));
    }
}

// The secondary input held back for a seamless item resumes once the
// presentation reaches the sub path's start (within a second).
TEST_F(BegStream, SeamlessItemResumesAHeldSubPath) {
    struct Case {
        u16 pendingItem;
        u32 pendingTime;
        bool resumed;
    };
    // At 45000 ticks to the second, a sub path starting at 45000 is just near enough to resume and
    // one at 45001 is not. The third case has time 0 but names item 2 while item 1 begins, so the
    // item must match before the time matters.
    for (const Case& k : {Case{1, 45000, true}, Case{1, 45001, false}, Case{2, 0, false}}) {
        SCOPED_TRACE(k.pendingTime);
        Reset();
        handle_->pendingSubResumeItem = k.pendingItem;
        handle_->pendingSubResumeTime = k.pendingTime;
        auto c = Item(1, 5, 0, 45000);
        EXPECT_EQ(Beg(c), 0);
        EXPECT_EQ(Called("ResumeFromIdle 1"), k.resumed);
        // A resume uses up the pending entry by setting it to kPbcNoPlayItem. An entry that was
        // not acted on has to survive, or the held input would have nothing left to resume it at a
        // later begin.
        EXPECT_EQ(handle_->pendingSubResumeItem, k.resumed ? kPbcNoPlayItem : k.pendingItem);
    }
}

// After a stop and before its abort-complete message, a begin only lets the
// input leave idle (and reports the presentation start where that is done
// here); nothing is written and nothing queued.
TEST_F(BegStream, StaleBeginIsPassedOver) {
    struct Case {
        u32 connection;
        u32 playlist;
        u32 startEvent;
        Lines calls;
    };
    // Event 5 goes out only where the connection is 0 and the handle asks for the event here;
    // connections 1 and 5 stay silent even with the flag set. Input 0 must leave idle in all of
    // these cases.
    const Case cases[] = {
        {0, kPlaylist, 1, {"Event 5 90000", "ResumeFromIdle 0"}},
        {0, kPlaylist, 0, {"ResumeFromIdle 0"}},
        {1, kPlaylist, 1, {"ResumeFromIdle 0"}},
        {5, kPlaylist, 1, {"ResumeFromIdle 0"}},
        // A context of the playlist stopped for this one is stale too.
        {1, kPlaylist + 1, 1, {"ResumeFromIdle 0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.connection << " " << k.playlist);
        Reset();
        // The pending abort is looked at before the playlist number. The last case carries a
        // foreign playlist and still returns 0 without ending anything, while the same mismatch
        // with no abort pending is an error, as the next test shows.
        handle_->abortPending = 1;
        handle_->startEventAtBegOfStream = k.startEvent;
        // 0xFF would be replaced by the context's audio number if the begin went on to write the
        // registers.
        ASSERT_EQ(PlayCtrlSetPSR(1, 0xFF), 0);
        auto c = Item(0, k.connection, 45000, 90000);
        c->playlist = k.playlist;
        EXPECT_EQ(Beg(c), 0);
        EXPECT_TRUE(AbortSafeGiven());
        EXPECT_EQ(Calls(), k.calls);
        EXPECT_EQ(Psr(1), 0xFFu);
        EXPECT_EQ(c->nextQueued, 0u);
    }
}

TEST_F(BegStream, ContextOfAnotherPlaylistEndsThePlaylist) {
    auto c = Item(0, 0, 45000, 90000);
    // No abort is pending here, so the mismatch cannot be put down to a stop. The begin returns -1
    // and completes the playlist with code 4 before any register, decoder or queue is touched.
    c->playlist = kPlaylist + 1;
    EXPECT_EQ(Beg(c), -1);
    EXPECT_FALSE(AbortSafeGiven());  // the engine task gives it on an error
    EXPECT_EQ(Calls(), (Lines{"PlaylistComplete 4 item=0 time=0"}));
    EXPECT_TRUE(log_.contains("PbcPLCtrlBegStream: WRONG PLAYLIST!"));
}

TEST_F(BegStream, NullPointers) {
    auto c = Item(0, 0, 45000, 90000);
    // A null handle gives -2 and no completion call, since there is no engine to report to. This
    // call comes first so that the exact log check after the second one also proves that the first
    // left nothing behind.
    EXPECT_EQ(PbcPLCtrlBegStream(nullptr, c.get(), 0, 0), -2);
    EXPECT_FALSE(Called("PlaylistComplete"));
    // With a valid handle and no context the playlist can be ended, but no item is known, so the
    // completion is reported for item 0 at time 0.
    EXPECT_EQ(PbcPLCtrlBegStream(&*handle_, nullptr, 0, 0), -2);
    EXPECT_EQ(Calls(), (Lines{"PlaylistComplete 4 item=0 time=0"}));
    EXPECT_TRUE(log_.contains("PbcPLCtrlBegStream: NULL pointer!"));
}

// A location update still owed for the item before holds the begin back
// (not given, so the engine task re-posts it); a seamless angle change waits
// only until the presentation reaches the item.
TEST_F(BegStream, DeferredLocationUpdateHoldsTheBegin) {
    struct Case {
        u32 connection;
        u32 psr8;
        int result;
    };
    // Connections 1 and 5 are held although the presentation, at 50000, is already past the item's
    // start of 45000. Connection 7 compares the two: 44999 still gives -4 and 45000 lets the begin
    // through. Connection 0 does not wait at all, even with the presentation at 0.
    for (const Case& k : {Case{1, 50000, -4}, Case{5, 50000, -4}, Case{7, 44999, -4}, Case{7, 45000, 0},
                          Case{0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << k.connection << " " << k.psr8);
        Reset();
        handle_->itemTransitionFlags = 1;
        ASSERT_EQ(PlayCtrlSetPSR(8, k.psr8), 0);
        auto c = Item(0, k.connection, 45000, 90000);
        EXPECT_EQ(Beg(c, 0, 1), k.result);
        EXPECT_EQ(AbortSafeGiven(), k.result == 0);
        EXPECT_EQ(Called("PlayPlayitem"), k.result == 0);
        // Only the angle change that goes through clears the flag. Connection 0 passes as well but
        // leaves it set, so the owed update is not lost.
        EXPECT_EQ(handle_->itemTransitionFlags & 1, k.connection == 7 && k.result == 0 ? 0u : 1u);
    }
}

TEST_F(BegStream, SkippedItemWaitsForItsClip) {
    struct Case {
        u32 enabled;
        Lines calls;
        u32 skipped;
    };
    // The reader marks an item skipped when its clip was not enabled, and the begin asks once
    // more. If the answer is still no, the playlist completes with code 31 and the mark stays. If
    // it is yes, the item's time is turned into playlist time, the engine links to 90000 and the
    // mark is cleared. Either way nothing is configured or queued for this begin, and it returns
    // 0.
    const Case cases[] = {
        {0, {"IsEnabledPlayitem 1", "PlaylistComplete 31 item=1 time=0"}, 1},
        {1, {"IsEnabledPlayitem 1", "GetPlayListTime item=1 time=0", "LinkTime 90000 search=0"}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.enabled);
        Reset();
        Current().enabled = {k.enabled};
        auto c = Item(1, 1, 0, 45000);
        c->skipped = 1;
        EXPECT_EQ(Beg(c), 0);
        EXPECT_TRUE(AbortSafeGiven());
        EXPECT_EQ(Calls(), k.calls);
        EXPECT_EQ(c->skipped.load(), k.skipped);
    }
}

TEST_F(BegStream, NextItemFollowsThePlayOrderAndDirection) {
    struct Case {
        const char* name;
        u32 backward;
        u32 rate;
        u8 stillMode;
        u8 randomAccess;  // of the next item
        u8 playbackType;
        u16 historyIndex;
        Lines calls;
    };
    // Forward play enters the next item at its start, time 0, and backward play at its end, time
    // 90000. The shuffle index moves with the direction: history 4 becomes 5 going forward and 3
    // becomes 2 going backward, while 255 stands for sequential play, which keeps no history.
    // After a still the next item is queued with connection 0 instead of 9.
    const Case cases[] = {
        {"forward", 0, 1000, 0, 0, 1, 0,
         {"PlayPlayitem 1->2 time=0 back=0 rate=1000 shuffle=255 reload=0 ring=1 conn=9 configure=0 quiet=0"}},
        {"backward scan", 1, 2000, 0, 0, 1, 0,
         {"PlayPlayitem 1->0 time=90000 back=1 rate=2000 shuffle=255 reload=0 ring=1 conn=9 configure=0 quiet=0"}},
        {"after a still", 0, 1000, 1, 0, 1, 0,
         {"PlayPlayitem 1->2 time=0 back=0 rate=1000 shuffle=255 reload=0 ring=1 conn=0 configure=0 quiet=0"}},
        {"shuffle forward", 0, 1000, 0, 0, 3, 4,
         {"RecordRandomShuffleItem index=255 item=1 shuffle=1",
          "PlayPlayitem 1->2 time=0 back=0 rate=1000 shuffle=5 reload=0 ring=1 conn=9 configure=0 quiet=0"}},
        {"random backward", 1, 2000, 0, 0, 2, 3,
         {"RecordRandomShuffleItem index=255 item=1 shuffle=0",
          "PlayPlayitem 1->0 time=90000 back=1 rate=2000 shuffle=2 reload=0 ring=1 conn=9 configure=0 quiet=0"}},
        // A next item that may only be entered at normal speed from its start.
        {"restricted forward", 0, 2000, 0, 1, 1, 0,
         {"NotifyPlayRateChange 1000",
          "PlayPlayitem 1->2 time=0 back=0 rate=1000 shuffle=255 reload=0 ring=1 conn=9 configure=0 quiet=0"}},
        {"restricted backward", 1, 2000, 0, 1, 1, 0,
         {"NotifyPlayRateChange 1000",
          "PlayPlayitem 1->2 time=0 back=0 rate=1000 shuffle=255 reload=0 ring=1 conn=9 configure=0 quiet=0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto file = ThreeItems();
        file.app.playbackType = k.playbackType;
        file.items[1].stillMode = k.stillMode;
        // The restriction is put on the item that lies in the direction of play, 0 when going
        // backward and 2 when going forward, because the current item's own flag is not what
        // limits the queued one.
        file.items[k.backward ? 0 : 2].randomAccess = k.randomAccess;
        Load(file);
        Script s;
        s.shuffle.historyIndex = k.historyIndex;
        s.previous[0] = 2;  // what the previous of the restricted item is taken to be
        // Traced for "restricted backward": item 1 is followed by item 0, which may not be entered
        // from its end. The item scripted as the previous of 0, which is 2, is queued instead,
        // played forwards from time 0 at rate 1000.
        if (k.backward) s.next[1] = 0;
        Reset(s);
        auto c = Item(1, 5, 0, 45000);
        c->playRateParams.direction = k.backward;
        c->playRateParams.rate = k.rate;
        EXPECT_EQ(Beg(c), 0);
        // The handle keeps the direction and rate of the item that is beginning, even where the
        // next one is queued at 1000 after a 2000 scan. The lowered rate belongs to the queued
        // item and to the notification.
        EXPECT_EQ(handle_->playBackward.load(), k.backward);
        EXPECT_EQ(handle_->playRate.load(), k.rate);
        // The calls are gathered by kind, not in the order they were made, so the expected lists
        // name the shuffle record first, then the rate notice, then the queued item.
        Lines seen = CallsTo("RecordRandomShuffleItem");
        for (const auto& l : CallsTo("NotifyPlayRateChange")) seen.push_back(l);
        for (const auto& l : CallsTo("PlayPlayitem")) seen.push_back(l);
        EXPECT_EQ(seen, k.calls);
    }
}

TEST_F(BegStream, NothingIsQueuedTwiceOrAfterTheLastItem) {
    // Item 2 is the last of three and has no successor. Item 0 has one, but its context is already
    // marked as queued. Both begins succeed, and the single check below covers the two of them.
    auto last = Item(2, 5, 0, 45000);
    EXPECT_EQ(Beg(last), 0);
    auto queued = Item(0, 5, 45000, 90000);
    queued->nextQueued = 1;
    EXPECT_EQ(Beg(queued), 0);
    EXPECT_FALSE(Called("PlayPlayitem"));
    EXPECT_TRUE(log_.contains("Next playitem is already queued"));
}

// A paused engine keeps its rate; a playing one takes the item's, and tells
// the presentation engine when it differs or the item starts a jump.
TEST_F(BegStream, RateFollowsTheItem) {
    struct Case {
        u32 state;
        u32 itemRate;
        u32 engineRate;
        u32 connection;
        bool set;
        u32 handleRate;
    };
    // With connection 5 the engine is told only of a difference: 2000 against 1000 is sent, 1000
    // against 1000 is not. Connection 0 starts a jump and sends even an equal rate. An item rate
    // of 1 is stored in the handle but not sent, although it differs and starts a jump. Paused
    // keeps the handle at 1000, whereas held stores 2000 without telling the engine.
    const Case cases[] = {
        {PBC_STATE_PLAYING, 2000, 1000, 5, true, 2000},  {PBC_STATE_PLAYING, 1000, 1000, 5, false, 1000},
        {PBC_STATE_PLAYING, 1000, 1000, 0, true, 1000},  {PBC_STATE_PLAYING, 1, 1000, 0, false, 1},
        {PBC_STATE_PAUSED, 2000, 1000, 5, false, 1000},  {PBC_STATE_HELD, 2000, 1000, 5, false, 2000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.state << " " << k.itemRate << " " << k.connection);
        Script s;
        s.engineRate = k.engineRate;
        Reset(s);
        handle_->engineState = k.state;
        handle_->playRate = 1000;
        // The begin marks the end of a jump in all of these states, including paused, where the
        // rate is left alone.
        handle_->jumpInProgress = 1;
        auto c = Item(0, k.connection, 45000, 90000);
        c->playRateParams.rate = k.itemRate;
        EXPECT_EQ(Beg(c), 0);
        EXPECT_EQ(Called("SetRate"), k.set);
        EXPECT_EQ(handle_->playRate.load(), k.handleRate);
        EXPECT_EQ(handle_->jumpInProgress, 0u);
    }
}

TEST_F(BegStream, VideoIsSelectedAgainOnlyForAnotherCoding) {
    struct Case {
        i32 decoder;
        bool select;
    };
    // Decoder types 1 and 11 both count as matching the item's video, so the running decoder is
    // kept. The other three force a new selection.
    for (const Case& k : {Case{1, false}, Case{11, false}, Case{0, true}, Case{2, true}, Case{12, true}}) {
        SCOPED_TRACE(k.decoder);
        Script s;
        s.videoType = k.decoder;
        Reset(s);
        auto c = Item(0, 1, 45000, 90000);
        c->playRateParams.trick3D = 0x101;  // base view only: the low byte
        EXPECT_EQ(Beg(c), 0);
        EXPECT_EQ(CallsTo("SelectVideo"), k.select ? Lines{"SelectVideo item=0 baseView=1"} : Lines{});
    }
    Script s;
    s.videoType = 0;
    // A selection that fails ends the playlist with code 4 and queues nothing, yet the begin
    // itself returns 0: the failure travels through the completion call, not through the result.
    s.failing = {"SelectVideo"};
    Reset(s);
    auto c = Item(0, 1, 45000, 90000);
    EXPECT_EQ(Beg(c), 0);
    EXPECT_EQ(CallsTo("PlaylistComplete"), Lines{"PlaylistComplete 4 item=0 time=0"});
    EXPECT_FALSE(Called("PlayPlayitem"));
    EXPECT_TRUE(log_.contains("PbcPLCtrlBegStream(): Failed to select video stream"));
}

TEST_F(BegStream, SubtitleStereoscopicModeInPsr22) {
    struct Case {
        u32 status;
        u32 presentation;
        u32 psr22;
    };
    // Only bits 1 and 2 are replaced, and 0x103 shows it: presentation 3 gives 0x105, 4 gives
    // 0x107 and 1 gives 0x101, with bits 0 and 8 kept throughout. A status of -1 means the mode
    // could not be read, and the register stays at 0x103.
    for (const Case& k : {Case{0, 3, 0x105}, Case{0, 4, 0x107}, Case{0, 1, 0x101}, Case{u32(-1), 3, 0x103}}) {
        SCOPED_TRACE(testing::Message() << k.status << " " << k.presentation);
        Script s;
        s.graphicsStatus = k.status;
        s.graphicsPresentation = k.presentation;
        Reset(s);
        ASSERT_EQ(PlayCtrlSetPSR(22, 0x103), 0);
        auto c = Item(0, 1, 45000, 90000);
        EXPECT_EQ(Beg(c), 0);
        EXPECT_EQ(Psr(22), k.psr22);
    }
}

// Trick play writes the registers but leaves the decoders as they are.
TEST_F(BegStream, TrickPlayConfiguresNothing) {
    // Connection 1 normally has the decoders configured, so the missing calls below are due to the
    // trick flag alone.
    auto c = Item(0, 1, 45000, 90000);
    c->audioStream = 2;
    c->playRateParams.trickFlag = 1;
    EXPECT_EQ(Beg(c), 0);
    EXPECT_EQ(Psr(1) & 0xFF, 2u);
    EXPECT_FALSE(Called("Config"));
    EXPECT_FALSE(Called("DRStopStream"));
    EXPECT_TRUE(Called("PlayPlayitem 0->1"));
}

// A stream carried by a sub-play-item of reader stream 1 is started after
// the configuration, from the item's start; slideshow audio already plays.
TEST_F(BegStream, SubPathStreamsAreStartedOnReaderStreamOne) {
    auto file = ThreeItems();
    using mplsfix::onSubPath;
    // Stream numbers count from 1 while the table counts from 0. Audio 1 is therefore pa[0],
    // carried by path 1, the picture-in-picture type, and audio 2 is pa[1], carried by path 0, the
    // slideshow. The order in which the paths are listed further down gives them these ids.
    file.items[0].stn.pa[1] = onSubPath(file.items[0].stn.pa[1], 2, 0);
    file.items[0].stn.pa[0] = onSubPath(file.items[0].stn.pa[0], 2, 1);
    mplsfix::SubPath slideshow;
    slideshow.type = 2;
    slideshow.items = {mplsfix::SubPlayItem{}};
    mplsfix::SubPath pip;
    pip.type = 5;
    pip.items = {mplsfix::SubPlayItem{}};
    file.paths = {slideshow, pip};
    Load(file);
    struct Case {
        u32 audio;
        bool slideshow;
    };
    for (const Case& k : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(k.audio);
        Script s;
        s.drStream[{PBC_KIND_AUDIO, k.audio}] = PBC_DR_STREAM_SUBPATH;
        Reset(s);
        auto c = Item(0, 0, 45000, 90000);
        c->audioStream = k.audio;
        EXPECT_EQ(Beg(c), 0);
        // Slideshow audio keeps running across the item, so stopping reader stream 1 or
        // configuring the decoder again would interrupt it. The other sub-path audio needs both,
        // and then its sub-play-item started.
        EXPECT_EQ(Called("ConfigPrimaryAudio"), !k.slideshow);
        EXPECT_EQ(Called("DRStopStream"), !k.slideshow);
        if (k.slideshow) {
            EXPECT_FALSE(Called("PlaySubPlayitem"));
            continue;
        }
        const int sub = IndexOf("PlaySubPlayitem");
        // A negative index means the call was not made; the test has to end here, since the index
        // is used on the log in the next line.
        ASSERT_GE(sub, 0);
        EXPECT_EQ(Calls()[sub], "PlaySubPlayitem item=0 time=45000 conn=0 kind=1 stream=1 prefill=0");
        // Dropping stream 1 lifts its hold first; the resume that lets the
        // new sub path run comes after the configuration.
        const auto calls = Calls();
        const int configured = IndexOf("ConfigSecondaryAudio");
        ASSERT_GE(configured, 0);
        // The search starts at the last configuration call because stopping stream 1 already
        // logged a resume of input 1 before it, and a search from the beginning would find that
        // one.
        const auto resume = std::find(calls.begin() + configured, calls.end(), "ResumeFromIdle 1");
        ASSERT_NE(resume, calls.end());
        EXPECT_LT(static_cast<int>(resume - calls.begin()), IndexOf("DRQueueControl 1 0"));
        EXPECT_LT(IndexOf("DRQueueControl 1 0"), sub);
        EXPECT_EQ(handle_->pendingSubResumeItem, kPbcNoPlayItem);
    }
}

TEST_F(BegStream, AngleOutOfRangeIsReset) {
    auto file = ThreeItems();
    file.items[0].multiAngle = true;
    // The list holds the angles beyond the item's own clip, so one entry makes two angles.
    file.items[0].angles = {mplsfix::Angle{"00004"}};  // two angles
    Load(file);
    struct Case {
        u32 angle;
        u64 mask;  // the playlist's
        Lines calls;
        u32 after;
    };
    // With two angles, 3 is out of range: it becomes 1 and the change is announced with "Event 8
    // 1". Angle 2 is the highest valid one and stays, with no event.
    const Case cases[] = {
        {3, 0, {"Event 8 1", "Status 43 0"}, 1},
        {2, 0, {"Status 43 0"}, 2},
        {3, 1ull << 40, {"Event 8 1", "Status 44 0"}, 1},  // UO 23 masked: the indicator goes
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle);
        file.app.uo = k.mask;
        Load(file);
        Reset();
        handle_->angleIndicatorShown = 1;
        ASSERT_EQ(PlayCtrlSetPSR(3, k.angle), 0);
        ASSERT_EQ(PlayCtrlSetPSR(7, 0), 0);
        // The connection is seamless, so the angle is checked even where the stream registers and
        // decoders are left alone.
        auto c = Item(0, 5, 45000, 90000);
        EXPECT_EQ(Beg(c), 0);
        Lines seen = CallsTo("Event 8");
        for (const auto& l : CallsTo("Status")) seen.push_back(l);
        EXPECT_EQ(seen, k.calls);
        EXPECT_EQ(Psr(3), k.after);
    }
}

TEST_F(BegStream, UnreadableItemEndsThePlaylist) {
    // The three-item list has no item 5. The begin returns 0 all the same, and the completion call
    // is the only thing in the log: the table is read before anything is flushed or configured.
    auto c = Item(5, 0, 0, 45000);  // no such item
    EXPECT_EQ(Beg(c), 0);
    EXPECT_EQ(Calls(), (Lines{"PlaylistComplete 4 item=0 time=0"}));
    EXPECT_TRUE(log_.contains("MPLSGetPlayItem: Failed to get playitem!"));
}

// An asynchronous picture-in-picture stream that is due is chosen at the
// item's begin and configured with its secondary audio, marked pending
// until it is shown.
TEST_F(BegStream, DueAsynchronousPipIsChosenAndConfigured) {
    auto file = ThreeItems();
    using namespace mplsfix;
    file.items[0].stn.sa = {SecAudio{.s = onSubPath(audio(0x1A00, 0xA1, 3, 1, "eng"), 2, 0)}};
    // The audio reference ties this video to the first secondary audio, which is how choosing the
    // video also leads to secondary audio 1 being configured. Both streams lie on path 0, the
    // asynchronous one.
    file.items[0].stn.sv = {SecVideo{.s = onSubPath(video(0x1B00, 6, 1), 2, 0), .audioRefs = {0}}};
    SubPath async;
    async.type = 6;
    async.items = {SubPlayItem{}};
    file.paths = {async};
    Load(file);
    ASSERT_EQ(PlayCtrlSetPSR(31, 0x00010000), 0);  // a profile with secondary streams
    ASSERT_EQ(PlayCtrlSetPSR(29, 0x3), 0);
    auto c = Item(0, 1, 45000, 90000);
    c->secondaryVideoStream = kPbcStnAsyncPipDue;
    EXPECT_EQ(Beg(c), 0);
    EXPECT_EQ(handle_->asyncPipPending, 1u);
    EXPECT_EQ(handle_->asyncPipStream, 1u);
    // The register keeps the due marker while the handle remembers the chosen stream, 1. The
    // decoders are set up for that stream, but PSR 14 does not name it before it is shown.
    EXPECT_EQ(Psr(14) & 0xFFFF, kPbcStnAsyncPipDue << 8);
    EXPECT_TRUE(Called("ConfigSecondaryVideo item=0 stream=1"));
    EXPECT_TRUE(Called("ConfigSecondaryAudio item=0 stream=1"));
    EXPECT_TRUE(Called("Event 24"));
}

// A dependent view carried by a sub path keeps reader stream 1 running; an
// offset sequence id beyond the item's dependent view is dropped.
TEST_F(BegStream, DependentViewOnASubPathKeepsReaderStreamOne) {
    struct Case {
        u8 entryType;  // of the dependent view: 1 the play item's clip, 2 a sub path's
        u8 offsetId;
        bool stopped;
        bool offsetDropped;
    };
    // The dependent view is declared with 2 offset sequences, so ids 0 and 1 exist. Id 1 is kept,
    // 2 and 3 are beyond it and are replaced by 255, and 255 itself means none and needs no call.
    // Whether reader stream 1 is stopped depends only on the entry type, not on the id.
    for (const Case& k : {Case{2, 3, false, true}, Case{2, 1, false, false}, Case{2, 255, false, false},
                          Case{1, 2, true, true}}) {
        SCOPED_TRACE(testing::Message() << int{k.entryType} << " " << int{k.offsetId});
        auto file = ThreeItems();
        mplsfix::SubPath dependent;
        dependent.type = 8;
        dependent.items = {mplsfix::SubPlayItem{}};
        file.paths = {dependent};
        mplsfix::SsTable table;
        auto view = mplsfix::video(0x1012, 6, 1);
        if (k.entryType == 2) view = mplsfix::onSubPath(view, 2, 0);
        table.video = {{view, 2}};
        table.pg = {mplsfix::SsPg{}, mplsfix::SsPg{}};
        table.ig = {mplsfix::SsIg{}};
        // The table is given three times, once for each play item, so that the item under test
        // finds its own entry.
        file.ext = std::vector<mplsfix::ExtEntry>{{.id1 = 2, .id2 = 1, .data = mplsfix::stnTablesSS({table, table, table})}};
        Load(file);
        Script s;
        s.playSSVideo = 1;
        s.offsetId = k.offsetId;
        Reset(s);
        auto c = Item(0, 1, 45000, 90000);
        EXPECT_EQ(Beg(c), 0);
        EXPECT_EQ(Called("DRStopStream 1"), k.stopped);
        EXPECT_EQ(CallsTo("SetMetadataOffsetID"), k.offsetDropped ? Lines{"SetMetadataOffsetID 255"} : Lines{});
    }
}

}  // namespace
}  // namespace begend
