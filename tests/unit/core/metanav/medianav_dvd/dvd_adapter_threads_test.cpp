// The DVD adapter on a whole engine with a DVD-Video disc: the command task
// builds it, "NavTask" takes the start message, and the stop ends
// the navigator and gives the reader back, twice over, leaving nothing behind.
#include <gtest/gtest.h>

#include <string>

#include "core/dvd/app/dvd_app.h"
#include "core/metanav/engine/metanav.h"
#include "drive/drive_control.h"
#include "engine/metanav_env.h"
#include "os/os.h"
#include "runtime/wait_until.h"

namespace {

TEST(DvdAdapterThreads, StartsAndStopsTheNavigatorOnTheEnginesTasks) {
    MetaNavEnv env;
    ASSERT_EQ(DriveInsertDisc((std::string(METANAV_FIXTURES_DIR) + "/dvd.iso").c_str()), DRIVE_OK);
    ASSERT_EQ(env.Up(), 0u);
    ASSERT_TRUE(env.PowerUp());
    cMetaNav& engine = *env.engine();
    ASSERT_TRUE(WaitUntil(
        [&] { return engine.GetAvailableMediumInfo(MEDIUM_DISC).format == MEDIA_FORMAT_DVD_V; }, 30000));
    engine.m_OptiAutoPlay = 1;

    // The second round finds the reader as the first stop left it.
    for (int round = 0; round < 2; ++round) {
        env.ClearEvents();
        ASSERT_EQ(engine.StartNav(MEDIA_FORMAT_DVD_V, nullptr, MEDIUM_DISC, 1, 0), 0u) << round;
        ASSERT_EQ(engine.m_ActiveFormat.load(), u32{MEDIA_FORMAT_DVD_V}) << round;
        EXPECT_EQ(fNavRunning.load(), 1u) << round;
        EXPECT_EQ(env.CountEvents(USR_EVENT_MEDIUM_FORMATS), 0u) << "the start failed, round " << round;
        // "NavTask" takes the start message that auto-play posted.
        EXPECT_TRUE(WaitUntil([] { return OS_MsgQNumMsgs(queue_nav.load()) == 0; }, 10000)) << round;

        ASSERT_EQ(engine.StopNav(), 0u) << round;
        EXPECT_EQ(engine.m_MediaNav.load(), nullptr) << round;
        EXPECT_EQ(fNavRunning.load(), 0u) << round;
        EXPECT_EQ(queue_nav.load(), 0u) << round;
    }
    env.Down();
    env.ExpectNothingLeft();
}

}  // namespace
