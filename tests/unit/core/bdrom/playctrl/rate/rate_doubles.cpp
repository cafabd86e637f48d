// The doubles of rate_doubles.h. The rate record is built as stream control
// builds it in kind: fast forward and every backward rate are trick modes,
// normal and slow forward play are not.
#include "rate_doubles.h"

#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"

namespace rate {
namespace {
// Stands in for the reader, stream control, output configuration and neighbouring playlist
// functions, so the rate commands run without any of them. Calls that act append a line of text to
// one shared list, which lets a test compare order across all four groups, while plain queries
// leave no line. Answers come from the shared script, and PbcPLCtrlPlayPlayitem also stores its
// arguments. This state is global to the test binary, so Reset has to run before each case and the
// script be filled in afterwards.
Script g_script;
std::vector<std::string> g_calls;
std::vector<PlayCall> g_plays;
u32 g_abortAtStop = 0;

void Call(const std::string& text) { g_calls.push_back(text); }
}  // namespace

Script& script() { return g_script; }
std::vector<std::string>& calls() { return g_calls; }
std::vector<PlayCall>& plays() { return g_plays; }
u32& abortPendingAtDRStop() { return g_abortAtStop; }

void Reset() {
    // This also nulls the reader contexts, so a test that resets midway must set script().current
    // again.
    g_script = {};
    // A default record has rate 0; 1000 with direction and trickFlag at zero stands for normal
    // forward play.
    g_script.running.rate = 1000;
    g_calls.clear();
    g_plays.clear();
    // Starting from 0 means that a 1 read later can only come from a DRStop made since the reset.
    g_abortAtStop = 0;
}

}  // namespace rate

using rate::Call;
using rate::script;

// ---- reader ----------------------------------------------------------------------

extern "C" i32 DRGetStatus(void*, _tagDR_STREAM stream, _tagDR_STATCMD command, uintptr_t* out) {
    // A scripted failure becomes -4 whatever its value and for whichever stream. Streams other
    // than 0 otherwise succeed with the output left untouched.
    if (stream != DR_STREAM_0 || script().getStatusResult != 0) return script().getStatusResult ? -4 : 0;
    // The pointer itself is handed over, so what a command writes to the context lands in the
    // test's own object and can be checked there. A null pointer reads as 0, meaning no context.
    if (command == DR_STAT_CONTEXT) *out = reinterpret_cast<uintptr_t>(script().current);
    if (command == DR_STAT_NEXT_CONTEXT) *out = reinterpret_cast<uintptr_t>(script().next);
    return 0;
}
extern "C" i32 DRQueueControl(void*, _tagDR_STREAM stream, tagDR_QUEUE_CMD command) {
    // The fixture's Work() filters out "Queue 0 1" and "Queue 0 0" by exact text, so this format
    // must stay in step with it.
    Call("Queue " + std::to_string(stream) + " " + std::to_string(command));
    // Only a drop can be scripted to fail, and by default it does: -1 says that nothing was
    // queued.
    return command == DR_QUEUE_DROP ? script().dropResult : 0;
}
extern "C" i32 DRStop(void*) {
    // Sampled during the stop because the order matters: the abort must already be pending here,
    // which a check after the command could not prove.
    rate::abortPendingAtDRStop() = PbcGetHandle() ? PbcGetHandle()->abortPending.load() : 0;
    Call("DRStop");
    return 0;
}

// ---- stream control ----------------------------------------------------------------

extern "C" u32 PEiStreamCtrlConfigPlayRateParam(void*, u32 rate, u32 direction,
                                                _tagPE_ISTREAMCTRL_PLAYRATE* block) {
    *block = {};
    block->direction = direction;
    // Forward 500 and 1000 give 0, while forward 2000 and backward 1000 give 1.
    block->trickFlag = direction != 0 || rate > 1000 ? 1 : 0;
    block->rate = rate;
    block->trick3D = block->trickFlag ? script().trick3D : 0;
    return 0;
}
// The record is filled in even when the scripted result is a failure, so only the return value
// tells the caller not to use it.
extern "C" i32 PEiStreamCtrlGetRate(void*, _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    *rate = script().running;
    return script().getRateResult;
}
extern "C" i32 PEiStreamCtrlSetRateStream(void*, const _tagPE_ISTREAMCTRL_PLAYRATE* rate,
                                          _tagPE_ISTREAMCTRL_INPUT input) {
    // The direction is not part of the text, and script().running keeps its old rate: a test that
    // needs another running rate sets it itself.
    Call("SetRate " + std::to_string(input) + " " + std::to_string(rate->rate));
    return script().setRateResult;
}
extern "C" i32 PEiStreamCtrlPauseStream(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    // Recorded before the scripted answer is returned, so a refused pause still shows in the list.
    Call("PauseStream " + std::to_string(input));
    return script().pauseStreamResult;
}
extern "C" i32 PEiStreamCtrlStopStream(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    Call("StopStream " + std::to_string(input));
    return 0;
}
extern "C" i32 PEiStreamCtrlPrefill(void*, _tagPE_ISTREAMCTRL_INPUT input, u32 wait) {
    Call("Prefill " + std::to_string(input) + " " + std::to_string(wait));
    return 0;
}
extern "C" i32 PEiStreamCtrlStillOn(void*) {
    Call("StillOn");
    return script().stillOnResult;
}
extern "C" i32 PEiStreamCtrlStillOff(void*) {
    Call("StillOff");
    return script().stillOffResult;
}
extern "C" i32 PEiStreamCtrlDemuxRemovePG(void*) {
    Call("RemovePG");
    return 0;
}
extern "C" i32 PEiStreamCtrlDemuxRemoveIG(void*) {
    Call("RemoveIG");
    return 0;
}

// ---- output configuration ------------------------------------------------------------

extern "C" u32 PlayCtrlGetOutputMode() { return script().outputMode; }
extern "C" u32 PEiConfigureGetSSMode(void*, u8* mode) {
    *mode = script().ssMode;
    return 0;
}
extern "C" u32 PEiConfigureSetSSConfiguration(void*, tag_PE_PRESENTATION_PLANE plane,
                                              const tag_PE_SS_CONFIG*) {
    // Only the plane is recorded here; the contents of the configuration are not.
    Call("SSConfiguration " + std::to_string(plane));
    return 0;
}
extern "C" u32 PEiConfigureLockMetadataOffsetId(void*) {
    Call("LockOffsetId");
    return 0;
}
extern "C" u32 PEiConfigureSetMetadataOffsetId(void*, tag_PE_PRESENTATION_PLANE plane, u8 id) {
    // std::to_string takes the u8 as an integer, so 255 appears as "255" and not as a character.
    Call("OffsetId " + std::to_string(plane) + " " + std::to_string(id));
    return 0;
}

// ---- playlist control of the neighbours ------------------------------------------

int PbcPLCtrlPlayPlayitem(tagPBC_HANDLE*, u16 previousItem, u16 playItem, u32 time, u32 backward, u32 rate,
                          u8 shuffleIndex, u32 forceSubReload, u32 advanceRing, u32 connection, u32 configure,
                          u32 notifySuppressed) {
    Call("PlayPlayitem");
    // Filled by position, so the order must match the fields of PbcPlayItemCall; a swap between
    // two u32 values would compile unnoticed.
    rate::plays().push_back({previousItem, playItem, time, backward, rate, shuffleIndex, forceSubReload,
                             advanceRing, connection, configure, notifySuppressed});
    return script().playItemResult;
}
// With the default of 65535 no item follows, and a slow rate change then queues nothing after the
// drop.
u16 PbcPLCtrlGetNextPlayitem(tagPBC_HANDLE*, u16, u32) { return script().nextItem; }
int PbcPLCtrlConfigPGandTextST(tagPBC_HANDLE*, u32, u16 playItem, u32 stream) {
    // Shows the stream number after the caller has masked it: PSR 2 holding 0x80000001 must arrive
    // as "ConfigPG 0 1".
    Call("ConfigPG " + std::to_string(playItem) + " " + std::to_string(stream));
    return 0;
}
int PbcPLCtrlConfigIG(tagPBC_HANDLE*, u32, u16 playItem, u32 stream) {
    Call("ConfigIG " + std::to_string(playItem) + " " + std::to_string(stream));
    return 0;
}
int PbcPLCtrlSelectVideo(tagPBC_HANDLE*, u16 playItem, u8 baseViewOnly) {
    // The second number is the base-view flag, so a flat trick mode on item 0 reads "SelectVideo 0
    // 1".
    Call("SelectVideo " + std::to_string(playItem) + " " + std::to_string(baseViewOnly));
    return script().selectVideoResult;
}
int PbcPLCtrlPlaylistComplete(tagPBC_HANDLE*, u32 reason, u16, u32) {
    Call("PlaylistComplete " + std::to_string(reason));
    return 0;
}
