/*
 * Feeds hand-built PGC bytes to parse_pgci_at() and compares the global records it fills. A
 * PgciBytes object lays out the tables, a test may alter single bytes, and place() then puts the
 * result at an offset of a window of limited size from which the parser reads. A load either
 * replaces the records or fails and leaves the earlier PGC in force, while single numbers out of
 * range are dropped without failing it. The last test calls update_playback_mode() directly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_pgci_window.h"
#include "recorders/log_capture.h"
#include "pgci_bytes.h"
#include "util/env.h"

namespace {

using dvdpgc_test::CellSpec;
using dvdpgc_test::PgciBytes;

// The default window of 20480 bytes, far larger than the PGCs built here, so an offset has to be
// damaged on purpose to leave it.
constexpr u32 kWindow = 10 * 2048;

class PgciParseTest : public ::testing::Test {
protected:
    // The environment variable and the window belong to the whole process and would otherwise
    // carry over into later tests.
    void TearDown() override {
        (void)EnvUnset("MISAUTHORED");
        set_pgci_window_bytes(0);
    }
    // A loaded PGC of three cells and two programs, for the tests that check
    // what a failed load leaves in force.
    void LoadThreeCells() {
        // Program 2 starts at cell 3. The three cells, two programs, start sector 30 and single
        // pre-command all differ from those of the damaged PGC loaded over them later, so a
        // partial overwrite would show.
        PgciBytes p({1, 3}, {CellSpec{.first = 10}, CellSpec{.first = 20}, CellSpec{.first = 30}}, 1, 1, 1);
        p.place(0x100, kWindow);
        ASSERT_EQ(parse_pgci_at(0x100), 0);
    }
};

TEST_F(PgciParseTest, EveryPartLandsInItsRecord) {
    // Nearly every field gets a value of its own, so two fields read from each other's place would
    // not go unnoticed.
    PgciBytes p({1, 2},
                {CellSpec{.category0 = 0x52,
                          .category1 = 0x40,
                          .still = 7,
                          .command = 2,
                          .first = 100,
                          .last = 180,
                          .vob = 3,
                          .id = 1},
                 CellSpec{.first = 181, .last = 300, .vob = 3, .id = 2}},
                2, 1, 2);
    auto& b = p.bytes();
    for (u32 i = 0; i < 4; ++i) b[4 + i] = static_cast<u8>(0x01 + i);  // 01:02:03.04
    b[0x0C] = 0x80;                                                    // audio 0 available
    b[0x1C] = 0x81;                                                    // sub-picture 0
    p.put16(0x9C, 2);
    p.put16(0x9E, 3);
    p.put16(0xA0, 0xFFFF);
    // Bit 7 selects mode 2 and the remaining bits are the count, so 0x84 must come out as
    // playback_mode 2 and pg_repeat_count 4.
    b[0xA2] = 0x84;
    b[0xA3] = 255;
    // Each entry is a filler byte 0xEE followed by three bytes that encode its index and position.
    // Entry 5 holds 0x51, 0x52, 0x53, so a reader that kept the filler would be off by one and
    // find 0xEE in y.
    for (u32 i = 0; i < 16; ++i)
        for (u32 k = 0; k < 4; ++k) b[0xA4 + 4 * i + k] = static_cast<u8>(k == 0 ? 0xEE : 16 * i + k);
    p.place(0x30, kWindow);
    ASSERT_EQ(parse_pgci_at(0x30), 0);

    EXPECT_EQ(pgc_gi.number_of_programs, 2);
    EXPECT_EQ(pgc_gi.number_of_cells, 2);
    EXPECT_EQ(pgc_gi.playback_time, 0x01020304u);
    EXPECT_EQ(pgc_gi.audio_control[0][0], 0x80);
    EXPECT_EQ(pgc_gi.subp_control[0][0], 0x81);
    EXPECT_EQ(pgc_gi.next_pgcn, 2);
    EXPECT_EQ(pgc_gi.prev_pgcn, 3);
    EXPECT_EQ(pgc_gi.goup_pgcn, 0xFFFF);
    EXPECT_EQ(pgc_gi.still_time, 255);
    EXPECT_EQ(pgc_gi.colour[5].y, 0x51);
    EXPECT_EQ(pgc_gi.colour[5].cr, 0x52);
    EXPECT_EQ(pgc_gi.colour[15].cb, 0xF3) << "the reserved byte of each entry is dropped";
    EXPECT_EQ(playback_mode, 2);
    EXPECT_EQ(pg_repeat_count, 4);

    EXPECT_EQ(pgc_cmdti.pre_count, 2);
    EXPECT_EQ(pgc_cmdti.post_count, 1);
    EXPECT_EQ(pgc_cmdti.cell_count, 2);
    // Commands are numbered through all three lists in file order: 1 and 2 are pre-commands, 3 is
    // the post-command, 4 and 5 are cell commands. The numbers checked here therefore show that
    // each list starts where the one before ends.
    EXPECT_EQ(pre_cmd_buff[1][0], 2);
    EXPECT_EQ(post_cmd_buff[0][7], 3);
    EXPECT_EQ(c_cmd_buff[1][0], 5);

    EXPECT_EQ(pgc_pgmap[0], 1);
    EXPECT_EQ(pgc_pgmap[1], 2);
    EXPECT_EQ(pgc_pgmap[2], 0);
    EXPECT_EQ(c_pbi[0].category[0], 0x52);
    EXPECT_EQ(c_pbi[0].category[1], 0x40);
    EXPECT_EQ(c_pbi[0].still_time, 7);
    EXPECT_EQ(c_pbi[0].cell_cmd, 2);
    EXPECT_EQ(c_pbi[0].playback_time, 0x00010203u);
    EXPECT_EQ(c_pbi[0].first_vobu_start, 100u);
    EXPECT_EQ(c_pbi[0].last_vobu_end, 180u);
    EXPECT_EQ(c_pbi[1].first_vobu_start, 181u);
    EXPECT_EQ(c_posi[1].vob_id, 3);
    EXPECT_EQ(c_posi[1].cell_id, 2);
}

TEST_F(PgciParseTest, MalformedPgcFailsAndKeepsTheLoadedOne) {
    struct Row {
        const char* what;
        u32 base;
        u32 window;
        std::function<void(PgciBytes&)> damage;
    };
    // The window size counts from offset 0, so it includes the base. The general part takes 0xEC
    // bytes, and a base 0x80 before the end cuts it off. The command row leaves room for the
    // 8-byte header and half of one 8-byte command; the cell row holds one 24-byte record and 10
    // bytes of the second.
    const Row rows[] = {
        {"general part past the window", kWindow - 0x80, kWindow, [](PgciBytes&) {}},
        {"command table offset past the window", 0x100, kWindow, [](PgciBytes& p) { p.put16(0xE4, 0xFFF0); }},
        {"command lists past the window", 0x100, 0x100 + 0xEC + 8 + 4,
         [](PgciBytes& p) { p.put16(0xE4, 0xEC); }},
        {"program map past the window", 0x100, kWindow, [](PgciBytes& p) { p.put16(0xE6, 0xFFFF); }},
        {"cell table running past the window", 0x100, 0x100 + 0xEC + 8 + 24 + 10,
         [](PgciBytes& p) { p.put16(0xE8, 0xEC + 8); }},
        {"cell positions past the window", 0x100, kWindow, [](PgciBytes& p) { p.put16(0xEA, 0xFFFE); }},
        {"cells without a playback table", 0x100, kWindow, [](PgciBytes& p) { p.put16(0xE8, 0); }},
    };
    for (const Row& row : rows) {
        // Repeated for each row, so that a valid PGC is in force before every failing load.
        LoadThreeCells();
        PgciBytes bad({1}, {CellSpec{.first = 7}, CellSpec{.first = 8}}, 1, 0, 0);
        // The bytes are damaged before place(), which hands them to the parser.
        row.damage(bad);
        bad.place(row.base, row.window);
        LogCapture log;
        EXPECT_EQ(parse_pgci_at(row.base), kPgciMalformed) << row.what;
        EXPECT_TRUE(log.contains("src/core/dvd/dvd_pgci")) << row.what;
        // These four checks read different records, since a parser that stored some tables before
        // finding the fault in a later one would leave a mixture of two PGCs.
        EXPECT_EQ(pgc_gi.number_of_cells, 3) << row.what;
        EXPECT_EQ(pgc_gi.number_of_programs, 2) << row.what;
        EXPECT_EQ(c_pbi[2].first_vobu_start, 30u) << row.what;
        EXPECT_EQ(pgc_cmdti.pre_count, 1) << row.what;
        EXPECT_EQ(last_start_address, kNoStart) << row.what << ": the next load of the PGC parses again";
    }
}

TEST_F(PgciParseTest, NumbersThatWouldIndexPastATableAreNone) {
    // Programs 1-4 name cells 0, 2, 3 and 9 of a PGC of three cells; cell 1
    // names cell command 3 of 2, cell 2 command 2.
    PgciBytes p({0, 2, 3, 9}, {CellSpec{.command = 3}, CellSpec{.command = 2}, CellSpec{}}, 0, 0, 2);
    p.place(0, kWindow);
    LogCapture log;
    // A number that points past its table is no reason to fail the load, unlike a table that runs
    // past the window: the entry becomes 0 and the others stay.
    ASSERT_EQ(parse_pgci_at(0), 0);
    EXPECT_EQ(pgc_pgmap[0], 0);
    EXPECT_EQ(pgc_pgmap[2], 3);
    EXPECT_EQ(pgc_pgmap[3], 0) << "cell 9 of 3";
    EXPECT_EQ(c_pbi[0].cell_cmd, 0) << "command 3 of 2";
    EXPECT_EQ(c_pbi[1].cell_cmd, 2);
    EXPECT_TRUE(log.contains("program map entry 9 past the 3 cells"));
}

TEST_F(PgciParseTest, CountsPastTheLimitsKeepTheLimit) {
    std::vector<u8> map(120);
    for (u32 i = 0; i < map.size(); ++i) map[i] = 1;
    // Marks entry 99, the last one kept of the 120, with a cell number different from its
    // neighbours.
    map[98] = 2;
    // 130 pre-commands exceed the limit, and 128 is the last one stored. The post-commands must
    // still be found behind all 130, so the parser has to step by the count in the data and not by
    // the limited one.
    PgciBytes p(map, {CellSpec{}, CellSpec{}}, 130, 1, 0);
    p.place(0, kWindow);
    ASSERT_EQ(parse_pgci_at(0), 0);
    EXPECT_EQ(pgc_pgmap[98], 2) << "program 99 is kept";
    EXPECT_EQ(pgc_cmdti.pre_count, kMaxCommands);
    EXPECT_EQ(pre_cmd_buff[127][0], 128);
    EXPECT_EQ(pgc_cmdti.post_count, 1);
    EXPECT_EQ(post_cmd_buff[0][0], 131) << "the post-commands start after all 130 pre-commands";

    PgciBytes none({1}, {CellSpec{}});
    none.place(0x200, kWindow);
    ASSERT_EQ(parse_pgci_at(0x200), 0);
    EXPECT_EQ(pgc_cmdti.pre_count + pgc_cmdti.post_count + pgc_cmdti.cell_count, 0)
        << "a PGC without a command table has no commands after one with some";
    EXPECT_EQ(pgc_pgmap[98], 0) << "the map is cleared for every load";
}

TEST_F(PgciParseTest, MisauthoredDiscsLoseTheirRepeatedLastCell) {
    struct Row {
        const char* env;
        u16 last_vob;
        u8 last_id;
        u8 cells;
    };
    // The last cell goes only when the variable is "16" and both its VOB and cell id equal those
    // of cell 2, which are 1 and 2. Each other row changes one of these conditions and keeps all
    // three cells.
    const Row rows[] = {
        {"16", 1, 2, 2}, {"15", 1, 2, 3}, {nullptr, 1, 2, 3}, {"16", 1, 3, 3}, {"16", 2, 2, 3}};
    for (const Row& row : rows) {
        // A row without a value must remove the variable, as the row before has left its own in
        // the environment.
        if (row.env) {
            ASSERT_EQ(EnvSet("MISAUTHORED", row.env), 0);
        } else {
            ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
        }
        PgciBytes p({1, 3}, {CellSpec{.vob = 1, .id = 1}, CellSpec{.vob = 1, .id = 2},
                             CellSpec{.vob = row.last_vob, .id = row.last_id}});
        p.place(0, kWindow);
        ASSERT_EQ(parse_pgci_at(0), 0);
        EXPECT_EQ(pgc_gi.number_of_cells, row.cells)
            << (row.env ? row.env : "unset") << " " << row.last_vob << "/" << u32{row.last_id};
        EXPECT_EQ(pgc_pgmap[1], row.cells == 2 ? 0 : 3) << "a program on the dropped cell names none";
    }
}

TEST_F(PgciParseTest, PlaybackModeFromItsByte) {
    // A byte of 0 gives mode 0 and leaves the count alone, so the 9 set beforehand must survive.
    // Otherwise the low seven bits replace it: 0x85 gives mode 2 and 5, and 0x80 gives mode 2 and
    // a count of 0.
    const std::pair<u8, std::pair<u16, u8>> rows[] = {
        {0x00, {0, 9}}, {0x03, {1, 3}}, {0x85, {2, 5}}, {0x80, {2, 0}}};
    for (auto [byte, expected] : rows) {
        pg_repeat_count = 9;
        pgc_gi.playback_mode = byte;
        update_playback_mode();
        EXPECT_EQ(playback_mode, expected.first) << u32{byte};
        EXPECT_EQ(pg_repeat_count, expected.second) << u32{byte};
    }
}

}  // namespace
