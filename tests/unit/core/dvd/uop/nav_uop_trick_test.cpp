// Trick play and steps: the states each key is taken in, what it moves to
// and reports, and its refusals.
#include <string>

#include "uop_rig.h"

namespace {

class TrickTest : public UopRig {};

// One key pressed in one state. A key can be taken, refused with an event, or left unhandled with
// a log line, and notHandled separates the last two.
struct TrickCase {
    u32 id;
    u32 from;
    u32 to;  // 0: nothing changes
    u8 player;
    std::vector<SeenEvent> events;
    bool notHandled;
};

// The rate passed in, 4000, comes back unchanged as p1 of the event for both directions; the event
// type carries the direction. States 1, 2, 9 and 11 only log for the keys tried here, while 10 and
// 12 answer with a refusal.
TEST_F(TrickTest, EachKeyTakesItsStatesReportsItsRateAndLogsTheOthers) {
    const TrickCase cases[] = {
        {NAV_MSG_FAST_FORWARD, 3, 5, PLAYER_STATE_FORWARD_TRICK, {{USR_EVENT_FAST_FORWARD, 4000, 0}}, false},
        {NAV_MSG_FAST_FORWARD, 8, 5, PLAYER_STATE_FORWARD_TRICK, {{USR_EVENT_FAST_FORWARD, 4000, 0}}, false},
        {NAV_MSG_FAST_FORWARD, 6, 5, PLAYER_STATE_FORWARD_TRICK, {{USR_EVENT_FAST_FORWARD, 4000, 0}}, false},
        {NAV_MSG_SLOW_FORWARD, 3, 4, PLAYER_STATE_FORWARD_TRICK, {{USR_EVENT_SLOW_FORWARD, 4000, 0}}, false},
        {NAV_MSG_SLOW_FORWARD, 6, 4, PLAYER_STATE_FORWARD_TRICK, {{USR_EVENT_SLOW_FORWARD, 4000, 0}}, false},
        {NAV_MSG_SLOW_BACKWARD,
         5,
         8,
         PLAYER_STATE_BACKWARD_TRICK,
         {{USR_EVENT_SLOW_BACKWARD, 4000, 0}},
         false},
        {NAV_MSG_SLOW_BACKWARD, 9, 0, PLAYER_STATE_NORMAL, {}, true},
        {NAV_MSG_FAST_BACKWARD,
         4,
         7,
         PLAYER_STATE_BACKWARD_TRICK,
         {{USR_EVENT_FAST_BACKWARD, 4000, 0}},
         false},
        {NAV_MSG_FAST_BACKWARD, 1, 0, PLAYER_STATE_NORMAL, {}, true},
        {NAV_MSG_FAST_FORWARD, 11, 0, PLAYER_STATE_NORMAL, {}, true},
        {NAV_MSG_SLOW_FORWARD, 2, 0, PLAYER_STATE_NORMAL, {}, true},
        {NAV_MSG_FAST_FORWARD, 12, 0, PLAYER_STATE_NORMAL, Refused(), false},
        {NAV_MSG_SLOW_BACKWARD, 10, 0, PLAYER_STATE_NORMAL, Refused(), false},
    };
    for (const TrickCase& c : cases) {
        SCOPED_TRACE("message " + std::to_string(c.id) + " in state " + std::to_string(c.from));
        Reset();
        nav_state = c.from;
        nav_fast_forward(Msg(c.id, 4000));  // the four share one table; the id picks the row
        // A zero in the table stands for the starting state, so a key that is not taken must leave
        // nav_state as it was.
        EXPECT_EQ(nav_state, c.to ? c.to : c.from);
        EXPECT_EQ(player_state, c.player);
        EXPECT_EQ(events(), c.events);
        // The comparison works both ways: the line must appear for an unhandled state and must be
        // absent for a key that was taken or refused.
        EXPECT_EQ(log_.contains("State not handled " + std::to_string(c.from) + ", src/core/dvd/nav_task"),
                  c.notHandled);
    }
}

struct TrickRefusal {
    const char* what;
    u32 id;
    void (*set)();
};

// The refusals come before any state is written, so both nav_state and player_state keep the
// values Reset gave them. The restricted cell is c_pbi[1] because next_cell is 2 and the table
// counts from zero.
TEST_F(TrickTest, MasksRestrictedCellsAndTheLastVideoRefuseWithoutAChange) {
    const TrickRefusal cases[] = {
        {"forward scan in the PGC mask", NAV_MSG_FAST_FORWARD, [] { Forbid(pgc_gi.uop, 8); }},
        {"forward scan in the VOBU mask in the programs", NAV_MSG_SLOW_FORWARD,
         [] { Forbid(nvpck.pci.vobu_uop_ctl, 8); }},
        {"backward scan in the PGC mask", NAV_MSG_FAST_BACKWARD, [] { Forbid(pgc_gi.uop, 9); }},
        {"an access-restricted cell", NAV_MSG_SLOW_BACKWARD, [] { c_pbi[1].category[1] = 0x20; }},
        {"no further video", NAV_MSG_SLOW_FORWARD, [] { nvpck.dsi.vobu_srch[0] = 0xBFFFFFFF; }},
    };
    for (const TrickRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        c.set();
        nav_fast_forward(Msg(c.id, 2000));
        EXPECT_EQ(events(), Refused());
        EXPECT_EQ(nav_state, NAV_STATE_PLAY);
        EXPECT_EQ(player_state, PLAYER_STATE_NORMAL);
    }
    // The VOBU mask that refuses forward scan in PGC_MODE_SEQUENTIAL, the mode Reset sets, lets
    // the same key through in PGC_MODE_PROGRAMS.
    Reset();
    Forbid(nvpck.pci.vobu_uop_ctl, 8);
    pgc_mode = PGC_MODE_PROGRAMS;
    nav_fast_forward(Msg(NAV_MSG_FAST_FORWARD, 2000));
    EXPECT_EQ(nav_state, NAV_STATE_FAST_FORWARD)
        << "the VOBU's mask counts once the chain plays its programs";
}

// A waiting command drops the key without the prohibited event that a mask would cause. The host
// gets no answer at all, and the state is kept.
TEST_F(TrickTest, AKeyWhileACommandListRunsIsDropped) {
    WAIT_NEXT_CMD = 1;
    for (u32 id : {1u, 2u, 3u, 4u}) nav_fast_forward(Msg(id, 2000));
    nav_step_forward(Msg(NAV_MSG_STEP_FORWARD));
    nav_step_backward(Msg(NAV_MSG_STEP_BACKWARD));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(nav_state, NAV_STATE_PLAY);
}

// The set function runs after the starting state is stored and can add a mask or cell data to it.
// An empty event list means that the step neither happened nor was refused.
struct StepCase {
    const char* what;
    u32 id;
    u32 from;
    void (*set)();
    u32 to;
    u8 player;
    std::vector<SeenEvent> events;
};

// A step taken ends in state 6, the pause, in either direction. The backward step still leaves the
// player in its backward trick state, so nav_state alone does not tell the two apart.
TEST_F(TrickTest, StepsPauseAndReportTheirDirectionOrAreRefused) {
    // A lambda without captures converts to the plain function pointer that StepCase holds.
    const auto none = [] {};
    const StepCase cases[] = {
        {"forward from play",
         NAV_MSG_STEP_FORWARD,
         3,
         none,
         6,
         PLAYER_STATE_PAUSE,
         {{USR_EVENT_STEP_FORWARD, 0, 0}}},
        {"forward while paused",
         NAV_MSG_STEP_FORWARD,
         6,
         none,
         6,
         PLAYER_STATE_PAUSE,
         {{USR_EVENT_STEP_FORWARD, 0, 0}}},
        {"backward from fast forward",
         NAV_MSG_STEP_BACKWARD,
         5,
         none,
         6,
         PLAYER_STATE_BACKWARD_TRICK,
         {{USR_EVENT_STEP_BACKWARD, 1, 0}}},
        {"in the stopped state", NAV_MSG_STEP_FORWARD, 11, none, 11, PLAYER_STATE_NORMAL, Refused()},
        {"in a still", NAV_MSG_STEP_BACKWARD, 12, none, 12, PLAYER_STATE_NORMAL, Refused()},
        {"pause forbidden", NAV_MSG_STEP_FORWARD, 3, [] { Forbid(pgc_gi.uop, 19); }, 3, PLAYER_STATE_NORMAL,
         Refused()},
        {"backward scan forbidden", NAV_MSG_STEP_BACKWARD, 3, [] { Forbid(pgc_gi.uop, 9); }, 3,
         PLAYER_STATE_NORMAL, Refused()},
        {"last VOBU of a still cell, still off forbidden", NAV_MSG_STEP_FORWARD, 3,
         [] {
             // The cell has a still time and no next VOBU, so a step forward would lead into the
             // still. With operation 18 forbidden that is refused; Forbid puts it at bit 2 of the
             // mask's second byte, as 18 / 8 is 2 and 18 % 8 is 2.
             c_pbi[1].still_time = 5;
             nvpck.dsi.vobu_srch[kVobuSearchNext] = 0x7FFFFFFF;
             Forbid(pgc_gi.uop, 18);
         },
         3, PLAYER_STATE_NORMAL, Refused()},
        {"last VOBU of a still cell",
         NAV_MSG_STEP_FORWARD,
         3,
         [] {
             // Without the mask the step changes no state and sends no event. The search value
             // differs from the one in the previous case only in bit 30, and both have to count as
             // the last VOBU.
             c_pbi[1].still_time = 5;
             nvpck.dsi.vobu_srch[kVobuSearchNext] = 0x3FFFFFFF;
         },
         3,
         PLAYER_STATE_NORMAL,
         {}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        nav_state = c.from;
        c.set();
        // Both directions go through nav_step_forward; the message id decides which way the step
        // goes.
        nav_step_forward(Msg(c.id));
        EXPECT_EQ(nav_state, c.to);
        EXPECT_EQ(player_state, c.player);
        EXPECT_EQ(events(), c.events);
        // stepDir follows the key in every case, including the refused ones, so it does not show
        // that a step was taken.
        EXPECT_EQ(stepDir, c.id == NAV_MSG_STEP_FORWARD ? 0 : 1);
    }
}

}  // namespace
