// The sub paths a play item starts (asynchronous interactive graphics, text
// subtitles, slideshow audio) and sub-play-item start on its own: which
// sub-play-item and clip are read from where, the ring of the reader
// stream, the prefill of its input, and the refusals.
#include <gtest/gtest.h>

#include "playitem_fixture.h"

namespace {

using pifix::PlaylistTest;

// Loads the three-item playlist before each test, then starts sub paths in two ways: through a
// whole item start with Start, or directly with PbcPLCtrlPlaySubPlayitem. Results are read from
// the doubles' record (rec and PlaysOn) and from the words the start leaves in handle_.
// pidoubles::Reset drops the record and the scripted results between steps, but handle_ keeps its
// rings and pending words, so later steps of a test build on the earlier ones.
class SubPathStart : public PlaylistTest {
protected:
    void SetUp() override {
        PlaylistTest::SetUp();
        Load(pifix::ThreeItems());
    }
};

// The shift binds before the or, so the event number 15 lies in the upper half and the value 1 in
// the lower: 0xF0001.
constexpr u32 kIgLoading = 15u << 16 | 1;

TEST_F(SubPathStart, AsynchronousGraphicsAreReloadedOnlyWhenTheirClipChanges) {
    struct Case {
        const char* name;
        u16 previous, item;
        u32 force, pending;
        const char* reloaded;  // null: kept, with IG command 17
    };
    // Items 0 and 1 share the IG sub path 0; item 2 has its own (path 3).
    const Case cases[] = {
        {"same clip", 0, 1, 0, 0, nullptr},
        {"same clip, forced", 0, 1, 1, 0, "00010"},
        {"same clip, change while stopped", 0, 1, 0, 1, "00010"},
        {"other clip", 1, 2, 0, 0, "00011"},
        {"no previous item", 65535, 1, 0, 0, "00010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the previous item in place first; item 0 is entered at its time 100000, the others
        // at 0. The row without a previous item skips this and runs on the handle as the row
        // before left it.
        if (c.previous != kPbcNoPlayItem) {
            ASSERT_EQ(Start(c.previous, c.previous == 0 ? 100000 : 0), 0);
        }
        // Drops what the previous item's start recorded, so the counts below belong to the item
        // under test alone.
        pidoubles::Reset();
        // Set after the previous item's start, since a start that reloads the graphics leaves this
        // word at 0.
        handle_->igReloadPending = c.pending;
        ASSERT_EQ(Start(c.item, 0, 1, c.force, c.previous), 0);
        ASSERT_EQ(PlaysOn(0).size(), 1u);
        const auto ig = PlaysOn(2);
        // Keeping the graphics means one command 17 and nothing else on their side: no read on
        // stream 2 and no loading event. The main stream is still read once, as checked above.
        if (!c.reloaded) {
            EXPECT_EQ(rec().igCommands, std::vector<u32>{17});
            EXPECT_TRUE(ig.empty());
            EXPECT_EQ(std::count(rec().statusEvents.begin(), rec().statusEvents.end(), kIgLoading), 0);
            continue;
        }
        EXPECT_TRUE(rec().igCommands.empty());
        EXPECT_EQ(std::count(rec().statusEvents.begin(), rec().statusEvents.end(), kIgLoading), 1);
        EXPECT_EQ(std::count(rec().enabledQueues.begin(), rec().enabledQueues.end(), 2u), 1);
        ASSERT_EQ(ig.size(), 1u);
        EXPECT_EQ(ig[0].clip, c.reloaded);
        EXPECT_EQ(handle_->igReloadPending, 0u);
        ASSERT_FALSE(rec().configs.empty());
        EXPECT_EQ(rec().configs[0].what, "ig");
        // Preloaded: the IG input waits for its prefill before the item is read.
        bool waited = false;
        // Other inputs may be prefilled in the same start, so the loop looks for one record that
        // fits in full: input 2, waited for, with its pending word at 1 while the prefill ran.
        for (const auto& p : rec().prefills) waited |= p.input == 2 && p.wait == 1 && p.pendingDuring == 1;
        EXPECT_TRUE(waited);
        // A waited prefill has ended by the time the start returns, so the word is back at 0.
        EXPECT_EQ(handle_->prefillPending[2].load(), 0u);
    }
}

TEST_F(SubPathStart, AFailedGraphicsCommandFailsTheStartAndKeepsTheRequests) {
    ASSERT_EQ(Start(0, 100000), 0);
    pidoubles::Reset();
    // Scripted after the reset, which would otherwise drop it. Items 0 and 1 share their graphics
    // clip, so the start of item 1 takes the command path and meets the -1.
    pidoubles::script().igCommand = -1;
    handle_->textSubtitleReloadPending = 1;
    EXPECT_EQ(Start(1, 0, 1, 0, 0), -1);
    // The command comes before the reads: its failure leaves even the main stream without a play.
    EXPECT_TRUE(rec().plays.empty());
    EXPECT_EQ(handle_->textSubtitleReloadPending, 1u);
}

TEST_F(SubPathStart, TextSubtitlesAreReadOnTheirOwnStream) {
    ASSERT_EQ(PbcRegSetPSR(2, 2), 0);  // PG/TextST 2: the text subtitle sub path
    ASSERT_EQ(Start(0, 100000), 0);
    auto text = PlaysOn(3);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].clip, "00020");
    EXPECT_EQ(handle_->activeSubtitleStream, 2u);
    EXPECT_EQ(std::count(rec().enabledQueues.begin(), rec().enabledQueues.end(), 3u), 1);
    bool configured = false;
    for (const auto& c : rec().configs) configured |= c.what == "pg" && c.stream == 2;
    EXPECT_TRUE(configured);
    const auto* ctx = static_cast<tagPBC_STREAM_CONTEXT*>(text[0].context);
    // The reader gets the address of the ring slot itself, not of a copy, and ringIndex already
    // names that slot when the start returns.
    EXPECT_EQ(ctx, &handle_->streamContexts[3][handle_->ringIndex[3]]);
    EXPECT_EQ(ctx->subPath, 3u);
    EXPECT_EQ(ctx->subPathType, 4);
    EXPECT_EQ(ctx->subPathId, 1);
    EXPECT_EQ(ctx->subtitleStream, 2u);

    // The next item has the same text clip: kept, unless a change while
    // stopped asks for it again.
    for (u32 pending : {0u, 1u}) {
        SCOPED_TRACE(pending);
        pidoubles::Reset();
        handle_->textSubtitleReloadPending = pending;
        ASSERT_EQ(Start(1, 0, 1, 0, 0), 0);
        // The pending word doubles as the expected number of reads: 0 keeps the text clip and
        // gives none, 1 gives one. Either way the start leaves the word at 0.
        EXPECT_EQ(PlaysOn(3).size(), pending);
        EXPECT_EQ(handle_->textSubtitleReloadPending, 0u);
    }

    // A subtitle in the main clip needs no sub path but becomes the active one.
    pidoubles::Reset();
    ASSERT_EQ(PbcRegSetPSR(2, 1), 0);
    // Forced, so the missing read on stream 3 comes from the choice of stream and not from an
    // unchanged clip.
    ASSERT_EQ(Start(1, 0, 1, 1, 0), 0);
    EXPECT_TRUE(PlaysOn(3).empty());
    EXPECT_EQ(handle_->activeSubtitleStream, 1u);
}

TEST_F(SubPathStart, PictureInPictureSubtitlesReplaceTheMainOnesWhenShown) {
    // PiP subtitles on, secondary video 1 shown: it has PiP PG 1 (stream 3
    // of the PG/TextST entries), so that one is active.
    ASSERT_EQ(PbcRegSetPSR(2, 0x40000000 | 1u << 16 | 2), 0);
    ASSERT_EQ(PbcRegSetPSR(14, 0x80000000 | 1u << 8 | 0xFF), 0);
    ASSERT_EQ(Start(0, 100000), 0);
    // PSR 2 holds 0x40010002. Going by its low part would give subtitle 2 and a read on stream 3,
    // as in the text subtitle test; stream 1 without such a read shows that the upper part was
    // used.
    EXPECT_EQ(handle_->activeSubtitleStream, 1u);
    EXPECT_TRUE(PlaysOn(3).empty());
}

TEST_F(SubPathStart, SlideshowAudioIsConfiguredAndPrefilledFirst) {
    ASSERT_EQ(PbcRegSetPSR(1, 2), 0);  // audio 2 of item 2 is on the slideshow sub path
    ASSERT_EQ(Start(2, 0), 0);
    const auto audio = PlaysOn(1);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].clip, "00040");
    EXPECT_EQ(audio[0].params.stcId, 6);
    // The read range is the sub path's own, 500 to 40000, although the item is started with 0.
    EXPECT_EQ(audio[0].params.inTime, 500u);
    EXPECT_EQ(audio[0].params.outTime, 40000u);
    bool configured = false;
    for (const auto& c : rec().configs) configured |= c.what == "audio" && c.playItem == 2 && c.stream == 2;
    EXPECT_TRUE(configured);
    EXPECT_EQ(std::count(rec().enabledQueues.begin(), rec().enabledQueues.end(), 1u), 1);
    // Not waited for: the completion ends the pending word.
    bool prefilled = false;
    for (const auto& p : rec().prefills) prefilled |= p.input == 1 && p.wait == 0 && p.pendingDuring == 1;
    EXPECT_TRUE(prefilled);
    // Still 1 after the start has returned, unlike the graphics input, whose waited prefill is
    // back at 0 by then.
    EXPECT_EQ(handle_->prefillPending[1].load(), 1u);
    EXPECT_EQ(handle_->streamContexts[1][handle_->ringIndex[1]].audioStream, 2u);
}

TEST_F(SubPathStart, ASynchronousSubPathStartsAtTheSubPlayItemOfTheTime) {
    struct Case {
        u32 time;
        int result;
        const char* clip;
        u8 index;
        u32 in, out;
    };
    // Sub path 2 holds, for item 0, 100000-120000 and 130000-170000.
    const Case cases[] = {
        {95000, 0, "00030", 0, 100000, 120000},  // before the first: from its IN time
        {110000, 0, "00030", 0, 110000, 120000},
        {125000, 0, "00031", 1, 130000, 170000},  // the first has ended
        {175000, -1, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        pidoubles::Reset();
        log_.clear();
        // The rows share one ring that is not reset between them, so the slot checks are relative
        // to where the row before left it.
        const u8 before = handle_->ringIndex[1];
        ASSERT_EQ(PbcPLCtrlPlaySubPlayitem(&*handle_, 0, c.time, 6, PBC_KIND_SECONDARY_VIDEO, 1, 1),
                  c.result);
        // 175000 lies after the last OUT time, 170000. The refusal comes before the ring moves, so
        // the current context stays the one in use.
        if (c.result != 0) {
            EXPECT_TRUE(log_.contains("PbcPLCtrlPlaySubPlayitem: Could not find subplayitem on subpath 5"));
            EXPECT_TRUE(rec().plays.empty());
            EXPECT_EQ(handle_->ringIndex[1], before);
            continue;
        }
        ASSERT_EQ(rec().plays.size(), 1u);
        const auto& p = rec().plays[0];
        EXPECT_EQ(p.clip, c.clip);
        EXPECT_EQ(p.params.stream, 1u);
        EXPECT_EQ(p.params.connection, 6u);
        // The time is used as IN time only when it falls inside the chosen range: 110000 stays,
        // while 95000 is raised to 100000 and 125000 to 130000.
        EXPECT_EQ(p.params.inTime, c.in);
        EXPECT_EQ(p.params.outTime, c.out);
        EXPECT_EQ(p.params.playItem, 0u);
        EXPECT_EQ(p.params.playlist, pifix::kPlaylist);
        EXPECT_EQ(p.params.title, pifix::kTitle);
        EXPECT_EQ(p.params.backward, 0u);
        EXPECT_EQ(p.params.stereoscopic, 0);
        EXPECT_EQ(p.params.dependentPid, -1);
        const auto& ctx = *static_cast<tagPBC_STREAM_CONTEXT*>(p.context);
        // The ring has six slots and each start takes the next one, so slot 5 is followed by slot
        // 0.
        EXPECT_EQ(&ctx, &handle_->streamContexts[1][(before + 1) % 6]);
        // The slot that was current before is linked to the new one, which lets the contexts be
        // followed in play order.
        EXPECT_EQ(handle_->streamContexts[1][before].next, &ctx);
        EXPECT_EQ(ctx.subPath, 1u);
        EXPECT_EQ(ctx.connection, 6u);
        EXPECT_EQ(ctx.subPathType, 5);
        EXPECT_EQ(ctx.subPathId, 2);
        EXPECT_EQ(ctx.subPlayItem, c.index);
        EXPECT_EQ(ctx.startTime, 0u);  // the sync play item
        // Holds the IN time the read was given, not its OUT time: 130000 for the row at 125000.
        EXPECT_EQ(ctx.endTime, c.in);
        EXPECT_EQ(ctx.secondaryVideoStream, 1u);
        EXPECT_EQ(ctx.audioStream, 0u);
        // Waited for, after the reader has the item.
        ASSERT_EQ(rec().prefills.size(), 1u);
        EXPECT_EQ(rec().prefills[0].input, 1u);
        EXPECT_EQ(rec().prefills[0].wait, 1u);
        EXPECT_EQ(rec().prefills[0].pendingDuring, 1u);
        EXPECT_EQ(handle_->prefillPending[1].load(), 0u);
    }
}

TEST_F(SubPathStart, AStreamEntryNamesAFurtherClipOfTheSubPlayItem) {
    struct Case {
        u32 stream;
        const char* clip;
        u8 stc;
    };
    // Both audio streams belong to item 2 and are started at the same time 0; the stream number
    // alone selects the clip and the STC that goes with it.
    for (const Case& c : {Case{2, "00040", 6}, Case{3, "00041", 7}}) {
        SCOPED_TRACE(c.stream);
        pidoubles::Reset();
        ASSERT_EQ(PbcPLCtrlPlaySubPlayitem(&*handle_, 2, 0, 1, PBC_KIND_AUDIO, c.stream, 0), 0);
        ASSERT_EQ(rec().plays.size(), 1u);
        EXPECT_EQ(rec().plays[0].clip, c.clip);
        EXPECT_EQ(rec().plays[0].params.stcId, c.stc);
        EXPECT_TRUE(rec().prefills.empty());  // prefill 0
    }
}

TEST_F(SubPathStart, RefusedSubPlayItems) {
    struct Case {
        const char* name;
        u16 item;
        u32 kind, stream;
        const char* log;
        int configResult = 0, drPlay = 0;
    };
    // Rows that leave out the last two values run with both doubles succeeding, so their refusal
    // comes from the playlist data or the kind. The last three rows script a failing configuration
    // or reader instead.
    const Case cases[] = {
        {"video", 0, PBC_KIND_VIDEO, 1, "PbcPLCtrlPlaySubPlayitem: Stream Entry type not supported!"},
        {"second PG kind", 0, PBC_KIND_PG_SECOND, 1,
         "PbcPLCtrlPlaySubPlayitem: Stream Entry type not supported!"},
        {"no such item", 5, PBC_KIND_AUDIO, 2, "PbcPLCtrlPlaySubPlayitem: Failed to get playitem info"},
        {"stream 0", 2, PBC_KIND_AUDIO, 0, "PbcPLCtrlPlaySubPlayitem: Stream Entry error!"},
        {"stream beyond", 2, PBC_KIND_AUDIO, 5, "PbcPLCtrlPlaySubPlayitem: Stream Entry error!"},
        {"clip entry beyond", 2, PBC_KIND_AUDIO, 4,
         "PbcPLCtrlPlaySubPlayitem: sub play item 0 of sub path 4 has no clip entry 2"},
        {"IG beyond", 0, PBC_KIND_IG, 2, "PbcPLCtrlPlaySubPlayitem: Stream Entry error!"},
        {"audio in the main clip", 2, PBC_KIND_AUDIO, 1,
         "PbcPLCtrlPlaySubPlayitem: Stream is not on subpath!"},
        {"PG in the main clip", 0, PBC_KIND_PG_TEXTST, 1,
         "PbcPLCtrlPlaySubPlayitem: Stream is not on subpath!"},
        {"secondary video in the main clip", 0, PBC_KIND_SECONDARY_VIDEO, 2,
         "PbcPLCtrlPlaySubPlayitem: Stream is not on valid subpath!"},
        {"no secondary audio", 0, PBC_KIND_SECONDARY_AUDIO, 1,
         "PbcPLCtrlPlaySubPlayitem: Stream Entry error!"},
        {"no dependent view", 0, PBC_KIND_DEPENDENT_VIEW, 1, "PbcPLCtrlPlaySubPlayitem: Stream Entry error!"},
        {"text configuration", 0, PBC_KIND_PG_TEXTST, 2,
         "PbcPLCtrlPlaySubPlayitem: PbcPLCtrlConfigPGandTextST() FAILED!", -1},
        {"IG configuration", 0, PBC_KIND_IG, 1, "PbcPLCtrlPlaySubPlayitem: PbcPLCtrlConfigIG() FAILED!", -1},
        {"reader", 0, PBC_KIND_IG, 1, "PbcPLCtrlPlaySubPlayitem: DRPlay() FAILED!", 0, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pidoubles::Reset();
        // Both results are set after the reset, which would otherwise clear them.
        pidoubles::script().config = c.configResult;
        pidoubles::script().drPlay = c.drPlay;
        log_.clear();
        u8 rings[4];
        // Copies the ring index of the four reader streams, so that a move on any of them shows,
        // whichever stream the kind belongs to.
        std::copy(std::begin(handle_->ringIndex), std::end(handle_->ringIndex), rings);
        // The caller sees -1 for each refusal, even where the reader itself answered -4. A prefill
        // is asked for with the last argument, yet none may start.
        EXPECT_EQ(PbcPLCtrlPlaySubPlayitem(&*handle_, c.item, 0, 1, c.kind, c.stream, 1), -1);
        EXPECT_TRUE(log_.contains(c.log)) << log_.text();
        EXPECT_TRUE(rec().prefills.empty());
        // In the reader row DRPlay is reached and then fails, so the absence of a play and an
        // unmoved ring are required of the other rows only.
        if (c.drPlay == 0) {
            EXPECT_TRUE(rec().plays.empty());
            EXPECT_TRUE(std::equal(std::begin(rings), std::end(rings), handle_->ringIndex));
        }
    }
}

}  // namespace
