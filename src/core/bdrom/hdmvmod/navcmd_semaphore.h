// One playback-control call between PlayCtrlTakeSemaphore and
// PlayCtrlGiveSemaphore, so that no other caller changes playback between
// the check a handler made and its command.
#pragma once

#include "core/bdrom/playctrl/playctrl.h"

namespace navcmd {

template <typename Call>
int UnderPlayCtrlSemaphore(Call call) {
    (void)PlayCtrlTakeSemaphore();
    const int result = call();
    (void)PlayCtrlGiveSemaphore();
    return result;
}

}  // namespace navcmd
