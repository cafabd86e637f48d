// Calls of the configuration's creation and of its display task, interposed
// in this test binary: the definitions here take precedence over the shared
// libraries', and each passes through to the real function unless armed.
//
// - Faults: the n-th call (from 1, counted from arming) of an OS or platform
//   function made by engine code on the arming thread fails.
// - Handlers: while recording, the display task's handlers do not run; each
//   call is recorded (name and first parameter) and answers the result set
//   for it. A handler can be made to hold the task until Release().
// - Starts: a spawned task can be made to wait before its body until Release().
//
// Arm and read from the test thread; Reset() disarms everything.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

class cStream;

namespace core_doubles {

void Reset();

enum class Fault { MemAlloc, SemBCreate, SemBCreateNamed, MsgQCreate, TimerCreate, TaskSpawn, AudioOpen };
// The n-th call of the kind fails; a spawn then returns `spawnResult`.
void FailNth(Fault kind, u32 n, u32 spawnResult = 0);
// The next spawn of a task of this name returns `result` (0 or 0xFFFFFFFF).
void FailSpawn(const std::string& name, u32 result);
// The next task of this name is spawned but starts its body only once
// Release() is called; Holding() is true while it waits.
void HoldStart(const std::string& name);
// Engine calls of the kind on the arming thread since the last Reset().
u32 Calls(Fault kind);
// Names of the tasks spawned (successfully) since the last Reset().
std::vector<std::string> Spawned();

struct HandlerCall {
    std::string name;                // the handler's function name
    std::string text;                // message 10: the caller name it was given; message 3: "record"
    bool platformMutexHeld = false;  // g_bdvdMutex was taken when it ran
    u32 callbackQueued = 0;          // message 11: messages queued in the stream's "PE_CALLBACK"
    u32 probe = 0;                   // what the probe said when it ran (0 without a probe)
};

// Message 11's handler records how many messages this stream holds queued
// when it runs (null: none watched).
void WatchCallbackStream(cStream* stream);

// While on, the handlers are recorded instead of run.
void RecordHandlers(bool on);
// While on (and not recording), the handlers are recorded and then run.
void SpyHandlers(bool on);
// Asked at each recorded call; its answer is kept in HandlerCall::probe.
void SetProbe(u32 (*probe)(void* context), void* context);
// What the named handler answers while recording (default 0).
void SetHandlerResult(const std::string& name, u32 result);
// The next recorded call of the named handler waits until Release().
void HoldNext(const std::string& name);
// Lets a holding handler or task go on, and withdraws a hold not yet reached.
void Release();
// True once a held handler or task has started waiting.
bool Holding();
std::vector<HandlerCall> HandlerCalls();
u32 CountOf(const std::string& name);

}  // namespace core_doubles
