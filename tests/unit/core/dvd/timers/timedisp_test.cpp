// The time display on a program chain built in memory: three programs over
// six cells, the second program holding a three-angle block (cells 3 to 5).
#include <gtest/gtest.h>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "os/os.h"

namespace {

// hh:mm:ss at 30 frames per second, frame 0.
constexpr u32 Bcd(u32 h, u32 m, u32 s) {
    auto b = [](u32 v) { return (v / 10) << 4 | v % 10; };
    return b(h) << 24 | b(m) << 16 | b(s) << 8 | 0xC0;
}

u32 Seconds() { return time_info->hours * 3600u + time_info->minutes * 60u + time_info->seconds; }

TEST(TimeConversion, BcdTimesInUnitsOf150thSecond) {
    struct Row {
        u32 bcd;
        u32 units;
    };
    const Row rows[] = {
        {0x01020345, 558480},  // 25 frames per second, frame 5
        {0x010203C5, 558475},  // 30 frames per second, frame 5
        {0x000000E9, 29 * 5},  // frame 29 at 30 frames per second
        {0x00000064, 24 * 6},  // frame 24 at 25 frames per second
        {0x00000000, 0},      {0x00595900, 3599 * 150}, {0x23000000, 23 * 540000},
    };
    for (const Row& row : rows) EXPECT_EQ(time_to_bin(row.bcd), row.units) << std::hex << row.bcd;
}

TEST(TimeConversion, UnitsBackToHoursMinutesSeconds) {
    struct Row {
        u32 units;
        u8 hours, minutes, seconds;
    };
    const Row rows[] = {
        {558480, 1, 2, 3},
        {0, 0, 0, 0},
        {149, 0, 0, 0},
        {150, 0, 0, 1},
        {9000 * 59 + 150 * 59 + 149, 0, 59, 59},
        {540000 * 61, 1, 0, 0},  // hours count modulo 60
    };
    for (const Row& row : rows) {
        TIME_STRUCT t{};
        bin_to_time(&t, row.units);
        EXPECT_EQ(t.hours, row.hours) << row.units;
        EXPECT_EQ(t.minutes, row.minutes) << row.units;
        EXPECT_EQ(t.seconds, row.seconds) << row.units;
    }
}

class TimeDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        pgc_gi = {};
        pgc_gi.number_of_programs = 3;
        pgc_gi.number_of_cells = 6;
        pgc_gi.playback_time = Bcd(0, 1, 40);
        const C_PBI cells[] = {
            {{0x00, 0}, 0, 0, Bcd(0, 0, 10), 0, 0, 0, 0},  // program 1
            {{0x00, 0}, 0, 0, Bcd(0, 0, 20), 0, 0, 0, 0},  // program 2
            {{0x50, 0}, 0, 0, Bcd(0, 0, 30), 0, 0, 0, 0},  // angle 1
            {{0x90, 0}, 0, 0, Bcd(0, 0, 30), 0, 0, 0, 0},  // angle 2
            {{0xD0, 0}, 0, 0, Bcd(0, 0, 30), 0, 0, 0, 0},  // angle 3
            {{0x00, 0}, 0, 0, Bcd(0, 0, 40), 0, 0, 0, 0},  // program 3
        };
        for (u32 i = 0; i < 6; ++i) c_pbi[i] = cells[i];
        pgc_pgmap[0] = 1;
        pgc_pgmap[1] = 2;
        pgc_pgmap[2] = 6;
        angle_cell_start = 3;
        nv_pck_ready = 1;
        nav_pack_abort = nav_pack_suspend = wait_first_nvpck = during_search = adjust_nv_tmr = 0;
        set_sprm(4, 0x0102);
        set_sprm(7, 2);
        *time_info = {};
    }

    u32 Shown(i32 mode, u16 cell, u32 elapsed) {
        next_cell = cell;
        time_info->mode = mode;
        update_timedisp(elapsed);
        return Seconds();
    }
};

TEST_F(TimeDisplay, SixModesInsideAnAngleBlock) {
    // Cell 4 is angle 2: the block counts as its first cell, 7 s in. Before
    // it: cell 1 (10 s) and, in the chapter, cell 2 (20 s); the chapter is
    // cell 2 and the block, 50 s; the title 100 s.
    struct Row {
        i32 mode;
        u32 seconds;
    };
    const Row rows[] = {{2, 27}, {3, 23}, {4, 100}, {5, 37}, {6, 63}, {7, 50}, {0, 27}};
    for (const Row& row : rows) EXPECT_EQ(Shown(row.mode, 4, Bcd(0, 0, 7)), row.seconds) << row.mode;
    EXPECT_EQ(time_info->title, 2) << "low byte of SPRM 4";
    EXPECT_EQ(time_info->chapter, 2);
    EXPECT_EQ(prev_cur_cell, 3);
}

TEST_F(TimeDisplay, SixModesInTheLastProgram) {
    // Cell 6, 12 s in, after 60 s of the title; the chapter is cell 6, 40 s.
    struct Row {
        i32 mode;
        u32 seconds;
    };
    const Row rows[] = {{2, 12}, {3, 28}, {4, 100}, {5, 72}, {6, 28}, {7, 40}};
    for (const Row& row : rows) EXPECT_EQ(Shown(row.mode, 6, Bcd(0, 0, 12)), row.seconds) << row.mode;
}

TEST_F(TimeDisplay, RemainingTimesStopAtZero) {
    // 50 s into a 40 s cell.
    EXPECT_EQ(Shown(3, 6, Bcd(0, 0, 50)), 0u);
    EXPECT_EQ(Shown(6, 6, Bcd(0, 0, 50)), 0u);
    EXPECT_EQ(Shown(5, 6, Bcd(0, 0, 50)), 110u);
}

TEST_F(TimeDisplay, WhileAPackDoesNotCountTheLastCellStaysButASearchShowsItsChosenCell) {
    // After cell 6 was counted 12 s in, next_cell says cell 2 while the packs
    // do not count: a held reader keeps cell 6; a search (for a chapter, a
    // time or another PGC) shows the start of the cell it chose, 10 s in.
    struct Row {
        const char* why;
        std::atomic<u8>* flag;
        u32 shown;
    };
    const Row rows[] = {
        {"adjusting the navigation timer", &adjust_nv_tmr, 61},
        {"reader held", &nav_pack_suspend, 61},
        {"searching", &during_search, 10},
        {"waiting for a new PGC's first pack", &wait_first_nvpck, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        SetUp();
        ASSERT_EQ(Shown(5, 6, Bcd(0, 0, 12)), 72u);
        *row.flag = 1;
        set_sprm(4, 3);
        EXPECT_EQ(Shown(5, 2, Bcd(0, 0, 1)), row.shown);
        EXPECT_EQ(time_info->title, 2) << "the title number is the last counted pack's";
        EXPECT_EQ(prev_cur_cell, 5);
        *row.flag = 0;
    }
    // A search before any cell was chosen shows the PGC's start.
    SetUp();
    during_search = 1;
    EXPECT_EQ(Shown(5, 0, Bcd(0, 0, 5)), 0u);
    during_search = 0;
}

TEST_F(TimeDisplay, TablesThatLieIndexNothingOutside) {
    pgc_gi.number_of_programs = 0x7F;
    for (u32 i = 3; i < kMaxPrograms; ++i) pgc_pgmap[i] = 200;
    EXPECT_EQ(Shown(4, 6, Bcd(0, 0, 12)), 100u);
    EXPECT_EQ(Shown(7, 6, Bcd(0, 0, 12)), 40u) << "programs past the last cell add nothing";
    for (u32 i = 3; i < kMaxPrograms; ++i) pgc_pgmap[i] = 0;
}

TEST_F(TimeDisplay, WithoutACurrentProgramNoChapterIsShown) {
    // Each case follows a display of cell 6, whose chapter is 40 s long.
    struct Row {
        const char* what;
        u8 programs;
        u8 firstEntry;
        u16 cell;
    };
    const Row rows[] = {
        {"a PGC without programs", 0, 1, 6},
        {"a cell before the first program", 3, 2, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        ASSERT_EQ(Shown(7, 6, Bcd(0, 0, 12)), 40u);
        pgc_gi.number_of_programs = row.programs;
        pgc_pgmap[0] = row.firstEntry;
        EXPECT_EQ(Shown(7, row.cell, Bcd(0, 0, 12)), 0u) << "chapter total";
        EXPECT_EQ(Shown(3, row.cell, Bcd(0, 0, 12)), 0u) << "chapter remaining";
        EXPECT_EQ(Shown(2, row.cell, Bcd(0, 0, 12)), 12u) << "chapter elapsed";
        EXPECT_EQ(Shown(4, row.cell, Bcd(0, 0, 12)), 100u) << "title total";
    }
}

TEST_F(TimeDisplay, ANavigatorStartClearsTheTimes) {
    (void)Shown(5, 6, Bcd(0, 0, 12));
    init_dvddisptimer();
    EXPECT_EQ(bin_title_time + bin_chap_time + bin_bound_time, 0u);
    EXPECT_EQ(time_info->title_word, 1u);
    EXPECT_EQ(time_info->seq_title_word, 1u);
}

// The host's play-time query holds the display while it sets the mode and
// reads the result back: the navigator's reset waits for it.
TEST_F(TimeDisplay, ResettingTheNavigationStateWaitsForTheHostsTimeQuery) {
    timedisp_sem = OS_SemBCreate(0, 1);
    ASSERT_NE(timedisp_sem, 0u);
    repeat_mode = 0;
    angle_flag = 0;
    (void)Shown(5, 6, Bcd(0, 0, 12));
    ASSERT_EQ(Seconds(), 72u);
    u32 task = 0;
    {
        const TimeDisplayLock query;
        task = OS_TaskSpawnParam("NavTask", 128, 65536, clear_nav_state);
        ASSERT_NE(task, static_cast<u32>(-1));
        OS_TaskDelayMsec(50);
        EXPECT_EQ(Seconds(), 72u) << "the display changed under the query's hold";
        EXPECT_EQ(time_info->mode, 5);
    }
    EXPECT_EQ(OS_TaskJoin(task), 0);
    OS_TaskDelete(task);
    EXPECT_EQ(Seconds(), 0u);
    EXPECT_EQ(time_info->mode, 5) << "the mode is the host's";
    OS_SemDelete(timedisp_sem);
    timedisp_sem = 0;
}

}  // namespace
