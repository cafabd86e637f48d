// The DVD navigator's calls of the disc reader and the presentation engine,
// as a test sees them. While recording, each call is kept in order with its
// arguments and answered from the script (0 unless set) without reaching the
// engine, so a test can drive the navigator's functions without a reader or a
// decoder and compare what they asked for. Otherwise the calls pass through.
// The interposers are in nav_engine_calls_impl.h, which exactly one source
// file of a binary includes.
//
//   navcalls::Record();
//   send_cell_address(1);
//   EXPECT_EQ(navcalls::Named("DRPlay"), (std::vector<navcalls::Call>{{"DRPlay", {2, 1, F, L, P, 0, 1,
//   0}}}));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

namespace navcalls {

// The handle is left out; records are flattened into their words:
//   DRPlay               kind, mode, first, last, position, VOBU still, last cell, context
//   DRPlay (DVD-VR)      stream, play type, trick table, VOBU skip, backward, trick read, start sector,
//                        sector extent, start time, end time, seamless gap, context
//   After RecordHookups only (the DVD-VR navigator's hook-up and stream calls):
//   DRAttachEventHandler, DRDetachEventHandler, PEDetachEvent, PEiStreamCtrlDemuxRemoveAudio /
//                        RemoveVideo, PEiStreamCtrlStillOff, GetDefaultVideoAttributes  -
//   PERegisterForEvents  mask;  PEiStreamCtrlSetGraphicsMode  mode;  PEiConfigureAMSetDualMonoMode  mode
//   PEiStreamCtrlGetAudioAttributes  input (the answer: zeroed attributes)
//   PEiStreamCtrlPrefillParameter  input, wait, context;  DRStopStream  stream
//   DRStop               -
//   DRSetDVDSpeed        skip code, trick
//   DRQueueControl       stream, command
//   DRGetStatus          stream, command (the answer: AnswerReaderPosition)
//   DRSetDVDAngle        angle, first, last
//   DRIdentifyType       disc type;  DRAttachStream  stream, the cStream's address;
//   DRDetachStream       stream;  DRReset  -
//   PEiStreamCtrlConfigure  stream type, wait;  AttachInputStream  input, the cStream's address;
//   PEiStreamCtrlReset, PEiStreamCtrlResetforUnbound   -
//   PEiStreamCtrlStop    mode;  Prefill  input, wait;  Flush / PauseStream / ResumeStream / ResumeFromIdle /
//                        RequestDecodeDoneEvent  input;  Run, Pause, Resume, GetState  -
//   PEiStreamCtrlGetRate -  (the answer: AnswerRate)
//   PEiStreamCtrlSetRate direction, trick flag, skip count, rate
//   PEiStreamCtrlConfigPlayRateParam  rate, direction
//   PEiStreamCtrlDemuxAddVideoPS  stream id, sub-stream id, input, type, sync mode, sync value
//   PEiStreamCtrlDemuxAddAudioPS  stream id, sub-stream id, input, type, sampling frequency,
//                        channels, sync mode, sync value
//   PEiStreamCtrlDemuxAddSubpicPS stream id, sub-stream id;  DemuxRemoveSubpic  -
//   PEiStreamCtrlOpenCaptureVideoPS  stream id, sub-stream id, input, type, buffer, size, width, height
//   PEiStreamCtrlSetVideoSrcFormat format;  SetVideoSrcAspectRatio  ratio
//   PEiStreamCtrlSendDVDButtonCmd command, start x, end x, start y, end y, colour word
//   PEiConfigureSetAspectRatio   code, deferred;  SetVideoPlaneVisible  plane, visible
//   PEiConfigureSetSubPicPalette count, then the 48 palette bytes
//   PEiConfigureGetSubPicState / GetVideoOutput / GetAspectRatio  - (answers below)
//   PEiConfigureShowSubPic, HideSubPic, EnableForcedSubPics, DisableForcedSubPics  -
struct Call {
    std::string name;
    std::vector<u64> args;
    bool operator==(const Call&) const = default;
};

// Clears the record and the script and starts recording.
void Record();
// Keeps every later call with its arguments and lets it reach the engine
// (the script is not used), for tests of a whole engine at work.
void Watch();
// Stops recording and watching; later calls reach the engine unrecorded.
void PassThrough();
bool Recording();

std::vector<Call> Calls();
std::vector<Call> Named(const std::string& name);
// The names of the calls in order, for tests of a sequence.
std::vector<std::string> Names();
void Clear();

// Also records (and answers) the DVD-VR navigator's hook-up calls until the
// next Record(); left out otherwise so that older navigators' tests reach the
// engine with them as before.
void RecordHookups();

// Scripted answers while recording.
void Answer(const std::string& name, i32 result);          // the result of every later call of that name
void AnswerEngineState(i32 state);                         // PEiStreamCtrlGetState
void AnswerRate(const _tagPE_ISTREAMCTRL_PLAYRATE& rate);  // PEiStreamCtrlGetRate (also SetRate keeps it)
void AnswerReaderPosition(uintptr_t position);             // DRGetStatus
void AnswerSubPicState(u32 state);                         // PEiConfigureGetSubPicState
void AnswerVideoOutput(u32 format);                        // PEiConfigureGetVideoOutput
void AnswerAspectRatio(u32 aspect);                        // PEiConfigureGetAspectRatio
// PEiStreamCtrlConfigPlayRateParam's record: by default direction and rate as
// asked, trick flag 1 and skip count rate / 1000 for a rate above 2000 or any
// backward rate, else trick flag 0 and skip count 0.
struct RateModel {
    u32 trickFlag;
    u32 skipCount;
};
void AnswerRateParam(u32 rate, u32 direction, RateModel model);

}  // namespace navcalls
