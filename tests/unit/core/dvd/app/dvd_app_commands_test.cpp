// The host command map at the rows that show a fault: the rate thresholds,
// the 1-based stream numbers, a fixed word, the refused parameter 0, and the
// refusals from 53 on and below it; and a full queue.
#include <gtest/gtest.h>

#include "dvd_app_rig.h"

namespace {

using dvdapp_test::Event;

struct Row {
    u32 command;
    uintptr_t parameter;
    uintptr_t id;
    uintptr_t p1;
};

TEST(DvdAppCommandHandler, PostsTheMessageAndWordOfEachFaultProneRow) {
    dvdapp_test::StatusRecorder status;
    dvdapp_test::QueueOnly queue;
    const Row rows[] = {
        {12, 999, NAV_MSG_SLOW_FORWARD, 999},
        {12, 1000, NAV_MSG_PLAY, 1000},
        {12, 1001, NAV_MSG_FAST_FORWARD, 1001},
        {13, 999, NAV_MSG_SLOW_BACKWARD, 999},
        {13, 1000, NAV_MSG_FAST_BACKWARD, 1000},
        {13, 1001, NAV_MSG_FAST_BACKWARD, 1001},
        {23, 1, NAV_MSG_AUDIO_STREAM, 0},
        {23, 8, NAV_MSG_AUDIO_STREAM, 7},
        {23, 0, NAV_MSG_AUDIO_STREAM, 0xFFFFFFFF},
        {41, 1, NAV_MSG_SUBPICTURE_STREAM, 0},
        {41, 32, NAV_MSG_SUBPICTURE_STREAM, 31},
        {24, 0, NAV_MSG_ROOT_MENU, 2},
        {24, 77, NAV_MSG_ROOT_MENU, 2},
        {16, 5, NAV_MSG_AB_REPEAT, 5},
        {16, 4, NAV_MSG_REPEAT, 4},
        {52, 3, NAV_MSG_BUTTON_NUMBER, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "command " << row.command << " parameter " << row.parameter);
        EXPECT_EQ(DvdAppCommandHandler(static_cast<ZEBU_COMMAND>(row.command), row.parameter), 0);
        const auto posted = queue.drain();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].id, row.id);
        EXPECT_EQ(posted[0].p1, row.p1);
    }
    EXPECT_TRUE(status.events().empty());
}

TEST(DvdAppCommandHandler, RefusesWithTheProhibitedEventAndPostsNothing) {
    dvdapp_test::StatusRecorder status;
    dvdapp_test::QueueOnly queue;
    LogCapture log;
    for (u32 command : {8u, 22u, 53u, 200u})
        EXPECT_EQ(DvdAppCommandHandler(static_cast<ZEBU_COMMAND>(command), 1), 0);
    EXPECT_EQ(DvdAppCommandHandler(static_cast<ZEBU_COMMAND>(41), 0), 0);
    EXPECT_TRUE(queue.drain().empty());
    const std::vector<Event> refused{{0, 3, 8}, {0, 3, 22}, {0, 3, 53}, {0, 3, 200}, {0, 3, 41}};
    EXPECT_EQ(status.events(), refused);
    EXPECT_TRUE(log.contains("DvdAppCommandHandler: Invalid subtitle stream number!"));
}

TEST(DvdAppCommandHandler, AFullQueueFailsAtOnceAndLosesOnlyThatCommand) {
    dvdapp_test::StatusRecorder status;
    dvdapp_test::QueueOnly queue;
    LogCapture log;
    for (u32 i = 0; i < kNavQueueDepth; ++i)
        ASSERT_EQ(DvdAppCommandHandler(static_cast<ZEBU_COMMAND>(9), i), 0);
    EXPECT_EQ(DvdAppCommandHandler(static_cast<ZEBU_COMMAND>(10), 0), -1);
    EXPECT_TRUE(log.contains("DvdAppUIHandler: Send message to nav failed!"));
    const auto posted = queue.drain();
    ASSERT_EQ(posted.size(), kNavQueueDepth);
    EXPECT_EQ(posted.back().id, uintptr_t{NAV_MSG_NEXT_CHAPTER});
    EXPECT_EQ(posted.back().p1, uintptr_t{kNavQueueDepth - 1});
}

}  // namespace
