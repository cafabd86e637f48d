// The two-VOB title, whose time stamps start again at its second cell, played
// with the stand-in decoder paced: when the navigator answers the first
// cell's last NAV pack with an ESTD (0x10), the second cell's first pack is
// held until the decoder's clock has stepped back into the new time base;
// without the answer the wall-clock estimate lets it go long before.
#include <gtest/gtest.h>

#include "dvd_play_rig.h"

namespace {

using namespace dvdplay;

constexpr u64 kLook = 20000;  // ticks between two looks of the wait
constexpr u64 kSlack = 1000;

struct Case {
    const char* name;
    bool answerEstd;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TwoVobTitle : public DvdPlayTest, public ::testing::WithParamInterface<Case> {
protected:
    TwoVobTitle() { pacing_ = sd::Pacing::Paced; }
    std::string Disc() override { return Fixture("dvd_estd.iso"); }
};

u32 VobuStart(const std::string& image, u32 sector) {
    return dvdtest::ReadNav(Sectors(image, sector, sector)).pci.pci_gi.vobu_s_ptm;
}

TEST_P(TwoVobTitle, AnEstdAnswerHoldsTheNextPackUntilTheClockStepsBack) {
    const std::vector<Title> titles = Titles(Disc());
    ASSERT_EQ(titles.size(), 1u);
    const Title& title = titles.front();
    ASSERT_EQ(title.cells.size(), 2u) << "one cell per VOB";
    const TitleCell& first = title.cells[0];
    const TitleCell& second = title.cells[1];
    ASSERT_FALSE(first.navPacks.empty());
    ASSERT_FALSE(second.navPacks.empty());
    const u32 lastOfFirst = VobuStart(Disc(), first.navPacks.back());
    const u32 firstOfSecond = VobuStart(Disc(), second.navPacks.front());
    ASSERT_LT(firstOfSecond, lastOfFirst) << "the second VOB starts a lower time base";

    if (GetParam().answerEstd) listener_.estdAfter = lastOfFirst;
    const u64 started = OS_GetTicks64();
    PlayTitle(title);
    const std::vector<NavPack> packs = listener_.Packs();
    ASSERT_EQ(packs.size(), first.navPacks.size() + second.navPacks.size());
    const NavPack& held = packs[first.navPacks.size()];
    ASSERT_EQ(held.vobuStart(), firstOfSecond);

    // The decoder's clock steps back at the first picture presented lower
    // than the one before it.
    u64 stepBack = 0;
    u64 previous = 0;
    for (const sd::EventRecord& e : sd::Decoder(1).events) {
        if (e.event != bdvd_decode_event_pts || e.ticks < started) continue;
        const u64 pts = u64{e.data1} * 2;
        if (previous && pts < previous) {
            stepBack = e.ticks;
            break;
        }
        previous = pts;
    }
    ASSERT_NE(stepBack, 0u) << "the decoder never went back to the lower time base";
    if (GetParam().answerEstd) {
        EXPECT_GE(held.at + kSlack, stepBack) << "held until the clock stepped back";
        EXPECT_LE(held.at, stepBack + kLook + kSlack) << "and let go within one look";
    } else {
        EXPECT_LT(held.at, stepBack) << "without the answer nothing holds it";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, TwoVobTitle, ::testing::Values(Case{"Estd", true}, Case{"NoAnswer", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
