// The reader's and the engine's callbacks: what they refuse, what they post
// to the task, the engine calls they make themselves, and the auto-pause and
// end-of-stream handling the task runs for them.
#include "pe/pe_app/pe_events.h"
#include "vcd_app_rig.h"

namespace vcd_app_test {
namespace {

// Runs the two callbacks and the task's end-of-stream and auto-pause functions directly on the
// test's thread, against recorded reader and engine calls. Queued() shows what was posted to the
// task, navcd::Lines() what was called at once. The end of a stream passes through several of
// these pieces: the engine's event posts a message, pbc_end_of_stream asks for decode-done once
// the reader is idle, and the decode-done event posts the end of play and raises pbc_end_flag. The
// tests set the shared vcd variables by hand to enter that path at each point. kRefused is the
// engine callback's refusal; the reader's is u32(-1).
constexpr u32 kRefused = 0x80000001;

TEST_F(AppTest, ReaderEventsAbove3AreRefused) {
    // Two checks refuse in turn. 6 and 1000 fail the range check, while 4, 5 and -2 pass it and
    // are then reported as unknown. That -2 gets so far shows that the range check does not see it
    // as a huge unsigned number.
    const struct {
        i32 code;
        u32 result;
        const char* line;
    } cases[] = {
        {0, 0, nullptr},
        {1, 0, nullptr},
        {2, 0, nullptr},
        {3, 0, nullptr},
        {4, u32(-1), "DrEventCallback: Unknown DR event = 4\n"},
        {5, u32(-1), "DrEventCallback: Unknown DR event = 5\n"},
        {-2, u32(-1), "DrEventCallback: Unknown DR event = -2\n"},
        {6, u32(-1), "DrEventCallback: Invalid event code ID"},
        {1000, u32(-1), "DrEventCallback: Invalid event code ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        LogCapture log;
        EXPECT_EQ(DrEventCallback(navcd::Reader(), _tagDR_EVENT_CODE(c.code), nullptr), c.result);
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        }
    }
    // The accepted codes 0 to 3 post nothing either.
    EXPECT_EQ(Queued(), Lines{});
}

TEST_F(AppTest, EngineEventsOutsideTheMaskOrWithHighBitsAreRefused) {
    // The first row holds a valid position bit below bit 32, yet the whole event is refused: the
    // high half is not cut off. 0x80000000 is the last value inside the range, so it is reported
    // as unknown, and 0x80000001 as invalid.
    const struct {
        u64 event;
        const char* line;
    } cases[] = {
        {(u64(1) << 32) | PE_EVENT_POSITION, "vcdappPEEventCallback: Invalid event code ID"},
        {0x80000001, "vcdappPEEventCallback: Invalid event code ID"},
        {PE_EVENT_NAV_PACK, "vcdappPEEventCallback: Unknown PE event = 0x00000020\n"},
        {PE_EVENT_PTS, "vcdappPEEventCallback: Unknown PE event = 0x00004000\n"},
        {0x80000000, "vcdappPEEventCallback: Unknown PE event = 0x80000000\n"},
        {0, "vcdappPEEventCallback: Unknown PE event = 0x00000000\n"},
    };
    // A readable sector other than 0, so that a refused event wrongly taken for a position would
    // show up in ulCurrentPESector.
    u32 sector = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        LogCapture log;
        EXPECT_EQ(vcdappPEEventCallback(navcd::Engine(), c.event, &sector), kRefused);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
    }
    EXPECT_EQ(vcd::ulCurrentPESector, 0u);
    EXPECT_EQ(Queued(), Lines{});
    EXPECT_EQ(navcd::Lines(), Lines{});
}

TEST_F(AppTest, EngineEventsBecomeMessagesOrDirectCalls) {
    // A queued line is the message number and its three parameters. The stream hook and the
    // presentation start are accepted with 0 but lead to nothing, whereas the prefill event makes
    // the callback call Run itself, without going through the task.
    const struct {
        u64 event;
        Lines queued;
        Lines calls;
    } cases[] = {
        {PE_EVENT_BEG_OF_STREAM, {}, {"PlaneVisible 1 1"}},
        {PE_EVENT_END_OF_STREAM, {"65 0 0 0"}, {}},
        {PE_EVENT_STREAM_HOOK, {}, {}},
        {PE_EVENT_ASYNC_PREFILL, {}, {"Run"}},
        {PE_EVENT_RATE_RESET, {"64 0 0 0"}, {}},
        {PE_EVENT_PRES_START, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        navcd::Clear();
        EXPECT_EQ(vcdappPEEventCallback(navcd::Engine(), c.event, nullptr), 0u);
        EXPECT_EQ(Queued(), c.queued);
        EXPECT_EQ(navcd::Lines(), c.calls);
    }
    // Halted: the video plane stays hidden.
    navcd::Clear();
    vcd::pbc_mode = vcd::MODE_HALTED;
    EXPECT_EQ(vcdappPEEventCallback(navcd::Engine(), PE_EVENT_BEG_OF_STREAM, nullptr), 0u);
    EXPECT_EQ(navcd::Lines(), Lines{});
}

TEST_F(AppTest, APositionIsKeptAndPosted) {
    u32 sector = 1234;
    EXPECT_EQ(vcdappPEEventCallback(navcd::Engine(), PE_EVENT_POSITION, &sector), 0u);
    EXPECT_EQ(vcd::ulCurrentPESector, 1234u);
    // The sector travels as the second parameter, next to the copy kept in ulCurrentPESector.
    EXPECT_EQ(Queued(), Lines{"5 2 1234 0"});
    LogCapture log;
    // A position without its sector is still answered with 0; it leaves a log line and no message.
    EXPECT_EQ(vcdappPEEventCallback(navcd::Engine(), PE_EVENT_POSITION, nullptr), 0u);
    EXPECT_TRUE(log.contains("src/core/vcd/vcd_app, ")) << log.text();
    EXPECT_EQ(Queued(), Lines{});
}

TEST_F(AppTest, APositionThatFindsTheQueueFullIsDroppedAfterASecond) {
    FillQueue();
    u32 sector = 99;
    LogCapture log;
    // Nothing empties the queue here, so the callback waits its full second for room and this test
    // takes at least that long. The tick rate is the number of ticks in a second.
    const u32 before = OS_GetTicks();
    EXPECT_EQ(vcdappPEEventCallback(navcd::Engine(), PE_EVENT_POSITION, &sector), 0u);
    EXPECT_GE(OS_GetTicks() - before, OS_GetTickRate());
    EXPECT_TRUE(log.contains("position 99 dropped"));
    // The position is kept although its message was lost.
    EXPECT_EQ(vcd::ulCurrentPESector, 99u);
    EXPECT_EQ(Queued(), Lines(vcd::kQueueDepth, Key(vcd::KEY_PLAY)));
}

// The remembered value uses the host's numbering, where 6 is a running A-B, and is set when the
// stream ends. The repeat mode and A-B count are those in force when the decoder finishes, so a
// difference means that the A-B was changed in between.
struct DecodeDoneCase {
    const char* name;
    u32 remembered;  // g_eos_repeat_mode
    u8 repeat;
    u8 abCount;
    u8 endFlag;
    Lines queued;
};

TEST_F(AppTest, DecodeDonePostsTheEndOfPlayUnlessAnABCancelQueuedTheRest) {
    // The end of play is held back only where 6 was remembered and the mode is no longer REPEAT_AB
    // with a count of 2. A remembered 5 does not hold it back, even with repeat now off.
    const DecodeDoneCase cases[] = {
        {"plain", 0, vcd::REPEAT_OFF, 0, 1, {"8 7 1 0"}},
        {"A-B still on", 6, vcd::REPEAT_AB, 2, 1, {"8 7 1 0"}},
        {"A-B cancelled", 6, vcd::REPEAT_OFF, 0, 0, {}},
        {"A-B back to point A", 6, vcd::REPEAT_AB, 1, 0, {}},
        {"point A only remembered", 5, vcd::REPEAT_OFF, 0, 1, {"8 7 1 0"}},
    };
    // The event's two words become the first two parameters, hence "8 7 1 0".
    u32 words[2] = {7, 1};
    for (const DecodeDoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        vcd::g_eos_repeat_mode = c.remembered;
        vcd::g_repeat_mode = c.repeat;
        vcd::A_B_count = c.abCount;
        // Starts from the opposite value, so that the callback has to write the flag in each row,
        // to clear it as well as to raise it.
        vcd::pbc_end_flag = 1 - c.endFlag;
        EXPECT_EQ(vcdappPEEventCallback(navcd::Engine(), PE_EVENT_DECODE_DONE, words), 0u);
        EXPECT_EQ(vcd::pbc_end_flag, c.endFlag);
        EXPECT_EQ(Queued(), c.queued);
    }
}

// An end of play that finds the queue full never arrives: the keys that wait
// for it are let through again.
TEST_F(AppTest, DecodeDoneThatFindsTheQueueFullClearsTheEndFlag) {
    FillQueue();
    u32 words[2] = {0, 0};
    LogCapture log;
    EXPECT_EQ(vcdappPEEventCallback(navcd::Engine(), PE_EVENT_DECODE_DONE, words), 0u);
    EXPECT_EQ(vcd::pbc_end_flag.load(), 0);
    EXPECT_TRUE(log.contains("end of play dropped")) << log.text();
}

TEST_F(AppTest, DecodeDoneWithoutDataPostsNothing) {
    LogCapture log;
    EXPECT_EQ(vcdappPEEventCallback(navcd::Engine(), PE_EVENT_DECODE_DONE, nullptr), 0u);
    EXPECT_TRUE(log.contains("src/core/vcd/vcd_app, "));
    EXPECT_TRUE(log.contains(": FAILED -- NULL POINTER\n"));
    // With no end of play posted, the flag must not go up, or keys would wait for a message that
    // never comes.
    EXPECT_EQ(vcd::pbc_end_flag, 0);
    EXPECT_EQ(Queued(), Lines{});
}

TEST_F(AppTest, EndOfStreamAsksForDecodeDoneOnlyWhenTheReaderIsIdle) {
    // Bit 0 set means the commands are done, bit 1 set means output is still queued. Only the
    // exact value 1 is idle; 3 has bit 0 set too, but must still wait.
    const struct {
        uintptr_t bits;
        Lines calls;
    } cases[] = {
        {1, {"DRGetStatus 0 1", "DecodeDone 0"}},
        {0, {"DRGetStatus 0 1"}},  // commands still queued
        {3, {"DRGetStatus 0 1"}},  // output still queued
        {2, {"DRGetStatus 0 1"}},
    };
    // A running A-B is 6 in the host's numbering, the value to be remembered.
    vcd::g_repeat_mode = vcd::REPEAT_AB;
    vcd::A_B_count = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        navcd::Clear();
        navcd::AnswerQueues(c.bits);
        vcd::g_eos_repeat_mode = 0;
        vcd::pbc_end_of_stream();
        EXPECT_EQ(navcd::Lines(), c.calls);
        // Two calls mark the idle row. In the others the repeat mode is not remembered, since no
        // decode-done was asked for.
        EXPECT_EQ(vcd::g_eos_repeat_mode, c.calls.size() == 2 ? 6u : 0u);
    }
    EXPECT_EQ(Queued(), Lines{});
}

u32 NoExpiry(void*) { return 0; }

TEST_F(AppTest, TheAutoPausePausesAndArmsItsWait) {
    vcd::g_play_kind = vcd::KIND_NORMAL;
    vcd::pbc_auto_pause();  // no auto-pause time: nothing
    EXPECT_EQ(navcd::Lines(), Lines{});
    EXPECT_EQ(vcd::g_play_kind, vcd::KIND_NORMAL);

    u32 timer = 0;
    ASSERT_EQ(OS_TimerCreateParam(&timer, NoExpiry, nullptr), 0);
    // pbc_auto_pause arms the timer it finds here, so the handle must be in place before the timed
    // pause below.
    vcd::apause_timer = timer;
    vcd::pbc_apause_tim = vcd::kWaitForever;
    vcd::pbc_auto_pause();
    EXPECT_EQ(navcd::Lines(), (Lines{"Pause", "event 1 0 0"}));
    EXPECT_EQ(vcd::g_play_kind, vcd::KIND_PAUSED);
    EXPECT_EQ(vcd::ulPauseTime, 0u);  // waits without end: no timer

    navcd::Clear();
    // Put back to normal, or the check for KIND_PAUSED would pass on what the first pause left
    // behind.
    vcd::g_play_kind = vcd::KIND_NORMAL;
    vcd::pbc_apause_tim = 3;
    vcd::pbc_auto_pause();
    EXPECT_EQ(navcd::Lines(), (Lines{"Pause", "event 1 0 0"}));
    EXPECT_EQ(vcd::g_play_kind, vcd::KIND_PAUSED);
    EXPECT_EQ(vcd::ulPauseTime, 3u);
    (void)OS_TimerStop(timer);
    // Stopped first, because the timed pause has just armed it.
    OS_TimerDelete(timer);
}

}  // namespace
}  // namespace vcd_app_test
