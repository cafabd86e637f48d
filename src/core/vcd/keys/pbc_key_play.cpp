// The keys while playing (mode 4).
#include "core/vcd/keys/pbc_key_common.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace vcd {
namespace {

// The source path these log lines name, from src/ on: where the file lay
// before it moved into its subfolder, so that a search of older logs finds them.
constexpr const char* kSourceFile = "src/core/vcd/pbc_key_play.cpp";

// Only records the kind and tells the host. The caller must still bring the engine or the reader
// back to speed, each trick play kind in its own way.
void play_normal_speed() {
    g_play_kind = KIND_NORMAL;
    send_status(USR_EVENT_PLAYING);
}

// Speed is in thousandths: 500 is slow, 1000 normal, 2000 double. The engine fills in the rate
// record, and its trickFlag decides whether the engine changes pace or the reader skips.
void fast_forward(u32 speed) {
    // track_end reads this speed back to post the forward key again when fast play runs into the
    // next track.
    ulPlaySpeed = speed;
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    const u32 result = PEiStreamCtrlConfigPlayRateParam(tPE.load(), speed, 0, &rate);
    if (result != 0) {
        AppLog("pbc_key_proc_play: PEiStreamCtrlConfigPlayRateParam failed (0x%X)", unsigned(result));
        return;
    }
    if (rate.trickFlag != 0) {
        // The engine cannot play this rate alone: the reader skips.
        g_play_kind = KIND_FAST_SKIP;
        pbc_fe_playcd(0, speed, KIND_FAST_SKIP);
        send_status(USR_EVENT_FAST_FORWARD, speed);
        return;
    }
    const u8 kind = speed == 1000 ? KIND_NORMAL : speed < 1000 ? KIND_SLOW : KIND_FAST_RATE;
    const u32 event = speed == 1000  ? USR_EVENT_PLAYING
                      : speed < 1000 ? USR_EVENT_SLOW_FORWARD
                                     : USR_EVENT_FAST_FORWARD;
    // The exchange yields the old kind while storing the new one. After skipping or backward play
    // the reader itself must be set going anew; otherwise it is enough to change the engine's
    // rate.
    const u8 previous = g_play_kind.exchange(kind);
    if (previous == KIND_FAST_SKIP || previous == KIND_BACKWARD)
        pbc_fe_playcd(0, speed, kind);
    else
        (void)PEiStreamCtrlSetRate(tPE.load(), &rate);
    send_status(event, speed);
}

// The return to normal comes first because it reads g_play_kind, which the next step overwrites
// with the paused kind.
void pause_now() {
    key_back_to_normal();
    g_play_kind = KIND_PAUSED;
    (void)PEiStreamCtrlPause(tPE.load());
    // Speed 0 is how KEY_STEP tells a paused picture from a running one.
    ulPlaySpeed = 0;
}

// Stops the picture but keeps the place. A complete A-B range is given up here, and
// key_restore_after_ab asks for the part from point B's side to the track's end, so that play has
// something to go on with beyond the range.
void halt() {
    key_back_to_normal();
    if (A_B_count.load() == 2) {
        A_B_count = 0;
        key_restore_after_ab();
    }
    // With this kind set, pbc_play_end only notes an end of play in pbc_play_end_msg instead of
    // moving on to another item.
    g_play_kind = KIND_HALTED;
    (void)PEiStreamCtrlPause(tPE.load());
    (void)PEiConfigureSetVideoPlaneVisible(tPE.load(), 1, 0);
    // From here on pbc_key_proc hands the keys to pbc_key_proc_halt.
    pbc_mode = MODE_HALTED;
    send_status(USR_EVENT_STOPPED, 0);
    (void)UsrSendSplashScreenEvent(3);
}

void track_key(uintptr_t chapter) {
    // Chapter n is track n + 1, so with g_track_last at 5 the chapters 1 to 4 play tracks 2 to 5,
    // and 0 or 5 is refused.
    if (chapter == 0 || chapter >= g_track_last.load()) {
        uop_prohibited_msg();
        return;
    }
    if (A_B_count.load() == 1) key_clear_ab();
    if (pbc_is_on() || pbc_end_flag.load() != 0) {
        uop_prohibited_msg();
        return;
    }
    g_track_prev = 0;
    const u8 repeat = g_repeat_mode.load();
    // These two modes hold play to the old range or track; repeat all suits the new track as well
    // and stays.
    if (repeat == REPEAT_AB || repeat == REPEAT_TRACK) key_clear_ab();
    send_status(USR_EVENT_PLAYING);
    g_track = u8(chapter + 1);
    (void)pbc_track_play(u16(chapter + 1), 0);
}

// The A-B range is wound up before key_set_repeat runs, since that overwrites the repeat mode
// tested here.
void repeat_key(uintptr_t parameter) {
    if (fIsStillPic.load() != 0) {
        uop_prohibited_msg();
        return;
    }
    // Only a set point B has a range to go back to after it.
    const u8 ab = A_B_count.exchange(0);
    if (g_repeat_mode.load() == REPEAT_AB && ab == 2) key_restore_after_ab();
    key_set_repeat(parameter);
}

// Successive presses set point A, then point B, then a new point A. A_B_count holds the state: 0
// none, 1 only A, 2 both.
void ab_key() {
    if ((fIsStillPic.load() != 0 && cdda_track.load() == 0) || pbc_end_flag.load() != 0) {
        uop_prohibited_msg();
        return;
    }
    const u8 repeat = g_repeat_mode.load();
    if (repeat != REPEAT_OFF && repeat != REPEAT_AB) key_clear_ab();
    u8 start[3];
    switch (A_B_count.load()) {
        case 0:
        case 2:
            A_B_count = 1;
            g_ab_point_a = play_position();
            g_repeat_mode = REPEAT_AB;
            // Only the track's end is wanted, for key_restore_after_ab; the start goes into a
            // scratch buffer.
            key_track_times(start, g_ab_track_end);
            split_msf(g_ab_point_a, a_msf);
            send_status(USR_EVENT_REPEAT_AB, 1);
            return;
        case 1:
            g_ab_point_b = play_position();
            // Positions hold minutes above seconds above frames, so comparing them as integers
            // compares times. While paused, a press at point A is ignored and A stays set; in
            // other kinds of play it turns the repeat off.
            if (g_ab_point_b <= g_ab_point_a) {
                if (g_play_kind.load() == KIND_PAUSED) return;
                A_B_count = 0;
                g_repeat_mode = REPEAT_OFF;
                send_status(USR_EVENT_REPEAT, 0);
                return;
            }
            A_B_count = 2;
            (void)DRQueueControl(tDR.load(), DR_STREAM_0, DR_QUEUE_DROP);
            key_track_times(start, g_ab_track_end);
            g_repeat_mode = REPEAT_AB;
            split_msf(g_ab_point_a, a_msf);
            split_msf(g_ab_point_b, b_msf);
            if (g_play_kind.load() != KIND_NORMAL) send_status(USR_EVENT_PLAYING);
            send_status(USR_EVENT_REPEAT_AB, 2);
            g_play_kind = KIND_NORMAL;
            // When this range ends, track_end sees REPEAT_AB and requests a_msf to b_msf again,
            // which makes the loop.
            pbc_fe_playcd_req(0, 0, 0, a_msf, b_msf);
            return;
        default:
            AppLog("Incorrect info to KEY_A_B, %s, %d\n\n", kSourceFile, __LINE__);
            uop_prohibited_msg();
            return;
    }
}

void audio_key(uintptr_t selection) {
    // The host reads the selection from its own thread.
    const u32 sem = prm_sem.load();
    // A nonzero result means the semaphore was not taken, so this path must neither change the
    // stream nor give it back.
    if (OS_SemTakeTrack(sem, OS_WAIT_FOREVER, __FILE__, __LINE__) != 0) {
        AppLog("pbc_key_proc_play: prm_sem FAILED, %s, %d\n", kSourceFile, __LINE__);
        return;
    }
    update_audio_stream(u8(selection));
    (void)OS_SemGive(sem);
}

void next_key() {
    key_back_to_normal();
    // An end of play is already in hand; pbc_play_end chooses what follows and clears the flag.
    if (pbc_end_flag.load() != 0) return;
    if (A_B_count.load() == 1) key_clear_ab();
    if (!pbc_is_on()) {
        key_next_track();
        return;
    }
    key_clear_repeat();
    if (pbc_loop_jump_chk() != 0) {
        // The list wants its item played out first. pending_jump follows the link at the item's
        // end and reports the chapter change then, so nothing is sent here.
        g_pending_key = KEY_NEXT;
        return;
    }
    PLAY_LIST list;
    // Within a play list the next item comes first. On item 2 of a list of three, index 3 is
    // refused and the list's next link is followed instead.
    if (!(key_current_play_list(list) && key_play_list_item(list, g_list_item + 1u)) &&
        !key_link_play(pbc_next_check()))
        return;
    send_status(USR_EVENT_CHAPTER_CHANGE, 0, uintptr_t(g_track.load()) - 1);
}

// The step matters only without playback control: 1 goes to the previous track, 0 restarts the
// current one.
void previous_key(uintptr_t step) {
    if (pbc_end_flag.load() != 0) return;
    if (A_B_count.load() == 1) key_clear_ab();
    if (!pbc_is_on()) {
        key_prev_track(u8(step));
        return;
    }
    key_clear_repeat();
    if (pbc_loop_jump_chk() != 0) {
        g_pending_key = KEY_PREVIOUS;
        return;
    }
    PLAY_LIST list;
    // On item 0 the test keeps the unsigned subtraction from wrapping, and the list's previous
    // link is taken.
    if (!(key_current_play_list(list) && g_list_item > 0 && key_play_list_item(list, g_list_item - 1u)) &&
        !key_link_play(pbc_prev_check()))
        return;
    send_status(USR_EVENT_CHAPTER_CHANGE, 1, uintptr_t(g_track.load()) - 1);
}

void return_key() {
    if (!pbc_is_on() || g_play_kind.load() == KIND_HALTED) {
        uop_prohibited_msg();
        return;
    }
    if (A_B_count.load() == 1) key_clear_ab();
    if (pbc_loop_jump_chk() != 0) {
        g_pending_key = KEY_RETURN;
        return;
    }
    const u16 link = pbc_ret_check();
    if (link == kNoLink) {
        uop_prohibited_msg();
        return;
    }
    // Cleared only once a link is found, so a return refused for want of one leaves a full A-B
    // range or other repeat standing.
    key_clear_repeat();
    if (g_play_kind.load() != KIND_NORMAL) send_status(USR_EVENT_PLAYING);
    (void)pbc_link_play(link);
}

void pbc_key() {
    AppLog("pbc_key_proc_play: KEY_PBC");
    if (!key_pbc_switch_allowed()) {
        uop_prohibited_msg();
        return;
    }
    if (A_B_count.load() == 1) key_clear_ab();
    pbc_stop_com();
    // Random play belongs to track order, and KEY_RANDOM is refused under playback control.
    g_random_mode = 0;
    key_clear_repeat();
    key_flip_pbc();
    // The stopped mode starts the disc again in the new way.
    (void)post_key(KEY_PLAY);
}

}  // namespace

// What play means depends on the current kind: at normal speed it follows the list's default link,
// or does nothing without playback control; from pause or trick play it returns to normal speed.
void pbc_key_proc_play_play() {
    switch (g_play_kind.load()) {
        case KIND_NORMAL: {
            if (!pbc_is_on()) return;
            const u16 link = pbc_default_check();
            if (link == kNoLink) {
                uop_prohibited_msg();
                return;
            }
            send_status(USR_EVENT_PLAYING);
            (void)pbc_link_play(link);
            return;
        }
        case KIND_PAUSED:
            pbc_waite_time_req(0, 0);
            [[fallthrough]];
        case KIND_SLOW:
        case KIND_FAST_RATE:
            play_normal_speed();
            (void)PEiStreamCtrlResume(tPE.load());
            ulPlaySpeed = 1000;
            return;
        // The reader was jumping over the disc here, so resuming the engine is not enough: the
        // reader gets a new request at speed 1000.
        case KIND_FAST_SKIP:
        case KIND_BACKWARD:
            play_normal_speed();
            ulPlaySpeed = 1000;
            pbc_fe_playcd(0, 1000, KIND_NORMAL);
            return;
        default:
            AppLog("pbc_key_proc_play_play: PROHIBITED");
            uop_prohibited_msg();
            return;
    }
}

void pbc_key_proc_play(tagNAV_COMMAND key, uintptr_t parameter, uintptr_t) {
    switch (key) {
        case KEY_PLAY:
            g_track_prev = 0;
            if (pbc_end_flag.load() == 0) pbc_key_proc_play_play();
            return;
        case KEY_FORWARD:
            fast_forward(u32(parameter));
            return;
        case KEY_BACKWARD:
            // g_track is 1 while a segment plays, so this refuses backward play there too.
            if (g_track.load() < 2) {
                uop_prohibited_msg();
                return;
            }
            g_play_kind = KIND_BACKWARD;
            ulPlaySpeed = u32(parameter);
            pbc_fe_playcd(0, u32(parameter), KIND_BACKWARD);
            send_status(USR_EVENT_FAST_BACKWARD, u32(parameter));
            return;
        case KEY_STOP:
            halt();
            return;
        case KEY_PAUSE:
            pause_now();
            send_status(USR_EVENT_PAUSED);
            return;
        case KEY_RESUME:
            g_play_kind = KIND_NORMAL;
            (void)PEiStreamCtrlResume(tPE.load());
            ulPlaySpeed = 1000;
            send_status(USR_EVENT_PLAYING);
            return;
        case KEY_STEP:
            // The first press on a running picture only pauses it; later presses, with the speed
            // at 0, advance it.
            if (ulPlaySpeed.load() != 0)
                pause_now();
            else
                (void)PEiStreamCtrlStep(tPE.load());
            send_status(USR_EVENT_STEP_FORWARD);
            return;
        case KEY_TRACK:
            track_key(parameter);
            return;
        case KEY_TIME_SEARCH:
            if (A_B_count.load() == 1) key_clear_ab();
            g_track_prev = 0;
            pbc_timesearch(0, u32(parameter));
            return;
        case KEY_RANDOM:
            g_track_prev = 0;
            if (pbc_is_on()) {
                uop_prohibited_msg();
                return;
            }
            pbc_shuffle();
            send_status(USR_EVENT_RANDOM, g_random_mode.load());
            return;
        case KEY_REPEAT:
            repeat_key(parameter);
            return;
        case KEY_A_B:
            ab_key();
            return;
        case KEY_AUDIO:
            audio_key(parameter);
            return;
        case KEY_NEXT:
            next_key();
            return;
        case KEY_PREVIOUS:
            previous_key(parameter);
            return;
        case KEY_RETURN:
            return_key();
            return;
        case KEY_PBC:
            pbc_key();
            return;
        // Arrives only while g_pbc_on is nonzero; otherwise pbc_key_proc has already turned the
        // number into KEY_TRACK.
        case KEY_NUMBER:
            key_number(parameter);
            return;
        default:
            uop_prohibited_msg();
            return;
    }
}

}  // namespace vcd
