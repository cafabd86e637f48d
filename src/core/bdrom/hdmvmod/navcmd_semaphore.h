// One playback-control call between PlayCtrlTakeSemaphore and
// PlayCtrlGiveSemaphore, so that no other caller changes playback between
// the check a handler made and its command.
#pragma once

#include "core/bdrom/playctrl/api/playctrl.h"

namespace navcmd {

// A take that failed (no engine) is not given back: the give would free the
// semaphore of whoever holds it.
template <typename Call>
int UnderPlayCtrlSemaphore(Call call) {
    const bool held = PlayCtrlTakeSemaphore() == 0;
    const int result = call();
    if (held) (void)PlayCtrlGiveSemaphore();
    return result;
}

}  // namespace navcmd
