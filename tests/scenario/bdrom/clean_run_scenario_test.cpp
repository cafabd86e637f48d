// The README's BD-ROM host command on the virtual clock: the demonstration
// disc from First Playback through the Top Menu, a button chosen and
// activated, title 1 with its subtitles shown, a chapter skipped, and the
// engine taken down as the host's quit takes it down. A good disc played this
// way logs no error, and none of the lines that name a failure of the order
// of things (a decoder event for a clip never announced, a call on a graphics
// decoder that is gone).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/metanav/engine/metanav.h"
#include "engine/engine_scenario.h"
#include "recorders/log_capture.h"

namespace {

constexpr u32 kFirstPlayback = 0xFFFF;
constexpr u32 kTopMenu = 0;
constexpr u32 kTitleElapsed = 2;
// The player registers of the selected button (0xFFFF: none) and its page.
constexpr u32 kPsrButton = 10;
constexpr u32 kNoButton = 0xFFFF;
// The host's key codes on a BD-ROM disc.

// Lines that are no error by their words but tell of calls made in the
// wrong order.
const std::vector<std::string> kOrderFaults = {"unexpected clip state", "Invalid handle"};

class BdromCleanRun : public scenario::EngineScenario {
protected:
    bool NavigatesBdrom() const { return engine().m_ActiveFormat.load() == MEDIA_FORMAT_BDROM; }
    bool TitleIs(u32 title) const { return NavigatesBdrom() && engine().GetCurrentTitle() == title; }
    bool ChapterIs(u32 chapter) const { return NavigatesBdrom() && engine().GetCurrentChapter() == chapter; }
    bool PlayedSeconds(u32 seconds) const {
        return NavigatesBdrom() && engine().GetPlayTime(kTitleElapsed) >= seconds;
    }
    // The menu's selected button, as the host reads it while the adapter is held.
    bool ButtonIs(u32 button) const {
        if (!NavigatesBdrom()) return false;
        cMetaNav::AdapterUse nav(engine());
        u32 psr = kNoButton;
        if (!nav || PlayCtrlGetPSR(kPsrButton, &psr) != 0) return false;
        return (psr & 0xFFFF) != kNoButton && (psr & 0xFFFF) == button;
    }

    std::vector<std::string> FaultLines() const {
        std::vector<std::string> found = log_.errorLines();
        std::istringstream lines(log_.text());
        for (std::string line; std::getline(lines, line);)
            for (const std::string& fault : kOrderFaults)
                if (line.find(fault) != std::string::npos) found.push_back(line);
        return found;
    }

    LogCapture log_;
};

TEST_F(BdromCleanRun, TheReadmeCommandOnTheDemoDiscLogsNoError) {
    ASSERT_TRUE(Insert("bdmv/hdmv_demo", MEDIA_FORMAT_BDROM, /*anyOf=*/true));
    // start bd play
    ASSERT_TRUE(Navigate(MEDIA_FORMAT_BDROM));
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    // await-title top-menu, await-button 1, down, await-button 2, select
    ASSERT_TRUE(WaitFor([&] { return TitleIs(kTopMenu); })) << engine().GetCurrentTitle();
    ASSERT_TRUE(WaitFor([&] { return ButtonIs(1); }));
    ASSERT_EQ(Command(ZEBU_COMMAND_DOWN), 0u);
    ASSERT_TRUE(WaitFor([&] { return ButtonIs(2); }));
    ASSERT_EQ(Command(ZEBU_COMMAND_ACTIVATE), 0u);
    // await-title 1, subtitle-display on, await-chapter 2, await-time 3
    ASSERT_TRUE(WaitFor([&] { return TitleIs(1); })) << engine().GetCurrentTitle();
    ASSERT_EQ(Command(ZEBU_COMMAND_SUBTITLE_DISPLAY, 1), 0u);
    ASSERT_TRUE(WaitFor([&] { return ChapterIs(2); })) << engine().GetCurrentChapter();
    ASSERT_TRUE(WaitFor([&] { return PlayedSeconds(3); }));
    // next, await-chapter 3, await-time 9
    ASSERT_EQ(Command(ZEBU_COMMAND_NEXT_CHAPTER), 0u);
    ASSERT_TRUE(WaitFor([&] { return ChapterIs(3); })) << engine().GetCurrentChapter();
    ASSERT_TRUE(WaitFor([&] { return PlayedSeconds(9); }));
    // quit: the host deletes the engine, which stops the navigation itself.
    env_.Down();

    EXPECT_EQ(FaultLines(), std::vector<std::string>{}) << log_.text();
}

// Other playable discs of the fixtures, each with its own make-up (a menu,
// text subtitles, a button program, audio and video presentation settings):
// started, played awhile, a chapter skipped, taken down. None logs an error
// either.
class BdromCleanRunOf : public BdromCleanRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(BdromCleanRunOf, APlayWithAChapterSkipLogsNoError) {
    ASSERT_TRUE(Insert(std::string("bdmv/") + GetParam(), MEDIA_FORMAT_BDROM));
    ASSERT_TRUE(Navigate(MEDIA_FORMAT_BDROM));
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    Run(6000);
    ASSERT_EQ(Command(ZEBU_COMMAND_NEXT_CHAPTER), 0u);
    Run(3000);
    env_.Down();

    EXPECT_EQ(FaultLines(), std::vector<std::string>{}) << log_.text();
}

INSTANTIATE_TEST_SUITE_P(Discs, BdromCleanRunOf,
                         ::testing::Values("hdmv", "hdmv_mini", "hdmvprog", "avpres", "textst"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
