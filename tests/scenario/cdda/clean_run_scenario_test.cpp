// The README's audio CD host command on the virtual clock: cdda.cue detected,
// the navigator started, play, the disc played to its end, and the engine
// taken down as the host's quit takes it down. Detection probes the disc for
// the Video CD kinds by reading a data sector that an audio disc does not
// hold; the drive's answer to that is no read error, and the run logs none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/metanav/engine/metanav.h"
#include "engine/engine_scenario.h"
#include "recorders/log_capture.h"

namespace {

class CddaCleanRun : public scenario::EngineScenario {
protected:
    LogCapture log_;
};

TEST_F(CddaCleanRun, TheReadmeCommandOnTheAudioCdLogsNoError) {
    // The capture is on before the disc goes in: detection is part of the run.
    ASSERT_TRUE(Insert("cdda.cue", MEDIA_FORMAT_CDDA));
    // start cdda play await STOPPED
    const size_t from = EventCount();
    ASSERT_TRUE(Navigate(MEDIA_FORMAT_CDDA));
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitFor([&] { return !EventsOf({USR_EVENT_STOPPED}, from).empty(); }, 60000));
    EXPECT_EQ(EventsOf({USR_EVENT_STOPPED}, from), (std::vector<scenario::Event>{{USR_EVENT_STOPPED, 1, 0}}))
        << "the disc did not play to its end";
    // quit
    env_.Down();

    EXPECT_EQ(log_.errorLines(), std::vector<std::string>{}) << log_.text();
}

}  // namespace
