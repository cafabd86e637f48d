// The standard-content prefetcher's rig: the DVD fixture's title VOBs with
// their NAV packs rewritten into HD DVD NAV packs, as the one file of a disc
// tree in the virtual drive; the prefetcher made directly, configured on the
// drive and a stream of the test's own, and handed commands with Play as the
// factory would hand them; a collector keeping what it sends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dr/dr_prefetch_hddvd/dr_prefetch_hddvd_std.h"
#include "fixtures/dvd_ifo.h"
#include "fixtures/hddvd_evob.h"
#include "recorders/log_capture.h"
#include "unit/dr/dr_prefetch_dvd/dr_dvd_test_support.h"

namespace hdstd {

constexpr u32 kFirst = DRIVE_TREE_FIRST_SECTOR;

// A title cell of the rewritten VOB, in the tree's sectors.
struct Cell {
    u32 first;
    u32 last;
    std::vector<u32> vobuStarts;  // the title set's VOBU map inside the cell
};

class HddvdStdTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<dvdifo::TitleSet> sets = dvdifo::ReadTitleSets(dvdtest::DvdIso());
        ASSERT_FALSE(sets.empty());
        const dvdifo::TitleSet& set = sets.front();
        dvdtest::Image image(dvdtest::DvdIso());
        evob_ = hdevob::FromDvdVob(image.sectors(set.vobSector, set.vobSector + set.vobSectors - 1));
        for (const dvdtest::PlayedCell& p : dvdtest::TitleCells(dvdtest::DvdIso())) {
            if (p.vobSector != set.vobSector) continue;
            Cell c{Tree(set, p.cell.first), Tree(set, p.cell.last), {}};
            for (u32 s : p.vobuStarts) c.vobuStarts.push_back(Tree(set, s));
            cells_.push_back(c);
        }
        ASSERT_FALSE(cells_.empty());
        TempRoot::Write(root_.dir() + "/disc/FEATURE.EVO", evob_);
        DriveReset();
        DriveSetTimings(10, 10, 10);
        ASSERT_EQ(DriveInsertDisc((root_.dir() + "/disc").c_str()), DRIVE_OK);
        ASSERT_NO_FATAL_FAILURE(drtest::StartLoader(drive_));
        pool_.emplace(16, 49152);
        stream_.emplace(16);
        collector_.emplace(stream_->get());
        prefetch_ = new DRPrefetch_HDDVD_STD;
        ASSERT_NE(prefetch_, nullptr);
        ASSERT_EQ(prefetch_->Configure(drive_, stream_->get(), &drtest::EventLog::Handler, &events_), 0);
        ASSERT_EQ(prefetch_->QueueControl(DR_QUEUE_ENABLE), 0);
        DriveClearReadLog();
    }
    void TearDown() override {
        delete prefetch_;
        collector_.reset();
        stream_.reset();
        EXPECT_TRUE(!pool_ || pool_->busyPercent() == 0) << "every payload back in the pool";
        pool_.reset();
        drtest::StopLoader(drive_);
        leaks_.expectNothingLeft();
    }
    static u32 Tree(const dvdifo::TitleSet& set, u32 sector) { return kFirst + sector - set.vobSector; }

    // Plays one standard-content command to its end: the messages it sent.
    std::vector<dvdtest::Message> PlayToEnd(u32 first, u32 last, u32 trick = 0) {
        collector_->clear();
        DriveClearReadLog();
        tagPlayCmd c{};
        c.context = drtest::AsContext(0x5A);
        c.hddvd.standard = {first, last, trick, 0, 2, 0, 1};
        prefetch_->Play(c, 1);
        EXPECT_TRUE(WaitUntil([&] { return Idle(); }, 30000)) << "the command did not end";
        return collector_->all();
    }
    bool Idle() {
        uintptr_t busy = 1;
        return prefetch_->GetStatus(DR_STAT_BUSY, &busy) == 0 && busy == 0 && pool_->busyPercent() == 0 &&
               !collector_->handling();
    }
    // The rewritten disc's sectors from .. to.
    std::vector<u8> Sectors(u32 from, u32 to) const {
        return {evob_.begin() + static_cast<long>(from - kFirst) * hdevob::kSector,
                evob_.begin() + static_cast<long>(to - kFirst + 1) * hdevob::kSector};
    }
    const u8* Sector(u32 at) const { return evob_.data() + static_cast<std::size_t>(at - kFirst) * hdevob::kSector; }
    // The NAV packs in the data sent, by the tree sector their address names.
    std::vector<u32> NavPacksSent(const std::vector<dvdtest::Message>& messages) const {
        const std::vector<u8> data = dvdtest::JoinedData(messages);
        std::vector<u32> out;
        for (std::size_t at = 0; at + hdevob::kSector <= data.size(); at += hdevob::kSector)
            if (hdevob::IsHdNavPack(data.data() + at)) out.push_back(kFirst + hdevob::HdAddress(data.data() + at));
        return out;
    }

    OsLeakCheck leaks_;
    LogCapture log_;
    drtest::EventLog events_;
    TempRoot root_{"hddvd_std", "root"};
    LOADER_HANDLE drive_ = nullptr;
    std::optional<drtest::Pool> pool_;
    std::optional<drtest::Stream> stream_;
    std::optional<dvdtest::Collector> collector_;
    DRPrefetch_HDDVD_STD* prefetch_ = nullptr;
    std::vector<u8> evob_;
    std::vector<Cell> cells_;
};

}  // namespace hdstd
