// The doubles of subtitle_doubles.h: they take the place of the library's
// functions in this test binary.
#include "subtitle_doubles.h"

#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace subdoubles {
namespace {
// Keeps one script of answers and one list of recorded calls, shared by all the doubles in the
// binary. A test fills the script, runs a command, and reads the list back; the doubles that stand
// for actions append their name and arguments, while the status, rate, full-screen and style-count
// queries answer without recording. Both objects outlive a test, so Reset has to run before each
// case.
Script g_script;
std::vector<Call> g_calls;
}  // namespace

Script& script() { return g_script; }
void Reset() {
    // This also nulls both reader contexts, so a test has to set them again after a reset.
    g_script = Script{};
    g_calls.clear();
}
// Returns a copy, so calls recorded later do not alter a list the test already holds.
std::vector<Call> Calls() { return g_calls; }
std::vector<Call> CallsOf(const char* name) {
    std::vector<Call> out;
    for (const Call& c : g_calls)
        if (c.name == name) out.push_back(c);
    return out;
}
std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const Call& c : g_calls) out.push_back(c.name);
    return out;
}
void Add(const char* name, std::vector<int64_t> args) { g_calls.push_back({name, std::move(args)}); }

}  // namespace subdoubles

using subdoubles::Add;
using subdoubles::g_script;

int pbcAvPresStartStopSecondary(tagPBC_HANDLE*, u32 kind, u32 stream) {
    Add("StartStopSecondary", {kind, stream});
    return g_script.secondaryResult;
}

int PbcPLCtrlConfigPGandTextST(tagPBC_HANDLE*, u32 playlist, u16 playItem, u32 stream) {
    Add("ConfigPGandTextST", {playlist, playItem, stream});
    return g_script.configResult;
}

int PbcPLCtrlPlaySubPlayitem(tagPBC_HANDLE*, u16 playItem, u32 time, u32 connection, u32 kind, u32 stream,
                             u32 prefill) {
    Add("PlaySubPlayitem", {playItem, time, connection, kind, stream, prefill});
    return g_script.subPlayItemResult;
}

int PbcPLCtrlUpdatePIP(tagPBC_HANDLE*, u32 flag) {
    Add("UpdatePIP", {flag});
    return 0;
}

extern "C" {

i32 DRQueueControl(void*, _tagDR_STREAM stream, tagDR_QUEUE_CMD command) {
    Add("DRQueueControl", {stream, command});
    return 0;
}

i32 DRGetStatus(void*, _tagDR_STREAM stream, _tagDR_STATCMD command, uintptr_t* out) {
    // Only reader stream 0 has scripted contexts; another stream, or a null out, gets -4.
    if (stream != DR_STREAM_0 || !out) return -4;
    if (command == DR_STAT_CONTEXT)
        *out = reinterpret_cast<uintptr_t>(g_script.current);
    else if (command == DR_STAT_NEXT_CONTEXT)
        *out = reinterpret_cast<uintptr_t>(g_script.next);
    else
        *out = 0;
    return 0;
}

i32 PEiStreamCtrlGetRate(void*, _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    *rate = {};
    rate->trickFlag = g_script.trick;
    return 0;
}

int PlayCtrlVPCIsVideoFullScreen(u32, u32* out) {
    *out = g_script.fullScreen;
    return g_script.fullScreenStatus;
}

u32 PEiConfigureShowSubPic(void*) {
    Add("ShowSubPic", {});
    return 0;
}
u32 PEiConfigureHideSubPic(void*) {
    Add("HideSubPic", {});
    return 0;
}
u32 PEiConfigureDisableForcedSubPics(void*) {
    Add("DisableForcedSubPics", {});
    return 0;
}

u32 PEiConfigureSetTextSTUserStyle(void*, u32 style) {
    // Recorded before the status is returned, so a refused style shows up in the calls too.
    Add("SetTextSTUserStyle", {style});
    return g_script.styleStatus;
}

u32 PEiConfigureGetTextSTNumberOfUserStyles(void*, u32* count) {
    // On a failing status the caller's variable keeps its old value, which shows whether the
    // caller supplies its own zero.
    if (g_script.styleCountStatus == 0) *count = g_script.styleCount;
    return g_script.styleCountStatus;
}

}  // extern "C"
