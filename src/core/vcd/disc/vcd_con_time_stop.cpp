// The auto-pause timer's expiry and the end of playback after a failure.
#include "core/vcd/pbc/pbc.h"
#include "os/os.h"
#include "util/log.h"

namespace vcd {

// On the timer thread: the wait ends on the task, which the post wakes.
u32 pbc_apause() {
    ulPauseTime = 0;
    if (post_message(VCD_MSG_TIMER, 0, 0, 0, OS_NO_WAIT) != 0) AppLog("pbc_apause: timer message not posted");
    return 0;
}

void stop_on_error() {
    logo_display();
    pbc_stop_com();
    send_status(USR_EVENT_STOPPED, 2);
}

}  // namespace vcd
