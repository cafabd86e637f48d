// What the host reads of the program chain that plays on dvd.iso, menu or
// title: its domain, its streams (the menu's own, not the title set's), and a
// play time that starts again with a new chain or a chosen chapter instead of
// showing the one left behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/dvd_engine_scenario.h"

namespace {

using namespace dvdscen;

// The navigator's title information: one bit per domain.
constexpr u32 kVmgMenu = 256;
constexpr u32 kTitle = 1024;
// The host's play-time mode of the time in the title.
constexpr u32 kTitleElapsed = 2;

class DomainScenario : public dvdscen::DvdEngineScenario {
protected:
    struct Streams {
        u32 audio = 0, subpictures = 0;
        bool operator==(const Streams&) const = default;
    };
    Streams Counted() { return {engine().GetNumberOfAudioStreams(), engine().GetNumberOfSubtitleStreams()}; }

    // The values in the order they first came.
    static std::vector<u32> Distinct(const std::vector<u32>& times) {
        std::vector<u32> out;
        for (u32 t : times)
            if (out.empty() || out.back() != t) out.push_back(t);
        return out;
    }
    // The play times read every millisecond of the clock for up to `msec`,
    // from the first reading at which `in` holds, as long as it holds.
    std::vector<u32> TimesFrom(const std::function<bool()>& in, u32 msec) {
        std::vector<u32> times;
        if (!WaitFor(in)) return times;
        for (u32 i = 0; i < msec && in(); ++i) {
            times.push_back(engine().GetPlayTime(kTitleElapsed));
            Run(1);
        }
        return times;
    }
};

// make_dvd.sh authors the menu with one audio and one sub-picture stream, and
// title 1 with two audio streams (en, fr) and one sub-picture stream.
TEST_F(DomainScenario, StreamCountsAreThoseOfTheMenuOrTitleThatPlays) {
    ASSERT_TRUE(InsertAndStart("dvd.iso"));
    // The menu is up once its first highlight went to the engine.
    ASSERT_TRUE(WaitFor([] { return !navcalls::Named("PEiStreamCtrlSendDVDButtonCmd").empty(); }));
    EXPECT_EQ(engine().GetTitleInfo(), kVmgMenu);
    // No title set is loaded yet: the menu's streams are the video manager's.
    EXPECT_EQ(Counted(), (Streams{1, 1}));
    ASSERT_EQ(Command(ZEBU_COMMAND_ACTIVATE), 0u);
    ASSERT_TRUE(
        WaitFor([&] { return engine().GetTitleInfo() == kTitle && engine().GetCurrentTitle() == 1; }));
    EXPECT_EQ(Counted(), (Streams{2, 1}));
    // Title 1's post-command calls the menu again, title set 1 still loaded.
    ASSERT_TRUE(WaitFor([&] { return engine().GetTitleInfo() == kVmgMenu; }, 30000));
    EXPECT_EQ(Counted(), (Streams{1, 1}));
}

TEST_F(DomainScenario, ThePlayTimeStartsAgainWithAChosenChapterAndANewChain) {
    const std::vector<u32> cells = LsdvdChapterCells("dvd.iso", 1);
    ASSERT_EQ(cells.size(), 3u);
    ASSERT_EQ(PlayTitle1FromMenu().size(), 3u);
    // A second into chapter 1 (1.5 s long), chapter 3 (from 3.0 s): from the
    // moment the chapter register says 3 the time is chapter 3's, never the
    // second left behind nor 0 while its first NAV pack is awaited.
    ASSERT_TRUE(WaitFor([&] { return engine().GetPlayTime(kTitleElapsed) >= 1; }));
    ASSERT_TRUE(WaitFor(TakesSkips));
    ASSERT_EQ(Command(ZEBU_COMMAND_GOTO_CHAPTER, 3), 0u);
    const std::vector<u32> chapter = TimesFrom([&] { return engine().GetCurrentChapter() == 3; }, 600);
    ASSERT_FALSE(chapter.empty()) << "chapter 3 does not play";
    EXPECT_EQ(Distinct(chapter), std::vector<u32>{3}) << "title times in chapter 3";
    // At the end of the title its post-command calls the menu: the menu's
    // time starts at 0, not at the 3 s the title ended with.
    const std::vector<u32> menu = TimesFrom([&] { return engine().GetTitleInfo() == kVmgMenu; }, 300);
    ASSERT_FALSE(menu.empty()) << "the menu does not come back";
    EXPECT_EQ(Distinct(menu), std::vector<u32>{0}) << "times in the menu";
}

}  // namespace
