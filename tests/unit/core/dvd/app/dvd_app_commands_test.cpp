// The host command map at the rows that show a fault: the rate thresholds,
// the 1-based stream numbers, a fixed word, the refused parameter 0, and the
// refusals from the random command on and below it; and a full queue.
#include <gtest/gtest.h>

#include "dvd_app_rig.h"

namespace {

using dvdapp_test::Event;

// The first two fields go into the handler; the last two are the message id and p1 word expected
// out of it.
struct Row {
    u32 command;
    uintptr_t parameter;
    uintptr_t id;
    uintptr_t p1;
};

TEST(DvdAppCommandHandler, PostsTheMessageAndWordOfEachFaultProneRow) {
    dvdapp_test::StatusRecorder status;
    dvdapp_test::QueueOnly queue;
    // Forward, 1000 is normal play and divides slow from fast. Backward has no normal play, so
    // 1000 already counts as fast. Stream numbers go out less one: 8 becomes 7, and audio 0 wraps
    // to 0xFFFFFFFF as a 32-bit value, not widened to 64 bits. The menu command sends 2 whatever
    // its parameter, and repeat 5 alone becomes an A-B repeat.
    const Row rows[] = {
        {ZEBU_COMMAND_FWD_PLAY, 999, NAV_MSG_SLOW_FORWARD, 999},
        {ZEBU_COMMAND_FWD_PLAY, 1000, NAV_MSG_PLAY, 1000},
        {ZEBU_COMMAND_FWD_PLAY, 1001, NAV_MSG_FAST_FORWARD, 1001},
        {ZEBU_COMMAND_BWD_PLAY, 999, NAV_MSG_SLOW_BACKWARD, 999},
        {ZEBU_COMMAND_BWD_PLAY, 1000, NAV_MSG_FAST_BACKWARD, 1000},
        {ZEBU_COMMAND_BWD_PLAY, 1001, NAV_MSG_FAST_BACKWARD, 1001},
        {ZEBU_COMMAND_AUDIO_STREAM, 1, NAV_MSG_AUDIO_STREAM, 0},
        {ZEBU_COMMAND_AUDIO_STREAM, 8, NAV_MSG_AUDIO_STREAM, 7},
        {ZEBU_COMMAND_AUDIO_STREAM, 0, NAV_MSG_AUDIO_STREAM, 0xFFFFFFFF},
        {ZEBU_COMMAND_SUBTITLE_STREAM, 1, NAV_MSG_SUBPICTURE_STREAM, 0},
        {ZEBU_COMMAND_SUBTITLE_STREAM, 32, NAV_MSG_SUBPICTURE_STREAM, 31},
        {ZEBU_COMMAND_MENU, 0, NAV_MSG_ROOT_MENU, 2},
        {ZEBU_COMMAND_MENU, 77, NAV_MSG_ROOT_MENU, 2},
        {ZEBU_COMMAND_REPEAT, 5, NAV_MSG_AB_REPEAT, 5},
        {ZEBU_COMMAND_REPEAT, 4, NAV_MSG_REPEAT, 4},
        {ZEBU_COMMAND_BUTTON_NUMBER, 3, NAV_MSG_BUTTON_NUMBER, 3},
    };
    // Draining inside the loop ties each message to its row and shows that a command posts exactly
    // one.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "command " << row.command << " parameter " << row.parameter);
        EXPECT_EQ(DvdAppCommandHandler(static_cast<ZEBU_COMMAND>(row.command), row.parameter), 0);
        const auto posted = queue.drain();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].id, row.id);
        EXPECT_EQ(posted[0].p1, row.p1);
    }
    // An accepted command is not reported; the status events are kept for refusals.
    EXPECT_TRUE(status.events().empty());
}

TEST(DvdAppCommandHandler, RefusesWithTheProhibitedEventAndPostsNothing) {
    dvdapp_test::StatusRecorder status;
    dvdapp_test::QueueOnly queue;
    LogCapture log;
    constexpr u32 kBeyondTheCodes = 200;
    // A refusal still returns 0, so the return value does not tell a caller about it. The sign is
    // the status event {0, 3, command}.
    for (u32 command :
         {u32{ZEBU_COMMAND_EJECT}, u32{ZEBU_COMMAND_NUMBER}, u32{ZEBU_COMMAND_RANDOM}, kBeyondTheCodes})
        EXPECT_EQ(DvdAppCommandHandler(static_cast<ZEBU_COMMAND>(command), 1), 0);
    // Subtitle number 0 is refused before one is subtracted, whereas audio number 0 passes and
    // wraps.
    EXPECT_EQ(DvdAppCommandHandler(ZEBU_COMMAND_SUBTITLE_STREAM, 0), 0);
    EXPECT_TRUE(queue.drain().empty());
    const std::vector<Event> refused{{0, 3, ZEBU_COMMAND_EJECT},
                                     {0, 3, ZEBU_COMMAND_NUMBER},
                                     {0, 3, ZEBU_COMMAND_RANDOM},
                                     {0, 3, kBeyondTheCodes},
                                     {0, 3, ZEBU_COMMAND_SUBTITLE_STREAM}};
    EXPECT_EQ(status.events(), refused);
    EXPECT_TRUE(log.contains("DvdAppCommandHandler: Invalid subtitle stream number!"));
}

TEST(DvdAppCommandHandler, AFullQueueFailsAtOnceAndLosesOnlyThatCommand) {
    dvdapp_test::StatusRecorder status;
    dvdapp_test::QueueOnly queue;
    LogCapture log;
    // No task reads this queue, so each accepted command takes one slot for good. The parameter
    // numbers the messages, which lets the end of the test recognise the last one.
    for (u32 i = 0; i < kNavQueueDepth; ++i) ASSERT_EQ(DvdAppCommandHandler(ZEBU_COMMAND_NEXT_CHAPTER, i), 0);
    // The post must not wait for room: with no reader, a waiting call would hang the test here.
    // Unlike a refused command, a failed post returns -1.
    EXPECT_EQ(DvdAppCommandHandler(ZEBU_COMMAND_PREV_CHAPTER, 0), -1);
    EXPECT_TRUE(log.contains("DvdAppUIHandler: Send message to nav failed!"));
    const auto posted = queue.drain();
    ASSERT_EQ(posted.size(), kNavQueueDepth);
    // The newest message is still the last chapter command, with p1 = depth - 1, so the failed
    // post neither displaced nor overwrote anything.
    EXPECT_EQ(posted.back().id, uintptr_t{NAV_MSG_NEXT_CHAPTER});
    EXPECT_EQ(posted.back().p1, uintptr_t{kNavQueueDepth - 1});
}

}  // namespace
