// Fails one chosen OS-layer creation call of the test thread, so that every
// construction step of an engine object can be made to fail.
//
// The OS layer offers no fault injection, so the test binary interposes the
// creation calls (os_faults_impl.h defines them, included by exactly one
// source file of the binary; the dynamic linker prefers the executable's
// definitions) and passes every call on to the real
// layer unless a rule is armed and matches. Only calls made on the thread that
// armed the rule count, so the platform's and the engine's own tasks are
// never disturbed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "util/types.h"

namespace os_faults {

enum class Call { MemAlloc, SemB, SemBNamed, SemC, SemCNamed, MsgQ, Spawn };

struct Rule {
    Call call = Call::MemAlloc;
    u32 ordinal = 1;             // the n-th matching call fails (1 = the first)
    u32 size = 0;                // MemAlloc: blocks of this size only (0: any)
    i32 initial = -1;            // SemB: this initial value only (-1: any)
    const char* name = nullptr;  // SemBNamed, SemCNamed, Spawn: this name only
    u32 failWith = 0;            // the handle returned instead (0, or 0xFFFFFFFF)
};

// Arms the rule for the calling thread; Disarm returns whether it fired.
void Arm(const Rule& rule);
bool Disarm();

// Records the creation calls of the calling thread ("MemAlloc 64",
// "SemB 0", "Spawn PECmds", ...) until StopTrace.
void StartTrace();
std::vector<std::string> StopTrace();

// Calls `observer` on the calling thread after each of its creation calls
// has returned, with the call's label (as traced) and, for MemAlloc, the block
// it returned (null for the others). An empty function stops it.
void Observe(std::function<void(const std::string& label, void* block)> observer);

}  // namespace os_faults
