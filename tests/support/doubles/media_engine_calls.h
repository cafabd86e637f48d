// The media framework's calls of the disc reader, stream control and the
// output configuration, as its tests see them: every call is kept in order
// with its arguments and answered from a script (0 unless set), never
// reaching an engine. The registered callbacks are kept so that a test can
// raise events as the engine would. The interposers are in
// media_engine_calls_impl.h, which exactly one source file of a binary
// includes.
#pragma once

#include <string>
#include <vector>

#include "dr/dr_base/dr.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

namespace mediacalls {

// Arguments after the handle, records flattened:
//   DRStopStream stream;  DRAttachEventHandler, DRDetachEventHandler -
//   PERegisterForEvents mask;  PEDetachEvent -
//   PEiStreamCtrlFlush / ResumeFromIdle input;  Resume, Run, Pause, GetRate -
//   PEiStreamCtrlSetRate direction, trick flag, skip count, rate
//   PEiStreamCtrlConfigPlayRateParam rate, direction
//   PEiStreamCtrlDemuxAddVideoTS pid, input, type, sync mode, sync value
//   PEiStreamCtrlDemuxAddAudioTS pid, input, type, sampling frequency, channels, dual mono, sync mode, value
//   PEiStreamCtrlDemuxRemoveVideo / RemoveAudio, GetDefaultVideoAttributes, GetAudChannels -
//   PEiStreamCtrlOpenCaptureVideoTS pid, input, type
//   PEiConfigureAMSetDualMonoMode mode;  PEiConfigureSetVideoPlaneVisible plane, visible
//   PEiConfigureShowSubPic, PEiConfigureHideSubPic -
struct Call {
    std::string name;
    std::vector<u64> args;
    bool operator==(const Call&) const = default;
};

// Clears the calls, the script and the callbacks; the engine's rate becomes
// forward at normal speed.
void Reset();
std::vector<Call> Calls();
std::vector<Call> Named(const std::string& name);
std::vector<std::string> Names();
void ClearCalls();

// The answer of every later call of that name.
void Answer(const std::string& name, i32 result);
// The channel text GetAudChannels hands out (at most 16 characters).
void AnswerAudioChannels(const std::string& text);
// The engine's present rate, as GetRate reports it; SetRate changes it.
_tagPE_ISTREAMCTRL_PLAYRATE EngineRate();

// The rate record ConfigPlayRateParam fills: trick play backward and above
// twice normal speed, the trick level the whole multiple of normal speed.
_tagPE_ISTREAMCTRL_PLAYRATE RateRecord(u32 rate, u32 direction);

// Raises an engine event through the callback the framework registered; 0
// when none is registered.
u32 RaisePE(u64 event, void* data);
// Raises a reader event through the attached handler.
u32 RaiseDR(_tagDR_EVENT_CODE code, void* data);
bool PERegistered();

}  // namespace mediacalls
