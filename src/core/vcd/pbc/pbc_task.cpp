// "VCDTask": its start-up state, its loop and its exit.
#include <cstring>

#include "core/vcd/pbc/pbc_lists_internal.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "util/log.h"

namespace vcd {

namespace {

// Runs the navigator task from start to finish. pbc_main clears the kill flag, lets pbc_init set
// the module state, buffers and timer, then hands queue messages one by one to pbc_run_message
// until the exit message raises the flag. The handlers share the state in vcd_state.cpp; disc data
// is cleared and the time display updated under TimeLock, and the audio stream is reset under its
// own semaphore. The tear-down frees what pbc_init acquired, so the two must stay paired.
u8* make_buffer(u32 bytes) {
    auto* buffer = static_cast<u8*>(OS_MemAlloc(bytes));
    // A failed allocation skips the fill and goes back to the caller as null.
    if (buffer) std::memset(buffer, 0xFF, bytes);
    return buffer;
}

// Takes the pointer by reference so that it is null afterwards; a second call then does nothing.
void free_buffer(u8*& buffer) {
    if (buffer) OS_MemFree(buffer);
    buffer = nullptr;
}

void reset_msf(u8* msf) { msf[0] = msf[1] = msf[2] = 0xFF; }

// The disc data the host's play-time query reads.
void clear_disc_data() {
    // Held to the end of the function, so a reader under the same lock sees the old disc data or
    // the cleared data, not a mix.
    const TimeLock lock;
    std::memset(g_toc_info, 0, sizeof g_toc_info);
    std::memset(g_info_vcd, 0, sizeof g_info_vcd);
    std::memset(g_entry_vcd, 0, sizeof g_entry_vcd);
    std::memset(&g_tracks_svd, 0, sizeof g_tracks_svd);
    g_psd_read = 0;
    VERSION_FLG = 1;
    cd_max_tno = 0;
    cd_max_tno_cdda = 0;
    g_max_time = 0;
    g_track_prev = 0;
}

void reset_audio_stream() {
    // One copy of the handle serves both the take and the give, so they stay paired even if
    // prm_sem changes in between. With handle 0 the stream is reset without a lock.
    const u32 sem = prm_sem;
    if (sem) (void)OS_SemTakeTrack(sem, OS_WAIT_FOREVER, __FILE__, __LINE__);
    current_audio_stream = 1;
    if (sem) (void)OS_SemGive(sem);
}

}  // namespace

void pbc_init() {
    pbc_mode = MODE_NOT_STARTED;
    g_play_kind = KIND_HALTED;
    g_track = kNoTrack;
    g_scene = 1;
    g_list_item = 0;
    g_loop_count = 1;
    g_pending_key = 0;
    g_pending_list = 0;
    g_lists_unplayed = 0;
    pbc_apause_tim = 0;
    ulPauseTime = 0;
    pbc_end_flag = 0;
    pbc_play_end_msg = 0;
    ulPlaySpeed = 1000;
    pbc_play_time = 0;
    g_time = 0;
    // First above last: the range starts out empty.
    g_range_first = 1;
    g_range_last = 0;
    for (u8* msf : {s_msf, e_msf, a_msf, b_msf}) reset_msf(msf);
    A_B_count = 0;
    g_repeat_mode = REPEAT_OFF;
    g_random_mode = 0;
    std::memset(g_pg_entry, 0, sizeof g_pg_entry);
    g_pg_entry_max = 0;
    g_pg_play_point = 0;
    cdda_track = 0;
    fIsStillPic = 0;
    reset_audio_stream();
    clear_disc_data();
    // Allocates without freeing an earlier buffer, so pbc_init may run again only after the
    // tear-down in pbc_main.
    g_lot_addr = make_buffer(kLotBytes);
    g_psd_addr = make_buffer(kPsdBytes);
    // Both pointers alias the PSD buffer and own nothing.
    g_current_psd = g_psd_addr;
    g_previous_psd = g_psd_addr;
    // The location slots are not reset here: a host's location command can
    // already be queued before the task runs (the tear-down frees them).
    com_random_seed(OS_GetTicks());
    if (OS_TimerCreate(&apause_timer, pbc_apause) != 0) {
        AppLog("OS_TimerCreate: apause_timer FAILED");
        // 0 marks "no timer": pbc_waite_time_req then arms nothing and the tear-down skips the
        // stop and delete.
        apause_timer = 0;
    }
}

void pbc_run_message(const VcdMessage& message) {
    switch (message.id) {
        case VCD_MSG_TIMER:
            pbc_timeout_proc();
            break;
        case VCD_MSG_KEY:
            pbc_key_proc(message);
            break;
        case VCD_MSG_POSITION:
            pbc_fe_msf_rcv(message);
            break;
        case VCD_MSG_START:
            pbc_start_vcd();
            break;
        case VCD_MSG_PLAY_END:
            pbc_play_end();
            break;
        case VCD_MSG_AUTO_PAUSE:
            pbc_auto_pause();
            break;
        case VCD_MSG_END_OF_STREAM:
            pbc_end_of_stream();
            break;
        case VCD_MSG_EXIT:
            // Only raises the flag; the second callable given to loop.Run turns it into the stop.
            // The return skips the time display.
            fKillVCDTask = 1;
            AppLog("pbc_main() -- MSG_PBC_TASK_EXIT");
            return;
        default:
            AppLog("Message not recognized!");
            break;
    }
    // Taken after the handler has returned, so this lock does not cover the handler's work.
    // Unrecognized messages get here too.
    const TimeLock lock;
    update_timedisp_vcd();
}

u32 pbc_main(void*) {
    // Cleared first, or a flag left at 1 by an earlier run would stop the new loop.
    fKillVCDTask = 0;
    pbc_init();
    // Retried, without spinning while the queue stays unusable.
    TaskLoop<VcdMessage> loop(queue_vcd,
                              {.name = "pbc_main",
                               .onFailure = ReceiveFailure::Retry,
                               .logFailure = [](int) { AppLog("pbc_main: OS_MsgQReceive FAILED"); },
                               .retryMsec = 50});
    (void)loop.Run([](const VcdMessage& message) { pbc_run_message(message); },
                   [] { return ReceiveStep{.stop = fKillVCDTask != 0}; });
    if (apause_timer != 0) {
        (void)OS_TimerStop(apause_timer);
        (void)OS_TimerDelete(apause_timer);
        apause_timer = 0;
    }
    free_buffer(g_lot_addr);
    free_buffer(g_psd_addr);
    // These pointed into the PSD buffer just freed and would dangle.
    g_current_psd = nullptr;
    g_previous_psd = nullptr;
    g_psd_read = 0;
    return 0;
}

}  // namespace vcd
