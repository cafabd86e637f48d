// The definitions of externalst_doubles.h; included by exactly one source file
// of each test binary, since it defines the interposed stream-control call.
#pragma once

#include <atomic>
#include <cstring>
#include <mutex>

#include "doubles/externalst_doubles.h"
#include "doubles/next_symbol.h"
#include "externalst/Source/ExternalST_render.h"
#include "os/os.h"

namespace externalst_test {

namespace {

// Feeds the subtitle engine a controllable video time, a scripted list of entries and a one-time
// pause of its parser task. Tests set the state through the public functions; the engine meets it
// through the six gpfnExtST slots and the two interposed calls at the end. The time and pause
// settings are atomics, while the script, counts, draws and the position in the list share
// g_scriptLock. InstallScriptedFormat connects the slots, and UseScript supplies what they read.
enum class TimeMode : int { Off, Runs, Fixed, Fails };
std::atomic<int> g_mode{static_cast<int>(TimeMode::Off)};
std::atomic<u32> g_pts{0};
std::atomic<u64> g_since{0};
std::atomic<u32> g_queries{0};

// Fixed returns the stored time as it is; otherwise the elapsed time is added to it. From 90000,
// 2000 us later, the answer is 90000 + 2000 * 45 / 1000 = 90090. The product is formed in 64 bits,
// and only the tick count is cut to 32.
u32 Answer() {
    if (static_cast<TimeMode>(g_mode.load()) == TimeMode::Fixed) return g_pts.load();
    const u64 elapsedUs = OS_GetTicks64() - g_since.load();
    return g_pts.load() + static_cast<u32>(elapsedUs * kTicksPerMs / 1000);
}

std::mutex g_scriptLock;
Script g_script;
Counts g_counts{};
std::vector<Drawn> g_draws;
u32 g_next = 0;

Counts& Count() { return g_counts; }

// Replaces the handle's text, freeing the earlier one first, so the handle owns a single buffer.
// The terminator is copied but not counted: "abc" takes 4 bytes and sets the length to 3.
void SetText(tagEXTERNALST_INFO* h, const std::string& text) {
    OS_MemFree(h->pui8Text);
    h->pui8Text = static_cast<u8*>(OS_MemAlloc(static_cast<u32>(text.size() + 1)));
    std::memcpy(h->pui8Text, text.c_str(), text.size() + 1);
    h->ui32TextLen = static_cast<u32>(text.size());
}

i32 ScriptedParseInit(tagEXTERNALST_INFO* h) {
    std::lock_guard lock(g_scriptLock);
    ++Count().parseInit;
    // A scripted failure is still counted, but leaves the handle as it was, with bParseInit not
    // set here.
    if (g_script.parseInitResult != 0) return g_script.parseInitResult;
    h->i32PosX = EXTST_DEFAULT_POS_X;
    h->i32PosY = EXTST_DEFAULT_POS_Y;
    h->bParseInit = 1;
    return 0;
}

i32 ScriptedParseUnInit(tagEXTERNALST_INFO* h) {
    std::lock_guard lock(g_scriptLock);
    ++Count().parseUnInit;
    OS_MemFree(h->pui8Text);
    h->pui8Text = nullptr;
    h->ui32TextLen = 0;
    h->bParseInit = 0;
    // Back to the first entry, so a later parse reads the same script again. The counts and
    // recorded draws stay until UseScript.
    g_next = 0;
    return 0;
}

i32 ScriptedParse(tagEXTERNALST_INFO* h) {
    void (*hook)(tagEXTERNALST_INFO*) = nullptr;
    i32 result = -1;
    {
        std::lock_guard lock(g_scriptLock);
        ++Count().parse;
        hook = g_script.onParse;
        if (g_next < g_script.entries.size()) {
            const Entry& e = g_script.entries[g_next++];
            h->ui32StartTime = e.start;
            h->ui32EndTime = e.end;
            SetText(h, e.text);
            result = 0;
        }
    }
    // Runs after the lock is released, because a hook that calls Calls, Draws or NextEntry takes
    // the same non-recursive mutex. It runs on every parse, even when the entries have run out and
    // the result is -1.
    if (hook) hook(h);
    return result;
}

// A square on the layer the renderer opened, so that its erase shows.
i32 ScriptedDraw(tagEXTERNALST_INFO* h) {
    std::lock_guard lock(g_scriptLock);
    ++Count().draw;
    // A handle without text is recorded as an empty string.
    g_draws.push_back({h->pui8Text ? reinterpret_cast<const char*>(h->pui8Text) : "", Answer()});
    if (IDirectFBSurface* s = WexaSPSurface) {
        (void)s->SetColor(s, 255, 255, 255, 255);
        (void)s->FillRectangle(s, kInkX, kInkY, kInkSize, kInkSize);
        (void)s->Flip(s, nullptr, DSFLIP_NONE);
    }
    return 0;
}

i32 ScriptedSkip(tagEXTERNALST_INFO* h, u32 time) {
    std::lock_guard lock(g_scriptLock);
    ++Count().skip;
    // The entry already loaded has not ended yet, so it is kept and the position in the list does
    // not move.
    if (h->pui8Text && time < h->ui32EndTime) {
        h->ui32ParseState = EXTST_PARSE_WAITING;
        return 0;
    }
    while (g_next < g_script.entries.size()) {
        const Entry& e = g_script.entries[g_next++];
        // An entry ending exactly at the target counts as over. With ends 100, 200 and 300 and a
        // time of 200, the first two are passed and the third is loaded. If none is left, the
        // answer is -1 and the position stays at the end.
        if (e.end <= time) continue;
        h->ui32StartTime = e.start;
        h->ui32EndTime = e.end;
        SetText(h, e.text);
        h->ui32ParseState = EXTST_PARSE_WAITING;
        return 0;
    }
    return -1;
}

i32 ScriptedSkipInit(tagEXTERNALST_INFO*) {
    std::lock_guard lock(g_scriptLock);
    ++Count().skipInit;
    return g_script.skipInitResult;
}

}  // namespace

std::atomic<int> g_pauseAt{static_cast<int>(TaskPause::None)};
std::atomic<u32> g_pauseMs{0};
std::atomic<u32> g_pauseSignal{0};

void PauseTaskOnce(TaskPause where, u32 ms, u32 signal) {
    g_pauseMs = ms;
    g_pauseSignal = signal;
    // Stored last, since this is what arms the pause: the task then finds the delay and signal
    // already set.
    g_pauseAt = static_cast<int>(where);
}

void VideoTimeRunsFrom(u32 pts) {
    g_pts = pts;
    g_since = OS_GetTicks64();
    // The mode follows the start values, so a query coming from Off does not compute with an old
    // start.
    g_mode = static_cast<int>(TimeMode::Runs);
}
void VideoTimeAt(u32 pts) {
    g_pts = pts;
    g_mode = static_cast<int>(TimeMode::Fixed);
}
void VideoTimeFails() { g_mode = static_cast<int>(TimeMode::Fails); }
void VideoTimeOff() { g_mode = static_cast<int>(TimeMode::Off); }
u32 VideoTimeNow() { return Answer(); }
u32 VideoTimeQueries() { return g_queries.load(); }

// Leaves the video time mode, an armed pause and the slots as they are.
void UseScript(const Script& script) {
    std::lock_guard lock(g_scriptLock);
    g_script = script;
    g_counts = {};
    g_draws.clear();
    g_next = 0;
    g_queries = 0;
}

void InstallScriptedFormat() {
    gpfnExtSTParseInit = ScriptedParseInit;
    gpfnExtSTParseUnInit = ScriptedParseUnInit;
    gpfnExtSTParse = ScriptedParse;
    gpfnExtSTDraw = ScriptedDraw;
    gpfnExtSTSkip = ScriptedSkip;
    gpfnExtSTSkipInit = ScriptedSkipInit;
}

void ClearSlots() {
    gpfnExtSTParseInit = nullptr;
    gpfnExtSTParseUnInit = nullptr;
    gpfnExtSTParse = nullptr;
    gpfnExtSTDraw = nullptr;
    gpfnExtSTSkip = nullptr;
    gpfnExtSTSkipInit = nullptr;
}

Counts Calls() {
    std::lock_guard lock(g_scriptLock);
    return g_counts;
}
std::vector<Drawn> Draws() {
    std::lock_guard lock(g_scriptLock);
    return g_draws;
}
u32 NextEntry() {
    std::lock_guard lock(g_scriptLock);
    return g_next;
}

}  // namespace externalst_test

extern "C" int OS_SemTakeTrack(u32 sem, i32 timeout, const char* file, int line) {
    using namespace externalst_test;
    static auto real = NextSymbol<int (*)(u32, i32, const char*, int)>("OS_SemTakeTrack");
    // The real take comes first, so the pause happens with the semaphore already taken. Failed or
    // timed-out takes never pause.
    const int result = real(sem, timeout, file, line);
    const tagEXTST_PARSER* parser = gpstExtSTParser;
    if (result == OS_OK && parser && sem == parser->ui32WaitSem &&
        g_pauseAt.load() == static_cast<int>(TaskPause::AfterWaitTaken)) {
        // Disarmed before the signal and the delay, so one PauseTaskOnce gives one pause. A signal
        // of 0 means none is given.
        g_pauseAt = static_cast<int>(TaskPause::None);
        if (const u32 signal = g_pauseSignal.load()) (void)OS_SemGive(signal);
        (void)OS_TaskDelayMsec(g_pauseMs.load());
    }
    return result;
}

extern "C" u32 PEiStreamCtrlGetVidPTS(void* pe, u32* pts, u32* stc, u32* extra) {
    using namespace externalst_test;
    const auto mode = static_cast<TimeMode>(g_mode.load());
    if (mode == TimeMode::Off) {
        static auto real = NextSymbol<u32 (*)(void*, u32*, u32*, u32*)>("PEiStreamCtrlGetVidPTS");
        return real(pe, pts, stc, extra);
    }
    ++g_queries;
    // A failing query is counted too and leaves the outputs untouched.
    if (mode == TimeMode::Fails || !pts || !stc) return 1;
    *pts = Answer();
    *stc = *pts;
    if (extra) *extra = 0;
    return 0;
}
