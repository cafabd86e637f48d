// The pause and still-off keys and the repeat check.
#include "core/dvd/uop/nav_keys.h"

#include <string>

#include "uop_rig.h"

namespace {

class KeysTest : public UopRig {};

TEST_F(KeysTest, PauseTogglesAndLogsTheStatesItDoesNotHandle) {
    pause_key();
    EXPECT_EQ(nav_state, NAV_STATE_PAUSE);
    EXPECT_EQ(player_state, PLAYER_STATE_PAUSE);
    pause_key();
    EXPECT_EQ(nav_state, NAV_STATE_PLAY);
    EXPECT_EQ(player_state, PLAYER_STATE_NORMAL);
    EXPECT_EQ(events(), (std::vector<SeenEvent>{{USR_EVENT_PAUSED, 0, 0}, {USR_EVENT_PLAYING, 0, 0}}));

    // These states are passed over with a log line and no event, whereas the states in the next
    // loop answer with the refusal event. In neither case does playback pause.
    for (u32 state : {0u, 2u}) {
        Reset();
        nav_state = state;
        pause_key();
        EXPECT_EQ(nav_state, state);
        EXPECT_TRUE(events().empty());
        EXPECT_TRUE(log_.contains("State not handled " + std::to_string(state) + ", src/core/dvd/nav_task"));
    }
    for (u32 state : {1u, 10u, 11u, 12u}) {
        Reset();
        nav_state = state;
        pause_key();
        EXPECT_EQ(events(), Refused()) << state;
    }
    Reset();
    Forbid(nvpck.pci.vobu_uop_ctl, 19);
    pause_key();
    EXPECT_EQ(events(), Refused()) << "the VOBU's mask in the programs";
}

// The deadline starts at 7, so an expected 7 means the key left it alone, and the disarmed value
// means the key ended the cell still.
struct StillOffCase {
    const char* what;
    void (*set)();
    bool refused;
    u32 cellDeadline;
};

TEST_F(KeysTest, StillOffEndsTheStillItFindsOrIsRefused) {
    const StillOffCase cases[] = {
        {"stopped", [] { nav_state = NAV_STATE_STOPPED; }, true, 7},
        {"cell still with buttons",
         [] {
             // With buttons on screen the key is accepted, yet the still's deadline stays armed;
             // the next case differs only in having no buttons.
             nav_state = NAV_STATE_STILL;
             c_pbi[1].still_time = 5;
             nvpck.pci.hli_ss = 1;
             nvpck.pci.btn_ns = 2;
         },
         false, 7},
        {"cell still",
         [] {
             nav_state = NAV_STATE_STILL;
             c_pbi[1].still_time = 5;
         },
         false, kDeadlineDisarmed},
        {"cell still, still off forbidden",
         [] {
             nav_state = NAV_STATE_STILL;
             c_pbi[1].still_time = 5;
             Forbid(pgc_gi.uop, 18);
         },
         true, 7},
        {"nothing to end", [] {}, true, 7},
    };
    for (const StillOffCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        cell_still_expire = 7;
        c.set();
        still_off_key();
        // What the ended still does next is the chain's: only the refusal is this key's.
        const std::vector<SeenEvent> seen = events();
        // Comparing against the flag checks both directions: a refusal must come first where one
        // is expected, and must not where the key is accepted.
        EXPECT_EQ(!seen.empty() && seen.front() == Refused().front(), c.refused);
        EXPECT_EQ(cell_still_expire, c.cellDeadline);
    }
}

// The pending values come first, then the return value and the registers expected afterwards; a
// result of 1 means play is to be repeated.
struct RepeatCase {
    const char* what;
    u8 mode;
    u32 ptt, vtsTt, tt;
    int result;
    u16 sprm4, sprm5, sprm7;
};

TEST_F(KeysTest, RepeatCheckTakesPendingRegistersOrRestarts) {
    // All ones marks a pending register as empty, so the register it belongs to keeps its value.
    constexpr u32 none = 0xFFFFFFFF;
    // In the title repeat at a new title, the pending title 2 is dropped and SPRM 4 stays 1, but
    // the pending chapter 3 still moves into SPRM 7. The chapter repeat drops all three pending
    // values.
    const RepeatCase cases[] = {
        {"no repeat: all pending values move in", 0, 3, 2, 2, 0, 2, 2, 3},
        {"chapter repeat at a new chapter restarts it", 3, 3, 2, 2, 1, 1, 1, 1},
        {"chapter repeat without a new chapter", 3, none, none, 2, 0, 2, 1, 1},
        {"title repeat at a new title plays it again", 2, 3, none, 2, 1, 1, 1, 3},
        {"title repeat inside the title", 2, none, 2, none, 0, 1, 2, 1},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // Starting from 1, a register that took its pending 2 or 3 can be told from one left
        // alone.
        sprm[4] = sprm[5] = sprm[7] = 1;
        repeat_mode = c.mode;
        ptt_v1 = c.ptt;
        vts_tt_v1 = c.vtsTt;
        tt_v1 = c.tt;
        EXPECT_EQ(check_for_repeat(), c.result);
        EXPECT_EQ(sprm[4], c.sprm4);
        EXPECT_EQ(sprm[5], c.sprm5);
        EXPECT_EQ(sprm[7], c.sprm7);
        // The pending chapter is used up in every case, even when the repeat kept it from being
        // taken.
        EXPECT_EQ(ptt_v1, none);
    }
}

}  // namespace
