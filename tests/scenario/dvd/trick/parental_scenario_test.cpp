// Parental levels on a whole engine: the menu's button 1 jumps to title 1,
// whose PGC the patched parental tables refuse below the user's country's
// threshold. Refused, the navigator stops with {35} then {3, 1}; allowed,
// title 1 plays.
#include <string>

#include "core/dvd/task/nav_task.h"
#include "engine/dvd_engine_scenario.h"
#include "fixtures/dvd_variants.h"

namespace {

using dvdscen::Event;

constexpr u32 kUnitedStates = 43;  // the host's country index of "US"

struct ParentalCase {
    const char* name;
    const char* disc;
    const char* manifest;
    u8 level;
    bool refused;
};

class ParentalScenario : public dvdscen::DvdEngineScenario,
                         public ::testing::WithParamInterface<ParentalCase> {};

TEST_P(ParentalScenario, TitleOneIsRefusedBelowTheCountrysThreshold) {
    const ParentalCase c = GetParam();
    // The manifest's tables: title set 1 masks 1 below the country's
    // threshold and 5 from it; title 1's PGC has mask 4.
    const dvdvariants::Parental tables = dvdvariants::ReadParental(c.manifest);
    size_t country = 0;
    for (size_t i = 0; i < tables.countries.size(); ++i)
        if (tables.countries[i] == "US") country = i;
    ASSERT_LT(country, tables.masks.size());
    ASSERT_EQ((tables.masks[country].at(c.level - 1).at(1) & 4) == 0, c.refused) << "the table's verdict";

    ASSERT_TRUE(InsertAndStart(c.disc));
    ASSERT_TRUE(WaitFor([] { return !navcalls::Named("PEiStreamCtrlSendDVDButtonCmd").empty(); }))
        << "the menu's highlight";
    ASSERT_EQ(engine().SetParentalCountryCode(kUnitedStates), 0u);
    ASSERT_EQ(engine().SetParentalLevel(c.level), 0u);
    ASSERT_EQ(engine().SetParentalControlOnOff(1), 0u);
    ASSERT_EQ(HighlightedButton(), 1u);
    const size_t at = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_ACTIVATE), 0u);

    if (c.refused) {
        ASSERT_TRUE(AwaitEvent(USR_EVENT_STOPPED, 1, at)) << ::testing::PrintToString(Events(at));
        EXPECT_TRUE(InOrder({{USR_EVENT_PARENTAL_REFUSED, 0, 0}, {USR_EVENT_STOPPED, 1, 0}}, at))
            << ::testing::PrintToString(Events(at));
        Run(1000);
        EXPECT_NE(pgc_domain.load(), DOMAIN_TITLE) << "title 1 never plays";
        EXPECT_EQ(EventsOf({USR_EVENT_PLAYING}, at), std::vector<Event>{});
    } else {
        ASSERT_TRUE(WaitFor([&] {
            return engine().GetCurrentTitle() == 1 && pgc_domain.load() == DOMAIN_TITLE;
        })) << ::testing::PrintToString(Events(at));
        EXPECT_FALSE(Find(USR_EVENT_PARENTAL_REFUSED, std::nullopt, at))
            << ::testing::PrintToString(Events(at));
        EXPECT_FALSE(Find(USR_EVENT_STOPPED, std::nullopt, at)) << ::testing::PrintToString(Events(at));
    }
}

// dvd_parental.iso has a US table (threshold 6); dvd_parental_nocountry.iso
// has none, so its first country's (DE, threshold 4) applies.
INSTANTIATE_TEST_SUITE_P(
    Levels, ParentalScenario,
    ::testing::Values(
        ParentalCase{"UsTableLevel5", "dvd_parental.iso", "dvd_parental.txt", 5, true},
        ParentalCase{"UsTableLevel6", "dvd_parental.iso", "dvd_parental.txt", 6, false},
        ParentalCase{"NoUsTableLevel5", "dvd_parental_nocountry.iso", "dvd_parental_nocountry.txt", 5, false},
        ParentalCase{"NoUsTableLevel3", "dvd_parental_nocountry.iso", "dvd_parental_nocountry.txt", 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
