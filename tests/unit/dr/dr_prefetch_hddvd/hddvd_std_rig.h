// The standard-content prefetcher's rig: the DVD fixture's title VOBs with
// their NAV packs rewritten into HD DVD NAV packs, as the one file of a disc
// tree in the virtual drive; the prefetcher made directly, configured on the
// drive and a stream of the test's own, and handed commands with Play as the
// factory would hand them (hddvd_prefetch_rig.h).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dr/dr_prefetch_hddvd/dr_prefetch_hddvd_std.h"
#include "fixtures/dvd_ifo.h"
#include "fixtures/hddvd_evob.h"
#include "hddvd_prefetch_rig.h"

namespace hdstd {

constexpr u32 kFirst = DRIVE_TREE_FIRST_SECTOR;

// A title cell of the rewritten VOB, in the tree's sectors.
struct Cell {
    u32 first;
    u32 last;
    std::vector<u32> vobuStarts;  // the title set's VOBU map inside the cell
};

class HddvdStdTest : public hdrig::PrefetchRig<DRPrefetch_HDDVD_STD> {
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
        ASSERT_NO_FATAL_FAILURE(Make(drive_));
        DriveClearReadLog();
    }
    void TearDown() override {
        Unmake();
        drtest::StopLoader(drive_);
        leaks_.expectNothingLeft();
    }
    static u32 Tree(const dvdifo::TitleSet& set, u32 sector) { return kFirst + sector - set.vobSector; }

    // Plays one standard-content command to its end: the messages it sent.
    std::vector<dvdtest::Message> PlayToEnd(u32 first, u32 last, u32 trick = 0) {
        DriveClearReadLog();
        tagPlayCmd c{};
        c.context = drtest::AsContext(0x5A);
        c.hddvd.standard = {first, last, trick, 0, 2, 0, 1};
        return PrefetchRig::PlayToEnd(c);
    }
    // The rewritten disc's sectors from .. to.
    std::vector<u8> Sectors(u32 from, u32 to) const {
        return {evob_.begin() + static_cast<long>(from - kFirst) * hdevob::kSector,
                evob_.begin() + static_cast<long>(to - kFirst + 1) * hdevob::kSector};
    }
    const u8* Sector(u32 at) const {
        return evob_.data() + static_cast<std::size_t>(at - kFirst) * hdevob::kSector;
    }
    // The NAV packs in the data sent, by the tree sector their address names.
    std::vector<u32> NavPacksSent(const std::vector<dvdtest::Message>& messages) const {
        const std::vector<u8> data = dvdtest::JoinedData(messages);
        std::vector<u32> out;
        for (std::size_t at = 0; at + hdevob::kSector <= data.size(); at += hdevob::kSector)
            if (hdevob::IsHdNavPack(data.data() + at))
                out.push_back(kFirst + hdevob::HdAddress(data.data() + at));
        return out;
    }

    TempRoot root_{"hddvd_std", "root"};
    LOADER_HANDLE drive_ = nullptr;
    std::vector<u8> evob_;
    std::vector<Cell> cells_;
};

}  // namespace hdstd
