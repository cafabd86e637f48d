// The README's Video CD run, step by step on the clock, on the Video CD and
// on the Super Video CD: from the start through the menu, a selection, its
// next and return links, the second selection to the disc's end, and the
// quit. Nothing it logs, up to the engine's deletion, may say ERROR, FAILED,
// timed out or read error.
#include "recorders/log_capture.h"
#include "vcd_engine_scenario.h"

namespace vcdscen {
namespace {

struct CleanCase {
    const char* cue;
    u32 format;
};
std::ostream& operator<<(std::ostream& os, const CleanCase& c) { return os << c.cue; }

class CleanRunScenario : public VcdEngineScenario, public ::testing::WithParamInterface<CleanCase> {
protected:
    // The engine's deletion logs too: looked at once it is gone.
    void AfterDown() override {
        const std::vector<std::string> lines = log_.errorLines();
        EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
    }
    LogCapture log_;
};

TEST_P(CleanRunScenario, TheReadmeRunLogsNoErrorFromStartToQuit) {
    const CleanCase& c = GetParam();
    ASSERT_TRUE(InsertAndStart(c.cue, c.format));
    Run(1000);
    ASSERT_EQ(Command(kNumber, 1), 0u);
    Run(1000);
    ASSERT_EQ(Command(kNext), 0u);
    Run(500);
    ASSERT_EQ(Command(kReturn), 0u);
    Run(500);
    const size_t from = EventCount();
    ASSERT_EQ(Command(kNumber, 2), 0u);
    // The second selection's next link leads to the end list.
    EXPECT_TRUE(WaitForEvent({USR_EVENT_STOPPED, 2, 0}, from, 10000)) << ::testing::PrintToString(Events(from));
    EXPECT_EQ(engine().StopNav(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Discs, CleanRunScenario,
                         ::testing::Values(CleanCase{"vcd.cue", MEDIA_FORMAT_VCD},
                                           CleanCase{"svcd.cue", MEDIA_FORMAT_SVCD}),
                         [](const auto& info) {
                             std::string name = info.param.cue;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace vcdscen
