// The doubles of scenario_doubles.h. The playlist-control stand-ins act as
// their own contracts say where the scenario depends on it: the stop sets
// the abort guard and posts the abort-complete message, as the real stop
// does.
#include "scenario_doubles.h"

#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "dr/dr_base/dr.h"
#include "usrapi/usrapi.h"

namespace scen {
namespace {
// These objects are shared by all the doubles and tests of the binary, so whatever one test leaves
// is seen by the next unless Reset runs between them. The fixture calls it in both SetUp and
// TearDown.
Script g_script;
std::vector<std::string> g_calls;
std::vector<PlayCall> g_plays;
std::vector<StartCall> g_starts;
std::map<u32, std::vector<u8>> g_playlists;
u32 g_abortAtStop = 0;
}  // namespace

// The accessors return references: a test writes its answers into the script, and the doubles read
// them at the time of the call.
Script& script() { return g_script; }
std::vector<std::string>& calls() { return g_calls; }
std::vector<PlayCall>& plays() { return g_plays; }
std::vector<StartCall>& starts() { return g_starts; }
std::map<u32, std::vector<u8>>& playlists() { return g_playlists; }
u32& abortPendingAtDRStop() { return g_abortAtStop; }

// Assigning {} restores the member defaults of Script, which are not all zero: nextItem and
// prevItem return to 65535 and shuffleIndex to 255. The playlist files go too, so a test that
// needs them must save them first.
void Reset() {
    g_script = {};
    g_calls.clear();
    g_plays.clear();
    g_starts.clear();
    g_playlists.clear();
    g_abortAtStop = 0;
}

}  // namespace scen

using scen::calls;
using scen::script;

// ---- reader and stream control ---------------------------------------------------

extern "C" i32 DRStop(void* handle) {
    // Samples the guard at the moment of the call, so a test can tell whether it was set before
    // the reader was stopped and not merely by the end. Without a handle it records 0.
    scen::abortPendingAtDRStop() = PbcGetHandle() ? PbcGetHandle()->abortPending.load() : 0;
    (void)handle;
    calls().push_back("DRStop");
    return 0;
}
extern "C" i32 DRStopStream(void*, _tagDR_STREAM stream) {
    // The call is recorded even when the scripted result is a failure.
    calls().push_back("DRStopStream " + std::to_string(stream));
    return script().drStopStreamResult;
}
extern "C" i32 DRQueueControl(void*, _tagDR_STREAM stream, tagDR_QUEUE_CMD command) {
    calls().push_back("DRQueueControl " + std::to_string(stream) + " " + std::to_string(command));
    return 0;
}
extern "C" i32 PEiStreamCtrlFlush(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    calls().push_back("Flush " + std::to_string(input));
    return 0;
}
extern "C" i32 PEiStreamCtrlStillOff(void*) {
    calls().push_back("StillOff");
    return 0;
}
extern "C" i32 PEiStreamCtrlResumeStream(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    calls().push_back("ResumeStream " + std::to_string(input));
    return 0;
}
// Answers without adding a line to calls(), so tests that compare the whole list need not allow
// for it.
extern "C" i32 PEiStreamCtrlGetState(void*, i32* state) {
    *state = script().peState;
    return 0;
}
extern "C" u32 PlayCtrlGetOutputMode() { return script().outputMode; }

extern "C" i32 UsrEventHandler(ZEBU_STATUS_EVENT* event) {
    // Only the event's type is kept.
    calls().push_back("Status " + std::to_string(event->type));
    return 0;
}

// ---- the playlist load -------------------------------------------------------------

extern "C" int MPLSLoad(unsigned long playlist, const char*, const char*) {
    // Recorded before the lookup, so a load that fails still shows in calls(), as "MPLSLoad 99999"
    // does.
    calls().push_back("MPLSLoad " + std::to_string(playlist));
    // The key is the low 32 bits of the number. The double would not refuse a larger number by
    // itself; the caller has to do that first.
    const auto found = scen::playlists().find(static_cast<u32>(playlist));
    if (found == scen::playlists().end()) return -1;
    // The bytes go through the library's own parser, so the scenario works on a playlist that was
    // really loaded.
    return MPLSLoadFromBytes(playlist, found->second, {});
}

// ---- playlist control of the neighbours ------------------------------------------

int PbcPLCtrlStopPL(tagPBC_HANDLE* handle, u32 option) {
    // A scripted failure returns before the handle is touched: the engine state and the guard stay
    // as they were and no message is posted. On success the guard is set before the message goes
    // out. The message needs the engine queue that the fixture starts.
    calls().push_back("StopPL " + std::to_string(option));
    if (script().stopResult != 0) return script().stopResult;
    handle->abortPending = 1;
    handle->engineState = PBC_STATE_STOPPED;
    (void)pbcEngineSendMessage(PBCENGINE_MSGTYPE_ABORT_COMPLETE, handle, 0, 0, 0, 0);
    return 0;
}

// Leaves the engine state alone, even on success, so a PLAYING state after a start is the
// scenario's own work. The call is recorded whatever the result.
int PbcPLCtrlStartPL(tagPBC_HANDLE*, u32 playlist, u16 playItem, u32 startTime, u8 shuffleIndex,
                     u32 newPlaylist) {
    calls().push_back("StartPL");
    scen::starts().push_back({playlist, playItem, startTime, shuffleIndex, newPlaylist});
    return script().startResult;
}

// Records all arguments but moves nothing: registers 7 and 8 are not written here, so a test that
// needs a new position sets it with Playing.
int PbcPLCtrlPlayPlayitem(tagPBC_HANDLE*, u16 previousItem, u16 playItem, u32 time, u32 backward, u32 rate,
                          u8 shuffleIndex, u32 forceSubReload, u32 advanceRing, u32 connection, u32 configure,
                          u32 notifySuppressed) {
    calls().push_back("PlayPlayitem");
    scen::plays().push_back({previousItem, playItem, time, backward, rate, shuffleIndex, forceSubReload,
                             advanceRing, connection, configure, notifySuppressed});
    return script().playItemResult;
}

// This answer and the next two are scripted and not recorded. 65535, the default, stands for no
// item.
u16 PbcPLCtrlGetNextPlayitem(tagPBC_HANDLE*, u16, u32) { return script().nextItem; }
u16 PbcPLCtrlGetPrevPlayitem(tagPBC_HANDLE*, u16) { return script().prevItem; }
u8 PbcPLCtrlGetRandomShuffleIndex(tagPBC_HANDLE*) { return script().shuffleIndex; }
// Recorded, unlike the queries above, because tests check whether an order was drawn at all.
u16 PbcPLCtrlInitRandomShuffle() {
    calls().push_back("InitRandomShuffle");
    return script().firstDrawn;
}
void PbcPLCtrlBackupRandomShuffle() { calls().push_back("BackupRandomShuffle"); }
void PbcPLCtrlRestoreRandomShuffle() { calls().push_back("RestoreRandomShuffle"); }
void PbcPLCtrlNotifyPlayRateChange(tagPBC_HANDLE*, u32 rate) {
    calls().push_back("NotifyRate " + std::to_string(rate));
}
// The second number passed is dropped; only the play item appears in the record.
int PbcPLCtrlSelectVideo(tagPBC_HANDLE*, u16 playItem, u8) {
    calls().push_back("SelectVideo " + std::to_string(playItem));
    return script().selectVideoResult;
}
u32 PbcPLCtrlDoPlaySSVideo(u8) { return script().playSSVideo; }
int PbcAvPresPauseOff(tagPBC_HANDLE*, PbcParam, PbcParam, PbcParam) {
    calls().push_back("PauseOff");
    return 0;
}
