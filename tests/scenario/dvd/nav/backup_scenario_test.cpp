// A disc whose IFO is unreadable or damaged plays from its backup, on a whole
// engine: the menu comes up and title 1 plays from the sectors libdvdread
// finds on the undamaged disc. A disc with both copies damaged stops with a
// read error and a line naming both files.
#include <functional>
#include <string>
#include <vector>

#include "disc_damage.h"
#include "engine/dvd_engine_scenario.h"
#include "fixtures/media_files.h"
#include "recorders/log_capture.h"

namespace {

// A copy of dvd.iso made worse by `damage` before it goes in, and sectors
// made unreadable by `fail` once it is in the drive (the detection is done).
struct Case {
    const char* name;
    std::function<void(const std::string& copy)> damage;
    const char* unreadable;  // a file whose sectors fail, or null
};

const std::string kIfo = "VIDEO_TS/VIDEO_TS.IFO";
const std::string kBup = "VIDEO_TS/VIDEO_TS.BUP";

void RandomSector2(const std::string& copy, const std::string& file) {
    fixturedamage::DamageSectors(copy, file, fixturedamage::Fill::Random, 11, 2, 1);
}

class BackupScenario : public dvdscen::DvdEngineScenario, public ::testing::WithParamInterface<Case> {
protected:
    std::string Damaged(const std::function<void(const std::string&)>& damage) {
        const std::string copy = dir_.path() + "/dvd.iso";
        fixturedamage::CopyDisc(dvdscen::Fixture("dvd.iso"), copy);
        if (damage) damage(copy);
        return copy;
    }
    ::testing::AssertionResult InsertFailingAndStart(const std::string& disc, const char* unreadable) {
        auto inserted = Insert(disc);
        if (!inserted) return inserted;
        if (unreadable) {
            const fixturedamage::Extent x = fixturedamage::FileSectors(disc, unreadable);
            if (DriveFailSectors(x.first, x.sectors) != 0)
                return ::testing::AssertionFailure() << "the drive refused the faults";
        }
        env_.ClearEvents();
        return Start();
    }

    media::TempDir dir_;
};

TEST_P(BackupScenario, PlaysFromTheBackup) {
    const Case& c = GetParam();
    const std::string disc = Damaged(c.damage);
    ASSERT_TRUE(InsertFailingAndStart(disc, c.unreadable));
    // The menu is up once its first highlight went to the engine.
    ASSERT_TRUE(WaitFor([] { return !navcalls::Named("PEiStreamCtrlSendDVDButtonCmd").empty(); }))
        << ::testing::PrintToString(Events());
    ASSERT_EQ(Command(ZEBU_COMMAND_ACTIVATE), 0u);
    ASSERT_TRUE(WaitFor([&] { return engine().GetCurrentTitle() == 1 && pgc_domain.load() == 3; }))
        << ::testing::PrintToString(Events());
    const std::vector<dvdifo::Cell> cells = dvdscen::TitleCells("dvd.iso", 1);
    ASSERT_FALSE(cells.empty());
    ASSERT_TRUE(WaitFor([&] { return RequestedFrom(cells[0].first); }));
    ASSERT_TRUE(WaitFor([&] {
        for (const DRIVE_READ& r : Reads())
            if (r.first >= cells[0].first && r.first <= cells[0].last && !r.failed) return true;
        return false;
    }));
    EXPECT_TRUE(EventsOf({USR_EVENT_READ_ERROR}).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, BackupScenario,
    ::testing::Values(Case{"ManagerUnreadable", nullptr, "VIDEO_TS/VIDEO_TS.IFO"},
                      Case{"ManagerSector2Random", [](const std::string& copy) { RandomSector2(copy, kIfo); },
                           nullptr},
                      Case{"TitleSetWithoutTitlePgcTable",
                           [](const std::string& copy) {
                               fixturedamage::PatchBytes(copy, "VIDEO_TS/VTS_01_0.IFO", 0xCC, {0, 0, 0, 0});
                           },
                           nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

class BothCopiesScenario : public BackupScenario {};

TEST_F(BothCopiesScenario, StopWithAReadErrorNamingBothFiles) {
    const std::string disc = Damaged([](const std::string& copy) {
        RandomSector2(copy, kIfo);
        RandomSector2(copy, kBup);
    });
    LogCapture cap;
    ASSERT_TRUE(InsertFailingAndStart(disc, nullptr));
    ASSERT_TRUE(AwaitEvent(USR_EVENT_READ_ERROR)) << ::testing::PrintToString(Events());
    EXPECT_TRUE(cap.contains("neither VIDEO_TS.IFO nor VIDEO_TS.BUP is usable"));
    EXPECT_TRUE(PlayRequests().empty());
}

}  // namespace
