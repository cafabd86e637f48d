// dvd.iso's title 1 stopped and resumed as the host does it: a stop that
// stores the location resumes there at PLAY, a second stop is a full stop
// from which PLAY starts the disc again, the resume file is kept only after a
// standby, and a pause leaves nothing behind when navigation ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/dvd/startup/nav_resume_file.h"
#include "engine/dvd_engine_scenario.h"
#include "fixtures/dvd_ifo.h"

namespace {

using dvdscen::Event;
using namespace dvdscen;

constexpr u32 kStopStoringTheLocation = 2;

class StopScenario : public dvdscen::DvdEngineScenario {
protected:
    void PlayTitle1() {
        cells_ = PlayTitle1FromMenu();
        ASSERT_EQ(cells_.size(), 3u);
        vobSector_ = dvdifo::ReadTitleSets(Fixture("dvd.iso"))[0].vobSector;
        // Into the title's second cell, past its first VOBU.
        Run(2000);
    }
    // The resume file of dvd.iso: below the platform root, named by the
    // UDF volume set identifier's 16 characters in hexadecimal.
    std::string ResumeFile() const {
        const std::vector<u8> id = dvdifo::ReadVolumeSetId(Fixture("dvd.iso"));
        static const char kDigits[] = "0123456789ABCDEF";
        std::string name;
        for (size_t i = 1; i <= 16; ++i) name += {kDigits[id[i] >> 4], kDigits[id[i] & 0xF]};
        return env_.root() + "/mnt/pstor/DVD/" + name;
    }
    bool ResumeFileExists() const { return std::ifstream(ResumeFile()).good(); }
    tagNAV_DVD_LOCATION StoredLocation() const {
        std::ifstream in(ResumeFile(), std::ios::binary);
        const std::vector<u8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (bytes.size() != kLocationBytes) {
            ADD_FAILURE() << ResumeFile() << " holds " << bytes.size() << " bytes";
            return {};
        }
        return decode_location(std::span<const u8, kLocationBytes>(bytes.data(), kLocationBytes));
    }
    ::testing::AssertionResult Stops(uintptr_t how, u32 parameter = 0) {
        const size_t from = EventCount();
        if (Command(ZEBU_COMMAND_STOP, parameter) != 0)
            return ::testing::AssertionFailure() << "STOP refused";
        if (!WaitForEvent({USR_EVENT_STOPPED, how, 0}, from))
            return ::testing::AssertionFailure()
                   << "no stop {3, " << how << "}" << ::testing::PrintToString(Events(from));
        return ::testing::AssertionSuccess();
    }
    std::vector<dvdifo::Cell> cells_;
    u32 vobSector_ = 0;
};

TEST_F(StopScenario, StopThenPlayResumesAtTheStoredNavPackAndASecondStopIsFull) {
    ASSERT_NO_FATAL_FAILURE(PlayTitle1());
    // The first stop in the title is resumable ({3, 0}) and stores where it stood.
    ASSERT_TRUE(Stops(0, kStopStoringTheLocation));
    ASSERT_TRUE(ResumeFileExists()) << ResumeFile();
    const tagNAV_DVD_LOCATION stored = StoredLocation();
    ASSERT_NE(stored.resumable, 0);
    ASSERT_GE(stored.cell, 1u);
    ASSERT_LE(stored.cell, cells_.size());
    const dvdifo::Cell& cell = cells_[stored.cell - 1];
    const u64 storedPack = u64{vobSector_} + stored.nv_pck_lbn;
    std::vector<u64> packs;
    for (const dvdifo::NavPack& p : dvdifo::ReadNavPacks(Fixture("dvd.iso"), 1, 1000))
        packs.push_back(u64{vobSector_} + p.fields.pciLbn);
    EXPECT_NE(std::find(packs.begin(), packs.end(), storedPack), packs.end())
        << "sector " << storedPack << " is no NAV pack of the title";
    EXPECT_NE(storedPack, cell.first) << "a stop inside the cell, not at its start";

    // PLAY: the reader's first request plays the stored cell from that NAV pack.
    const size_t requests = PlayRequests().size();
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitFor([&] { return PlayRequests().size() > requests; }));
    EXPECT_EQ(PlayRequests(requests).front(), (Request{cell.first, cell.last, storedPack}));
    ASSERT_TRUE(WaitForEvent({USR_EVENT_PLAYING, 0, 0}, from));
    EXPECT_EQ(engine().GetCurrentTitle(), 1u);

    // A stop that stores nothing holds the decoder: PLAY goes on where it
    // stood, asking the reader for no cell already played.
    ASSERT_TRUE(WaitFor(TakesSkips));
    Run(300);
    const u32 stoodAt = engine().GetPlayTime(2);
    ASSERT_GE(stoodAt, 1u) << "seconds into the title";
    ASSERT_TRUE(Stops(0));
    const size_t held = PlayRequests().size();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    Run(300);
    EXPECT_GE(engine().GetPlayTime(2), stoodAt);
    for (const Request& r : PlayRequests(held)) EXPECT_GT(r.first, cell.last) << "a cell played again";

    // Stopped twice: {3, 0}, then the full stop {3, 1}.
    ASSERT_TRUE(WaitFor(TakesSkips));
    ASSERT_TRUE(Stops(0));
    ASSERT_TRUE(Stops(1));
    // PLAY from the full stop runs the start-up again, which (the navigator
    // no longer idle) plays title 1 from its first cell: {2, 0}.
    const size_t restart = PlayRequests().size();
    const size_t restartEvents = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitFor([&] { return PlayRequests().size() > restart; }));
    EXPECT_EQ(PlayRequests(restart).front().first, cells_[0].first);
    EXPECT_TRUE(WaitForEvent({USR_EVENT_PLAYING, 0, 0}, restartEvents));
    EXPECT_EQ(engine().GetCurrentTitle(), 1u);
    EXPECT_EQ(engine().GetCurrentChapter(), 1u);
}

// The resume file lives only across a standby: the standby's end of
// navigation writes it, any other end removes it.
struct EndOfNavigation {
    const char* name;
    bool standby;
};
class ResumeFileScenario : public StopScenario, public ::testing::WithParamInterface<EndOfNavigation> {};

TEST_P(ResumeFileScenario, IsKeptOnlyAcrossAStandby) {
    ASSERT_NO_FATAL_FAILURE(PlayTitle1());
    // A stored stop leaves a file, so that its removal shows.
    ASSERT_TRUE(Stops(0, kStopStoringTheLocation));
    ASSERT_TRUE(ResumeFileExists()) << ResumeFile();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitFor([] { return nav_state.load() == NAV_STATE_PLAY; }));
    Run(500);
    if (GetParam().standby) {
        // The file that shows must be the standby's own.
        ASSERT_EQ(std::remove(ResumeFile().c_str()), 0);
        // At full power the power key puts the player into standby.
        ASSERT_EQ(Command(ZEBU_COMMAND_POWER_TOGGLE), 0u);
        // The power-down ends navigation and deletes the adapter on the
        // engine's task.
        ASSERT_TRUE(WaitFor([&] { return engine().m_MediaNav.load() == nullptr; }));
    } else {
        ASSERT_EQ(engine().StopNav(), 0u);
    }
    EXPECT_EQ(ResumeFileExists(), GetParam().standby);
    if (GetParam().standby) {
        const tagNAV_DVD_LOCATION stored = StoredLocation();
        EXPECT_NE(stored.resumable, 0);
        EXPECT_EQ(stored.domain, 3u) << "the title domain";
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, ResumeFileScenario,
                         ::testing::Values(EndOfNavigation{"StopNav", false},
                                           EndOfNavigation{"Standby", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pause, then navigation ends: nothing of the pause is left (TearDown's
// check), whether the pause was still held or a step or a PLAY came first.
struct AfterPause {
    const char* name;
    std::vector<u32> commands;
};
class PauseScenario : public StopScenario, public ::testing::WithParamInterface<AfterPause> {};

TEST_P(PauseScenario, TheEndOfNavigationLeavesNothing) {
    ASSERT_NO_FATAL_FAILURE(PlayTitle1());
    const size_t from = EventCount();
    ASSERT_EQ(Command(ZEBU_COMMAND_PAUSE_ON), 0u);
    ASSERT_TRUE(WaitForEvent({USR_EVENT_PAUSED, 0, 0}, from)) << ::testing::PrintToString(Events(from));
    Run(500);
    for (u32 command : GetParam().commands) {
        ASSERT_EQ(Command(command), 0u);
        Run(500);
    }
    ASSERT_EQ(engine().StopNav(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Pauses, PauseScenario,
                         ::testing::Values(AfterPause{"Held", {}},
                                           AfterPause{"Stepped", {ZEBU_COMMAND_PAUSE_TOGGLE}},
                                           AfterPause{"Played", {ZEBU_COMMAND_PLAY}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
