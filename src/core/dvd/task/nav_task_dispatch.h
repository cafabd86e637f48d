// The navigation task's handlers of the messages it handles itself (the
// system messages and the timer and engine events), shared by the loop in
// nav_task.cpp and nav_task_system.cpp.
#pragma once

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/task/nav_task.h"
#include "os/os.h"

// Reads what the NAV-pack callback rewrites at every pack (nvpck,
// nv_pck_buf) under nvpck_sem, which the callback holds while it writes, so
// that the task never sees half of one pack and half of the next.
template <class Read>
auto nav_read_nav_pack(Read read) {
    const bool held =
        OS_SemTakeTrack(nvpck_sem.load(), OS_WAIT_FOREVER, "src/core/dvd/nav_task", __LINE__) == 0;
    const auto value = read();
    if (held) OS_SemGive(nvpck_sem.load());
    return value;
}

// Handled before the filters, whatever the state: 98, 99, 100 and 101.
void nav_decoder_idle_end(const tagNAV_MSG& msg);
void nav_last_data(const tagNAV_MSG& msg);
void nav_decode_done(const tagNAV_MSG& msg);
void nav_task_exit(const tagNAV_MSG& msg);

void nav_standby(const tagNAV_MSG& msg);
void nav_nav_pack(const tagNAV_MSG& msg);
void nav_read_error(const tagNAV_MSG& msg);
void nav_prev_chapter_window_end(const tagNAV_MSG& msg);

// The engine events of the playback side, taken from the table.
void nav_pause_key(const tagNAV_MSG& msg);
void nav_still_off_key(const tagNAV_MSG& msg);
void nav_timer_expired(const tagNAV_MSG& msg);
void nav_cell_still_expired(const tagNAV_MSG& msg);
void nav_pgc_still_expired(const tagNAV_MSG& msg);
void nav_button_select_end(const tagNAV_MSG& msg);
void nav_last_vobu(const tagNAV_MSG& msg);
void nav_highlight_start(const tagNAV_MSG& msg);
