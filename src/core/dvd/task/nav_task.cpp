// "NavTask": one message at a time, through the filters of the navigator's
// state, to the one handler its id names.
#include "core/dvd/task/nav_task.h"

#include <array>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/readdir/readdir.h"
#include "core/dvd/task/nav_task_dispatch.h"
#include "core/dvd/uop/nav_keys.h"
#include "core/dvd/uop/nav_uop.h"
#include "core/dvd/vm/dvd_regs.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/log.h"

std::atomic<u32> nav_state{NAV_STATE_IDLE};
std::atomic<u8> player_state{0};
std::atomic<u16> pgc_domain{DOMAIN_FIRST_PLAY};
std::atomic<u8> disc_error_flag{0};
std::atomic<u8> disc_type{0};
std::atomic<u16> wait_for_button_hl{0};
std::atomic<u8> WAIT_NEXT_CMD{0};

tagNAV_DVD_LOCATION parental_location{};
tagNAV_DVD_LOCATION resume_location{};
tagNAV_DVD_LOCATION stop_location{};
char rsm_file_path[kResumePathBytes]{};
char rsm_tmp_file_path[kResumePathBytes]{};
u8 save_rsm_on_exit = 0;
u32 wait_decode_done = 0;
u16 pre_stop_pgc_mode = 0;

u8 power_on_flag = 0;
u32 prev_menu_key = 0;
u8 TV_TYPE = 0;
std::atomic<u32> TV_Type_Changed{0};
u8 fParental_Play = 0;
u8 fWaiting_Parental_Play = 0;

namespace {

using NavHandler = void (*)(const tagNAV_MSG&);

// Ignored silently: ids that no sender posts any more.
void nav_drop(const tagNAV_MSG&) {}
// Ids that nothing in the system posts: one arriving is a fault elsewhere.
void nav_reserved(const tagNAV_MSG& msg) {
    AppLog("nav_task() -- reserved message %lu dropped", static_cast<unsigned long>(msg.id));
}
// Answered with the prohibited event {0, 0}.
void nav_refuse(const tagNAV_MSG&) { uop_prohibited_msg(0); }

constexpr std::size_t kDispatchedIds = NAV_MSG_DECODER_IDLE_END;  // 0-97

constexpr auto kNavHandlers = [] {
    std::array<NavHandler, kDispatchedIds> row{};
    row.fill(nav_refuse);
    row[NAV_MSG_PLAY] = nav_play;
    row[NAV_MSG_FAST_FORWARD] = nav_fast_forward;
    row[NAV_MSG_SLOW_FORWARD] = nav_slow_forward;
    row[NAV_MSG_SLOW_BACKWARD] = nav_slow_backward;
    row[NAV_MSG_FAST_BACKWARD] = nav_fast_backward;
    row[NAV_MSG_STOP] = nav_stop;
    row[NAV_MSG_PAUSE] = nav_pause_key;
    row[NAV_MSG_STEP_FORWARD] = nav_step_forward;
    row[NAV_MSG_STEP_BACKWARD] = nav_step_backward;
    row[NAV_MSG_TITLE_MENU] = nav_title_menu;
    row[NAV_MSG_TITLE_PLAY] = nav_title_play;
    row[NAV_MSG_CHAPTER_PLAY] = nav_chapter_play;
    row[NAV_MSG_TIME_SEARCH] = nav_time_search;
    row[NAV_MSG_REPEAT] = nav_repeat;
    row[NAV_MSG_AB_REPEAT] = nav_ab_repeat;
    row[NAV_MSG_GO_UP] = nav_go_up;
    row[NAV_MSG_RESTART_CHAPTER] = nav_restart_chapter;
    for (u32 id : {NAV_MSG_UP, NAV_MSG_DOWN, NAV_MSG_LEFT, NAV_MSG_RIGHT}) row[id] = nav_cursor;
    row[NAV_MSG_ENTER] = nav_enter;
    row[NAV_MSG_STILL_OFF] = nav_still_off_key;
    row[NAV_MSG_AUDIO_STREAM] = nav_audio_stream;
    row[NAV_MSG_SUBPICTURE_STREAM] = nav_subpicture_stream;
    row[NAV_MSG_ANGLE] = nav_angle;
    row[NAV_MSG_NAV_TIMER] = nav_timer_expired;
    row[NAV_MSG_CELL_STILL_END] = nav_cell_still_expired;
    row[NAV_MSG_PGC_STILL_END] = nav_pgc_still_expired;
    row[NAV_MSG_BUTTON_SELECT_END] = nav_button_select_end;
    row[NAV_MSG_ROOT_MENU] = nav_root_menu;
    row[NAV_MSG_NEXT_CHAPTER] = nav_next_chapter;
    row[NAV_MSG_PREV_CHAPTER] = nav_prev_chapter;
    row[NAV_MSG_PREV_CHAPTER_WINDOW_END] = nav_prev_chapter_window_end;
    row[NAV_MSG_SUBPICTURE_DISPLAY] = nav_subpicture_display;
    row[NAV_MSG_ZOOM] = nav_zoom;
    row[NAV_MSG_BUTTON_NUMBER] = nav_button_number;
    row[NAV_MSG_PARENTAL_ANSWER] = nav_parental_answer;
    row[NAV_MSG_LAST_VOBU] = nav_last_vobu;
    row[NAV_MSG_PLAY_LOCATION] = nav_play_location;
    row[NAV_MSG_STANDBY] = nav_standby;
    row[NAV_MSG_NAV_PACK] = nav_nav_pack;
    row[NAV_MSG_READ_ERROR] = nav_read_error;
    row[NAV_MSG_HIGHLIGHT_START] = nav_highlight_start;
    for (u32 id : {27u, 38u, 39u, 40u, 41u, 87u}) row[id] = nav_drop;
    for (u32 id : {13u, 16u, 18u, 19u, 20u, 37u, 43u, 44u, 64u, 77u, 78u, 97u}) row[id] = nav_reserved;
    return row;
}();

// The engine's events and the exit, whatever the state; false for the rest.
bool nav_handled_at_once(const tagNAV_MSG& msg) {
    switch (msg.id) {
        case NAV_TASK_EXIT:
            nav_task_exit(msg);
            return true;
        case NAV_MSG_DECODER_IDLE_END:
            nav_decoder_idle_end(msg);
            return true;
        case NAV_MSG_LAST_DATA:
            nav_last_data(msg);
            return true;
        case NAV_MSG_DECODE_DONE:
            nav_decode_done(msg);
            return true;
        default:
            return false;
    }
}

// While a highlight is awaited at normal speed, only the trick keys, the
// timers' and the engine's messages pass, so PLAY, menu and button keys wait.
bool nav_passes_highlight_wait(uintptr_t id) {
    if (id >= 1 && id <= 8) return true;
    switch (id) {
        case 25:
        case 36:
        case 42:
        case 45:
        case 46:
        case 47:
        case 49:
        case 50:
        case 51:
        case 81:
        case 93:
        case 94:
        case 96:
        case 97:
            return true;
        default:
            return false;
    }
}

bool nav_passes_filters(const tagNAV_MSG& msg) {
    if (disc_error_flag == 1 || disc_type == 1) return false;
    if (player_state == PLAYER_STATE_NORMAL && wait_for_button_hl == 1 && !nav_passes_highlight_wait(msg.id))
        return false;
    if (nav_state == NAV_STATE_STARTING) return msg.id == NAV_MSG_PLAY;
    return true;
}

void nav_task_start() {
    disc_type = 4;
    power_on_flag = 0;
    read_in_progress = 0;
    disc_error_count = 0;
    prev_menu_key = 0;
    disc_error_flag = 0;
    parental_location.resumable = 0;
    resume_location.resumable = 0;
    stop_location.resumable = 0;
    // A previous run's disc: its resume paths (set by init_nav only) and its
    // exit and decode state must not act on this run.
    rsm_file_path[0] = '\0';
    rsm_tmp_file_path[0] = '\0';
    save_rsm_on_exit = 0;
    wait_decode_done = 0;
    pre_stop_pgc_mode = 0;

    _tagPE_ICONFIGURE_VIDEO_FORMAT format = 0;
    if (PEiConfigureGetVideoOutput(tPE, &format) != 0) {
        AppLog("nav_task() -- PEiConfigureGetVideoOutput FAILED");
        return;
    }
    dvd_system_params.video_format = static_cast<u8>(format);
    if (format == 0) TV_TYPE = 0;
    if (format == 2) TV_TYPE = 1;
}

}  // namespace

// Once fKillNavTasks is set only NAV_TASK_EXIT and a standby count: the
// rest is dropped rather than letting the loop end before the exit (and its
// resume record) is handled. The shutdown posts the exit ahead of every
// waiting message, so what is still queued behind it is drained without
// waiting and a standby among it applied before the exit chooses between
// saving and removing the record. An exit whose post failed is waited for a
// second only, so the join of the shutdown never hangs.

namespace {

void nav_shutdown_message(const tagNAV_MSG& msg) {
    if (msg.id == NAV_MSG_STANDBY && nav_passes_filters(msg)) nav_standby(msg);
}

void nav_shutdown(TaskLoop<tagNAV_MSG>& loop, const tagNAV_MSG& exit) {
    (void)loop.Drain(nav_shutdown_message);
    nav_task_exit(exit);
}

void nav_dispatch(const tagNAV_MSG& msg) {
    if (nav_handled_at_once(msg) || !nav_passes_filters(msg)) return;
    if (msg.id < kNavHandlers.size())
        kNavHandlers[msg.id](msg);
    else
        uop_prohibited_msg(0);
}

void nav_log_receive_failed(int) { AppLog("nav_task() -- OS_MsgQReceive FAILED"); }

}  // namespace

void nav_task() {
    nav_task_start();
    const i32 exitWait = static_cast<i32>(OS_GetTickRate());
    // A failed receive is logged and the task goes on; a queue that keeps
    // failing still ends it, after the loop's bound.
    TaskLoop<tagNAV_MSG> loop(
        queue_nav,
        {.name = "nav_task", .onFailure = ReceiveFailure::GoOn, .logFailure = nav_log_receive_failed});
    (void)loop.Run(
        [&loop](const tagNAV_MSG& msg) {
            if (fKillNavTasks == 0) {
                nav_dispatch(msg);
                return LoopStep::Next;
            }
            if (msg.id != NAV_TASK_EXIT) {
                nav_shutdown_message(msg);
                return LoopStep::Next;
            }
            nav_shutdown(loop, msg);
            return LoopStep::End;
        },
        [exitWait] {
            const bool ending = fKillNavTasks != 0;
            return ReceiveStep{ending ? exitWait : OS_WAIT_FOREVER,
                               ending ? ReceiveFailure::End : ReceiveFailure::GoOn};
        },
        [] {
            nav_log_receive_failed(OS_TIMEOUT);
            return LoopStep::End;
        });
    OS_TaskExit();
}

bool nav_uop_refused(u32 uop) {
    const auto mask = [](const u8(&bytes)[4]) {
        return static_cast<u32>(bytes[0]) << 24 | static_cast<u32>(bytes[1]) << 16 |
               static_cast<u32>(bytes[2]) << 8 | bytes[3];
    };
    if (mask(pgc_gi.uop) >> uop & 1) return true;
    if (pgc_mode < PGC_MODE_SEQUENTIAL) return false;
    return nav_read_nav_pack([&] { return mask(nvpck.pci.vobu_uop_ctl); }) >> uop & 1;
}
