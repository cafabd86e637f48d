// The command lists and the random and shuffle play of program chains built
// in memory: gotos, breaks, the bound on a goto loop, a full navigation queue
// while a list runs, the suspension for a temporary parental level, and the
// count of programs that random and shuffle play.
#include <array>
#include <set>

#include "os/os.h"
#include "pgc_play_rig.h"
#include "unit/core/dvd/pgc/pgci_bytes.h"

namespace dvdpgcplay_test {
namespace {

using dvdpgc_test::CellSpec;
using dvdpgc_test::PgciBytes;
using Command = std::array<u8, 8>;

constexpr u32 kWindow = 10 * 2048;
constexpr std::size_t kFirstCommand = 0xEC + 8;  // after the general part and the table's header

Command Set(u8 g, u16 v) { return {0x71, 0, 0, g, static_cast<u8>(v >> 8), static_cast<u8>(v), 0, 0}; }
Command Add(u8 g, u16 v) { return {0x73, 0, 0, g, static_cast<u8>(v >> 8), static_cast<u8>(v), 0, 0}; }
Command Goto(u8 line) { return {0x00, 0x01, 0, 0, 0, 0, 0, line}; }
Command Break() { return {0x00, 0x02, 0, 0, 0, 0, 0, 0}; }
Command SetTmpPml(u8 level, u8 line) { return {0x00, 0x03, 0, 0, 0, 0, level, line}; }

struct Pgc {
    std::vector<Command> pre = {};
    std::vector<Command> post = {};
    std::vector<u8> program_map = {};
    u8 cells = 0;
    u8 mode = 0;
};

void Load(const Pgc& pgc) {
    std::vector<CellSpec> cells(pgc.cells);
    for (u32 c = 0; c < pgc.cells; ++c) cells[c].first = cells[c].last = 100 + c;
    PgciBytes p(pgc.program_map, cells, static_cast<u16>(pgc.pre.size()), static_cast<u16>(pgc.post.size()));
    auto& b = p.bytes();
    std::size_t at = kFirstCommand;
    for (const auto* list : {&pgc.pre, &pgc.post})
        for (const Command& c : *list) {
            std::copy(c.begin(), c.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
            at += 8;
        }
    b[0xA2] = pgc.mode;
    p.place(0x100, kWindow);
    ASSERT_EQ(parse_pgci_at(0x100), 0);
}

class PgcListTest : public PgcPlayTest {
protected:
    void SetUp() override {
        PgcPlayTest::SetUp();
        Reset();
    }
    // A menu PGC of a disc without titles, entered at its first cell: its
    // chain ends in a stop.
    void Reset() {
        ResetPlayer();
        tt_srpti = {};
        pgc_domain = DOMAIN_VMG_MENU;
        next_cell = 1;
    }
    void RunPre() {
        pgc_mode = PGC_MODE_PRE_COMMANDS;
        pgc_play();
    }
};

// Each list ends (or branches) as its commands say; a list that ends goes on
// to the programs, here one cell.
TEST_F(PgcListTest, GotosAndBreaksMoveWithinTheList) {
    struct Case {
        const char* what;
        bool post;
        std::vector<Command> list;
        u16 g0, g1;
        const char* line;
    };
    const Case cases[] = {
        {"goto line 3", false, {Goto(3), Set(0, 1), Set(1, 1)}, 0, 1, nullptr},
        {"goto line 0", false, {Set(0, 1), Goto(0), Set(1, 1)}, 1, 0, "goto line 0 ends the pre-commands"},
        {"goto past the last line", false, {Goto(9), Set(0, 1)}, 0, 0, nullptr},
        {"break", false, {Set(0, 1), Break(), Set(1, 1)}, 1, 0, nullptr},
        {"goto line 0 after the cells",
         true,
         {Set(0, 1), Goto(0), Set(1, 1)},
         1,
         0,
         "goto line 0 ends the post-commands"},
        {"goto back over a line", true, {Goto(3), Set(0, 1), Set(1, 1)}, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        ForgetRequests();
        Pgc pgc{.program_map = {1}, .cells = 1};
        (c.post ? pgc.post : pgc.pre) = c.list;
        Load(pgc);
        if (c.post) {
            pgc_mode = PGC_MODE_POST_COMMANDS;
            pgc_play();
            // The chain ends there: nothing follows on this disc-less PGC.
            EXPECT_EQ(nav_state.load(), NAV_STATE_STOPPED);
        } else {
            RunPre();
            // The list ended and the programs started: their cell went to
            // the cell request, the post-commands come next.
            EXPECT_EQ(pgc_mode, PGC_MODE_POST_COMMANDS);
        }
        EXPECT_EQ(get_gprm(0), c.g0);
        EXPECT_EQ(get_gprm(1), c.g1);
        if (c.line) {
            EXPECT_TRUE(log_.contains(c.line)) << log_.text();
        }
    }
}

// A goto loop on the disc: the list runs its bound of commands and stops
// playback, with the navigation queue, full all the while, left as it was.
TEST_F(PgcListTest, AnEndlessGotoLoopStopsAfterItsBoundAndTheFullQueueKeepsEveryMessage) {
    queue_nav = OS_MsgQCreate(kNavQueueDepth, sizeof(tagNAV_MSG), 0);
    ASSERT_NE(queue_nav.load(), 0u);
    for (u32 i = 0; i < kNavQueueDepth; ++i) {
        const tagNAV_MSG m{NAV_MSG_NAV_PACK, i, 0, 0};
        ASSERT_EQ(OS_MsgQSend(queue_nav, &m, sizeof m, OS_NO_WAIT, 0), 0);
    }
    Load({.pre = {Add(0, 1), Goto(1)}, .program_map = {1}, .cells = 1});
    RunPre();
    EXPECT_EQ(get_gprm(0), 32768) << "65,536 commands: half of them the add";
    EXPECT_TRUE(log_.contains("the pre-commands ran 65536 commands without leaving: stop")) << log_.text();
    EXPECT_EQ(nav_state.load(), NAV_STATE_STOPPED);
    EXPECT_FALSE(CellRequested());
    EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_STOPPED, 1}}));

    ASSERT_EQ(OS_MsgQNumMsgs(queue_nav), static_cast<int>(kNavQueueDepth));
    for (u32 i = 0; i < kNavQueueDepth; ++i) {
        tagNAV_MSG m{};
        ASSERT_EQ(OS_MsgQReceive(queue_nav, &m, sizeof m, OS_NO_WAIT), 0);
        EXPECT_EQ(m.p1, i);
    }
    OS_MsgQDelete(queue_nav);
    queue_nav = 0;
}

// A temporary parental level asked by a command suspends the list until the
// host answers; a refusal goes on after the command.
TEST_F(PgcListTest, ATemporaryParentalLevelSuspendsTheListUntilTheAnswer) {
    Load({.pre = {Set(0, 1), SetTmpPml(3, 3), Set(1, 1)}, .program_map = {1}, .cells = 1});
    RunPre();
    EXPECT_EQ(nav_suspend_flag, 1);
    EXPECT_EQ(pgc_mode, PGC_MODE_PRE_COMMANDS);
    EXPECT_EQ(suspending_cmd_index, 2);
    EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_TEMP_PARENTAL_LEVEL, 3}}));
    EXPECT_EQ(get_gprm(1), 0);

    resume_cmd_index = suspending_cmd_index;
    pgc_play();
    EXPECT_EQ(nav_suspend_flag, 0);
    EXPECT_EQ(get_gprm(1), 1);
    EXPECT_EQ(pgc_mode, PGC_MODE_POST_COMMANDS) << "then the programs started";
}

TEST_F(PgcListTest, TheStopEndsZoomAndRepeatBeforeItReportsTheStop) {
    Load({.pre = {{0x30, 0x01, 0, 0, 0, 0, 0, 0}}});  // exit
    zoom_on = 1;
    repeat_mode = 2;
    RunPre();
    EXPECT_EQ(zoom_on, 0);
    EXPECT_EQ(repeat_mode.load(), 0);
    EXPECT_EQ(pgc_domain.load(), DOMAIN_FIRST_PLAY);
    EXPECT_EQ(events(),
              (std::vector<Event>{{USR_EVENT_ZOOM_OFF, 0}, {USR_EVENT_REPEAT, 0}, {USR_EVENT_STOPPED, 1}}));
    EXPECT_EQ(navcalls::Named("DRStop").size(), 1u);
}

// The cell a sequential PGC starts at comes from the disc (a program map, a
// link, a jump): one outside the PGC never goes to the reader, the PGC ends
// through its post-commands (g5 = 1) instead of waiting for a cell that never
// plays.
TEST_F(PgcListTest, ASequentialPgcRequestsOnlyCellsOfItsOwn) {
    struct Case {
        const char* what;
        u16 cell;
        bool plays;
    };
    const Case cases[] = {
        {"the last of three cells", 3, true},
        {"cell 0, a map entry 0", 0, false},
        {"cell 4, beyond the three", 4, false},
        {"cell 255", 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Load({.post = {Set(5, 1)}, .program_map = {1}, .cells = 3});
        ForgetRequests();
        next_cell = c.cell;
        pgc_mode = PGC_MODE_PROGRAMS;
        pgc_play();
        EXPECT_EQ(log_.contains("send_cell_address: cell"), false) << log_.text();
        EXPECT_EQ(get_gprm(5), c.plays ? 0 : 1);
        if (c.plays) {
            EXPECT_EQ(pgc_mode, PGC_MODE_POST_COMMANDS);
        } else {
            EXPECT_TRUE(log_.contains("is not in the PGC of 3 cells: the PGC ends")) << log_.text();
            EXPECT_EQ(nav_state.load(), NAV_STATE_STOPPED);
        }
    }
}

// Random and shuffle play as the cell sequencing drives them: state 5 again
// at the end of each program until the count is played, then the
// post-commands (g5 = 1) and, with nothing after them, the stop.
TEST_F(PgcListTest, RandomAndShufflePlayTheirCountOfProgramsThenThePostCommands) {
    struct Case {
        const char* what;
        u8 mode;
        std::vector<u8> program_map;
        u8 cells;
        u32 plays;
        bool each_once;
    };
    const Case cases[] = {
        {"random 0x03 of five", 0x03, {1, 2, 3, 4, 5}, 5, 4, false},
        {"random 0x00 + 1", 0x01, {1, 3}, 4, 2, false},
        {"shuffle 0x84 of five", 0x84, {1, 2, 3, 4, 5}, 5, 5, true},
        {"shuffle 0x82 of three", 0x82, {1, 2, 3}, 3, 3, true},
        {"random with map entries 0 and beyond the cells", 0x07, {2, 9, 0}, 3, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Load({.post = {Set(5, 1)}, .program_map = c.program_map, .cells = c.cells, .mode = c.mode});
        pgc_mode = PGC_MODE_PROGRAMS;
        pgc_play();
        std::vector<u8> played;
        while (nav_state.load() != NAV_STATE_STOPPED && played.size() < 50) {
            ASSERT_GE(next_pgn, 1);
            ASSERT_LE(next_pgn, c.program_map.size());
            const u8 entry = c.program_map[next_pgn - 1];
            EXPECT_EQ(next_cell.load(), entry >= 1 && entry <= c.cells ? entry : 1);
            played.push_back(next_pgn);
            pgc_mode = PGC_MODE_NEXT_RANDOM;
            pgc_play();
        }
        EXPECT_EQ(played.size(), c.plays);
        EXPECT_EQ(get_gprm(5), 1);
        if (c.each_once) {
            EXPECT_EQ(std::set<u8>(played.begin(), played.end()).size(), c.plays);
            EXPECT_EQ(num_of_sh_stored, 0) << "the list is cleared once every program played";
        }
    }
}

}  // namespace
}  // namespace dvdpgcplay_test
