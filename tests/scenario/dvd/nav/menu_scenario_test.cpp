// dvd.iso's VMG menu as the host sees it: detection, the start with
// auto-play, first play into the menu, the default button highlighted on the
// sub-picture plane at spumux's rectangle, the arrows following spumux's
// neighbours, and the activation playing the title the button names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/dvd/task/nav_task.h"
#include "engine/dvd_engine_scenario.h"
#include "fixtures/dvd_ifo.h"

namespace {

using dvdscen::Box;
using dvdscen::Event;
using namespace dvdscen;

// The buttons of a spumux script in their order, as inclusive pixel boxes
// (spumux's x1 and y1 are the first column and row outside the button).
std::vector<Box> ScriptButtons(const std::string& script) {
    std::ifstream in(dvdscen::Fixture("dvd_sources/" + script));
    const std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto value = [](const std::string& element, const char* name) {
        const size_t at = element.find(std::string(" ") + name + "=\"");
        return at == std::string::npos
                   ? 0u
                   : static_cast<u32>(std::atoi(element.c_str() + at + std::strlen(name) + 3));
    };
    std::vector<Box> buttons;
    for (size_t at = 0; (at = xml.find("<button ", at)) != std::string::npos; ++at) {
        const std::string e = xml.substr(at, xml.find('>', at) - at);
        buttons.push_back({value(e, "x0"), value(e, "x1") - 1, value(e, "y0"), value(e, "y1") - 1, false});
    }
    return buttons;
}

class MenuScenario : public dvdscen::DvdEngineScenario {};

TEST_F(MenuScenario, StartRunsFirstPlayIntoTheMenuWithTheDefaultButton) {
    const std::vector<Box> buttons = ScriptButtons("menu_spu.xml");
    ASSERT_EQ(buttons.size(), 3u);
    ASSERT_TRUE(InsertAndStart("dvd.iso"));
    EXPECT_TRUE(ShowsButton(1, buttons[0]));
    // The menu's one second ends in its infinite cell still.
    ASSERT_TRUE(WaitForEventType(USR_EVENT_CELL_STILL));
    EXPECT_EQ(EventsOf({USR_EVENT_NAV_STARTING, USR_EVENT_PLAYING, USR_EVENT_STOPPED, USR_EVENT_CELL_STILL,
                        USR_EVENT_PROHIBITED}),
              (std::vector<Event>{
                  {USR_EVENT_NAV_STARTING, 0, 0}, {USR_EVENT_PLAYING, 0, 0}, {USR_EVENT_CELL_STILL, 0, 0}}));
}

TEST_F(MenuScenario, ArrowsFollowSpumuxsNeighbours) {
    const std::vector<Box> buttons = ScriptButtons("menu_spu.xml");
    ASSERT_EQ(buttons.size(), 3u);
    ASSERT_TRUE(InsertAndStart("dvd.iso"));
    ASSERT_TRUE(ShowsButton(1, buttons[0]));
    // menu_spu.xml: b1 -right- b2 -right- b3, and back; where spumux names
    // no neighbour the button stays.
    const struct {
        u32 key;
        u32 button;
    } moves[] = {{ZEBU_COMMAND_RIGHT, 2}, {ZEBU_COMMAND_RIGHT, 3}, {ZEBU_COMMAND_RIGHT, 3},
                 {ZEBU_COMMAND_UP, 3},    {ZEBU_COMMAND_LEFT, 2},  {ZEBU_COMMAND_DOWN, 2},
                 {ZEBU_COMMAND_LEFT, 1},  {ZEBU_COMMAND_LEFT, 1}};
    for (const auto& m : moves) {
        ASSERT_EQ(Command(m.key), 0u);
        EXPECT_TRUE(ShowsButton(m.button, buttons[m.button - 1])) << "key " << m.key;
    }
}

TEST_F(MenuScenario, EnterPlaysTheTitleTheButtonNamesFromItsFirstCell) {
    const auto sets = dvdifo::ReadTitleSets(dvdscen::Fixture("dvd.iso"));
    const auto vmg = dvdifo::ReadVmg(dvdscen::Fixture("dvd.iso"));
    ASSERT_TRUE(InsertAndStart("dvd.iso"));
    ASSERT_TRUE(ShowsButton(1, ScriptButtons("menu_spu.xml")[0]));
    // menu_spu.xml's b2 jumps to title 2 (title set 2's first PGC).
    ASSERT_EQ(Command(ZEBU_COMMAND_RIGHT), 0u);
    ASSERT_TRUE(WaitFor([] { return HighlightedButton() == 2; }));
    const size_t requestsBefore = PlayRequests().size();
    ASSERT_EQ(Command(ZEBU_COMMAND_ACTIVATE), 0u);
    ASSERT_TRUE(
        WaitFor([&] { return engine().GetCurrentTitle() == 2 && PlayRequests().size() > requestsBefore; }));
    const auto& set = sets[vmg.titles[1].titleSet - 1];
    const dvdifo::Cell& first = set.titlePgcs[0].cells[0];
    EXPECT_EQ(PlayRequests(requestsBefore).front().first, first.first);
    EXPECT_EQ(engine().GetCurrentChapter(), 1u);
    EXPECT_EQ(pgc_domain.load(), 3u);
    EXPECT_TRUE(SubpicturePlaneBox("title").empty) << "the menu's highlight is gone";
}

}  // namespace
