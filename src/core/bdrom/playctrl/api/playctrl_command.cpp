// The common step of the PlayCtrl command wrappers.
#include "core/bdrom/playctrl/api/playctrl_command.h"

#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "util/log.h"

namespace {
// Playlist control's answer to a playlist whose picture-in-picture content
// the present video positioning mode cannot show.
constexpr int kPipRefused = -5;
}  // namespace

int PlayCtrlPostCommand(const char* name, PBC_COMMAND code, PbcParam p1, PbcParam p2, PbcParam p3,
                        PlayCtrlWait wait, PlayCtrlRefusal refusal) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(name);
    if (!handle) return -1;
    const int result = PbcEngineProcessCmd(handle, code, p1, p2, p3, wait == PlayCtrlWait::kYes);
    if (result == 0) return 0;
    if (result == kPipRefused && refusal == PlayCtrlRefusal::kPassOn) return kPipRefused;
    AppLog("%s: pbc engine failed to process command!", name);
    return -1;
}
