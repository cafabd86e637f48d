// A Video CD that ends in audio tracks, played by the whole engine without a
// key: the disc comes to its end after the last audio track.
// No decoder holds an audio track's samples, so the end of an audio track
// must be reported without one.
#include <gtest/gtest.h>

#include <string>

#include "core/metanav/engine/metanav.h"
#include "drive/drive_control.h"
#include "engine/metanav_env.h"
#include "runtime/wait_until.h"
#include "usrapi/usrapi.h"
#include "util/timing_profiling.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

TEST(VcdAudioTrackEnd, ADiscEndingInAudioTracksComesToItsEnd) {
    // The start-up timing record lives for the process, not for one engine.
    (void)cTimingProfiling::Instance();
    MetaNavEnv env;
    ASSERT_EQ(DriveInsertDisc(Fixture("vcd11.cue").c_str()), DRIVE_OK);
    ASSERT_EQ(env.Up(), 0u);
    ASSERT_TRUE(env.PowerUp());
    cMetaNav& engine = *env.engine();
    ASSERT_TRUE(WaitUntil([&] { return engine.GetAvailableMediumInfo(MEDIUM_DISC).format != 0; }, 60000));
    ASSERT_EQ(engine.StartNav(MEDIA_FORMAT_VCD, nullptr, MEDIUM_DISC, 1, 0), 0u);

    ASSERT_TRUE(WaitUntil([&] { return env.CountEvents(USR_EVENT_STOPPED) > 0; }, 60000))
        << "the disc never came to its end; at chapter " << engine.GetCurrentChapter();
    bool cameToItsEnd = false;
    for (const ZEBU_STATUS_EVENT& e : env.Events())
        cameToItsEnd = cameToItsEnd || (e.type == USR_EVENT_STOPPED && e.p1 == 2);
    EXPECT_TRUE(cameToItsEnd);
    EXPECT_EQ(engine.StopNav(), 0u);
    env.Down();
    env.ExpectNothingLeft();
}

}  // namespace
