// The PG/TextST stream change while a playlist plays: which requests are
// ignored, what presents the new stream (the decoders for a PG stream, the
// sub-play-item start for a text-subtitle stream), the contexts and PSR 2
// it rewrites, its events, and its failures.
#include "subtitle_fixture.h"

namespace {

using namespace subfix;

class SubtitleChange : public SubtitleTest {};

// Requests that the table or the selection turns down change nothing: no
// register, no context, no decoder, no event.
TEST_F(SubtitleChange, RequestsTheSelectionTurnsDownAreIgnored) {
    struct Case {
        const char* what;
        PbcParam stream;
        u32 textCapability;
    } cases[] = {
        {"beyond the item's PG/TextST entries (the PiP entry is not one)", 4, kEveryTextLanguage},
        {"far beyond the field", 70000, kEveryTextLanguage},
        {"a text subtitle the player cannot render", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        SetPsr(kPsrTextCapability, c.textCapability);
        EXPECT_EQ(Run(PbcAvPresSubtitleChange, c.stream, 4, 0), 0);
        EXPECT_EQ(Psr(kPsrSubtitle), Psr2(1));
        EXPECT_EQ(current_.subtitleStream, 1u);
        EXPECT_EQ(next_.subtitleStream, 1u);
        EXPECT_TRUE(Calls().empty()) << ::testing::PrintToString(Names());
        EXPECT_TRUE(events_.empty());
    }
}

// From PG 1 to each other stream: the decoders take a PG stream, a text
// subtitle starts its sub-play-item on reader stream 3 (whose queue is held
// with stream 0's meanwhile); the secondary input is switched first.
TEST_F(SubtitleChange, TheNewStreamIsPresentedAndRecorded) {
    struct Case {
        const char* what;
        u32 stream;
        u32 readerStream;
        std::vector<Call> work;
    } cases[] = {
        {"PG", 2, 0, {{"StartStopSecondary", {2, 2}}, {"ConfigPGandTextST", {1, 0, 2}}}},
        {"text subtitle", 3, 3, {{"StartStopSecondary", {2, 3}}, {"PlaySubPlayitem", {0, 0, 1, 2, 3, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        SetPsr(kPsrSubtitle, Psr2(1, 4));
        current_.subtitleStream = next_.subtitleStream = 1;
        EXPECT_EQ(Run(PbcAvPresSubtitleChange, c.stream, 4, 0), 0);
        EXPECT_EQ(Work(), c.work);
        EXPECT_EQ(QueueCalls(), HeldQueues(c.readerStream));
        EXPECT_EQ(Psr(kPsrSubtitle), Psr2(c.stream, 4)) << "only bits 0-11 change";
        EXPECT_EQ(current_.subtitleStream, c.stream);
        EXPECT_EQ(next_.subtitleStream, c.stream);
        EXPECT_EQ(h()->activeSubtitleStream, c.stream);
        EXPECT_EQ(events_, (std::vector<Event>{{PLAYCTRL_EVENT_SUBTITLE_ON, kNoData},
                                               {PLAYCTRL_EVENT_PG_TEXTST_CHANGE, c.stream}}));
    }
}

// Event 27 only for a real stream other than the old one while the display
// is on; event 12 always, with the number chosen.
TEST_F(SubtitleChange, SubtitleOnOnlyForAnotherStreamShownWithTheDisplayOn) {
    struct Case {
        const char* what;
        u32 psr2;
        PbcParam request;
        u32 chosen;
        bool shown;
    } cases[] = {
        {"display off", Psr2(1, kNone, false), 2, 2, false},
        {"automatic: the first of the user's language", Psr2(2), kNone, 1, false},
        {"another stream, display on", Psr2(2), 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events_.clear();
        SetPsr(kPsrSubtitle, c.psr2);
        SetPsr(17, 0x656E67);  // "eng"
        EXPECT_EQ(Run(PbcAvPresSubtitleChange, c.request, 4, 0), 0);
        EXPECT_EQ(Psr(kPsrSubtitle) & 0xFFF, c.chosen);
        std::vector<Event> want;
        if (c.shown) want.push_back({PLAYCTRL_EVENT_SUBTITLE_ON, kNoData});
        want.push_back({PLAYCTRL_EVENT_PG_TEXTST_CHANGE, c.chosen});
        EXPECT_EQ(events_, want);
    }
}

TEST_F(SubtitleChange, TheSameStreamUnderTheSamePresentationChangesNothing) {
    EXPECT_EQ(Run(PbcAvPresSubtitleChange, 1, 4, 1), 0) << "force without the pop-up's fixed offset";
    EXPECT_TRUE(Work().empty());
    EXPECT_EQ(QueueCalls(), HeldQueues(0));
    EXPECT_TRUE(events_.empty());
}

// In trick play the decoders and the presented context wait for the next
// start; the register and the queued context take the stream now.
TEST_F(SubtitleChange, InTrickPlayOnlyTheRegisterAndTheQueuedContextChange) {
    script().trick = 1;
    EXPECT_EQ(Run(PbcAvPresSubtitleChange, 2, 4, 0), 0);
    EXPECT_TRUE(Work().empty());
    EXPECT_EQ(current_.subtitleStream, 1u);
    EXPECT_EQ(next_.subtitleStream, 2u);
    EXPECT_EQ(Psr(kPsrSubtitle) & 0xFFF, 2u);
}

// While PiP subtitles are shown instead, the main stream is only recorded.
TEST_F(SubtitleChange, WhilePipSubtitlesAreShownTheMainStreamIsOnlyRecorded) {
    SetPsr(kPsrSubtitle, Psr2(1, 4, true, true));
    SetPsr(kPsrSecondaryVideo, kSecondaryVideoOn | 1u << 8);
    EXPECT_EQ(Run(PbcAvPresSubtitleChange, 2, 4, 0), 0);
    EXPECT_TRUE(Work().empty());
    EXPECT_EQ(current_.subtitleStream, 2u);
    EXPECT_EQ(Psr(kPsrSubtitle), Psr2(2, 4, true, true));
}

// A context that plays another item gets that item's own choice for the
// stream: item 1's only stream is the French one, its number 1.
TEST_F(SubtitleChange, AContextOfAnotherItemTakesThatItemsChoice) {
    next_.playItem = 1;
    EXPECT_EQ(Run(PbcAvPresSubtitleChange, 2, 4, 0), 0);
    EXPECT_EQ(current_.subtitleStream, 2u);
    EXPECT_EQ(next_.subtitleStream, 1u);
}

// A failed presentation leaves the register, the contexts and the events as
// they were, and the reader's queues enabled again.
TEST_F(SubtitleChange, AFailedPresentationChangesNothingAndFreesTheQueues) {
    struct Case {
        const char* what;
        int secondary, config;
        const char* line;
    } cases[] = {
        {"secondary input", -1, 0,
         "pbcAvPresSubtitlePresentationChange: Failed to start/stop secondary subpath!"},
        {"decoders", 0, -1,
         "pbcAvPresSubtitlePresentationChange: Failed to config playback for selected subtitle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        script().secondaryResult = c.secondary;
        script().configResult = c.config;
        EXPECT_EQ(Run(PbcAvPresSubtitleChange, 2, 4, 0), -1);
        EXPECT_EQ(QueueCalls(), HeldQueues(0));
        EXPECT_EQ(Psr(kPsrSubtitle), Psr2(1));
        EXPECT_EQ(current_.subtitleStream, 1u);
        EXPECT_EQ(next_.subtitleStream, 1u);
        EXPECT_TRUE(events_.empty());
        EXPECT_TRUE(log_.contains(c.line));
        EXPECT_TRUE(log_.contains("PbcAvPresSubtitleChange: Failed to change subtitle presentation!"));
    }
}

TEST_F(SubtitleChange, AFailedTextSubtitleStartFailsTheChange) {
    script().subPlayItemResult = -1;
    EXPECT_EQ(Run(PbcAvPresSubtitleChange, 3, 4, 0), -1);
    EXPECT_EQ(QueueCalls(), HeldQueues(3));
    EXPECT_EQ(Psr(kPsrSubtitle) & 0xFFF, 1u);
    EXPECT_TRUE(log_.contains("pbcAvPresSubtitlePresentationChange: Failed to play subplayitem!"));
}

TEST_F(SubtitleChange, WithoutTheReaderContextsTheChangeFails) {
    script().current = nullptr;
    EXPECT_EQ(Run(PbcAvPresSubtitleChange, 2, 4, 0), -1);
    EXPECT_EQ(QueueCalls(), HeldQueues(0));
    EXPECT_EQ(Psr(kPsrSubtitle) & 0xFFF, 1u);
    EXPECT_TRUE(log_.contains("PbcAvPresSubtitleChange: DRGetStatus Failure!"));
}

TEST_F(SubtitleChange, AnUnreadablePlayItemFailsTheChange) {
    SetPsr(7, 5);
    EXPECT_EQ(Run(PbcAvPresSubtitleChange, 2, 4, 0), -1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(log_.contains("PbcAvPresSubtitleChange: Failed to get playitem!"));
}

// Stream 0 is refused in every state, a null handle before anything.
TEST_F(SubtitleChange, StreamZeroAndANullHandleAreRefused) {
    for (u32 state : {PBC_STATE_STOPPED, PBC_STATE_PLAYING, PBC_STATE_PAUSED, PBC_STATE_HELD}) {
        SCOPED_TRACE(state);
        h()->engineState = state;
        EXPECT_EQ(Run(PbcAvPresSubtitleChange, 0, 4, 0), -1);
        EXPECT_EQ(Run(PbcAvPresPIPSubtitleChange, 0), -1);
    }
    EXPECT_TRUE(log_.contains("PbcAvPresSubtitleChange: Invalid Param!"));
    EXPECT_TRUE(log_.contains("PbcAvPresPIPSubtitleChange: Invalid Param!"));
    EXPECT_EQ(PbcAvPresSubtitleChange(nullptr, 1, 4, 0), -2);
    EXPECT_EQ(PbcAvPresPIPSubtitleChange(nullptr, 1, 0, 0), -2);
    EXPECT_EQ(PbcAvPresSetAlignedSubtitle(nullptr, 2, 0, 0), -2);
    EXPECT_TRUE(log_.contains("PbcAvPresSubtitleChange: NULL handle!"));
    EXPECT_TRUE(log_.contains("PbcAvPresPIPSubtitleChange: NULL handle!"));
    EXPECT_EQ(Psr(kPsrSubtitle), Psr2(1));
    EXPECT_TRUE(events_.empty());
}

}  // namespace
