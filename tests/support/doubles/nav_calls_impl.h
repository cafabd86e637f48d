// The interposers behind nav_calls.h.
#pragma once

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "dr/dr_base/dr.h"
#include "doubles/nav_calls.h"
#include "doubles/next_symbol.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"

namespace navcd {
namespace {

// Turns the calls of a CD navigator into text lines while recording and answers them from a
// script; otherwise they pass through to the next definition of the same function. An interposer
// builds its line and hands it to Take, which may first hold the call at a gate, then records it
// and looks up the answer by the line's first word. When Take returns false, the interposer
// forwards its original arguments. Script, lines and recording flag are shared under gLock, and
// Record clears the script, so answers have to be set after it.
struct Scripted {
    i32 result = 0;
    u32 nth = 0;
};

std::mutex gLock;
bool gRecording = false;
std::vector<std::string> gLines;
std::map<std::string, Scripted> gAnswers;
std::map<std::string, i64> gOuts;
uintptr_t gQueues = 0;
int gReader = 0;
std::string gGateName;
// 0 means that no semaphore exists yet; Gate creates it on first use and later gates use it again.
u32 gGate = 0;
// Atomic because AtGate polls it without gLock while another thread waits.
std::atomic<bool> gAtGate{false};
int gEngine = 0;

// Appends each argument after a space, so Line("Stop", 1) gives "Stop 1" and a call without
// arguments is just its name.
template <class... A>
std::string Line(const char* name, A... args) {
    std::string s = name;
    ((s += " " + std::to_string(args)), ...);
    return s;
}

// Records the line; true (with the scripted result) when the call must not
// reach the library.
void WaitAtGate(const std::string& line) {
    u32 gate = 0;
    {
        std::lock_guard lock(gLock);
        // The gate name is compared as a prefix of the line, so "Stop" holds "Stop 1", and
        // "DRDetach" would hold whichever of the two detach calls comes first.
        if (gGateName.empty() || line.rfind(gGateName, 0) != 0) return;
        // Clearing the name under the lock makes the gate hold one call only; later ones go
        // straight through.
        gGateName.clear();
        gate = gGate;
    }
    // Set before the wait and outside gLock, so that a test can see the waiting call and still
    // read Lines or script answers meanwhile. If OpenGate comes between this line and the wait,
    // the semaphore keeps the give and the wait ends at once.
    gAtGate = true;
    (void)OS_SemTakeTrack(gate, OS_WAIT_FOREVER, __FILE__, __LINE__);
    gAtGate = false;
}

// The call is held before it is recorded, so its line is not in Lines while AtGate is true. A
// false return leaves the result unset, so callers may read it only after true.
bool Take(const std::string& line, i32& result) {
    WaitAtGate(line);
    std::lock_guard lock(gLock);
    if (!gRecording) return false;
    gLines.push_back(line);
    result = 0;
    // The key is the text before the first space, or the whole line if there is none, so an answer
    // for "Stop" applies whatever the mode is.
    const auto it = gAnswers.find(line.substr(0, line.find(' ')));
    if (it == gAnswers.end()) return true;
    // Counts down to the chosen call. After Answer("Run", 5, 3) the first two calls give 0 and
    // lower nth to 2 and then 1, the third gives 5 and removes the entry, and the fourth gives 0
    // again. With nth 0 the entry stays and answers every time.
    if (it->second.nth > 1) {
        --it->second.nth;
        return true;
    }
    result = it->second.result;
    if (it->second.nth == 1) gAnswers.erase(it);
    return true;
}

}  // namespace

// Starts from an empty script and no lines. A gate that was set earlier stays armed.
void Record() {
    std::lock_guard lock(gLock);
    gLines.clear();
    gAnswers.clear();
    gOuts.clear();
    gQueues = 0;
    gRecording = true;
}
// Lines and answers are kept, so a test can still read what was recorded.
void StopRecording() {
    std::lock_guard lock(gLock);
    gRecording = false;
}
std::vector<std::string> Lines() {
    std::lock_guard lock(gLock);
    return gLines;
}
std::vector<std::string> Starting(const std::string& prefix) {
    std::lock_guard lock(gLock);
    std::vector<std::string> out;
    for (const auto& l : gLines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}
void Clear() {
    std::lock_guard lock(gLock);
    gLines.clear();
}
// Replaces an earlier answer of the same name, including a countdown still running.
void Answer(const std::string& name, i32 result, u32 nth) {
    std::lock_guard lock(gLock);
    gAnswers[name] = {result, nth};
}
void AnswerOut(const std::string& name, i64 value) {
    std::lock_guard lock(gLock);
    gOuts[name] = value;
}
// Locks gLock itself, so interposers call it only after Take has returned.
i64 Out(const std::string& name) {
    std::lock_guard lock(gLock);
    const auto it = gOuts.find(name);
    return it == gOuts.end() ? 0 : it->second;
}
bool Recording() {
    std::lock_guard lock(gLock);
    return gRecording;
}
void AnswerQueues(uintptr_t bits) {
    std::lock_guard lock(gLock);
    gQueues = bits;
}
// Call this before OpenGate, since it creates the semaphore that OpenGate gives.
void Gate(const std::string& name) {
    std::lock_guard lock(gLock);
    if (!gGate) gGate = OS_SemBCreate(0, 0);
    gGateName = name;
}
bool AtGate() { return gAtGate; }
void OpenGate() { OS_SemGive(gGate); }
// Only the address matters: it is a distinct non-null handle with no reader behind it, so it suits
// calls answered from the script.
void* Reader() { return &gReader; }
void* Engine() { return &gEngine; }

}  // namespace navcd

// Looks the function up by its plain name on the first pass and keeps the pointer for later calls.
// It expands to a declaration and a return, so it must stand last in a function body and not as
// the single statement of an if.
#define NAVCD_PASS(name, ...)                              \
    static auto next = NextSymbol<decltype(&name)>(#name); \
    return next(__VA_ARGS__)

i32 DRPlay(void* h, _tagDR_PARAMS_CD* p, void* context) {
    i32 r;
    std::string line =
        navcd::Line("DRPlay", p->addressFormat, p->mode, p->start, p->end, p->sectorKind, p->speed);
    if (p->trick) line += " trick";
    if (navcd::Take(line, r)) return r;
    // DRPlay is defined outside the extern "C" block, so its symbol carries its parameter types
    // and the plain name used by NAVCD_PASS would not find it. The string has to change with the
    // signature.
    static auto next = reinterpret_cast<i32 (*)(void*, _tagDR_PARAMS_CD*, void*)>(
        NextSymbol<void*>("_Z6DRPlayPvP16_tagDR_PARAMS_CDS_"));
    return next(h, p, context);
}

extern "C" {

i32 DRStop(void* h) {
    i32 r;
    if (navcd::Take("DRStop", r)) return r;
    NAVCD_PASS(DRStop, h);
}
i32 DRGetStatus(void* h, _tagDR_STREAM s, _tagDR_STATCMD c, uintptr_t* out) {
    i32 r;
    if (navcd::Take(navcd::Line("DRGetStatus", u32(s), u32(c)), r)) {
        // Take has released gLock by now, so it can be locked again to read the bits. They are
        // written even when the scripted result is a failure.
        std::lock_guard lock(navcd::gLock);
        if (out) *out = navcd::gQueues;
        return r;
    }
    NAVCD_PASS(DRGetStatus, h, s, c, out);
}
// While recording, the handler is not kept anywhere, so nothing calls it back.
i32 DRAttachEventHandler(void* h, DR_EVENT_HANDLER f, void* c) {
    i32 r;
    if (navcd::Take("DRAttachEventHandler", r)) return r;
    NAVCD_PASS(DRAttachEventHandler, h, f, c);
}
i32 DRDetachEventHandler(void* h) {
    i32 r;
    if (navcd::Take("DRDetachEventHandler", r)) return r;
    NAVCD_PASS(DRDetachEventHandler, h);
}
i32 DRDetachStream(void* h, _tagDR_STREAM s) {
    i32 r;
    if (navcd::Take(navcd::Line("DRDetachStream", u32(s)), r)) return r;
    NAVCD_PASS(DRDetachStream, h, s);
}
i32 DRReset(void* h) {
    i32 r;
    if (navcd::Take("DRReset", r)) return r;
    NAVCD_PASS(DRReset, h);
}
u32 PERegisterForEvents(void* pe, PE_EVENT_CALLBACK fn, u64 mask, void* c) {
    i32 r;
    if (navcd::Take(navcd::Line("PERegisterForEvents", mask), r)) return u32(r);
    NAVCD_PASS(PERegisterForEvents, pe, fn, mask, c);
}
u32 PEDetachEvent(void* pe, PE_EVENT_CALLBACK fn) {
    i32 r;
    if (navcd::Take("PEDetachEvent", r)) return u32(r);
    NAVCD_PASS(PEDetachEvent, pe, fn);
}
i32 PEiStreamCtrlSetRate(void* pe, const _tagPE_ISTREAMCTRL_PLAYRATE* b) {
    i32 r;
    // The line is built before Take decides, so the block is read even when the call passes
    // through.
    if (navcd::Take(navcd::Line("SetRate", b->direction, b->trickFlag, b->rate), r)) return r;
    NAVCD_PASS(PEiStreamCtrlSetRate, pe, b);
}
i32 PEiStreamCtrlRun(void* pe) {
    i32 r;
    if (navcd::Take("Run", r)) return r;
    NAVCD_PASS(PEiStreamCtrlRun, pe);
}
i32 PEiStreamCtrlPause(void* pe) {
    i32 r;
    if (navcd::Take("Pause", r)) return r;
    NAVCD_PASS(PEiStreamCtrlPause, pe);
}
i32 PEiStreamCtrlResume(void* pe) {
    i32 r;
    if (navcd::Take("Resume", r)) return r;
    NAVCD_PASS(PEiStreamCtrlResume, pe);
}
i32 PEiStreamCtrlStop(void* pe, u32 mode) {
    i32 r;
    if (navcd::Take(navcd::Line("Stop", mode), r)) return r;
    NAVCD_PASS(PEiStreamCtrlStop, pe, mode);
}
i32 PEiStreamCtrlPrefill(void* pe, _tagPE_ISTREAMCTRL_INPUT input, u32 wait) {
    i32 r;
    if (navcd::Take(navcd::Line("Prefill", input, wait), r)) return r;
    NAVCD_PASS(PEiStreamCtrlPrefill, pe, input, wait);
}
i32 PEiStreamCtrlDemuxAddAudioPS(void* pe, u32 id, u32 sub, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* a,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 value) {
    i32 r;
    // The sync value is passed on to the library but is not part of the line.
    if (navcd::Take(navcd::Line("AddAudio", id, sub, input, type, a->samplingFrequency, a->channels, sync),
                    r))
        return r;
    NAVCD_PASS(PEiStreamCtrlDemuxAddAudioPS, pe, id, sub, input, type, a, sync, value);
}
i32 PEiStreamCtrlDemuxRemoveAudio(void* pe) {
    i32 r;
    if (navcd::Take("RemoveAudio", r)) return r;
    NAVCD_PASS(PEiStreamCtrlDemuxRemoveAudio, pe);
}
i32 DRQueueControl(void* h, _tagDR_STREAM s, tagDR_QUEUE_CMD c) {
    i32 r;
    if (navcd::Take(navcd::Line("DRQueueControl", u32(s), u32(c)), r)) return r;
    NAVCD_PASS(DRQueueControl, h, s, c);
}
i32 PEiStreamCtrlGetState(void* pe, i32* state) {
    i32 r;
    if (navcd::Take("GetState", r)) {
        if (state) *state = i32(navcd::Out("GetState"));
        return r;
    }
    NAVCD_PASS(PEiStreamCtrlGetState, pe, state);
}
i32 PEiStreamCtrlGetRate(void* pe, _tagPE_ISTREAMCTRL_PLAYRATE* b) {
    i32 r;
    if (navcd::Take("GetRate", r)) {
        if (b) {
            *b = {};
            b->rate = u32(navcd::Out("GetRate"));
            b->direction = u32(navcd::Out("GetRate.direction"));
        }
        return r;
    }
    NAVCD_PASS(PEiStreamCtrlGetRate, pe, b);
}
u32 PEiStreamCtrlConfigPlayRateParam(void* pe, u32 rate, u32 direction, _tagPE_ISTREAMCTRL_PLAYRATE* b) {
    i32 r;
    if (navcd::Take(navcd::Line("ConfigRate", rate, direction), r)) {
        if (b) {
            *b = {};
            // Rate and direction are echoed from the request, while the trick flag comes only from
            // the script: a rate of 4000 still gives 0 unless "ConfigRate.trick" is set.
            b->rate = rate;
            b->direction = direction;
            b->trickFlag = u32(navcd::Out("ConfigRate.trick"));
        }
        return u32(r);
    }
    NAVCD_PASS(PEiStreamCtrlConfigPlayRateParam, pe, rate, direction, b);
}
i32 PEiStreamCtrlStep(void* pe) {
    i32 r;
    if (navcd::Take("Step", r)) return r;
    NAVCD_PASS(PEiStreamCtrlStep, pe);
}
i32 PEiStreamCtrlRequestDecodeDoneEvent(void* pe, _tagPE_ISTREAMCTRL_INPUT input) {
    i32 r;
    if (navcd::Take(navcd::Line("DecodeDone", input), r)) return r;
    NAVCD_PASS(PEiStreamCtrlRequestDecodeDoneEvent, pe, input);
}
i32 PEiStreamCtrlDemuxAddVideoPS(void* pe, u32 id, u32 sub, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_VIDEO_TYPE type, _tagPE_ISTREAMCTRL_SYNC_MODE sync,
                                 u32 value, const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* a) {
    i32 r;
    if (navcd::Take(navcd::Line("AddVideo", id, sub, input, type, sync), r)) return r;
    NAVCD_PASS(PEiStreamCtrlDemuxAddVideoPS, pe, id, sub, input, type, sync, value, a);
}
_tagPE_ISTREAMCTRL_VIDEO_TYPE PEiStreamCtrlGetVideoType(void* pe) {
    // The return value is the type itself, not a status, so it comes from the out values and Take
    // is not used; a gate cannot hold this call.
    if (navcd::Recording()) return static_cast<_tagPE_ISTREAMCTRL_VIDEO_TYPE>(navcd::Out("GetVideoType"));
    NAVCD_PASS(PEiStreamCtrlGetVideoType, pe);
}
u32 PEiConfigureSetVideoPlaneVisible(void* pe, u32 window, u32 visible) {
    i32 r;
    if (navcd::Take(navcd::Line("PlaneVisible", window, visible), r)) return u32(r);
    NAVCD_PASS(PEiConfigureSetVideoPlaneVisible, pe, window, visible);
}
u32 PEiConfigureAMSetDualMonoMode(void* pe, u32 mode) {
    i32 r;
    if (navcd::Take(navcd::Line("DualMono", mode), r)) return u32(r);
    NAVCD_PASS(PEiConfigureAMSetDualMonoMode, pe, mode);
}
i32 UsrSendSplashScreenEvent(u32 on) {
    i32 r;
    if (navcd::Take(navcd::Line("splash", on), r)) return r;
    NAVCD_PASS(UsrSendSplashScreenEvent, on);
}
i32 UsrEventHandler(ZEBU_STATUS_EVENT* e) {
    i32 r;
    if (navcd::Take(navcd::Line("event", e->type, e->p1, e->p2), r)) return r;
    NAVCD_PASS(UsrEventHandler, e);
}
i32 UsrSendProhibitedEvent(u32 reason, u32 detail) {
    i32 r;
    if (navcd::Take(navcd::Line("prohibited", reason, detail), r)) return r;
    NAVCD_PASS(UsrSendProhibitedEvent, reason, detail);
}

}  // extern "C"
