// dvd_menu2.iso's VMG menu, a 2x2 grid of buttons with every neighbour
// authored and an auto-action button below it, and its copy
// dvd_menu2_forced.iso whose button-selection period ends in a forced
// activation: the arrows, the auto-action, enter on each button and the
// forced activation, against the disc's manifest (dvd_menu2.txt,
// dvd_menu2_forced.txt) and libdvdread's NAV packs.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/dvd/task/nav_task.h"
#include "core/dvd/trickmode/trickmode.h"
#include "decoder/standin_decode.h"
#include "engine/dvd_engine_scenario.h"
#include "fixtures/dvd_ifo.h"
#include "fixtures/dvd_variants.h"

namespace {

using dvdscen::Box;
using dvdvariants::MenuButton;
using namespace dvdscen;

constexpr i64 kTickUs = 25000;  // the command timer's period

// The button's pixels (the manifest's X1 and Y1 are spumux's, the first
// column and row outside it).
Box Area(const MenuButton& b) { return {b.x0, b.x1 - 1, b.y0, b.y1 - 1, false}; }

u32 Neighbour(const MenuButton& b, u32 key) {
    switch (key) {
        case ZEBU_COMMAND_UP:
            return b.up;
        case ZEBU_COMMAND_DOWN:
            return b.down;
        case ZEBU_COMMAND_LEFT:
            return b.left;
        default:
            return b.right;
    }
}

class MenuGridScenario : public dvdscen::DvdEngineScenario {
protected:
    void SetUp() override {
        DvdEngineScenario::SetUp();
        menu_ = dvdvariants::ReadMenu2();
        ASSERT_EQ(menu_.buttons.size(), 5u);
    }
    const MenuButton& ButtonOf(u32 number) const { return menu_.buttons.at(number - 1); }
    // The arrows from `from` to `to` through buttons that are not
    // auto-action ones (which would act on the way).
    std::vector<u32> KeysBetween(u32 from, u32 to) const {
        std::map<u32, std::vector<u32>> path{{from, {}}};
        std::deque<u32> open{from};
        while (!open.empty()) {
            const u32 at = open.front();
            open.pop_front();
            if (at == to) return path[at];
            for (u32 key : {ZEBU_COMMAND_UP, ZEBU_COMMAND_DOWN, ZEBU_COMMAND_LEFT, ZEBU_COMMAND_RIGHT}) {
                const u32 next = Neighbour(ButtonOf(at), key);
                if (next == 0 || path.count(next) != 0 || ButtonOf(next).autoAction) continue;
                path[next] = path[at];
                path[next].push_back(key);
                open.push_back(next);
            }
        }
        ADD_FAILURE() << "no way from button " << from << " to " << to;
        return {};
    }
    // The title plays from its first cell (a request for it since `from`).
    ::testing::AssertionResult PlaysTitle(u32 title, size_t from) {
        const u64 first = dvdscen::TitleCells("dvd_menu2.iso", title).at(0).first;
        const bool playing = WaitFor([&] {
            if (engine().GetCurrentTitle() != title || pgc_domain.load() != 3) return false;
            for (const Request& r : PlayRequests(from))
                if (r.first == first) return true;
            return false;
        });
        if (playing) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "title " << engine().GetCurrentTitle() << " in domain "
                                             << pgc_domain.load() << ", wanted title " << title;
    }
    dvdvariants::Menu2 menu_;
};

TEST_F(MenuGridScenario, ArrowsFollowTheAuthoredNeighbours) {
    ASSERT_TRUE(InsertAndStart("dvd_menu2.iso"));
    ASSERT_TRUE(ShowsButton(1, Area(ButtonOf(1))));
    // Every arrow of the grid that leads to a grid button, each once.
    const u32 keys[] = {ZEBU_COMMAND_RIGHT, ZEBU_COMMAND_DOWN,  ZEBU_COMMAND_LEFT,  ZEBU_COMMAND_UP,
                        ZEBU_COMMAND_DOWN,  ZEBU_COMMAND_RIGHT, ZEBU_COMMAND_UP,    ZEBU_COMMAND_LEFT,
                        ZEBU_COMMAND_LEFT,  ZEBU_COMMAND_RIGHT, ZEBU_COMMAND_RIGHT, ZEBU_COMMAND_RIGHT,
                        ZEBU_COMMAND_LEFT};
    u32 at = 1;
    for (u32 key : keys) {
        const u32 next = Neighbour(ButtonOf(at), key);
        ASSERT_FALSE(ButtonOf(next).autoAction) << "the walk would act";
        ASSERT_EQ(Command(key), 0u);
        EXPECT_TRUE(ShowsButton(next, Area(ButtonOf(next)))) << "key " << key << " from button " << at;
        at = next;
    }
}

TEST_F(MenuGridScenario, SelectingTheAutoActionButtonRunsItsCommand) {
    // Every arrow of the grid that leads to the auto-action button.
    struct Way {
        u32 from, key;
    };
    std::vector<Way> ways;
    u32 autoButton = 0;
    for (const MenuButton& b : menu_.buttons) {
        if (b.autoAction) {
            autoButton = b.number;
            continue;
        }
        for (u32 key : {ZEBU_COMMAND_UP, ZEBU_COMMAND_DOWN, ZEBU_COMMAND_LEFT, ZEBU_COMMAND_RIGHT})
            if (ButtonOf(Neighbour(b, key)).autoAction) ways.push_back({b.number, key});
    }
    ASSERT_NE(autoButton, 0u);
    ASSERT_EQ(ways.size(), 4u) << "up from the top row, down from the bottom row";
    ASSERT_TRUE(InsertAndStart("dvd_menu2.iso"));
    for (const Way& w : ways) {
        // Its title calls the menu again when it ends.
        ASSERT_TRUE(WaitFor([] { return pgc_domain.load() == 1 && HighlightedButton() != 0; }));
        const u32 shown = HighlightedButton();
        ASSERT_TRUE(ShowsButton(shown, Area(ButtonOf(shown))));
        for (u32 key : KeysBetween(shown, w.from)) ASSERT_EQ(Command(key), 0u);
        ASSERT_TRUE(ShowsButton(w.from, Area(ButtonOf(w.from))));
        const size_t requests = PlayRequests().size();
        ASSERT_EQ(Command(w.key), 0u);
        EXPECT_TRUE(PlaysTitle(ButtonOf(autoButton).title, requests))
            << "key " << w.key << " from " << w.from;
        EXPECT_EQ(HighlightedButton(), autoButton);
    }
}

TEST_F(MenuGridScenario, EnterOnEachButtonPlaysTheTitleItNames) {
    ASSERT_TRUE(InsertAndStart("dvd_menu2.iso"));
    for (const MenuButton& b : menu_.buttons) {
        if (b.autoAction) continue;
        // Each title calls the menu again when it ends.
        ASSERT_TRUE(WaitFor([] { return pgc_domain.load() == 1 && HighlightedButton() != 0; }))
            << "button " << b.number;
        // The arrows act once the menu's highlight is up again.
        const u32 shown = HighlightedButton();
        ASSERT_TRUE(ShowsButton(shown, Area(ButtonOf(shown)))) << "button " << b.number;
        for (u32 key : KeysBetween(HighlightedButton(), b.number)) ASSERT_EQ(Command(key), 0u);
        ASSERT_TRUE(ShowsButton(b.number, Area(b)));
        const size_t requests = PlayRequests().size();
        ASSERT_EQ(Command(ZEBU_COMMAND_ACTIVATE), 0u);
        EXPECT_TRUE(PlaysTitle(b.title, requests)) << "button " << b.number;
        EXPECT_EQ(engine().GetCurrentChapter(), 1u);
    }
}

TEST_F(MenuGridScenario, ForcedActivationAtTheSelectionEndRunsTheForcedButton) {
    const dvdvariants::ForcedActivate forced = dvdvariants::ReadForcedActivate();
    const auto packs = dvdifo::ReadMenuNavPacks(Fixture("dvd_menu2_forced.iso"), 1);
    ASSERT_EQ(packs.size(), 1u);
    const dvdifo::NavPackFields& first = packs[0].fields;
    ASSERT_EQ(first.buttonSelectEndPtm, forced.selectEndPtm);
    ASSERT_EQ(first.buttonSelectEndPtm - first.vobuStartPtm, forced.seconds * 90000u);
    ASSERT_NE(forced.button, 1u) << "the forced button must differ from the highlighted one";
    ASSERT_TRUE(InsertAndStart("dvd_menu2_forced.iso"));
    ASSERT_TRUE(WaitFor([] { return button_sl_expire.load() != kDeadlineDisarmed; }));
    EXPECT_EQ(HighlightedButton(), 1u);
    const u64 ended = TimeWhen([] { return button_sl_expire.load() == kDeadlineDisarmed; });
    ASSERT_NE(ended, 0u) << "the selection period never ended";
    // It ends the authored seconds after the decoder presented the menu's
    // first VOBU. The navigator counts it in whole ticks of its 25 ms timer
    // from a NAV pack's clock reference, and the timer's phase adds up to
    // one more tick.
    u64 presented = 0;
    for (const auto& e : standin::decode::Decoder(1).events)
        if (e.event == bdvd_decode_event_video_presentation_start && presented == 0) presented = e.ticks;
    ASSERT_NE(presented, 0u) << "the menu's picture was never presented";
    EXPECT_NEAR(static_cast<i64>(ended - presented), static_cast<i64>(forced.seconds) * 1000000, 2 * kTickUs);
    EXPECT_TRUE(PlaysTitle(ButtonOf(forced.button).title, 0));
    EXPECT_EQ(HighlightedButton(), forced.button);
}

}  // namespace
