// Trick play on a whole engine, driven as the host drives it, on dvd.iso's
// title 1: fast and slow scans read the VOBUs that the NAV packs' search
// pointers name, pause and step hold and release the picture, A-B repeat
// goes back to A, title repeat plays the title again; the status events
// arrive in the order the operations happen.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/dvd/pgc/pgc_play.h"
#include "engine/dvd_engine_scenario.h"
#include "fixtures/dvd_ifo.h"

namespace {

using dvdscen::Event;

constexpr u32 kSearchOffset = 0x3FFFFFFF;

// Title 1's cells and NAV packs as libdvdread reads them, in absolute sectors.
struct TitleOracle {
    std::vector<dvdifo::Cell> cells;
    std::map<u32, dvdifo::NavPackFields> packs;  // by absolute sector

    static TitleOracle Of(const std::string& image) {
        TitleOracle t;
        const std::vector<dvdifo::TitleSet> sets = dvdifo::ReadTitleSets(image);
        t.cells = sets.at(0).titlePgcs.at(0).cells;
        for (const dvdifo::NavPack& p : dvdifo::ReadNavPacks(image, 1, 1000))
            t.packs[sets.at(0).vobSector + p.fields.pciLbn] = p.fields;
        return t;
    }
    const dvdifo::Cell* CellOf(u32 sector) const {
        for (const dvdifo::Cell& c : cells)
            if (sector >= c.first && sector <= c.last) return &c;
        return nullptr;
    }
    // Where search entry `code` of the pack at `sector` leads inside its cell, if anywhere.
    std::optional<u32> Target(u32 sector, u32 code) const {
        const u32 entry = packs.at(sector).vobuSearch[code] & kSearchOffset;
        if (entry == 0 || entry == kSearchOffset) return std::nullopt;
        const bool backward = code > 20;
        const u64 to = backward ? u64{sector} - entry : u64{sector} + entry;
        const dvdifo::Cell* cell = CellOf(sector);
        if (!cell || to < cell->first || to > cell->last) return std::nullopt;
        return static_cast<u32>(to);
    }
};

class TrickPlayScenario : public dvdscen::DvdEngineScenario {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DvdEngineScenario::SetUp());
        oracle_ = TitleOracle::Of(dvdscen::Fixture("dvd.iso"));
        ASSERT_TRUE(InsertAndStart("dvd.iso"));
        ASSERT_TRUE(AwaitEvent(USR_EVENT_PLAYING)) << "first play shows the menu";
    }
    // Title 1 from its start (or chapter `chapter`), its first NAV packs seen.
    void PlayTitle1(u32 chapter = 1) {
        const size_t at = EventCount();
        ASSERT_EQ(0u, Command(ZEBU_COMMAND_GOTO_TITLE, 1));
        ASSERT_TRUE(AwaitEvent(USR_EVENT_PLAYING, 0, at));
        Run(1000);
        if (chapter > 1) {
            const size_t jump = EventCount();
            ASSERT_EQ(0u, Command(ZEBU_COMMAND_GOTO_CHAPTER, chapter));
            ASSERT_TRUE(AwaitEvent(USR_EVENT_PLAYING, 0, jump, 3000)) << EventsText(at);
            Run(500);
            ASSERT_EQ(engine().GetCurrentChapter(), chapter);
        }
        ASSERT_EQ(engine().GetCurrentTitle(), 1u);
    }
    // The NAV packs of title 1 that the drive's reads started at, in order.
    std::vector<u32> VisitedPacks() const {
        std::vector<u32> out;
        for (const DRIVE_READ& r : Reads())
            if (oracle_.packs.contains(r.first) && (out.empty() || out.back() != r.first))
                out.push_back(r.first);
        return out;
    }
    std::string EventsText(size_t from) const {
        std::string s;
        for (const Event& e : Events(from))
            s += "{" + std::to_string(e.type) + "," + std::to_string(e.p1) + "} ";
        return s;
    }

    TitleOracle oracle_;
};

struct ScanCase {
    u32 rate;
    bool backward;
    u32 skipCode;  // the search entry the reader follows at this speed
};

class TrickPlayScan : public TrickPlayScenario, public ::testing::WithParamInterface<ScanCase> {};

// From a VOBU, the next one the scan reads is the one its search entry names,
// wherever the entry names one inside the cell.
TEST_P(TrickPlayScan, ReadsTheVobusTheSearchPointersGive) {
    const ScanCase c = GetParam();
    PlayTitle1(c.backward ? 2 : 1);
    const size_t at = EventCount();
    DriveClearReadLog();
    ASSERT_EQ(0u, Command(c.backward ? ZEBU_COMMAND_BWD_PLAY : ZEBU_COMMAND_FWD_PLAY, c.rate));
    const u32 event = c.backward ? (c.rate < 1000 ? USR_EVENT_SLOW_BACKWARD : USR_EVENT_FAST_BACKWARD)
                                 : (c.rate < 1000 ? USR_EVENT_SLOW_FORWARD : USR_EVENT_FAST_FORWARD);
    ASSERT_TRUE(AwaitEvent(event, c.rate, at)) << EventsText(at);
    Run(3000);

    // The scan is the longest run of VOBUs read in its direction: before it
    // the reader may still read ahead, after a backward scan normal play
    // starts again at the title's start.
    const std::vector<u32> all = VisitedPacks();
    std::vector<u32> visited;
    for (size_t from = 0; from < all.size();) {
        size_t to = from + 1;
        while (to < all.size() && (c.backward ? all[to] < all[to - 1] : all[to] > all[to - 1])) ++to;
        if (to - from > visited.size()) visited.assign(all.begin() + from, all.begin() + to);
        from = to;
    }
    ASSERT_GE(visited.size(), 2u);
    size_t checked = 0;
    for (size_t i = 0; i + 1 < visited.size(); ++i) {
        const auto to = oracle_.Target(visited[i], c.skipCode);
        if (!to) continue;
        EXPECT_EQ(visited[i + 1], *to) << "from the VOBU at " << visited[i];
        ++checked;
    }
    bool anyTarget = false;
    for (const auto& [sector, fields] : oracle_.packs)
        anyTarget = anyTarget || oracle_.Target(sector, c.skipCode);
    if (anyTarget) {
        EXPECT_GT(checked, 0u) << "the scan followed none of the entries the title has";
    }
    // The end of the scan: forward runs into the title's end, backward
    // reaches its start and plays on at normal speed.
    if (c.backward) {
        EXPECT_TRUE(AwaitEvent(USR_EVENT_PLAYING, 0, at)) << EventsText(at);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, TrickPlayScan,
                         ::testing::Values(ScanCase{2000, false, 20}, ScanCase{4000, false, 18},
                                           ScanCase{8000, false, 17}, ScanCase{16000, false, 14},
                                           ScanCase{2000, true, 21}, ScanCase{4000, true, 23},
                                           ScanCase{8000, true, 24}, ScanCase{16000, true, 27}),
                         [](const auto& info) {
                             return std::string(info.param.backward ? "Backward" : "Forward") +
                                    std::to_string(info.param.rate / 1000) + "x";
                         });

// Pause holds the title, a step moves one picture on, play goes on at normal
// speed: {1}, {11, 0}, {2, 0} in that order, and the play time stands still
// while paused.
TEST_F(TrickPlayScenario, PauseStepAndPlay) {
    PlayTitle1();
    const size_t at = EventCount();
    ASSERT_EQ(0u, Command(ZEBU_COMMAND_PAUSE_ON));
    ASSERT_TRUE(AwaitEvent(USR_EVENT_PAUSED, std::nullopt, at)) << EventsText(at);
    const u32 paused = engine().GetPlayTime(2);
    Run(1500);
    EXPECT_EQ(engine().GetPlayTime(2), paused) << "the time stands while paused";
    ASSERT_EQ(0u, Command(ZEBU_COMMAND_PAUSE_TOGGLE));
    ASSERT_TRUE(AwaitEvent(USR_EVENT_STEP_FORWARD, 0, at)) << EventsText(at);
    ASSERT_EQ(0u, Command(ZEBU_COMMAND_PLAY));
    ASSERT_TRUE(AwaitEvent(USR_EVENT_PLAYING, 0, at)) << EventsText(at);
    EXPECT_TRUE(
        InOrder({{USR_EVENT_PAUSED, 0, 0}, {USR_EVENT_STEP_FORWARD, 0, 0}, {USR_EVENT_PLAYING, 0, 0}}, at))
        << EventsText(at);
    EXPECT_TRUE(WaitUntil([&] { return engine().GetPlayTime(2) > paused; }, 5000)) << "the time goes on";
}

// A set in the first cell, B later: playback goes back to A's VOBU, and
// the repeat events 5 and 6 arrive in that order.
TEST_F(TrickPlayScenario, ABRepeatReturnsToA) {
    PlayTitle1();
    const size_t at = EventCount();
    ASSERT_EQ(0u, Command(ZEBU_COMMAND_REPEAT, 5));
    ASSERT_TRUE(AwaitEvent(USR_EVENT_REPEAT, 5, at)) << EventsText(at);
    Run(1200);
    DriveClearReadLog();
    ASSERT_EQ(0u, Command(ZEBU_COMMAND_REPEAT, 6));
    ASSERT_TRUE(AwaitEvent(USR_EVENT_REPEAT, 6, at)) << EventsText(at);
    // B's VOBU plays to its last picture before the reader goes back.
    Run(5000);
    // A and B are the VOBUs playing when they were set; after B the reading
    // starts again at A's.
    ASSERT_TRUE(oracle_.packs.contains(A_addr)) << A_addr;
    ASSERT_TRUE(oracle_.packs.contains(B_addr)) << B_addr;
    EXPECT_LT(A_addr, B_addr);
    const std::vector<u32> visited = VisitedPacks();
    const auto atB = std::ranges::find(visited, B_addr);
    ASSERT_NE(atB, visited.end()) << "B was read after it was set";
    EXPECT_NE(std::find(atB, visited.end(), A_addr), visited.end()) << "no read went back to A";
    EXPECT_EQ(engine().GetCurrentTitle(), 1u) << "still in title 1";
    EXPECT_FALSE(Find(USR_EVENT_PROHIBITED, std::nullopt, at)) << EventsText(at);
}

// Title repeat: at its end title 1 starts again instead of running its
// post-commands (which call the menu); repeat off lets it end as authored.
TEST_F(TrickPlayScenario, TitleRepeatPlaysTheTitleAgain) {
    PlayTitle1();
    const size_t at = EventCount();
    ASSERT_EQ(0u, Command(ZEBU_COMMAND_REPEAT, 2));
    ASSERT_TRUE(AwaitEvent(USR_EVENT_REPEAT, 2, at)) << EventsText(at);
    DriveClearReadLog();
    Run(8000);  // two runs of the 4-second title
    EXPECT_EQ(engine().GetCurrentTitle(), 1u);
    const dvdifo::Cell& first = oracle_.cells.front();
    const std::vector<u32> visited = VisitedPacks();
    EXPECT_TRUE(std::ranges::find(visited, first.first) != visited.end())
        << "the title's first VOBU was read again";

    ASSERT_EQ(0u, Command(ZEBU_COMMAND_REPEAT, 0));
    ASSERT_TRUE(AwaitEvent(USR_EVENT_REPEAT, 0, at)) << EventsText(at);
    EXPECT_TRUE(InOrder({{USR_EVENT_REPEAT, 2, 0}, {USR_EVENT_REPEAT, 0, 0}}, at));
}

// Chapter repeat: the chapter plays again at its end; the chapter number
// stays.
TEST_F(TrickPlayScenario, ChapterRepeatPlaysTheChapterAgain) {
    PlayTitle1(2);
    const size_t at = EventCount();
    ASSERT_EQ(0u, Command(ZEBU_COMMAND_REPEAT, 4));
    ASSERT_TRUE(AwaitEvent(USR_EVENT_REPEAT, 4, at)) << EventsText(at);
    for (int i = 0; i < 8; ++i) {
        Run(500);
        EXPECT_EQ(engine().GetCurrentChapter(), 2u) << "after " << (i + 1) * 500 << " ms";
    }
}

}  // namespace
