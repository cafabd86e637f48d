// A program chain for the cell sequencing tests: either cells written into
// the cell tables in memory (title domain, base sector 1010, cell i spanning
// sectors i*100 .. i*100+99 of the VOB set, its last VOBU at i*100+90) or a
// title of a fixture disc; the reader and engine calls recorded, the status
// events collected.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "core/dvd/trickmode/trickmode.h"
#include "drive/drive_control.h"
#include "fixtures/dvd_ifo.h"
#include "fixtures/dvd_nav_disc.h"
#include "rigs/dvd_nav_state.h"
#include "doubles/nav_engine_calls.h"
#include "usrapi/usrapi.h"

namespace cells_test {

constexpr u32 kBase = 1010;

struct CellSpec {
    u8 category = 0;
    u8 category2 = 0;
    u8 still = 0;
    u8 command = 0;
};

inline u32 First(u32 cell) { return cell * 100; }
inline u32 Last(u32 cell) { return cell * 100 + 99; }
inline u32 LastVobu(u32 cell) { return cell * 100 + 90; }

inline i32 KeepEvent(ZEBU_STATUS_EVENT* e, void* self) {
    static_cast<std::vector<ZEBU_STATUS_EVENT>*>(self)->push_back(*e);
    return 0;
}

class CellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        navcalls::Record();
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(KeepEvent, &events), 0);
    }
    void TearDown() override {
        UsrRemoveCallback(KeepEvent);
        UsrUninitialize();
        navcalls::PassThrough();
        dvdstate::ResetNavigatorWithoutDisc();
    }

    // A title's cells playing from the first at normal speed.
    static void ResetState() {
        dvdstate::ResetNavigatorWithoutDisc();
        pgc_domain = DOMAIN_TITLE;
        nav_state = NAV_STATE_PLAY;
        player_state = PLAYER_STATE_NORMAL;
        next_pgcn = 1;
        angle_cell_start = 0;
        fAngleReady = 1;
    }

    // Cells 1..n as given, programs starting at the given cells.
    static void MemoryPgc(const std::vector<CellSpec>& cells, const std::vector<u8>& programs) {
        pgc_gi.number_of_cells = static_cast<u8>(cells.size());
        pgc_gi.number_of_programs = static_cast<u8>(programs.size());
        for (std::size_t p = 0; p < programs.size(); ++p) pgc_pgmap[p] = programs[p];
        for (u32 i = 1; i <= cells.size(); ++i) {
            const CellSpec& s = cells[i - 1];
            c_pbi[i - 1] = {
                {s.category, s.category2}, s.still, s.command, 0, First(i), First(i), LastVobu(i), Last(i)};
            c_posi[i - 1] = {1, static_cast<u8>(i)};
        }
        next_vts_sa = 1000;
        vtsi_mat.vtstt_vobs = 10;
        vtsi_mat.vtsi_last_sector = 9;
        vtsi_mat.vts_last_sector = 100009;  // 99,990 sectors of title VOBs
    }

    // The first six words of each DRPlay: kind, mode, first, last, position, VOBU still.
    static std::vector<std::vector<u64>> Requests() {
        std::vector<std::vector<u64>> out;
        for (const navcalls::Call& c : navcalls::Named("DRPlay"))
            out.emplace_back(c.args.begin(), c.args.begin() + 6);
        return out;
    }
    static std::vector<u64> Request(u32 mode, u32 cell, u32 position, u32 still = 0) {
        return {2, mode, kBase + First(cell), kBase + Last(cell), kBase + position, still};
    }
    std::vector<u32> EventTypes() const {
        std::vector<u32> out;
        for (const auto& e : events) out.push_back(static_cast<u32>(e.type));
        return out;
    }

    std::vector<ZEBU_STATUS_EVENT> events;
};

// dvd.iso's title 1 (three cells, a cell command in cell 2) as the navigator
// loads it, on a single-layer disc or with layer 0 ending where a test says.
class TitleOneTest : public CellsTest {
protected:
    void Load(u32 layer0Sectors = 0) {
        navcalls::PassThrough();
        DRIVE_DISC_OPTIONS options{};
        if (layer0Sectors) {
            options.layers = 2;
            options.layer0Sectors = layer0Sectors;
        }
        ASSERT_TRUE(disc_.insert(dvdnav_test::Fixture("dvd.iso"), true, options));
        readdir_GetLayerInfo(tLoader);
        pgc_domain = DOMAIN_TITLE;
        next_vtsn = 1;
        next_vts_sa = vts_file[0].ifoLba;
        ASSERT_EQ(get_vtsi_ifo(next_vts_sa), 0);
        u16 pgcn = 1;
        ASSERT_EQ(parse_pgci(&pgcn), 0);
        ASSERT_EQ(pgc_gi.number_of_cells, 3);
        navcalls::Record();
    }
    const std::vector<dvdifo::Cell>& cells() const { return sets_[0].titlePgcs[0].cells; }

    dvdnav_test::DvdNavDisc disc_;
    std::vector<dvdifo::TitleSet> sets_ = dvdifo::ReadTitleSets(dvdnav_test::Fixture("dvd.iso"));
};

}  // namespace cells_test
