// The auto-pause timer's expiry and the stop after a failure, as the task
// and the host see them.
#include "recorders/log_capture.h"
#include "doubles/nav_calls.h"
#include "os/os.h"
#include "time_rig.h"

namespace vcd_time_test {
namespace {

TEST_F(TimeTest, AutoPauseExpiryPostsTheTimerMessageWithoutWaiting) {
    const u32 queue = OS_MsgQCreate(1, sizeof(vcd::VcdMessage), 0);
    ASSERT_NE(queue, 0u);
    vcd::queue_vcd = queue;
    vcd::ulPauseTime = 5;
    EXPECT_EQ(vcd::pbc_apause(), 0u);
    EXPECT_EQ(vcd::ulPauseTime.load(), 0u);

    {
        LogCapture log;
        vcd::ulPauseTime = 5;
        vcd::pbc_apause();  // the queue is full: the expiry is dropped, not waited on
        EXPECT_TRUE(log.contains("pbc_apause: timer message not posted"));
        EXPECT_EQ(vcd::ulPauseTime.load(), 0u);
    }

    vcd::VcdMessage m{99, 99, 99, 99};
    ASSERT_EQ(OS_MsgQReceive(queue, &m, sizeof m, OS_NO_WAIT), 0);
    EXPECT_EQ(m.id, vcd::VCD_MSG_TIMER);
    EXPECT_EQ(m.word1 | m.word2 | m.word3, 0u);
    EXPECT_NE(OS_MsgQReceive(queue, &m, sizeof m, OS_NO_WAIT), 0) << "one message only";
    vcd::queue_vcd = 0;
    OS_MsgQDelete(queue);
}

TEST_F(TimeTest, StopOnErrorTellsTheHostPlaybackEnded) {
    navcd::Record();
    vcd::stop_on_error();
    EXPECT_EQ(navcd::Starting("event"), std::vector<std::string>{"event 3 2 0"});

    LogCapture log;
    navcd::Clear();
    navcd::Answer("event", -1);
    vcd::stop_on_error();
    navcd::StopRecording();
    EXPECT_TRUE(log.contains("UsrEventHandler FAILURE, "));
    EXPECT_TRUE(log.contains("vcd_con_time_stop.cpp, "));
}

}  // namespace
}  // namespace vcd_time_test
