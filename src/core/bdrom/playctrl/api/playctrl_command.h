// The one path of every PlayCtrl command wrapper: the handle check, the post
// to the engine and the turning of a failure into -1.
#pragma once

#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"

enum class PlayCtrlWait : bool { kNo = false, kYes = true };

// How a wrapper reports a handler's -5 (picture-in-picture content that the
// present video positioning cannot show): the playlist starters pass it on.
enum class PlayCtrlRefusal : bool { kFailure = false, kPassOn = true };

// Posts `code` with its parameters for the wrapper `name`. Without an engine
// logs "<name>: playback control engine not created!" and returns -1.
int PlayCtrlPostCommand(const char* name, PBC_COMMAND code, PbcParam p1, PbcParam p2, PbcParam p3,
                        PlayCtrlWait wait, PlayCtrlRefusal refusal = PlayCtrlRefusal::kFailure);

// The two shapes most wrappers take: wait for the handler's result, or
// return once the command is queued.
inline int PlayCtrlWaited(const char* name, PBC_COMMAND code, PbcParam p1 = 0, PbcParam p2 = 0,
                          PbcParam p3 = 0) {
    return PlayCtrlPostCommand(name, code, p1, p2, p3, PlayCtrlWait::kYes);
}
inline int PlayCtrlQueued(const char* name, PBC_COMMAND code, PbcParam p1 = 0, PbcParam p2 = 0,
                          PbcParam p3 = 0) {
    return PlayCtrlPostCommand(name, code, p1, p2, p3, PlayCtrlWait::kNo);
}

// A caller's pointer as a command parameter.
inline PbcParam PlayCtrlPointerParam(const void* p) { return reinterpret_cast<PbcParam>(p); }
