// A CD navigator's calls of the reader, the engine and the host as a test
// sees them. While recording, each call becomes one line, in order, and
// is answered from the script (0 unless set) without reaching the engine:
//   "DRPlay <addressFormat> <mode> <start> <end> <kind> <speed>[ trick]", "DRStop",
//   "DRGetStatus <stream> <item>" (answered with AnswerQueues' bits),
//   "SetRate <direction> <trick> <rate>", "Run", "Pause", "Resume", "Stop <mode>",
//   "Prefill <input> <wait>", "AddAudio <id> <sub> <input> <type> <freq> <channels> <sync>",
//   "RemoveAudio", "DRAttachEventHandler", "DRDetachEventHandler",
//   "DRDetachStream <stream>", "DRReset", "PERegisterForEvents <mask>", "PEDetachEvent",
//   "event <type> <p1> <p2>" (UsrEventHandler), "prohibited <reason> <detail>",
//   "DRQueueControl <stream> <command>", "GetState" (answers AnswerOut("GetState")),
//   "GetRate" (rate and direction from AnswerOut("GetRate"), ("GetRate.direction")),
//   "ConfigRate <rate> <direction>" (the block's trick flag from AnswerOut("ConfigRate.trick")),
//   "Step", "DecodeDone <input>", "AddVideo <id> <sub> <input> <type> <sync>",
//   "PlaneVisible <window> <visible>", "DualMono <mode>", "splash <argument>".
// PEiStreamCtrlGetVideoType is answered from AnswerOut("GetVideoType") without a line.
// The interposers are in nav_calls_impl.h, included by one source file of
// each binary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/types.h"

namespace navcd {

void Record();
void StopRecording();
std::vector<std::string> Lines();
// The lines that start with `prefix`.
std::vector<std::string> Starting(const std::string& prefix);
void Clear();
// The named call (the line's first word) answers `result`; nth 0 every
// time, else only the nth call from now.
void Answer(const std::string& name, i32 result, u32 nth = 0);
void AnswerQueues(uintptr_t bits);
// The value an answered call writes through its out argument (0 unless set).
void AnswerOut(const std::string& name, i64 value);
i64 Out(const std::string& name);
bool Recording();
// The next recorded call of `name` waits (on an OS semaphore) until
// OpenGate; AtGate tells whether a call waits there now.
void Gate(const std::string& name);
bool AtGate();
void OpenGate();

// Reader and engine handles the tests hand to the navigator.
void* Reader();
void* Engine();

}  // namespace navcd
