// What the side-file subtitle engine's tests put in its way.
//
// The video time: PEiStreamCtrlGetVidPTS passes every call on until a test
// sets a time; then it answers from the OS layer's clock (virtual in the plain
// binaries, real under ThreadSanitizer) or a fixed value, or fails. The
// interposer is in externalst_doubles_impl.h, included by one source file of
// each binary.
//
// The scripted format: operations for the engine's slots that read entries
// from a list instead of a file image, so that the engine is tested apart from
// the readers. Each call is counted and each draw recorded with the video
// time it happened at; on an opened layer a draw paints a white square of
// kInkSize at (kInkX, kInkY), which the renderer's erase clears.
#pragma once

#include <string>
#include <vector>

#include "externalst/Source/ExternalST_api.h"
#include "util/types.h"

namespace externalst_test {

constexpr u32 kTicksPerMs = 45;  // 45 kHz video ticks
constexpr int kInkX = 200, kInkY = 300, kInkSize = 40;

// ---- video time ---------------------------------------------------------------

// The video time starts at `pts` now and runs with the OS layer's clock.
void VideoTimeRunsFrom(u32 pts);
// The video time stands at `pts`.
void VideoTimeAt(u32 pts);
// Every query fails.
void VideoTimeFails();
// Calls pass on to stream control.
void VideoTimeOff();
// The video time the double answers now (only while it answers).
u32 VideoTimeNow();
// Queries answered since the last Reset.
u32 VideoTimeQueries();

// ---- pauses of the parser task ---------------------------------------------------

// Where the parser task pauses once, so that a test's stop lands there: right
// after it took the waiting semaphore (woken, not yet presenting). The task
// gives `signal` when it gets there, then waits `ms` on the OS layer's clock.
// The interposed OS_SemTakeTrack passes every other take on.
enum class TaskPause { None, AfterWaitTaken };
void PauseTaskOnce(TaskPause where, u32 ms, u32 signal);

// ---- scripted format ------------------------------------------------------------

struct Entry {
    u32 start;  // 45 kHz
    u32 end;
    std::string text;
};

struct Drawn {
    std::string text;
    u32 at;  // video time of the draw
};

struct Script {
    std::vector<Entry> entries;
    i32 parseInitResult = 0;
    i32 skipInitResult = 0;
    // Called inside the parse, on the parser task: a test's hook into a step.
    void (*onParse)(tagEXTERNALST_INFO* handle) = nullptr;
};

// The script the scripted operations read; resets every count and record.
void UseScript(const Script& script);
// Fills the six slots with the scripted operations.
void InstallScriptedFormat();
// Empties the six slots.
void ClearSlots();

struct Counts {
    u32 parseInit;
    u32 parseUnInit;
    u32 parse;
    u32 draw;
    u32 skip;
    u32 skipInit;
};
Counts Calls();
std::vector<Drawn> Draws();
// The entry index the next parse reads.
u32 NextEntry();

}  // namespace externalst_test
