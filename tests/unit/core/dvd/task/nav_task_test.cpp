// The navigation task's filters, its table of message ids and its system
// messages, on the virtual clock.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/dvd/readdir/readdir.h"
#include "core/dvd/startup/nav_startup.h"
#include "core/dvd/uop/nav_uop.h"
#include "core/dvd/vm/dvd_cmd.h"
#include "core/dvd/vm/dvd_regs.h"
#include "message/task_loop.h"
#include "nav_task_rig.h"
#include "reader_status_doubles.h"
#include "runtime/temp_root.h"
#include "sys/sys.h"

namespace {

// Fills the id and the first word; the other two words are 0 in the messages built here.
constexpr tagNAV_MSG Msg(u32 id, uintptr_t p1 = 0) { return {id, p1, 0, 0}; }

// Adds nothing to the rig but the suite's name, and serves as the base of the fixtures further
// down.
class NavTaskTest : public NavTaskRig {};

TEST_F(NavTaskTest, StartSetsTheDiscTypeAndClearsTheErrorStateAndTheLocations) {
    // Set before Run and not in its callback: these are leftovers that the task's own start has to
    // clear, and the callback runs after that start.
    disc_type = 1;
    disc_error_flag = 1;
    disc_error_count = 3;
    power_on_flag = 1;
    prev_menu_key = 9;
    read_in_progress = 1;
    for (tagNAV_DVD_LOCATION* l : {&parental_location, &resume_location, &stop_location}) l->resumable = 1;
    // No messages: the task goes through its start and then straight to the exit.
    Run({});
    // 4 is the disc type with which the filters let the host's keys through; the filter rows below
    // use 1 to have them dropped.
    EXPECT_EQ(disc_type, 4);
    EXPECT_EQ(disc_error_flag, 0);
    EXPECT_EQ(disc_error_count, 0u);
    EXPECT_EQ(power_on_flag, 0);
    EXPECT_EQ(prev_menu_key, 0u);
    EXPECT_EQ(read_in_progress, 0);
    for (tagNAV_DVD_LOCATION* l : {&parental_location, &resume_location, &stop_location})
        EXPECT_EQ(l->resumable, 0);
    EXPECT_EQ(nav_state, NAV_STATE_IDLE) << "the exit leaves the navigator idle";
    EXPECT_TRUE(log_.contains("nav_task() -- NAV_TASK_EXIT"));
}

// One message sent in one state. The state is set after the task's start, which would otherwise
// clear part of it.
struct FilterCase {
    const char* what;
    std::function<void()> state;
    u32 id;
    bool handled;
};

// What shows that the user-operation handler of an id ran: the state it is
// set up in (after the task's start) and the mark it leaves.
struct HandlerProbe {
    std::function<void()> arm;
    std::function<bool()> reached;
};

// Picks a trace that the id's handler leaves behind. An id used in a filter row needs its own case
// here, because the default answers false whether or not a handler ran.
HandlerProbe ProbeOf(u32 id, const std::function<std::vector<SeenEvent>()>& events) {
    // Captures events by value: the parameter refers to a temporary that is gone by the time the
    // probe is asked.
    const auto refusedFirst = [events] {
        const std::vector<SeenEvent> seen = events();
        return !seen.empty() && seen.front().type == USR_EVENT_PROHIBITED;
    };
    switch (id) {
        case NAV_MSG_PLAY:
            return {[] { prev_apstb = 0; }, [] { return prev_apstb == 0xFF; }};
        case NAV_MSG_FAST_FORWARD:
            return {[] {}, [] { return player_state == PLAYER_STATE_FORWARD_TRICK; }};
        case NAV_MSG_STEP_FORWARD:
        case NAV_MSG_STEP_BACKWARD:
            // 9 is a start value that either step direction overwrites, so one probe serves both
            // ids.
            return {[] { stepDir = 9; }, [] { return stepDir != 9; }};
        case NAV_MSG_NEXT_CHAPTER:
            return {[] { cell_still_expire = 5; }, [] { return cell_still_expire == kDeadlineDisarmed; }};
        case NAV_MSG_ENTER:
            // A pause makes the enter handler refuse, and the prohibited event it sends is the
            // proof that it ran.
            return {[] { nav_state = NAV_STATE_PAUSE; }, refusedFirst};
        case NAV_MSG_TITLE_MENU:
            return {[] {
                        // With a NAV pack present and the parental prohibition set to the menu's
                        // domain, the handler answers with the parental refusal, which tells it
                        // apart from a plain prohibited answer.
                        nv_pck_ready = 1;
                        parental_prohibit = DOMAIN_VMG_MENU;
                    },
                    [events] {
                        const std::vector<SeenEvent> seen = events();
                        return !seen.empty() && seen.front().type == USR_EVENT_PARENTAL_REFUSED;
                    }};
        case NAV_MSG_ANGLE:
            // The handler marks the angle number by setting bit 7, which starts out clear.
            return {[] { angle_num_tt = 0; }, [] { return (angle_num_tt & 0x80) != 0; }};
        default:
            return {[] {}, [] { return false; }};
    }
}

TEST_F(NavTaskTest, FiltersDropByDiscStateStartingStateAndHighlightWait) {
    const auto error = [] { disc_error_flag = 1; };
    const auto notNavigated = [] { disc_type = 1; };
    const auto starting = [] { nav_state = NAV_STATE_STARTING; };
    const auto waitHl = [] { wait_for_button_hl = 1; };
    // The highlight wait filters at normal speed only: during a forward trick id 0 gets through
    // again.
    const auto waitHlInTrick = [] {
        wait_for_button_hl = 1;
        player_state = PLAYER_STATE_FORWARD_TRICK;
    };
    // Each filter has its own exceptions. Id 0 passes state 9 but not the highlight wait; id 49
    // passes the highlight wait but neither state 9 nor a disc error. A new exception therefore
    // needs a row for each filter it touches.
    const FilterCase cases[] = {
        {"no filter", [] {}, 0, true},
        {"disc error", error, 0, false},
        {"disc error", error, 49, false},
        {"disc type 1", notNavigated, 32, false},
        {"state 9", starting, 0, true},
        {"state 9", starting, 7, false},
        {"state 9", starting, 49, false},
        {"highlight wait", waitHl, 0, false},
        {"highlight wait", waitHl, 32, false},
        {"highlight wait", waitHl, 9, false},
        {"highlight wait", waitHl, 49, true},
        {"highlight wait", waitHl, 1, true},
        {"highlight wait", waitHl, 8, true},
        {"highlight wait", waitHl, 36, true},
        {"highlight wait, not at normal speed", waitHlInTrick, 0, true},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", id " + std::to_string(c.id));
        ResetNavigator();
        // The rows share one fixture, so events of the row before would otherwise count as this
        // row's.
        clearEvents();
        const HandlerProbe probe = ProbeOf(c.id, [this] { return events(); });
        Run({Msg(c.id)}, [&] {
            // The row's state comes first and the probe's second. A probe that sets nav_state, as
            // the one for enter does, would undo a "state 9" row, so the two must not be paired.
            c.state();
            probe.arm();
        });
        EXPECT_EQ(probe.reached(), c.handled);
        if (!c.handled) {
            EXPECT_TRUE(events().empty()) << "a filtered message is dropped silently";
        }
        // These globals outlive the row; 4 is the value the task's start gives the disc type.
        parental_prohibit = 0;
        disc_error_flag = 0;
        disc_type = 4;
    }
}

struct AtOnceCase {
    const char* what;
    u32 id;
    std::function<void()> armed;    // the state the event acts on
    std::function<bool()> handled;  // what only its handler does
};

// The engine's events pass every filter: each row is run in each state that
// drops the host's keys.
TEST_F(NavTaskTest, DiscErrorDiscTypeAndStartingStillHandleTheEngineEventsAndTheExit) {
    const std::pair<const char*, std::function<void()>> states[] = {
        {"disc error", [] { disc_error_flag = 1; }},
        {"disc type 1", [] { disc_type = 1; }},
        {"state 9", [] { nav_state = NAV_STATE_STARTING; }},
    };
    // Each row arms a flag and checks the effect of the handler on it, because these messages send
    // no event that could be looked for.
    const AtOnceCase cases[] = {
        {"100 ends the awaited last VOBU", NAV_MSG_DECODE_DONE, [] { wait_decode_done = 1; },
         [this] { return wait_decode_done == 0 && called("last_vobu_reached"); }},
        {"99 clears the decode wait", NAV_MSG_LAST_DATA, [] { wait_decode_done = 1; },
         [] { return wait_decode_done == 0; }},
        {"98 releases the NAV packs and applies the video mode", NAV_MSG_DECODER_IDLE_END,
         [] {
             nav_pack_abort = 1;
             modify_video_mode = 1;
             // The current and the pending mode differ, so 0x4C in video_mode shows that the
             // pending one was applied.
             video_mode[0] = 0xFF;
             temp_video_mode[0] = 0x4C;
         },
         [] { return nav_pack_abort == 0 && modify_video_mode == 0 && video_mode[0] == 0x4C; }},
    };
    for (const auto& [state, enter] : states) {
        for (const AtOnceCase& c : cases) {
            SCOPED_TRACE(std::string(state) + ": " + c.what);
            ResetNavigator();
            // The filter state goes in before the row's own. The armed functions leave
            // disc_error_flag, disc_type and nav_state alone, so the filter is still in force when
            // the message is handled.
            Run({Msg(c.id)}, [&] {
                enter();
                c.armed();
            });
            EXPECT_TRUE(c.handled()) << log_.text();
            // The exit that Run posts has to pass the same filters; if it were dropped, the join
            // in Run would have no exit to end on.
            EXPECT_TRUE(log_.contains("nav_task() -- NAV_TASK_EXIT"));
            disc_error_flag = 0;
            disc_type = 4;
        }
    }
}

// The engine's events reach the functions of the playback side; the user's
// operations reach their handlers, which in the invalid-disc state (or the
// state a row sets) answer the prohibited event or log why they did nothing.
TEST_F(NavTaskTest, EachIdReachesItsHandler) {
    // Ids whose handler is one of the counted doubles, so that the call itself can be seen and no
    // event is expected.
    const std::pair<u32, const char*> seamRows[] = {
        {81, "last_vobu_reached"},
    };
    for (const auto& [id, handler] : seamRows) {
        SCOPED_TRACE("id " + std::to_string(id));
        ResetNavigator();
        clearEvents();
        Run({Msg(id)});
        EXPECT_TRUE(called(handler));
        EXPECT_TRUE(events().empty());
    }
    const auto refused = [this] {
        const std::vector<SeenEvent> seen = events();
        return !seen.empty() && seen.front().type == USR_EVENT_PROHIBITED;
    };
    // The parental refusal must carry 8 in its first word, so the whole event is compared and not
    // just its type.
    const auto parentalRefused = [this] {
        const std::vector<SeenEvent> seen = events();
        return !seen.empty() && seen.front() == SeenEvent{USR_EVENT_PARENTAL_REFUSED, 8, 0};
    };
    // The inner function keeps the bare pointer, so the line must be a string literal, which lives
    // as long as the program.
    const auto logged = [this](const char* line) { return [this, line] { return log_.contains(line); }; };
    struct Row {
        u32 id;
        std::function<void()> arm;
        std::function<bool()> reached;
    };
    // In this state the user operations answer with the prohibited event, so one state and one
    // check cover the long list of ids below.
    const auto invalidDisc = [] { nav_state = NAV_STATE_INVALID_DISC; };
    std::vector<Row> rows;
    for (u32 id : {0u,  1u,  2u,  3u,  4u,  5u,  6u,  7u,  8u,  11u, 14u, 21u, 23u,
                   25u, 28u, 31u, 33u, 34u, 35u, 36u, 49u, 50u, 52u, 53u, 79u})
        rows.push_back({id, invalidDisc, refused});
    // Ids 17 and 22 are checked with the menu domain on top of the invalid disc; ResetNavigator
    // would leave them in the title domain.
    const auto menuDomain = [] {
        nav_state = NAV_STATE_INVALID_DISC;
        pgc_domain = DOMAIN_VMG_MENU;
    };
    rows.push_back({17, menuDomain, refused});
    rows.push_back({22, menuDomain, refused});
    rows.push_back({32, [] { nav_state = NAV_STATE_PAUSE; }, refused});
    for (u32 id : {9u, 48u}) {
        // Id 9 is checked against a prohibition on the VMG menu and id 48 against one on the VTS
        // menu. The id is captured by value, because the loop has ended when the row is run.
        rows.push_back({id,
                        [id] {
                            nv_pck_ready = 1;
                            parental_prohibit = id == 9 ? DOMAIN_VMG_MENU : DOMAIN_VTS_MENU;
                        },
                        parentalRefused});
    }
    // Ids 80 and 84 have nothing to act on here: no question was asked and no location was given.
    // Their log lines are the only sign of them.
    rows.push_back({80, [] {}, logged("parental answer without a question dropped")});
    rows.push_back({84, [] {}, logged("Invalid location handle or size")});
    for (const Row& row : rows) {
        SCOPED_TRACE("id " + std::to_string(row.id));
        ResetNavigator();
        clearEvents();
        Run({Msg(row.id)}, row.arm);
        EXPECT_TRUE(row.reached()) << log_.text();
        parental_prohibit = 0;
    }
}

// The timer and still messages reach the program chain player: the timer
// disarms the cell still, and a still that ends the last cell of a PGC
// without commands, next PGC or next title stops playback.
TEST_F(NavTaskTest, TimerAndStillEndsReachThePlayer) {
    // The message alone has to disarm the still: Run sends no second one.
    Run({Msg(NAV_MSG_NAV_TIMER)}, [] { cell_still_expire = 40; });
    EXPECT_EQ(cell_still_expire, kDeadlineDisarmed);
    for (u32 id : {NAV_MSG_CELL_STILL_END, NAV_MSG_PGC_STILL_END}) {
        SCOPED_TRACE("id " + std::to_string(id));
        ResetNavigator();
        clearEvents();
        // A chain of one program and one cell, with both next numbers on 1: the still belongs to
        // the last cell and there is nowhere to go after it.
        Run({Msg(id)}, [] {
            nav_state = NAV_STATE_STILL;
            pgc_gi.number_of_programs = 1;
            pgc_gi.number_of_cells = 1;
            pgc_pgmap[0] = 1;
            next_pgn = 1;
            next_cell = 1;
        });
        EXPECT_EQ(player_state, PLAYER_STATE_STOPPED);  // the exit sets nav_state itself
        const std::vector<SeenEvent> seen = events();
        // Searched for in the list, because other events may come along with the stop.
        EXPECT_NE(std::find(seen.begin(), seen.end(), SeenEvent{USR_EVENT_STOPPED, 1, 0}), seen.end());
    }
}

TEST_F(NavTaskTest, UnknownAndUnsentIdsAreRefusedDroppedOrLoggedAsReserved) {
    // Ids that the task refuses as it would a forbidden key: exactly one prohibited event, with
    // both words 0.
    for (u32 id : {102u, 200u, 54u, 10u, 12u, 15u, 24u, 26u, 63u, 92u}) {
        SCOPED_TRACE("refused id " + std::to_string(id));
        clearEvents();
        Run({Msg(id)});
        const std::vector<SeenEvent> refused{{USR_EVENT_PROHIBITED, 0, 0}};
        EXPECT_EQ(events(), refused);
    }
    // Ids that are dropped without an event and without a log line of the reserved kind.
    for (u32 id : {27u, 38u, 39u, 40u, 41u, 87u}) {
        SCOPED_TRACE("dropped id " + std::to_string(id));
        clearEvents();
        Run({Msg(id)});
        EXPECT_TRUE(events().empty());
        EXPECT_FALSE(log_.contains("not built yet"));
        EXPECT_FALSE(log_.contains("reserved"));
    }
    // Reserved ids send no event either, but each is logged with its number.
    for (u32 id : {13u, 37u, 64u, 97u}) {
        SCOPED_TRACE("reserved id " + std::to_string(id));
        clearEvents();
        Run({Msg(id)});
        EXPECT_TRUE(events().empty());
        EXPECT_TRUE(log_.contains("nav_task() -- reserved message " + std::to_string(id) + " dropped"));
    }
}

// A highlight of two buttons whose forced select and forced activate name
// the second: either handler makes it the highlighted button (SPRM 8 2048).
void TwoButtonHighlight() {
    // SPRM 8 holds the button number times 1024, so it starts here on button 1 (1024) and either
    // forced button turns it into 2 * 1024 = 2048.
    nvpck.pci.hli_ss = 1;
    nvpck.pci.btngr_ns = 1;
    nvpck.pci.btn_ns = 2;
    nvpck.pci.fosl_btnn = 2;
    nvpck.pci.foac_btnn = 2;
    sprm[8] = 1024;
}

TEST_F(NavTaskTest, ButtonSelectionEndActivatesOnlyOnceANavPackHasArrived) {
    // No NAV pack has arrived in this run, so the end of the selection must leave button 1
    // highlighted.
    Run({Msg(NAV_MSG_BUTTON_SELECT_END)}, [] { TwoButtonHighlight(); });
    EXPECT_EQ(sprm[8], 1024);
    // The same highlight with the ready flag raised after the task's start; now the forced button
    // takes effect.
    Run({Msg(NAV_MSG_BUTTON_SELECT_END)}, [] {
        TwoButtonHighlight();
        nv_pck_ready = 1;
    });
    EXPECT_EQ(sprm[8], 2048);
}

TEST_F(NavTaskTest, HighlightStartShowsTheHighlightsFirstButton) {
    Run({Msg(NAV_MSG_HIGHLIGHT_START)}, [] { TwoButtonHighlight(); });
    EXPECT_EQ(sprm[8], 2048);
    // A starting highlight also ends the zoom, and that is the one event the host sees.
    const std::vector<SeenEvent> zoomEnds{{USR_EVENT_ZOOM_OFF, 0, 0}};
    EXPECT_EQ(events(), zoomEnds);
}

// The two mask bytes are byte 3 of the chain's and of the VOBU's user operation masks; answer is
// the only event expected.
struct WindowCase {
    const char* what;
    u8 pgcUopByte3;
    u8 vobuUopByte3;
    u16 mode;
    SeenEvent answer;
};

TEST_F(NavTaskTest, PreviousChapterWindowEndReportsOrRefusesByTheUserOperationMasks) {
    // Bit 0x40 is the one that forbids this operation, and 0xBF is every bit of the byte but that
    // one. The chain's mask counts in the pre-commands too, while the VOBU's counts in the
    // sequential mode but not in PGC_MODE_PROGRAMS.
    const WindowCase cases[] = {
        {"allowed", 0, 0, PGC_MODE_SEQUENTIAL, {USR_EVENT_SEARCH_DONE, 0, 0}},
        {"another operation forbidden", 0xBF, 0xBF, PGC_MODE_SEQUENTIAL, {USR_EVENT_SEARCH_DONE, 0, 0}},
        {"forbidden by the chain", 0x40, 0, PGC_MODE_PRE_COMMANDS, {USR_EVENT_PROHIBITED, 0, 0}},
        {"forbidden by the VOBU while programs play",
         0,
         0x40,
         PGC_MODE_SEQUENTIAL,
         {USR_EVENT_PROHIBITED, 0, 0}},
        {"VOBU mask before the programs play", 0, 0x40, PGC_MODE_PROGRAMS, {USR_EVENT_SEARCH_DONE, 0, 0}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetNavigator();
        clearEvents();
        Run({Msg(NAV_MSG_PREV_CHAPTER_WINDOW_END)}, [&] {
            // A non-zero count, which the end of the window has to clear whether it reports or
            // refuses.
            prev_ptt_count = 2;
            pgc_gi.uop[3] = c.pgcUopByte3;
            nvpck.pci.vobu_uop_ctl[3] = c.vobuUopByte3;
            pgc_mode = c.mode;
        });
        EXPECT_EQ(events(), std::vector<SeenEvent>{c.answer});
        EXPECT_EQ(prev_ptt_count, 0u);
    }
}

// countBefore also picks the entry of buffer at which the retry resumes; resumeAt is that entry.
struct ReadErrorCase {
    u32 p1;
    u32 countBefore;
    u32 buffer[kNvPckBufEntries];
    u32 countAfter;
    u32 resumeAt;  // 0: no cell address sent
    bool skipsProgram;
};

TEST_F(NavTaskTest, ReadErrorResumesFurtherOnThenSkipsTheProgram) {
    // A count of 0 resumes at entry 0 (100), and a count of 4 at entry 4 (500), leaving 5. At 5
    // the buffer is used up, so the program is skipped; at 6 neither happens. Where entries 1 and
    // 2 are both 200, the retry resumes at 200 and the count jumps to 5, so that the next error
    // skips instead of reading the same place again.
    const ReadErrorCase cases[] = {
        {19, 0, {100, 200, 300, 400, 500}, 1, 100, false},
        {19, 1, {100, 200, 300, 400, 500}, 2, 200, false},
        {19, 4, {100, 200, 300, 400, 500}, 5, 500, false},
        {19, 1, {100, 200, 200, 400, 500}, 5, 200, false},  // nowhere further to go
        {17, 0, {100, 200, 300, 400, 500}, 1, 100, false},
        {20, 2, {100, 200, 300, 400, 500}, 3, 300, false},
        {19, 5, {100, 200, 300, 400, 500}, 5, 0, true},
        {19, 6, {100, 200, 300, 400, 500}, 6, 0, false},
    };
    for (const ReadErrorCase& c : cases) {
        SCOPED_TRACE("p1 " + std::to_string(c.p1) + ", count " + std::to_string(c.countBefore));
        // Cleared for each row, so that 0 afterwards means no retry chose an address.
        rsm_nv_pck_lbn = 0;
        menu_rsm = 0;
        Run({Msg(NAV_MSG_READ_ERROR, c.p1)}, [&] {
            disc_error_count = c.countBefore;
            for (u32 i = 0; i < kNvPckBufEntries; ++i) nv_pck_buf[i] = c.buffer[i];
            // Program 1 of two plays: a skip moves to program 2.
            pgc_gi.number_of_programs = 2;
            // Program 1 starts at cell 1 and program 2 at cell 2, so a skip shows as next_pgn 2.
            pgc_gi.number_of_cells = 2;
            pgc_pgmap[0] = 1;
            pgc_pgmap[1] = 2;
            playback_mode = 0;
            next_pgn = 1;
            next_cell = 1;
        });
        EXPECT_TRUE(called("abort_drive_reset_channel"));
        EXPECT_TRUE(called("play_ni"));
        EXPECT_EQ(disc_error_count, c.countAfter);
        // The skip plays the next program's first cell.
        EXPECT_EQ(called("send_cell_address"), c.resumeAt != 0 || c.skipsProgram);
        // The double of send_cell_address does not keep its argument, so the address is read from
        // the resume position the retry stores.
        EXPECT_EQ(rsm_nv_pck_lbn, c.resumeAt);
        EXPECT_EQ(menu_rsm, c.resumeAt != 0 ? 1 : 0);
        EXPECT_EQ(next_pgn == 2, c.skipsProgram);
    }
}

TEST_F(NavTaskTest, ReadErrorCodesOtherThanRetriesGoToTheDiscErrorHandlingOrAreDropped) {
    // These codes are not retried: they go to disc_error_handle, and playback is not set going
    // again through play_ni.
    for (u32 p1 : {33u, 34u, 37u, 48u}) {
        SCOPED_TRACE(p1);
        Run({Msg(NAV_MSG_READ_ERROR, p1)});
        EXPECT_TRUE(called("disc_error_handle"));
        EXPECT_FALSE(called("play_ni"));
    }
    // Codes that are neither retried nor fatal. 18 lies between the retried 17 and 19, so the
    // codes cannot be tested as a range.
    for (u32 p1 : {1u, 18u, 38u}) {
        SCOPED_TRACE(p1);
        Run({Msg(NAV_MSG_READ_ERROR, p1)});
        EXPECT_FALSE(log_.contains("not built yet"));
    }
}

TEST_F(NavTaskTest, LastDataWithoutPostCommandsClearsTheDecodeWaitSoDecodeDoneDoesNothing) {
    // With a first word of 0 and no post-commands there is nothing to wait for, so the flag is
    // cleared and the decode end that follows finds no wait.
    Run({Msg(NAV_MSG_LAST_DATA, 0), Msg(NAV_MSG_DECODE_DONE)}, [] { wait_decode_done = 1; });
    EXPECT_EQ(wait_decode_done, 0u);
    EXPECT_FALSE(called("last_vobu_reached"));
}

TEST_F(NavTaskTest, LastDataWhoseReaderCannotBeAskedWaitsForNoDecodeEnd) {
    // Something is pending here, so the task has to ask the reader; when that fails it must not
    // start a wait, and the decode end behind it changes nothing.
    Run({Msg(NAV_MSG_LAST_DATA, 1), Msg(NAV_MSG_DECODE_DONE)}, [] { last_vobu_mode = 7; });
    EXPECT_TRUE(log_.contains("nav_task() -- DRGetStatus FAILED"));
    EXPECT_EQ(wait_decode_done, 0u);
    EXPECT_FALSE(called("last_vobu_reached"));
}

// queueBits is the reader's scripted answer. waits says whether message 99 should start the wait
// for the decode end.
struct DrainCase {
    const char* what;
    uintptr_t context;  // message 99's first word
    u32 lastVobuMode;
    uintptr_t queueBits;
    bool waits;
};

class NavTaskDrain : public NavTaskTest {
protected:
    void TearDown() override {
        // The scripted answer is shared by the whole program, so it is removed before the next
        // test asks the reader.
        reader_status::Clear();
        NavTaskTest::TearDown();
    }
};

TEST_F(NavTaskDrain, LastDataWaitsForTheDecodeEndOnlyWhenTheReaderHasDrained) {
    // The wait needs the lowest two bits to be 01: 0x5 has them and waits, while 0x3 has 11 and
    // does not. It also needs something to run afterwards, either a first word that is not 0 or a
    // last_vobu_mode that is not 0.
    const DrainCase cases[] = {
        {"drained, with a context", 1, 0, 0x1, true},
        {"drained, post-commands pending", 0, 7, 0x1, true},
        {"drained, higher bits set", 1, 0, 0x5, true},
        {"drained but a command still queued", 1, 0, 0x3, false},
        {"still reading", 1, 7, 0x0, false},
        {"a command queued, not drained", 1, 0, 0x2, false},
        {"drained, nothing to run after it", 0, 0, 0x1, false},
    };
    for (const DrainCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetNavigator();
        reader_status::ScriptQueueBits(c.queueBits);
        Run({Msg(NAV_MSG_LAST_DATA, c.context)}, [&] { last_vobu_mode = c.lastVobuMode; });
        EXPECT_EQ(wait_decode_done, c.waits ? 1u : 0u);
        // The engine must be asked for its decode-done event exactly when the task starts to wait,
        // or the wait would have nothing to end it.
        EXPECT_EQ(reader_status::DecodeDoneRequests(), c.waits ? 1u : 0u);
        EXPECT_FALSE(called("last_vobu_reached")) << "the last VOBU ends with the decode, not before";

        // A task's start clears the wait, so the decode end comes in the same run.
        Run({Msg(NAV_MSG_LAST_DATA, c.context), Msg(NAV_MSG_DECODE_DONE)},
            [&] { last_vobu_mode = c.lastVobuMode; });
        // The second run adds the decode end: the last VOBU is finished only if the first message
        // started a wait, and the flag is down in either case.
        EXPECT_EQ(called("last_vobu_reached"), c.waits);
        EXPECT_EQ(wait_decode_done, 0u);
    }
}

TEST_F(NavTaskTest, DecodeDoneEndsAnAwaitedLastVobuOnce) {
    // The first message clears the flag, so the second finds no wait and the last VOBU is not
    // ended twice.
    Run({Msg(NAV_MSG_DECODE_DONE), Msg(NAV_MSG_DECODE_DONE)}, [] { wait_decode_done = 1; });
    EXPECT_EQ(wait_decode_done, 0u);
    EXPECT_EQ(cell_doubles::Calls("last_vobu_reached"), 1u);
}

TEST_F(NavTaskTest, DecoderIdleEndReleasesTheNavPacksAndAppliesAPendingVideoMode) {
    // Both holds on the NAV packs are up and a video mode is pending; the one message has to
    // settle all three.
    Run({Msg(NAV_MSG_DECODER_IDLE_END)}, [] {
        nav_pack_abort = 1;
        nav_pack_suspend = 1;
        modify_video_mode = 1;
        video_mode[0] = 0xFF;
        temp_video_mode[0] = 0x4C;
    });
    EXPECT_EQ(nav_pack_abort, 0);
    EXPECT_EQ(nav_pack_suspend, 0);
    EXPECT_EQ(modify_video_mode, 0);
    EXPECT_EQ(video_mode[0], 0x4C);  // the pending mode took effect
}

TEST_F(NavTaskTest, NavPackIsProcessedAndTimedUnlessAborted) {
    Run({Msg(NAV_MSG_NAV_PACK)}, [] {
        nav_pack_abort = 1;
        during_search = 1;
        num_of_times = 0;
    });
    EXPECT_EQ(num_of_times, 0) << "an aborted pack is not processed";
    EXPECT_EQ(during_search, 1) << "an aborted pack changes nothing";

    Run({Msg(NAV_MSG_NAV_PACK)}, [] {
        nav_pack_abort = 0;
        // The time is BCD, with hours, minutes, seconds and frames in one byte each: 00 01 02 03
        // is 1 minute and 2 seconds, hence the 62 below.
        nvpck.pci.c_eltm = 0x00010203;
        during_search = 1;
        *time_info = {};
        time_info->mode = 5;  // title elapsed
    });
    EXPECT_EQ(num_of_times, 1);
    EXPECT_EQ(time_info->minutes * 60 + time_info->seconds, 62) << "the display follows the pack's time";
    EXPECT_EQ(nv_pck_ready, 1);
    EXPECT_EQ(during_search, 0);
    EXPECT_EQ(prev_eltm, 0x00010203u) << "the first pack after a search is the chosen cell's: it counts";

    Run({Msg(NAV_MSG_NAV_PACK)}, [] {
        wait_first_nvpck = 1;
        // One second later than the pack before, so that a stored time can be told from the old
        // one.
        nvpck.pci.c_eltm = 0x00010303;
    });
    EXPECT_EQ(prev_eltm, 0x00010303u) << "so does the first pack of a new PGC";
    EXPECT_EQ(wait_first_nvpck, 0);

    Run({Msg(NAV_MSG_NAV_PACK)}, [] {
        nav_pack_suspend = 1;
        // A third time, which must not be stored: prev_eltm has to keep the value of the run
        // before.
        nvpck.pci.c_eltm = 0x00010403;
    });
    EXPECT_EQ(prev_eltm, 0x00010303u) << "a pack while the reader is held does not count";
    // Lowered by hand, so that the hold does not reach into a later test.
    nav_pack_suspend = 0;
}

class NavTaskResumeFile : public NavTaskTest {
protected:
    void SetUp() override {
        NavTaskTest::SetUp();
        path_ = dir_.dir() + "/resume";
        // Known contents, by which the tests tell a file that was kept from one that was removed
        // or replaced.
        std::ofstream(path_) << "old";
    }
    // The paths init_nav sets for the disc being played: after the task's start.
    void usePaths() const {
        // The task's start empties both paths, so a test that wants them in force must call this
        // after the start, from Run's callback.
        std::snprintf(rsm_file_path, sizeof rsm_file_path, "%s", path_.c_str());
        std::snprintf(rsm_tmp_file_path, sizeof rsm_tmp_file_path, "%s.tmp", path_.c_str());
    }
    void TearDown() override {
        // The paths are globals and point into this fixture's temporary directory, so they are
        // emptied before the directory goes.
        rsm_file_path[0] = rsm_tmp_file_path[0] = '\0';
        NavTaskTest::TearDown();
    }
    bool fileThere() const {
        struct stat st {};
        return stat(path_.c_str(), &st) == 0;
    }
    std::vector<u8> fileBytes() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    TempRoot dir_;
    std::string path_;
};

u32 Le32(const std::vector<u8>& b, std::size_t at) {
    // The top byte is cast before its shift: as a plain int, a byte of 0x80 or more would be
    // shifted into the sign bit. The bytes 45 23 01 00 give 0x00012345.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<u32>(b[at + 3]) << 24;
}
u16 Le16(const std::vector<u8>& b, std::size_t at) { return static_cast<u16>(b[at] | b[at + 1] << 8); }

TEST_F(NavTaskResumeFile, ExitWithoutStandbyRemovesTheResumeFile) {
    // The run gets no standby message, so its exit has to delete the file that SetUp wrote.
    Run({}, [this] { usePaths(); });
    EXPECT_FALSE(fileThere());
}

TEST_F(NavTaskResumeFile, APreviousRunsPathsAndExitStateDoNotActOnARunWithoutPlay) {
    // Set before Run, unlike in the other tests, so that they are leftovers of an earlier run
    // which the task's start has to discard.
    usePaths();
    save_rsm_on_exit = 1;
    wait_decode_done = 1;
    pre_stop_pgc_mode = 3;
    // Read inside the callback, between the task's start and the first message; 0xFFFF would show
    // that it was not read.
    u16 preStopAtStart = 0xFFFF;
    Run({Msg(NAV_MSG_DECODE_DONE)}, [&] { preStopAtStart = pre_stop_pgc_mode; });
    EXPECT_EQ(fileBytes(), (std::vector<u8>{'o', 'l', 'd'})) << "neither removed nor overwritten";
    EXPECT_EQ(rsm_file_path[0], '\0');
    EXPECT_EQ(rsm_tmp_file_path[0], '\0');
    EXPECT_FALSE(called("last_vobu_reached")) << "no decode end was awaited in this run";
    EXPECT_EQ(preStopAtStart, 0);
}

TEST_F(NavTaskResumeFile, ExitAfterStandbyStoresThePlayLocationValidOnlyOutsideTheMenus) {
    const std::pair<u16, u8> rows[] = {
        {DOMAIN_TITLE, 1}, {DOMAIN_FIRST_PLAY, 1}, {DOMAIN_VMG_MENU, 0}, {DOMAIN_VTS_MENU, 0}};
    for (const auto& [domain, resumable] : rows) {
        SCOPED_TRACE("domain " + std::to_string(domain));
        // Three old bytes for each row, so that a size of 176 can come only from a record written
        // in that row.
        std::ofstream(path_) << "old";
        Run({Msg(NAV_MSG_STANDBY)}, [this, domain = domain] {
            usePaths();
            pgc_domain = domain;
            next_vts_sa = 0x00012345;
            valid_lbn_for_rsm = 0x00ABCDEF;
            next_cell = 7;
            next_vtsn = 2;
            // SPRM 3, the angle, is left out of the run of seven: the record keeps it apart, in
            // its last four bytes.
            const u32 recorded[] = {1, 2, 4, 5, 6, 7, 8};
            // Each register gets a value of its own, such as 0x105 for SPRM 5, so that two swapped
            // registers would be noticed.
            for (u32 i = 0; i < 7; ++i) set_sprm(recorded[i], 0x100 + recorded[i]);
            set_sprm(3, 4);
            for (u32 g = 0; g < 16; ++g) set_gprm(g, 0, static_cast<u16>(0xA000 + g));
        });
        EXPECT_TRUE(log_.contains("Entering standby"));
        EXPECT_EQ(save_rsm_on_exit, 0);
        const std::vector<u8> b = fileBytes();
        ASSERT_EQ(b.size(), 176u) << "the old file is replaced by a whole record";
        EXPECT_EQ(Le32(b, 0), 0u);
        EXPECT_EQ(Le32(b, 4), 0x00012345u);
        EXPECT_EQ(Le32(b, 8), 0x00ABCDEFu);
        EXPECT_EQ(b[12], 7);
        EXPECT_EQ(b[13], domain);
        EXPECT_EQ(b[14], 2);
        EXPECT_EQ(b[15], resumable);
        const u32 recorded[] = {1, 2, 4, 5, 6, 7, 8};
        // The seven SPRMs take 2 bytes each from offset 16, so the GPRMs start at 16 + 14 = 30 and
        // end at 62. The angle at 172 closes the 176 bytes.
        for (u32 i = 0; i < 7; ++i)
            EXPECT_EQ(Le16(b, 16 + 2 * i), 0x100 + recorded[i]) << "SPRM " << recorded[i];
        for (u32 g = 0; g < 16; ++g) EXPECT_EQ(Le16(b, 30 + 2 * g), 0xA000 + g) << "GPRM " << g;
        EXPECT_EQ(Le32(b, 172), 4u) << "the angle";
        struct stat st {};
        EXPECT_NE(stat(rsm_tmp_file_path, &st), 0) << "no temporary file is left";
    }
    // Registers and next-cell values are shared by the tests of this program, so those set above
    // go back to their start values.
    sprm_init();
    gprm_init();
    next_vts_sa = 0;
    valid_lbn_for_rsm = 0;
    next_cell = 0;
    next_vtsn = 0;
}

// "NavTask" held inside a read error (message 95 with p1 19) while the test
// holds nvpck_sem, as the NAV-pack callback does while it parses a pack: what
// the test does meanwhile happens between the task's steps.
class NavTaskHeldInReadError : public NavTaskResumeFile {
protected:
    void SetUp() override {
        NavTaskResumeFile::SetUp();
        // Created available, so that the first take in startHeld succeeds without waiting.
        nvpck_sem = OS_SemBCreate(0, 1);
        ASSERT_NE(nvpck_sem.load(), 0u);
    }
    void TearDown() override {
        // The global is set to 0 in the same step that hands over the handle, so nothing finds a
        // deleted semaphore there. The task must have been joined by now.
        OS_SemDelete(nvpck_sem.exchange(0));
        NavTaskResumeFile::TearDown();
    }
    void startHeld(u32 errorCount) {
        // Taken before the task is spawned, so the task cannot get past the point in the read
        // error where it needs the semaphore.
        ASSERT_EQ(OS_SemTakeMsec(nvpck_sem.load(), 0), 0);
        fKillNavTasks = 0;
        task_ = OS_TaskSpawnParam("NavTask", 128, 8192, nav_task);
        ASSERT_NE(task_, static_cast<u32>(-1));
        OS_TaskDelayMsec(10);
        usePaths();
        // Entry n holds 100 * (n + 1), so the address a retry resumes at tells which count it
        // read: 100 for 0, 300 for 2.
        for (u32 i = 0; i < kNvPckBufEntries; ++i) nv_pck_buf[i] = 100 * (i + 1);
        disc_error_count = errorCount;
        // Cell 1 of a one-cell PGC was being read.
        pgc_gi.number_of_cells = 1;
        next_cell = 1;
        // Emptied just before the post, so the play_ni looked for below belongs to this read
        // error.
        log_.clear();
        cell_doubles::Clear();
        post(Msg(NAV_MSG_READ_ERROR, 19));
        OS_TaskDelayMsec(10);
        ASSERT_TRUE(called("play_ni")) << "the task is inside the read error";
    }
    void post(const tagNAV_MSG& m, u32 priority = 0) {
        // Does not wait: on a full queue the post fails and is reported, instead of blocking the
        // test that holds the semaphore.
        ASSERT_EQ(OS_MsgQSend(queue_nav, &m, sizeof m, OS_NO_WAIT, priority), 0);
    }
    // Pass true if the flag is already raised and the exit posted. Otherwise the queue is first
    // allowed to run empty, because once the flag is up the messages still waiting are dropped.
    // The short delay lets the last one taken finish.
    void releaseAndEnd(bool exitPosted) {
        OS_SemGive(nvpck_sem.load());
        if (!exitPosted) {
            EXPECT_TRUE(WaitUntil([] { return OS_MsgQNumMsgs(queue_nav) == 0; }));
            OS_TaskDelayMsec(5);
            fKillNavTasks = 1;
            post(Msg(NAV_TASK_EXIT), OS_MSG_PRI_URGENT);
        }
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
        fKillNavTasks = 0;
    }
    u32 task_ = 0;
};

// The shutdown's exit is posted ahead of everything waiting: a standby queued
// behind it still decides that the record is saved; any other message is
// dropped and the record removed.
TEST_F(NavTaskHeldInReadError, TheShutdownAppliesAStandbyQueuedBehindItsUrgentExit) {
    struct Case {
        const char* what;
        u32 queued;
        bool saved;
    };
    const Case cases[] = {
        {"standby queued", NAV_MSG_STANDBY, true},
        {"a key queued", NAV_MSG_NEXT_CHAPTER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path_) << "old";
        // The order of the next steps is the point: the message is queued while the task is held,
        // and the exit then overtakes it. The task meets the exit first and has to look through
        // what is left behind it.
        startHeld(0);
        post(Msg(c.queued));
        fKillNavTasks = 1;
        post(Msg(NAV_TASK_EXIT), OS_MSG_PRI_URGENT);
        releaseAndEnd(true);
        EXPECT_EQ(save_rsm_on_exit, 0);
        EXPECT_FALSE(called("nav_next_chapter"))
            << "nothing but a standby is handled once the shutdown began";
        if (c.saved) {
            EXPECT_TRUE(log_.contains("Entering standby"));
            const std::vector<u8> b = fileBytes();
            ASSERT_EQ(b.size(), 176u);
            EXPECT_EQ(b[15], 1) << "a title-domain record is valid";
        } else {
            EXPECT_FALSE(fileThere());
        }
    }
}

// An exit that comes a while after the shutdown began (the task was busy when
// the flag was set) is still waited for and handled: the standby's record is
// saved.
TEST_F(NavTaskHeldInReadError, AnExitPostedLateAfterTheFlagIsStillHandled) {
    std::ofstream(path_) << "old";
    startHeld(0);
    post(Msg(NAV_MSG_STANDBY));
    // The flag goes up with no exit in the queue, and the task is released into that state.
    fKillNavTasks = 1;
    OS_SemGive(nvpck_sem.load());
    // Long enough for the task to be waiting for its exit, and short enough not to use up its
    // bounded wait.
    OS_TaskDelayMsec(100);
    post(Msg(NAV_TASK_EXIT), OS_MSG_PRI_URGENT);
    OS_TaskJoin(task_);
    OS_TaskDelete(task_);
    fKillNavTasks = 0;
    EXPECT_TRUE(log_.contains("nav_task() -- NAV_TASK_EXIT"));
    EXPECT_EQ(fileBytes().size(), 176u);
}

// The callback clears the error count (under nvpck_sem) when a pack past the
// error arrives. A clear before the retry reads is seen with the buffer entry
// it goes with: the retry is the first again. A clear after the retry read
// (while it sends the cell address) wins over the retry's increment.
std::atomic<bool> clear_at_send{false};

// Runs on the task inside send_cell_address, after the retry has read the count and before it
// stores the new one.
void ClearAfterTheRetryRead() {
    if (clear_at_send) disc_error_count = 0;
}

TEST_F(NavTaskHeldInReadError, AClearOfTheErrorCountBeforeTheRetryReadsMakesItTheFirst) {
    startHeld(2);
    // The task is still waiting for the semaphore and has not read the count, so it finds 0: it
    // resumes at entry 0 and leaves 1, not at entry 2.
    disc_error_count = 0;
    releaseAndEnd(false);
    EXPECT_EQ(rsm_nv_pck_lbn, 100u) << "the entry of the count the retry read";
    EXPECT_EQ(disc_error_count, 1u);
}

TEST_F(NavTaskHeldInReadError, AClearOfTheErrorCountWhileARetryIsUnderWayWins) {
    startHeld(2);
    // The retry reads 2 and picks 300. The clear then comes during the send, so storing 3
    // afterwards without looking would lose it.
    clear_at_send = true;
    cell_doubles::OnSendCellAddress(ClearAfterTheRetryRead);
    releaseAndEnd(false);
    // Taken out only after the task has been joined, so the hook cannot change under a running
    // retry and does not reach later tests.
    cell_doubles::OnSendCellAddress(nullptr);
    clear_at_send = false;
    EXPECT_EQ(rsm_nv_pck_lbn, 300u) << "the retry still resumes at the address it chose";
    EXPECT_EQ(disc_error_count, 0u);
}

}  // namespace

namespace {

// A queue that fails every receive (deleted under the task) once made the
// task spin on its "go on" rule; now it gives up after the loop's bound.
TEST_F(NavTaskTest, AQueueThatKeepsFailingEndsTheTaskInsteadOfSpinning) {
    // Spawned by hand, because Run waits on the queue that this test deletes.
    fKillNavTasks = 0;
    const u32 task = OS_TaskSpawnParam("NavTask", 128, 8192, nav_task);
    ASSERT_NE(task, static_cast<u32>(-1));
    OS_TaskDelayMsec(10);
    log_.clear();
    // The task is already waiting on this queue. The global becomes 0 before the delete, so no
    // later receive can find the old handle there.
    OS_MsgQDelete(queue_nav.exchange(0));
    // A join with a time limit, so that a task that does not end fails the test instead of hanging
    // it.
    EXPECT_EQ(OS_TaskJoinMsec(task, 10000), OS_OK) << "the task still spins";
    OS_TaskDelete(task);
    EXPECT_EQ(log_.count("nav_task() -- OS_MsgQReceive FAILED"), kReceiveFailureLimit);
    EXPECT_TRUE(log_.contains("nav_task: queue failed 100 times in a row, task ends"));
    // TearDown deletes queue_nav, so it needs a real queue again.
    queue_nav = OS_MsgQCreate(kNavQueueDepth, sizeof(tagNAV_MSG), 0);
}

std::atomic<bool> start_returned{false};
// -2 marks a post that has not returned yet.
std::atomic<int> start_posted{-2};

u32 StartNavSender(void*) {
    // The answer is stored before the flag, so whoever sees start_returned true also sees the
    // final answer.
    start_posted = DvdAppStartNav();
    start_returned = true;
    return 0;
}

// The navigator stops while a sender waits for room in its full queue: the
// shutdown drops what is queued, so the sender's post goes through instead of
// hanging, and the task, with no exit able to reach it, ends after its
// bounded wait.
TEST_F(NavTaskHeldInReadError, StoppingWhileASenderWaitsForRoomReturnsBothTheSenderAndTheJoin) {
    startHeld(0);
    while (OS_MsgQNumMsgs(queue_nav) < static_cast<int>(kNavQueueDepth)) post(Msg(NAV_MSG_NEXT_CHAPTER));
    start_returned = false;
    start_posted = -2;
    const u32 sender = OS_TaskSpawnParam("TestSender", 128, 8192, StartNavSender, nullptr, 0);
    // Gives the sender time to reach its post and block on the full queue.
    OS_TaskDelayMsec(20);
    EXPECT_FALSE(start_returned) << "the sender waits for room";
    fKillNavTasks = 1;
    const tagNAV_MSG exit = Msg(NAV_TASK_EXIT);
    // The urgent exit finds no room either, so the task has to end without one.
    EXPECT_NE(OS_MsgQSend(queue_nav, &exit, sizeof exit, OS_NO_WAIT, OS_MSG_PRI_URGENT), OS_OK);
    // Released only after the flag is up, so the task goes from the read error straight into its
    // shutdown and drops the queued keys, which makes room for the sender.
    OS_SemGive(nvpck_sem.load());
    EXPECT_EQ(OS_TaskJoinMsec(task_, 10000), OS_OK);
    OS_TaskDelete(task_);
    // Joined with a limit as well: a sender still blocked here would mean that the shutdown made
    // no room.
    EXPECT_EQ(OS_TaskJoinMsec(sender, 10000), OS_OK);
    OS_TaskDelete(sender);
    fKillNavTasks = 0;
    EXPECT_TRUE(start_returned);
    EXPECT_EQ(start_posted, OS_OK);
    EXPECT_FALSE(called("nav_next_chapter")) << "nothing queued ran once the stop began";
    EXPECT_EQ(log_.count("nav_task() -- OS_MsgQReceive FAILED"), 1u) << "the exit wait ran out once";
}

}  // namespace
