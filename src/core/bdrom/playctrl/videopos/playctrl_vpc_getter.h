// The shape of the video-positioning getters that report one word: the
// engine first ("<fn>: playback control engine not created!", -1), then the
// pointer ("<fn>: Null pointer!", -2).
#pragma once

#include "core/bdrom/playctrl/api/playctrl_caller.h"

template <class Read>
int PbcVPCGetWord(const char* fn, u32* out, Read read) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    if (!out) {
        AppLog("%s: Null pointer!", fn);
        return -2;
    }
    *out = read(*handle);
    return 0;
}
