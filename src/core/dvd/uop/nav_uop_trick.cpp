// Trick play (fast and slow, forward and backward) as one table of rows, and
// the single steps forward and backward.
#include <array>
#include <initializer_list>

#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/uop/nav_uop.h"
#include "core/dvd/uop/nav_uop_shared.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/trickmode/trickmode.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace nav_uop_detail;

namespace {

// The next VOBU's video search pointer when there is no further video.
constexpr u32 kNoNextVideo = 0xBFFFFFFF;
constexpr u32 kSearchAddressBits = 0xBFFFFFFF;  // all but bit 30
constexpr u32 kSearchNone = 0x3FFFFFFF;

// One trick mode: the message and operation it answers, the states it may start from, and the
// state, direction, player state and event it leads to.
struct TrickRow {
    u32 id;
    u32 uop;
    std::array<bool, 13> accepted;  // by nav_state
    bool pausedAfterTimer;          // state 6 passes after the command timer is enabled
    bool needsNextVideo;
    u32 state;
    bool backward;
    u8 player;
    u32 event;
};

// Turns a list of state numbers into a lookup by state. As kTrickRows is constexpr, a number above
// 12 fails to compile instead of writing past the array.
constexpr std::array<bool, 13> States(std::initializer_list<u32> states) {
    std::array<bool, 13> a{};
    for (u32 s : states) a[s] = true;
    return a;
}

// Slow forward leaves 6 out of its list because the paused state must pass through timer_first,
// which its pausedAfterTimer flag arranges.
constexpr std::array kTrickRows{
    TrickRow{NAV_MSG_FAST_FORWARD, kUopForwardScan, States({3, 4, 5, 6, 7, 8, 9}), false, false,
             NAV_STATE_FAST_FORWARD, false, PLAYER_STATE_FORWARD_TRICK, USR_EVENT_FAST_FORWARD},
    TrickRow{NAV_MSG_SLOW_FORWARD, kUopForwardScan, States({3, 4, 5, 7, 8}), true, true,
             NAV_STATE_SLOW_FORWARD, false, PLAYER_STATE_FORWARD_TRICK, USR_EVENT_SLOW_FORWARD},
    TrickRow{NAV_MSG_SLOW_BACKWARD, kUopBackwardScan, States({3, 4, 5, 6, 7, 8}), false, false,
             NAV_STATE_SLOW_BACKWARD, true, PLAYER_STATE_BACKWARD_TRICK, USR_EVENT_SLOW_BACKWARD},
    TrickRow{NAV_MSG_FAST_BACKWARD, kUopBackwardScan, States({3, 4, 5, 6, 7, 8, 9}), false, false,
             NAV_STATE_FAST_BACKWARD, true, PLAYER_STATE_BACKWARD_TRICK, USR_EVENT_FAST_BACKWARD},
};

// An unlisted id falls back to the fast-forward row, so a new trick message needs a row of its own
// before it is passed to trick_play.
const TrickRow& row_of(uintptr_t id) {
    for (const TrickRow& row : kTrickRows)
        if (row.id == id) return row;
    return kTrickRows[0];
}

void trick_play(const tagNAV_MSG& msg) {
    const TrickRow& row = row_of(msg.id);
    if (WAIT_NEXT_CMD != 0) return;
    // A prohibited key is answered with an event to the host, while a state the row does not
    // accept is only logged further down.
    if (nav_uop_refused(row.uop) || (row.needsNextVideo && next_video_pointer() == kNoNextVideo) ||
        cell_restricted() || in_state({NAV_STATE_STILL, NAV_STATE_INVALID_DISC})) {
        refuse();
        return;
    }
    const u32 state = nav_state;
    // The size test comes first, so a state of 13 or more is rejected without reading past the
    // array.
    bool accepted = state < row.accepted.size() && row.accepted[state];
    if (!accepted && row.pausedAfterTimer && state == NAV_STATE_PAUSE) {
        timer_first();
        accepted = true;
    }
    if (!accepted) {
        log_state_not_handled(__LINE__);
        return;
    }
    nav_state = row.state;
    const u32 rate = static_cast<u32>(msg.p1);
    if (row.backward)
        TMBackwardPlay(rate);
    else
        TMForwardPlay(rate);
    player_state = row.player;
    report(row.event, rate, __LINE__);
}

// The last VOBU of a cell with a still time: a step would run past the still.
bool at_still_cell_end() {
    if (cell_still_time() == 0) return false;
    const u32 next = next_vobu_pointer();
    // Bit 30 is ignored but bit 31 counts: 0x7FFFFFFF masks to 0x3FFFFFFF and means no further
    // VOBU, while 0xBFFFFFFF stays as it is and does not match.
    return (next & kSearchAddressBits) == kSearchNone;
}

void step(const tagNAV_MSG& msg) {
    const bool forward = msg.id == NAV_MSG_STEP_FORWARD;
    // Recorded before any guard, so stepDir names the last step asked for even when that step is
    // refused or dropped.
    stepDir = forward ? 0 : 1;
    if (WAIT_NEXT_CMD != 0) return;
    // Only the forward step needs a further video VOBU; both directions also need pause to be
    // allowed, since a step ends in the paused state.
    const bool scanRefused = forward
                                 ? nav_uop_refused(kUopForwardScan) || next_video_pointer() == kNoNextVideo
                                 : nav_uop_refused(kUopBackwardScan);
    if (scanRefused || nav_uop_refused(kUopPause) || cell_restricted() ||
        in_state({NAV_STATE_RESUME_STOP, NAV_STATE_STOPPED, NAV_STATE_IDLE, NAV_STATE_STARTING,
                  NAV_STATE_STILL, NAV_STATE_INVALID_DISC})) {
        refuse();
        return;
    }
    // No step is made at the still. The host hears of it only when the masks forbid leaving the
    // still; otherwise the key has no effect.
    if (at_still_cell_end()) {
        if (pgc_refuses(kUopStillOff) || vobu_refuses_in_programs(kUopStillOff)) refuse();
        return;
    }
    if (forward) {
        TMForwardPlay(1);
        player_state = PLAYER_STATE_PAUSE;
    } else {
        TMBackwardPlay(1);
        player_state = PLAYER_STATE_BACKWARD_TRICK;
    }
    // The first step out of moving playback becomes a pause and stops the command timer. A step
    // from an existing pause skips this block and goes straight to the report.
    if (in_state({NAV_STATE_PLAY, NAV_STATE_SLOW_FORWARD, NAV_STATE_FAST_FORWARD, NAV_STATE_FAST_BACKWARD,
                  NAV_STATE_SLOW_BACKWARD})) {
        nav_state = NAV_STATE_PAUSE;
        DisableNavCmdTimer();
    }
    if (nav_state == NAV_STATE_PAUSE) {
        if (forward)
            report(USR_EVENT_STEP_FORWARD, 0, __LINE__);
        else
            report(USR_EVENT_STEP_BACKWARD, 1, __LINE__);
        return;
    }
    AppLog("\nUnhandled case (shouldn't be able to occur), %s, %d\n\n", kFile, __LINE__);
}

}  // namespace

// The four trick handlers share trick_play, which finds its row by msg.id, so the message must
// arrive with its id intact.
void nav_fast_forward(const tagNAV_MSG& msg) { trick_play(msg); }
void nav_slow_forward(const tagNAV_MSG& msg) { trick_play(msg); }
void nav_slow_backward(const tagNAV_MSG& msg) { trick_play(msg); }
void nav_fast_backward(const tagNAV_MSG& msg) { trick_play(msg); }
void nav_step_forward(const tagNAV_MSG& msg) { step(msg); }
void nav_step_backward(const tagNAV_MSG& msg) { step(msg); }
