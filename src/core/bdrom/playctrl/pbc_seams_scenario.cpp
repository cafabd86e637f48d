// Not built yet: the playback scenario handlers.
// Each stub logs "<name>: not built yet" and answers its failure; the
// module that builds a function deletes its stub here (and this file with
// the last one).
#include "core/bdrom/playctrl/pbc_avpres.h"
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playctrl_queries.h"
#include "core/bdrom/playctrl/playctrl_vpc.h"
#include "util/not_built.h"

// Refuses every playback scenario command, from play and link to skip, repeat and stop, by logging
// the command's name and returning -1. All handlers take the handle and three PbcParam values and
// ignore them, so playback state in the handle stays as it was. The signatures must match the
// declarations exactly: in C++ a changed parameter list makes a different overload, and callers of
// the declared one would fail to link.
int PbcPbScenarioPlayPLPI(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioPlayPLPI", -1);
}
int PbcPbScenarioLinkPI(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioLinkPI", -1);
}
int PbcPbScenarioPlayPLMark(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioPlayPLMark", -1);
}
int PbcPbScenarioLinkMark(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioLinkMark", -1);
}
int PbcPbScenarioPlayPLTime(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioPlayPLTime", -1);
}
int PbcPbScenarioLinkTime(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioLinkTime", -1);
}
// Saves no position, so PbcPbScenarioResume has nothing to go back to and fails the same way with
// or without an earlier suspend.
int PbcPbScenarioSuspend(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioSuspend", -1);
}
int PbcPbScenarioResume(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioResume", -1);
}
int PbcPbScenarioHold(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioHold", -1);
}
int PbcPbScenarioContinue(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioContinue", -1);
}
int PbcPbScenarioSkipNext(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioSkipNext", -1);
}
int PbcPbScenarioSkipPrev(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioSkipPrev", -1);
}
int PbcPbScenarioRestartPoint(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioRestartPoint", -1);
}
int PbcPbScenarioRepeat(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioRepeat", -1);
}
// A return of -1 here means playback was left as it was; a caller must not take the call itself as
// proof that playback has ended.
int PbcPbScenarioStop(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    return NotBuiltYet("PbcPbScenarioStop", -1);
}
