// The per-VOBU step keeping the current cell on the cell being decoded, over
// title 1's real NAV packs: the cell ids of the DSI, the take-over of the
// cell requested ahead with the chapter and title it brings, a chapter
// repeat, a pack whose ids disagree with the cell table, and a cell that
// the PGC plays twice in a row.
#include "navpack_rig.h"

namespace navpack_test {
namespace {

// The cell of title 1 whose range holds the pack, from libdvdread's tables.
u32 OracleCell(const dvdifo::NavPack& pack) {
    for (u32 k = 1; k <= pgc_gi.number_of_cells; ++k)
        if (pack.fields.dsiLbn >= c_pbi[k - 1].first_vobu_start &&
            pack.fields.dsiLbn <= c_pbi[k - 1].last_vobu_end)
            return k;
    return 0;
}

class NavPackCells : public NavPackTest {
protected:
    void SetUp() override {
        NavPackTest::SetUp();
        PlayTitle1();
        packs_ = TitlePacks();
        ASSERT_FALSE(packs_.empty());
    }
    // The index of the first pack of `cell`.
    size_t FirstPackOf(u32 cell) const {
        for (size_t i = 0; i < packs_.size(); ++i)
            if (packs_[i].fields.cellId == c_posi[cell - 1].cell_id &&
                packs_[i].fields.vobId == c_posi[cell - 1].vob_id)
                return i;
        ADD_FAILURE() << "no pack of cell " << cell;
        return 0;
    }
    std::vector<dvdifo::NavPack> packs_;
};

TEST_F(NavPackCells, NextCellAndProgramFollowTheCellIdsOfEveryPack) {
    std::vector<u32> seen;
    for (const auto& pack : packs_) {
        ASSERT_EQ(Feed(pack.sector), 0);
        EXPECT_EQ(next_cell, OracleCell(pack)) << "pack at " << pack.fields.dsiLbn;
        EXPECT_EQ(next_pgn, next_cell) << "each cell of title 1 is a chapter of its own";
        if (seen.empty() || seen.back() != next_cell) seen.push_back(next_cell);
    }
    EXPECT_EQ(seen, (std::vector<u32>{1, 2, 3}));
    EXPECT_EQ(num_of_times, packs_.size());
}

TEST_F(NavPackCells, TheRequestedCellsChapterAndTitleBecomeCurrentAtItsFirstPack) {
    next_cell_v1 = 2;
    next_pgn_v1 = 2;
    ptt_v1 = 2;
    vts_tt_v1 = 1;
    tt_v1 = 1;
    sprm[4] = sprm[5] = sprm[7] = 9;
    const size_t first = FirstPackOf(2);
    for (size_t i = 0; i < first; ++i) {
        ASSERT_EQ(Feed(packs_[i].sector), 0);
        EXPECT_EQ(next_cell, 1);
        EXPECT_EQ(sprm[7], 9) << "not when the reader was asked for the cell";
    }
    ASSERT_EQ(Feed(packs_[first].sector), 0);
    EXPECT_EQ(next_cell, 2);
    EXPECT_EQ(next_pgn, 2);
    EXPECT_EQ(sprm[7], 2);
    EXPECT_EQ(sprm[5], 1);
    EXPECT_EQ(sprm[4], 1);
    EXPECT_EQ(tt_v1, kNone);
    // The cell after it is decided at the same pack (cell 2's command makes
    // its end a stop of the reader rather than a request ahead).
    EXPECT_EQ(reset_scr_flag, 0);
    EXPECT_EQ(next_cell_v1, 3);
    EXPECT_EQ(last_vobu_flag, 1);
    EXPECT_EQ(ptt_v1, 3u);
}

TEST_F(NavPackCells, AChapterRepeatRestartsTheChapterInsteadOfTakingTheCellOver) {
    repeat_mode = 3;
    next_cell_v1 = 2;
    next_pgn_v1 = 2;
    ptt_v1 = 2;
    vts_tt_v1 = 1;
    sprm[7] = 1;
    const size_t first = FirstPackOf(2);
    for (size_t i = 0; i <= first; ++i) ASSERT_EQ(Feed(packs_[i].sector), 0);
    EXPECT_EQ(ptt_v1, kNone);
    EXPECT_EQ(vts_tt_v1, kNone);
    EXPECT_EQ(sprm[7], 1);
    EXPECT_NE(next_cell, 2) << "the step ended at the restart";
    repeat_mode = 0;
}

TEST_F(NavPackCells, APackWhoseIdsDisagreeWithItsCellsRangeIsFollowedByItsRange) {
    // Cell 2's position entry names an id no pack carries: its packs lie in
    // its range with the ids of another cell.
    c_posi[1].cell_id = 77;
    next_cell_v1 = 2;
    next_pgn_v1 = 2;
    const size_t first = FirstPackOf(1) + 1;
    for (size_t i = 0; i < packs_.size() && next_cell != 2; ++i) ASSERT_EQ(Feed(packs_[i].sector), 0);
    EXPECT_GT(num_of_times, first);
    EXPECT_EQ(next_cell, 2);
    EXPECT_TRUE(log_.contains("proc_nvpck(): Misaligned Navpack on Cell Boundary !!!"));
    EXPECT_TRUE(log_.contains("proc_nvpck(): Recovered from Misaligned Navpack, OK now"));
}

TEST_F(NavPackCells, TheLastPackOfACellPlayedTwiceEntersTheRepeat) {
    struct Case {
        const char* what;
        bool sameTime;
        u16 cellAfterLastPack;
    };
    for (const Case& c :
         {Case{"cell 2 repeats cell 1", true, 2}, Case{"cell 2 only shares its ids", false, 1}}) {
        SCOPED_TRACE(c.what);
        PlayTitle1();
        c_posi[1] = c_posi[0];
        c_pbi[1] = c_pbi[0];
        if (!c.sameTime) c_pbi[1].playback_time ^= 1;
        next_cell_v1 = 2;
        next_pgn_v1 = 2;
        reset_scr_flag = 0;
        const size_t second = FirstPackOf(3);
        u32 packs = 0;
        for (size_t i = 0; i < second; ++i) {
            if (OracleCell(packs_[i]) != 1) break;
            ASSERT_EQ(Feed(packs_[i].sector), 0);
            ++packs;
            const bool last = (packs_[i].fields.vobuSearch[20] & 0xBFFFFFFF) == 0x3FFFFFFF;
            EXPECT_EQ(next_cell, last ? c.cellAfterLastPack : 1) << "pack " << packs;
        }
        EXPECT_GT(packs, 1u);
    }
}

}  // namespace
}  // namespace navpack_test
