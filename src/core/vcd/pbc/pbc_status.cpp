// What every part of the playback control sends: messages to its own queue,
// status events and the refused-key event.
#include "core/vcd/pbc/pbc.h"
#include "os/os.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace vcd {

i32 post_message(uintptr_t id, uintptr_t word1, uintptr_t word2, uintptr_t word3, i32 timeout) {
    const u32 queue = queue_vcd.load();
    if (queue == 0) return -1;
    const VcdMessage message{id, word1, word2, word3};
    return OS_MsgQSend(queue, &message, sizeof message, timeout, 0);
}

void send_status(u32 type, uintptr_t p1, uintptr_t p2, const char* file, int line) {
    if (UsrSendStatusEvent(type, p1, p2, 0) != 0) AppLog("\nUsrEventHandler FAILURE, %s, %d\n\n", file, line);
}

void uop_prohibited_msg() { send_status(USR_EVENT_PROHIBITED, 0); }

}  // namespace vcd
