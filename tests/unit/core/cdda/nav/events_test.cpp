// The reader's and the engine's events on cdda.cue: positions, the decision
// taken at the end of each played range, the refused codes, random order on
// a disc of tracks 3 to 12, and the play time shown to the host.
#include <algorithm>

#include "nav_rig.h"

namespace cdda_nav_test {
namespace {

// Calls the event handler directly on the test's thread, past the code checks of
// cddaPEEventCallback. Data stays null for events that carry none.
i32 Engine(u32 event, void* data = nullptr) { return CddaAppEventHandler(CDDA_EVENT_SOURCE_PE, event, data); }

TEST_F(NavTest, PositionsAreKeptFromTheSecondReportOfATrack) {
    Playing(1, 120);
    u32 position = 130;
    EXPECT_EQ(Engine(PE_EVENT_POSITION, &position), 0);
    EXPECT_EQ(CddaAppControl.ulCurrentPETime, 130u);
    // A track change: the first report still belongs to the old range.
    CddaAppControl.currentTrack = 2;
    // Sector 140 still lies in track 1. Keeping it would place track 2 before its own start, so
    // the position reads 0 until the next report, 310, is kept.
    position = 140;
    EXPECT_EQ(Engine(PE_EVENT_POSITION, &position), 0);
    EXPECT_EQ(CddaAppControl.ulCurrentPETime, 0u);
    position = 310;
    EXPECT_EQ(Engine(PE_EVENT_POSITION, &position), 0);
    EXPECT_EQ(CddaAppControl.ulCurrentPETime, 310u);
    // A position event without data is accepted and leaves the last position as it was.
    EXPECT_EQ(Engine(PE_EVENT_POSITION, nullptr), 0);
    EXPECT_EQ(CddaAppControl.ulCurrentPETime, 310u);
}

// The state when a range ends and the messages it must queue. The ab field is 1 when A is set
// without B. Stopping appears as two identical lines because the handler posts it twice.
struct EndCase {
    const char* name;
    u32 state;
    u8 track;
    u32 repeat;
    u8 ab;
    Lines queued;
};

// Repeat track plays the same track again whatever the direction, and also when paused. Otherwise
// fast play names the neighbouring track, while normal play queues a next without a track. Going
// backward off track 1 turns into normal play, even with repeat all, and does not wrap to track 3.
TEST_F(NavTest, TheEndOfARangeDecidesWhatPlaysNext) {
    const EndCase cases[] = {
        {"normal, below the last", CDDA_STATE_PLAYING, 2, CDDA_REPEAT_OFF, 0, {"3 0 0 1 0 0"}},
        {"normal, last", CDDA_STATE_PLAYING, 3, CDDA_REPEAT_OFF, 0, {"2 0 0 1 0 0", "2 0 0 1 0 0"}},
        {"normal, last, repeat all", CDDA_STATE_PLAYING, 3, CDDA_REPEAT_ALL, 0, {"8 1 0 1 0 0"}},
        {"repeat track", CDDA_STATE_PAUSED, 2, CDDA_REPEAT_TRACK, 0, {"8 2 0 1 0 0"}},
        {"A only, below the last", CDDA_STATE_PLAYING, 1, CDDA_REPEAT_AB, 1, {"3 0 0 1 1 0"}},
        {"A only, last", CDDA_STATE_PLAYING, 3, CDDA_REPEAT_AB, 1, {"2 0 0 1 0 0", "2 0 0 1 0 0"}},
        {"fast forward", CDDA_STATE_FAST_FORWARD, 1, CDDA_REPEAT_OFF, 0, {"5 2 0 1 0 0"}},
        {"fast forward, last",
         CDDA_STATE_FAST_FORWARD,
         3,
         CDDA_REPEAT_OFF,
         0,
         {"2 0 0 1 0 0", "2 0 0 1 0 0"}},
        {"fast forward, last, repeat all", CDDA_STATE_FAST_FORWARD, 3, CDDA_REPEAT_ALL, 0, {"8 1 0 1 0 0"}},
        {"fast forward, repeat track", CDDA_STATE_FAST_FORWARD, 2, CDDA_REPEAT_TRACK, 0, {"8 2 0 1 0 0"}},
        {"fast backward", CDDA_STATE_FAST_BACKWARD, 3, CDDA_REPEAT_OFF, 0, {"6 2 0 1 0 0"}},
        {"fast backward, first", CDDA_STATE_FAST_BACKWARD, 1, CDDA_REPEAT_ALL, 0, {"0 0 0 1 0 0"}},
        {"fast backward, repeat track", CDDA_STATE_FAST_BACKWARD, 2, CDDA_REPEAT_TRACK, 0, {"8 2 0 1 0 0"}},
    };
    for (const EndCase& k : cases) {
        SCOPED_TRACE(k.name);
        Playing(k.track, 200, k.state);
        // Playing() does not clear the repeat and A-B fields, so each row sets both to keep the
        // previous row's mode out of its decision.
        CddaAppControl.repeatMode = k.repeat;
        CddaAppControl.abState = k.ab;
        EXPECT_EQ(Engine(PE_EVENT_END_OF_STREAM), 0);
        EXPECT_EQ(Queued(), k.queued);
        // The old position is cleared whichever way the decision goes, so the next range does not
        // start from it.
        EXPECT_EQ(CddaAppControl.ulCurrentPETime, 0u);
    }
}

// The reader still holds a command: stop, twice. With the queue full the
// second post gives up after a second instead of holding the engine's task.
TEST_F(NavTest, AReaderWithQueuedWorkStopsAndTheSecondPostGivesUp) {
    Playing(2, 200);
    // The reader reports two commands outstanding. With none, track 2 of three would go on to the
    // next track, as in the first row of the table above.
    navcd::AnswerQueues(2);
    EXPECT_EQ(Engine(PE_EVENT_END_OF_STREAM), 0);
    EXPECT_EQ(Queued(), (Lines{"2 0 0 1 0 0", "2 0 0 1 0 0"}));

    // Two plays fill the queue. Without both in place the posts below would succeed and there
    // would be no wait to measure.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(CddaAppCommandHandler(ZEBU_COMMAND_PLAY, 0), 0);
    LogCapture log;
    const u64 before = OS_GetTicks64();
    EXPECT_EQ(Engine(PE_EVENT_END_OF_STREAM), 0);
    const u64 waited = OS_GetTicks64() - before;
    // The tick rate is the number of ticks in one second. The lower bound proves that the handler
    // waited, and the upper one leaves room for a slow machine while still catching a much longer
    // wait.
    EXPECT_GE(waited, u64(OS_GetTickRate()));
    EXPECT_LT(waited, 3 * u64(OS_GetTickRate()));
    EXPECT_TRUE(log.contains("DR status queue buffer is non-empty"));
    EXPECT_EQ(log.count("CddaAppEventHandler(): ERROR (0x2): OS_MsgQSend."), 2u);
    // Both stops were lost, as the two error lines show, so what remains is the two plays.
    EXPECT_EQ(Queued().size(), 2u);
}

// Codes are refused at two levels, told apart by their log lines: reader code 5 gets through the
// callback and is unknown to the handler, while 6 is turned away by the callback itself.
TEST_F(NavTest, EventCodesOutsideTheirSetsAreRefused) {
    for (u32 code = 0; code <= 3; ++code)
        EXPECT_EQ(cddaDrEventCallback(nullptr, _tagDR_EVENT_CODE(code), nullptr), 0u) << code;
    LogCapture log;
    EXPECT_EQ(cddaDrEventCallback(nullptr, DR_EVENT_PLAY, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(cddaDrEventCallback(nullptr, DR_EVENT_CLIP_READ, nullptr), 0xFFFFFFFFu);
    EXPECT_TRUE(log.contains("CddaAppEventHandler(): Unknown DR event (0x5) received"));
    EXPECT_EQ(cddaDrEventCallback(nullptr, _tagDR_EVENT_CODE(6), nullptr), 0xFFFFFFFFu);
    EXPECT_TRUE(log.contains("cddaDrEventCallback(): ERROR: Invalid event code."));

    for (u64 ignored :
         {u64(PE_EVENT_BEG_OF_STREAM), u64(0x8), u64(PE_EVENT_DECODE_DONE), u64(PE_EVENT_PRES_START)})
        EXPECT_EQ(cddaPEEventCallback(nullptr, ignored, nullptr), 0u) << ignored;
    // The low half is a valid position event. Cutting the 64-bit code down to 32 bits before the
    // check would let it through.
    EXPECT_EQ(cddaPEEventCallback(nullptr, u64(1) << 32 | PE_EVENT_POSITION, nullptr), 0x80000001u);
    EXPECT_EQ(cddaPEEventCallback(nullptr, 0x80000001u, nullptr), 0x80000001u);
    EXPECT_EQ(cddaPEEventCallback(nullptr, 0x100, nullptr), 0x80000001u);
    EXPECT_TRUE(log.contains("Invalid or non-applicable PE event code (0x100) received."));
    EXPECT_EQ(CddaAppEventHandler(tagCDDAAPPEVENTSOURCE(2), 0, nullptr), -1);
    EXPECT_TRUE(log.contains("CddaAppEventHandler(): Invalid event source"));
    // Neither the ignored codes nor the refused ones leave a message for the task.
    EXPECT_EQ(Queued(), Lines{});
}

// The engine's prefill completion reaches the task as a message; the task
// resumes and runs unless the teardown holds the mutex.
TEST_F(NavTest, PrefillCompletionResumesOnTheTask) {
    Playing(1, 0);
    EXPECT_EQ(cddaPEEventCallback(nullptr, PE_EVENT_ASYNC_PREFILL, nullptr), 0u);
    EXPECT_EQ(navcd::Lines(), Lines{});  // nothing on the engine's thread
    EXPECT_EQ(Queued(), Lines{std::to_string(CDDA_CMD_PREFILL_DONE) + " 0 0 0 0 0"});
    Run(Msg(CDDA_CMD_PREFILL_DONE));
    EXPECT_EQ(navcd::Lines(), (Lines{"Resume", "SetRate 0 0 1000", "Run"}));

    navcd::Clear();
    // The test holds the mutex in place of the teardown. The task then skips the message instead
    // of waiting, so no resume or run reaches the engine.
    ASSERT_EQ(OS_SemTakeTrack(CddaAppControl.mutex, OS_NO_WAIT, __FILE__, __LINE__), 0);
    Run(Msg(CDDA_CMD_PREFILL_DONE));
    EXPECT_EQ(navcd::Lines(), Lines{});
    OS_SemGive(CddaAppControl.mutex);
}

// Copies the used part of the table, so an order taken earlier can be compared after the table has
// been shuffled again.
std::vector<u16> Table() {
    return {CddaAppControl.shuffleTable, CddaAppControl.shuffleTable + CddaAppControl.shuffleCount};
}

TEST_F(NavTest, RandomOrderShufflesTracksThreeToTwelveAndPlaysItThrough) {
    ServeTracks(3, 12);
    ASSERT_EQ(CddaAppControl.toc.firstTrack, 3);
    const u32 seed = 7;
    // The seed is set before random is switched on, because switching on is what fills the table.
    cddaShuffleSetTestSeed(&seed);
    Playing(3, 10);
    Run(Msg(CDDA_CMD_RANDOM_TOGGLE));
    EXPECT_EQ(navcd::Lines(), Lines{"event 75 1 0"});
    const std::vector<u16> order = Table();
    std::vector<u16> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // The ten entries are track numbers, not indexes: 3 to 12, each once.
    EXPECT_EQ(sorted, (std::vector<u16>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_NE(order, sorted);

    // The same seed gives the same order; another seed another.
    Run(Msg(CDDA_CMD_RANDOM_TOGGLE));
    Run(Msg(CDDA_CMD_RANDOM_TOGGLE));
    EXPECT_EQ(Table(), order);
    const u32 other = 8;
    cddaShuffleSetTestSeed(&other);
    Run(Msg(CDDA_CMD_RANDOM_TOGGLE));
    Run(Msg(CDDA_CMD_RANDOM_TOGGLE));
    EXPECT_NE(Table(), order);
    // Going back to seed 7 restores the order that the rest of the test counts on.
    cddaShuffleSetTestSeed(&seed);
    Run(Msg(CDDA_CMD_RANDOM_TOGGLE));
    Run(Msg(CDDA_CMD_RANDOM_TOGGLE));
    ASSERT_EQ(Table(), order);

    // The end of each track plays the next entry; after the last, the first.
    Lines expected, played;
    // Twelve ends over ten entries show the wrap: rounds 10 and 11 take entries 0 and 1 again,
    // without repeat all. The first end takes entry 0, whatever place the playing track has in the
    // table. The handler advances through the table itself, as the task does not run here.
    for (u32 i = 0; i < 12; ++i) {
        expected.push_back("8 " + std::to_string(order[i % 10]) + " 0 1 0 0");
        EXPECT_EQ(Engine(PE_EVENT_END_OF_STREAM), 0);
        for (const auto& m : Queued()) played.push_back(m);
    }
    EXPECT_EQ(played, expected);

    // Previous goes back one entry from the one last taken.
    navcd::Clear();
    // Entry 1 was the last one taken, so previous gives entry 0, then wraps to entry 9, and next
    // wraps back to 0.
    Run(Msg(CDDA_CMD_PREVIOUS));
    EXPECT_EQ(CddaAppControl.currentTrack, order[0]);
    Run(Msg(CDDA_CMD_PREVIOUS));
    EXPECT_EQ(CddaAppControl.currentTrack, order[9]);
    Run(Msg(CDDA_CMD_NEXT));
    EXPECT_EQ(CddaAppControl.currentTrack, order[0]);

    Run(Msg(CDDA_CMD_RANDOM_TOGGLE));
    EXPECT_EQ(navcd::Starting("event 75"), (Lines{"event 75 0 0"}));
}

// Expected seconds by mode: 0 is elapsed in the track, 1 left in the track, 2 elapsed on the disc
// and 3 left on the disc.
struct TimeCase {
    u8 track;
    u32 position;
    u32 state;
    u32 seconds[4];
};

// cdda.cue: track 2 from 00:06:00 (sector 300), track 3 from 00:08:00, lead-out 00:12:00.
TEST_F(NavTest, PlayTimeModes) {
    // There are 75 sectors to a second, and whole seconds are subtracted. At 380 in track 2, 80
    // sectors give 1 second elapsed, and the track's 2 seconds leave 1, although 70 sectors alone
    // would round down to 0. On the disc 380 gives 5 of 10 seconds, leaving 5.
    const TimeCase cases[] = {
        {1, 0, CDDA_STATE_PLAYING, {0, 4, 0, 10}},
        {1, 75, CDDA_STATE_PLAYING, {1, 3, 1, 9}},
        {2, 0, CDDA_STATE_PLAYING, {0, 2, 0, 6}},
        {2, 380, CDDA_STATE_PAUSED, {1, 1, 5, 5}},
        {3, 749, CDDA_STATE_FAST_FORWARD, {3, 1, 9, 1}},
        {2, 200, CDDA_STATE_PLAYING, {4, 4, 2, 8}},  // a position still before the track
        {2, 380, CDDA_STATE_STOPPED, {0, 0, 0, 0}},
        {2, 380, CDDA_STATE_NOT_STARTED, {0, 0, 0, 0}},
    };
    for (const TimeCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.track) + " at " + std::to_string(k.position));
        Playing(k.track, k.position, k.state);
        for (u8 mode = 0; mode < 4; ++mode) EXPECT_EQ(CddaAppGetPlayTime(mode), k.seconds[mode]) << int(mode);
        // Mode 4 is past the last one and gives 0 in every state listed.
        EXPECT_EQ(CddaAppGetPlayTime(4), 0u);
    }
}

}  // namespace
}  // namespace cdda_nav_test
