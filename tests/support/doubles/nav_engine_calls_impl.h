// The interposers behind nav_engine_calls.h: they replace the library's
// definitions in the binary whose one source file includes this header.
#pragma once

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include "dr/dr_base/dr.h"
#include "doubles/nav_engine_calls.h"
#include "doubles/next_symbol.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace navcalls {
namespace {

// Stands in for disc reader and playback engine entry points so that a test can log the calls and
// choose their answers. Each replacement looks up the real function, then offers its name and
// arguments to Take, which logs them under one lock and decides between the scripted result and
// the real call. A test picks the mode with Record, Watch or PassThrough, sets answers with the
// Answer functions, and reads the log through Calls, Named or Names. Record resets the script, so
// answers and RecordHookups must come after it.
struct Script {
    // Return value per function name. A name with no entry answers 0, so a test scripts just the
    // calls whose result matters to it.
    std::map<std::string, i32> results;
    i32 engineState = 0;
    // What PEiStreamCtrlGetRate hands out while recording. AnswerRate replaces it, and so does a
    // recorded PEiStreamCtrlSetRate that returns 0.
    _tagPE_ISTREAMCTRL_PLAYRATE rate{0, 0, 0, 0, 0, 0, 1000, 0};
    uintptr_t readerPosition = 0;
    u32 subPicState = 1;
    u32 videoOutput = 0;
    u32 aspectRatio = 3;
    // Keyed by (rate, direction) exactly as the caller passes them. A pair without an entry gets a
    // model computed in PEiStreamCtrlConfigPlayRateParam.
    std::map<std::pair<u32, u32>, RateModel> rateModels;
    bool hookups = false;  // RecordHookups
};

// Guards the two mode flags, the log and the script. It is not recursive, so code holding it must
// not call Take, Scripted or an Answer function.
std::mutex gLock;
// The mode is held in two flags: recording logs and answers, watching logs and forwards, neither
// forwards without logging. The mode functions never leave both set.
bool gRecording = false;
bool gWatching = false;
std::vector<Call> gCalls;
Script gScript;

// Records the call when recording; then true (with the scripted result) when
// the call must not reach the engine.
bool Take(const char* name, std::vector<u64> args, i32& result) {
    std::lock_guard lock(gLock);
    // With both flags clear, result is left untouched and the caller goes on to the real function.
    if (!gRecording && !gWatching) return false;
    gCalls.push_back({name, std::move(args)});
    // Watching stops here: the call is already in the log, but false still sends it on to the
    // engine.
    if (!gRecording) return false;
    // Lookup is by name alone, so one scripted result serves every call of that name, whatever its
    // arguments, until it is changed or Record clears it.
    const auto it = gScript.results.find(name);
    result = it == gScript.results.end() ? 0 : it->second;
    return true;
}

// The navigator's hook-up calls are recorded only when a test asks, so that
// the navigators whose tests predate them keep reaching the engine.
bool TakeHookup(const char* name, std::vector<u64> args, i32& result) {
    {
        // The inner scope releases the lock before Take acquires it again; holding it across that
        // call would lock the same mutex twice on one thread.
        std::lock_guard lock(gLock);
        // Without the flag a hook-up call is neither logged nor answered, even while recording or
        // watching.
        if (!gScript.hookups) return false;
    }
    return Take(name, std::move(args), result);
}

// Returns a copy of one script field, taken under the lock, so a double can fill an out parameter
// without holding the lock. It must be called after Take has returned, since Take uses the same
// mutex.
template <class T>
T Scripted(T Script::*field) {
    std::lock_guard lock(gLock);
    return gScript.*field;
}

}  // namespace

void Record() {
    std::lock_guard lock(gLock);
    gCalls.clear();
    // Puts the default answers back and turns hook-up recording off, so nothing scripted for an
    // earlier recording leaks into this one.
    gScript = {};
    gRecording = true;
    gWatching = false;
}
// Starts a fresh log but keeps the script. A hook-up flag set earlier therefore stays in force,
// and those calls are logged while being forwarded.
void Watch() {
    std::lock_guard lock(gLock);
    gCalls.clear();
    gRecording = false;
    gWatching = true;
}
// Ends logging but keeps the log, so a test can stop first and inspect the calls afterwards.
void PassThrough() {
    std::lock_guard lock(gLock);
    gRecording = false;
    gWatching = false;
}
bool Recording() {
    std::lock_guard lock(gLock);
    return gRecording;
}
// Returns a snapshot, so the caller can walk it while other threads go on adding calls.
std::vector<Call> Calls() {
    std::lock_guard lock(gLock);
    return gCalls;
}
std::vector<Call> Named(const std::string& name) {
    std::vector<Call> out;
    // Loops over the copy from Calls without holding the lock. Taking the lock here as well would
    // deadlock.
    for (const Call& c : Calls())
        if (c.name == name) out.push_back(c);
    return out;
}
std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const Call& c : Calls()) out.push_back(c.name);
    return out;
}
// Empties the log but leaves mode and script alone, so a test can drop the calls of its setup
// phase and keep recording with the same answers.
void Clear() {
    std::lock_guard lock(gLock);
    gCalls.clear();
}
void RecordHookups() {
    std::lock_guard lock(gLock);
    gScript.hookups = true;
}
// The result is a signed i32; doubles that return u32 cast it, so an answer of -1 reaches the
// caller as 0xFFFFFFFF.
void Answer(const std::string& name, i32 result) {
    std::lock_guard lock(gLock);
    gScript.results[name] = result;
}
// This value changes just here and in Record. Recorded run, pause or stop calls do not move it, so
// a test that needs a new state must set it itself.
void AnswerEngineState(i32 state) {
    std::lock_guard lock(gLock);
    gScript.engineState = state;
}
void AnswerRate(const _tagPE_ISTREAMCTRL_PLAYRATE& rate) {
    std::lock_guard lock(gLock);
    gScript.rate = rate;
}
void AnswerReaderPosition(uintptr_t position) {
    std::lock_guard lock(gLock);
    gScript.readerPosition = position;
}
void AnswerSubPicState(u32 state) {
    std::lock_guard lock(gLock);
    gScript.subPicState = state;
}
void AnswerVideoOutput(u32 format) {
    std::lock_guard lock(gLock);
    gScript.videoOutput = format;
}
void AnswerAspectRatio(u32 aspect) {
    std::lock_guard lock(gLock);
    gScript.aspectRatio = aspect;
}
// Overrides the computed model for this exact pair; a second answer for the same pair replaces the
// first.
void AnswerRateParam(u32 rate, u32 direction, RateModel model) {
    std::lock_guard lock(gLock);
    gScript.rateModels[{rate, direction}] = model;
}

}  // namespace navcalls

// ---- disc reader ----------------------------------------------------------------

i32 DRPlay(void* handle, _tagDR_PARAMS_DVD* p, void* context) {
    // DRPlay is overloaded with C++ linkage, so the lookup needs the mangled name of this
    // overload. The static resolves once, on the first call, and does so before Take. The real
    // definition must therefore exist even in a test that records everything, or NextSymbol
    // aborts.
    static const auto real =
        NextSymbol<i32 (*)(void*, _tagDR_PARAMS_DVD*, void*)>("_Z6DRPlayPvP17_tagDR_PARAMS_DVDS_");
    i32 r = 0;
    // A null p has no fields to log, so that call goes to the real function even while recording.
    // Both overloads log as "DRPlay" and share one scripted result; this one has 8 arguments, the
    // other 12. The handle is left out, as in the other doubles.
    if (p && navcalls::Take("DRPlay",
                            {p->kind, p->mode, p->firstSector, p->lastSector, p->trickSector, p->cellFlag,
                             p->lastCellFlag, static_cast<u64>(reinterpret_cast<uintptr_t>(context))},
                            r))
        return r;
    return real(handle, p, context);
}

// Must stay outside the extern "C" block like its sibling, because two overloads cannot share one
// C symbol name.
i32 DRPlay(void* handle, _tagDR_PARAMS_VRM* p, void* context) {
    static const auto real =
        NextSymbol<i32 (*)(void*, _tagDR_PARAMS_VRM*, void*)>("_Z6DRPlayPvP17_tagDR_PARAMS_VRMS_");
    i32 r = 0;
    // The trick table and context are logged as addresses, so a test can compare identity; the
    // table's contents are not copied.
    if (p && navcalls::Take("DRPlay",
                            {p->stream, p->playType, static_cast<u64>(reinterpret_cast<uintptr_t>(p->trickTable)),
                             p->vobuSkip, p->backward, p->trickRead, p->startSector, p->sectorExtent, p->startTime,
                             p->endTime, p->seamlessGap, static_cast<u64>(reinterpret_cast<uintptr_t>(context))},
                            r))
        return r;
    return real(handle, p, context);
}

extern "C" {

i32 DRAttachEventHandler(void* handle, DR_EVENT_HANDLER handler, void* context) {
    static const auto real = NextSymbol<i32 (*)(void*, DR_EVENT_HANDLER, void*)>("DRAttachEventHandler");
    i32 r = 0;
    // When this is answered from the script, the handler never reaches the real reader, so a test
    // gets no events through this registration. The empty argument list means that neither handler
    // nor context can be checked from the log.
    if (navcalls::TakeHookup("DRAttachEventHandler", {}, r)) return r;
    return real(handle, handler, context);
}
i32 DRDetachEventHandler(void* handle) {
    static const auto real = NextSymbol<i32 (*)(void*)>("DRDetachEventHandler");
    i32 r = 0;
    if (navcalls::TakeHookup("DRDetachEventHandler", {}, r)) return r;
    return real(handle);
}
u32 PERegisterForEvents(void* pe, PE_EVENT_CALLBACK fn, u64 mask, void* context) {
    static const auto real = NextSymbol<u32 (*)(void*, PE_EVENT_CALLBACK, u64, void*)>("PERegisterForEvents");
    i32 r = 0;
    // Just the event mask is logged. As with the reader's handler, an answered call leaves the
    // callback unregistered with the engine.
    if (navcalls::TakeHookup("PERegisterForEvents", {mask}, r)) return static_cast<u32>(r);
    return real(pe, fn, mask, context);
}
u32 PEDetachEvent(void* pe, PE_EVENT_CALLBACK fn) {
    static const auto real = NextSymbol<u32 (*)(void*, PE_EVENT_CALLBACK)>("PEDetachEvent");
    i32 r = 0;
    if (navcalls::TakeHookup("PEDetachEvent", {}, r)) return static_cast<u32>(r);
    return real(pe, fn);
}
i32 PEiStreamCtrlSetGraphicsMode(void* pe, _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode) {
    static const auto real =
        NextSymbol<i32 (*)(void*, _tagPE_ISTEAMCTRL_GRAPHICS_MODE)>("PEiStreamCtrlSetGraphicsMode");
    i32 r = 0;
    if (navcalls::TakeHookup("PEiStreamCtrlSetGraphicsMode", {static_cast<u64>(mode)}, r)) return r;
    return real(pe, mode);
}
i32 PEiStreamCtrlPrefillParameter(void* pe, void* context, _tagPE_ISTREAMCTRL_INPUT input, u32 wait) {
    static const auto real = NextSymbol<i32 (*)(void*, void*, _tagPE_ISTREAMCTRL_INPUT, u32)>(
        "PEiStreamCtrlPrefillParameter");
    i32 r = 0;
    // The logged order is input, wait, context, which differs from the parameter order; assertions
    // on argument positions must follow the logged one.
    if (navcalls::TakeHookup("PEiStreamCtrlPrefillParameter",
                             {static_cast<u64>(input), wait, static_cast<u64>(reinterpret_cast<uintptr_t>(context))},
                             r))
        return r;
    return real(pe, context, input, wait);
}
// Body for hook-up calls that take the handle alone. #fn turns the function's name into the lookup
// symbol and the log name, so the three cannot drift apart. Lookup by plain name works because the
// expansions sit inside extern "C".
#define NAVCALLS_HOOKUP0(fn)                                      \
    i32 fn(void* pe) {                                            \
        static const auto real = NextSymbol<i32 (*)(void*)>(#fn); \
        i32 r = 0;                                                \
        if (navcalls::TakeHookup(#fn, {}, r)) return r;           \
        return real(pe);                                          \
    }
// Removing audio or video counts as a hook-up and needs RecordHookups, whereas
// PEiStreamCtrlDemuxRemoveSubpic further down is logged in any recording.
NAVCALLS_HOOKUP0(PEiStreamCtrlDemuxRemoveAudio)
NAVCALLS_HOOKUP0(PEiStreamCtrlDemuxRemoveVideo)
NAVCALLS_HOOKUP0(PEiStreamCtrlStillOff)
#undef NAVCALLS_HOOKUP0
u32 PEiConfigureAMSetDualMonoMode(void* pe, u32 mode) {
    static const auto real = NextSymbol<u32 (*)(void*, u32)>("PEiConfigureAMSetDualMonoMode");
    i32 r = 0;
    if (navcalls::TakeHookup("PEiConfigureAMSetDualMonoMode", {mode}, r)) return static_cast<u32>(r);
    return real(pe, mode);
}
u32 PEiStreamCtrlGetDefaultVideoAttributes(void* pe, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    static const auto real = NextSymbol<u32 (*)(void*, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*)>(
        "PEiStreamCtrlGetDefaultVideoAttributes");
    i32 r = 0;
    if (navcalls::TakeHookup("PEiStreamCtrlGetDefaultVideoAttributes", {}, r)) {
        // The output is zeroed whatever result is scripted, so the caller never reads leftover
        // stack data, even after a scripted failure. A null pointer is accepted on this path.
        if (attributes) *attributes = {};
        return static_cast<u32>(r);
    }
    return real(pe, attributes);
}
u32 PEiStreamCtrlGetAudioAttributes(void* pe, u32 input, _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes) {
    static const auto real = NextSymbol<u32 (*)(void*, u32, _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES*)>(
        "PEiStreamCtrlGetAudioAttributes");
    i32 r = 0;
    // Logs which input was asked about, yet the answer is the same zeroed block for every input.
    if (navcalls::TakeHookup("PEiStreamCtrlGetAudioAttributes", {input}, r)) {
        if (attributes) *attributes = {};
        return static_cast<u32>(r);
    }
    return real(pe, input, attributes);
}

// Goes through Take, so a recording shows it without RecordHookups; DRStopStream below goes
// through TakeHookup and does need it.
i32 DRStop(void* handle) {
    static const auto real = NextSymbol<i32 (*)(void*)>("DRStop");
    i32 r = 0;
    if (navcalls::Take("DRStop", {}, r)) return r;
    return real(handle);
}
i32 DRStopStream(void* handle, _tagDR_STREAM stream) {
    static const auto real = NextSymbol<i32 (*)(void*, _tagDR_STREAM)>("DRStopStream");
    i32 r = 0;
    if (navcalls::TakeHookup("DRStopStream", {stream}, r)) return r;
    return real(handle, stream);
}
i32 DRSetDVDSpeed(void* handle, u32 skip, u32 trick) {
    static const auto real = NextSymbol<i32 (*)(void*, u32, u32)>("DRSetDVDSpeed");
    i32 r = 0;
    // The logged arguments keep the parameter order: skip at index 0, trick at index 1.
    if (navcalls::Take("DRSetDVDSpeed", {skip, trick}, r)) return r;
    return real(handle, skip, trick);
}
i32 DRQueueControl(void* handle, _tagDR_STREAM stream, tagDR_QUEUE_CMD command) {
    static const auto real = NextSymbol<i32 (*)(void*, _tagDR_STREAM, tagDR_QUEUE_CMD)>("DRQueueControl");
    i32 r = 0;
    if (navcalls::Take("DRQueueControl", {stream, command}, r)) return r;
    return real(handle, stream, command);
}
i32 DRGetStatus(void* handle, _tagDR_STREAM stream, _tagDR_STATCMD command, uintptr_t* out) {
    static const auto real =
        NextSymbol<i32 (*)(void*, _tagDR_STREAM, _tagDR_STATCMD, uintptr_t*)>("DRGetStatus");
    i32 r = 0;
    if (navcalls::Take("DRGetStatus", {stream, command}, r)) {
        // The same scripted position answers every stream and command, so a test that queries
        // several of them must tell them apart by the logged arguments. The output is written even
        // when the scripted result is not 0.
        if (out) *out = navcalls::Scripted(&navcalls::Script::readerPosition);
        return r;
    }
    return real(handle, stream, command, out);
}
i32 DRIdentifyType(void* handle, _tagDR_DISK_TYPE type) {
    static const auto real = NextSymbol<i32 (*)(void*, _tagDR_DISK_TYPE)>("DRIdentifyType");
    i32 r = 0;
    if (navcalls::Take("DRIdentifyType", {type}, r)) return r;
    return real(handle, type);
}
i32 DRAttachStream(void* handle, cStream* output, _tagDR_STREAM stream) {
    static const auto real = NextSymbol<i32 (*)(void*, cStream*, _tagDR_STREAM)>("DRAttachStream");
    i32 r = 0;
    // Logs the stream first and the output's address second, the reverse of the parameter order.
    if (navcalls::Take("DRAttachStream", {stream, static_cast<u64>(reinterpret_cast<uintptr_t>(output))}, r))
        return r;
    return real(handle, output, stream);
}
i32 DRDetachStream(void* handle, _tagDR_STREAM stream) {
    static const auto real = NextSymbol<i32 (*)(void*, _tagDR_STREAM)>("DRDetachStream");
    i32 r = 0;
    if (navcalls::Take("DRDetachStream", {stream}, r)) return r;
    return real(handle, stream);
}
i32 DRReset(void* handle) {
    static const auto real = NextSymbol<i32 (*)(void*)>("DRReset");
    i32 r = 0;
    if (navcalls::Take("DRReset", {}, r)) return r;
    return real(handle);
}
i32 DRSetDVDAngle(void* handle, u32 angle, u32 first, u32 second) {
    static const auto real = NextSymbol<i32 (*)(void*, u32, u32, u32)>("DRSetDVDAngle");
    i32 r = 0;
    if (navcalls::Take("DRSetDVDAngle", {angle, first, second}, r)) return r;
    return real(handle, angle, first, second);
}

// ---- stream control -------------------------------------------------------------

#define NAVCALLS_PE0(fn)                                          \
    i32 fn(void* pe) {                                            \
        static const auto real = NextSymbol<i32 (*)(void*)>(#fn); \
        i32 r = 0;                                                \
        if (navcalls::Take(#fn, {}, r)) return r;                 \
        return real(pe);                                          \
    }
// One-argument form of the macro above. The cast to u64 is explicit because a braced list rejects
// narrowing conversions, and it lets one body serve the different argument types used below.
#define NAVCALLS_PE1(fn, T)                                          \
    i32 fn(void* pe, T a) {                                          \
        static const auto real = NextSymbol<i32 (*)(void*, T)>(#fn); \
        i32 r = 0;                                                   \
        if (navcalls::Take(#fn, {static_cast<u64>(a)}, r)) return r; \
        return real(pe, a);                                          \
    }
// These expansions use Take directly, so a recording captures them without RecordHookups. Moving
// one to the hook-up macro would silently drop it from the logs of tests that do not ask for
// hook-ups.
NAVCALLS_PE0(PEiStreamCtrlRun)
NAVCALLS_PE0(PEiStreamCtrlPause)
NAVCALLS_PE0(PEiStreamCtrlResume)
NAVCALLS_PE0(PEiStreamCtrlDemuxRemoveSubpic)
NAVCALLS_PE1(PEiStreamCtrlStop, u32)
NAVCALLS_PE1(PEiStreamCtrlResumeFromIdle, _tagPE_ISTREAMCTRL_INPUT)
NAVCALLS_PE1(PEiStreamCtrlFlush, _tagPE_ISTREAMCTRL_INPUT)
NAVCALLS_PE1(PEiStreamCtrlPauseStream, _tagPE_ISTREAMCTRL_INPUT)
NAVCALLS_PE1(PEiStreamCtrlResumeStream, _tagPE_ISTREAMCTRL_INPUT)
NAVCALLS_PE1(PEiStreamCtrlRequestDecodeDoneEvent, _tagPE_ISTREAMCTRL_INPUT)
NAVCALLS_PE1(PEiStreamCtrlSetVideoSrcFormat, _tagPE_ICONFIGURE_VIDEO_FORMAT)
NAVCALLS_PE1(PEiStreamCtrlSetVideoSrcAspectRatio, u32)
NAVCALLS_PE0(PEiStreamCtrlReset)
NAVCALLS_PE0(PEiStreamCtrlResetforUnbound)
#undef NAVCALLS_PE0
#undef NAVCALLS_PE1

i32 PEiStreamCtrlConfigure(void* pe, _tagPE_ISTREAMCTRL_STREAM_TYPE type, u32 wait) {
    static const auto real =
        NextSymbol<i32 (*)(void*, _tagPE_ISTREAMCTRL_STREAM_TYPE, u32)>("PEiStreamCtrlConfigure");
    i32 r = 0;
    // Arguments are stored as u64 whatever their original type, so a test compares plain numbers.
    if (navcalls::Take("PEiStreamCtrlConfigure", {static_cast<u64>(type), wait}, r)) return r;
    return real(pe, type, wait);
}
i32 PEiStreamCtrlAttachInputStream(void* pe, cStream* stream, _tagPE_ISTREAMCTRL_INPUT input) {
    static const auto real =
        NextSymbol<i32 (*)(void*, cStream*, _tagPE_ISTREAMCTRL_INPUT)>("PEiStreamCtrlAttachInputStream");
    i32 r = 0;
    // Input comes first in the log and the stream's address second, as with DRAttachStream.
    if (navcalls::Take("PEiStreamCtrlAttachInputStream",
                       {static_cast<u64>(input), static_cast<u64>(reinterpret_cast<uintptr_t>(stream))}, r))
        return r;
    return real(pe, stream, input);
}
i32 PEiStreamCtrlPrefill(void* pe, _tagPE_ISTREAMCTRL_INPUT input, u32 wait) {
    static const auto real =
        NextSymbol<i32 (*)(void*, _tagPE_ISTREAMCTRL_INPUT, u32)>("PEiStreamCtrlPrefill");
    i32 r = 0;
    if (navcalls::Take("PEiStreamCtrlPrefill", {static_cast<u64>(input), wait}, r)) return r;
    return real(pe, input, wait);
}
i32 PEiStreamCtrlGetState(void* pe, i32* state) {
    static const auto real = NextSymbol<i32 (*)(void*, i32*)>("PEiStreamCtrlGetState");
    i32 r = 0;
    if (navcalls::Take("PEiStreamCtrlGetState", {}, r)) {
        // Take and Scripted lock separately, so the state is read slightly after the call is
        // logged; a change made by another thread in between is what the caller sees.
        if (state) *state = navcalls::Scripted(&navcalls::Script::engineState);
        return r;
    }
    return real(pe, state);
}
i32 PEiStreamCtrlGetRate(void* pe, _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    static const auto real = NextSymbol<i32 (*)(void*, _tagPE_ISTREAMCTRL_PLAYRATE*)>("PEiStreamCtrlGetRate");
    i32 r = 0;
    if (navcalls::Take("PEiStreamCtrlGetRate", {}, r)) {
        // Copies the whole block, including the fields that PEiStreamCtrlSetRate does not log.
        if (rate) *rate = navcalls::Scripted(&navcalls::Script::rate);
        return r;
    }
    return real(pe, rate);
}
i32 PEiStreamCtrlSetRate(void* pe, const _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    static const auto real =
        NextSymbol<i32 (*)(void*, const _tagPE_ISTREAMCTRL_PLAYRATE*)>("PEiStreamCtrlSetRate");
    i32 r = 0;
    // The log keeps four fields of the block. A null rate cannot be read, so it is forwarded
    // instead of logged.
    if (rate && navcalls::Take("PEiStreamCtrlSetRate",
                               {rate->direction, rate->trickFlag, rate->skipCount, rate->rate}, r)) {
        // The engine now plays at that rate.
        if (r == 0) navcalls::AnswerRate(*rate);
        return r;
    }
    return real(pe, rate);
}
u32 PEiStreamCtrlConfigPlayRateParam(void* pe, u32 rate, u32 direction, _tagPE_ISTREAMCTRL_PLAYRATE* block) {
    static const auto real = NextSymbol<u32 (*)(void*, u32, u32, _tagPE_ISTREAMCTRL_PLAYRATE*)>(
        "PEiStreamCtrlConfigPlayRateParam");
    i32 r = 0;
    if (navcalls::Take("PEiStreamCtrlConfigPlayRateParam", {rate, direction}, r)) {
        // A null block still counts as a logged call with its scripted result; there is just
        // nothing to fill.
        if (!block) return static_cast<u32>(r);
        const auto models = navcalls::Scripted(&navcalls::Script::rateModels);
        const auto it = models.find({rate, direction});
        // Default model: any reverse direction, or a forward rate above 2000, is a trick rate.
        // Rate 8000 with direction 0 gives 1 and 8; rate 2000 with direction 0 gives 0 and 0; rate
        // 500 with direction 1 gives 1 and 0, because the division truncates.
        const bool trick = direction != 0 || rate > 2000;
        const navcalls::RateModel m =
            it != models.end() ? it->second : navcalls::RateModel{trick ? 1u : 0u, trick ? rate / 1000 : 0u};
        *block = {};
        // Normalised to 0 or 1 for the caller, while the log and the model lookup keep the raw
        // value. A direction of 2 is looked up as 2 but written as 1.
        block->direction = direction ? 1 : 0;
        block->trickFlag = m.trickFlag;
        block->skipCount = m.skipCount;
        block->rate = rate;
        return static_cast<u32>(r);
    }
    return real(pe, rate, direction, block);
}
i32 PEiStreamCtrlDemuxAddVideoPS(void* pe, u32 streamId, u32 subStreamId, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_VIDEO_TYPE type, _tagPE_ISTREAMCTRL_SYNC_MODE syncMode,
                                 u32 syncValue, const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    static const auto real =
        NextSymbol<i32 (*)(void*, u32, u32, _tagPE_ISTREAMCTRL_INPUT, _tagPE_ISTREAMCTRL_VIDEO_TYPE,
                           _tagPE_ISTREAMCTRL_SYNC_MODE, u32, const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*)>(
            "PEiStreamCtrlDemuxAddVideoPS");
    i32 r = 0;
    // The attributes pointer is passed on when forwarding but is not logged, so a test cannot
    // check it from the recorded call.
    if (navcalls::Take("PEiStreamCtrlDemuxAddVideoPS",
                       {streamId, subStreamId, static_cast<u64>(input), static_cast<u64>(type),
                        static_cast<u64>(syncMode), syncValue},
                       r))
        return r;
    return real(pe, streamId, subStreamId, input, type, syncMode, syncValue, attributes);
}
i32 PEiStreamCtrlOpenCaptureVideoPS(void* pe, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image, u32 streamId,
                                    u32 subStreamId, _tagPE_ISTREAMCTRL_INPUT input,
                                    _tagPE_ISTREAMCTRL_VIDEO_TYPE type) {
    static const auto real =
        NextSymbol<i32 (*)(void*, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE*, u32, u32, _tagPE_ISTREAMCTRL_INPUT,
                           _tagPE_ISTREAMCTRL_VIDEO_TYPE)>("PEiStreamCtrlOpenCaptureVideoPS");
    i32 r = 0;
    // The buffer is logged by address and size. An answered call writes nothing into it, so its
    // contents stay as the caller left them. A null image is forwarded.
    if (image && navcalls::Take("PEiStreamCtrlOpenCaptureVideoPS",
                                {streamId, subStreamId, static_cast<u64>(input), static_cast<u64>(type),
                                 static_cast<u64>(reinterpret_cast<uintptr_t>(image->buffer)), image->bufferSize,
                                 image->width, image->height},
                                r))
        return r;
    return real(pe, image, streamId, subStreamId, input, type);
}
i32 PEiStreamCtrlDemuxAddAudioPS(void* pe, u32 streamId, u32 subStreamId, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue) {
    static const auto real =
        NextSymbol<i32 (*)(void*, u32, u32, _tagPE_ISTREAMCTRL_INPUT, _tagPE_ISTREAMCTRL_AUDIO_TYPE,
                           const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES*, _tagPE_ISTREAMCTRL_SYNC_MODE, u32)>(
            "PEiStreamCtrlDemuxAddAudioPS");
    i32 r = 0;
    // The first two 32-bit words of the attributes are logged raw, so a change to that struct's
    // leading fields changes what tests see. The cast alone is harmless for null, since the words
    // are read just when attributes is set.
    const u32* words = reinterpret_cast<const u32*>(attributes);
    // Null attributes log as 0 and 0, the same as a block whose first two words are zero. Both
    // slots are present either way, so the sync mode stays at index 6 and the sync value at index
    // 7.
    if (navcalls::Take(
            "PEiStreamCtrlDemuxAddAudioPS",
            {streamId, subStreamId, static_cast<u64>(input), static_cast<u64>(type),
             attributes ? words[0] : 0u, attributes ? words[1] : 0u, static_cast<u64>(syncMode), syncValue},
            r))
        return r;
    return real(pe, streamId, subStreamId, input, type, attributes, syncMode, syncValue);
}
i32 PEiStreamCtrlDemuxAddSubpicPS(void* pe, u32 streamId, u32 subStreamId) {
    static const auto real = NextSymbol<i32 (*)(void*, u32, u32)>("PEiStreamCtrlDemuxAddSubpicPS");
    i32 r = 0;
    if (navcalls::Take("PEiStreamCtrlDemuxAddSubpicPS", {streamId, subStreamId}, r)) return r;
    return real(pe, streamId, subStreamId);
}
i32 PEiStreamCtrlSendDVDButtonCmd(void* pe, const PEStreamCtrlDvdButton* b) {
    static const auto real =
        NextSymbol<i32 (*)(void*, const PEStreamCtrlDvdButton*)>("PEiStreamCtrlSendDVDButtonCmd");
    i32 r = 0;
    // The fields are copied into the log during the call, so the caller may reuse its button block
    // straight afterwards.
    if (b && navcalls::Take("PEiStreamCtrlSendDVDButtonCmd",
                            {b->command, b->xStart, b->xEnd, b->yStart, b->yEnd, b->colourContrast}, r))
        return r;
    return real(pe, b);
}

// ---- output configuration -------------------------------------------------------

#define NAVCALLS_CONFIG0(fn)                                        \
    u32 fn(void* pe) {                                              \
        static const auto real = NextSymbol<u32 (*)(void*)>(#fn);   \
        i32 r = 0;                                                  \
        if (navcalls::Take(#fn, {}, r)) return static_cast<u32>(r); \
        return real(pe);                                            \
    }
// Unlike the stream control macros, this one returns u32, which is why it is kept separate and
// casts the scripted result.
NAVCALLS_CONFIG0(PEiConfigureShowSubPic)
NAVCALLS_CONFIG0(PEiConfigureHideSubPic)
NAVCALLS_CONFIG0(PEiConfigureEnableForcedSubPics)
NAVCALLS_CONFIG0(PEiConfigureDisableForcedSubPics)
#undef NAVCALLS_CONFIG0

u32 PEiConfigureSetAspectRatio(void* pe, _tagPE_ICONFIGURE_ASPECT_RATIO aspect, u32 deferred) {
    static const auto real =
        NextSymbol<u32 (*)(void*, _tagPE_ICONFIGURE_ASPECT_RATIO, u32)>("PEiConfigureSetAspectRatio");
    i32 r = 0;
    if (navcalls::Take("PEiConfigureSetAspectRatio", {aspect, deferred}, r)) return static_cast<u32>(r);
    return real(pe, aspect, deferred);
}
u32 PEiConfigureSetVideoPlaneVisible(void* pe, u32 plane, u32 visible) {
    static const auto real = NextSymbol<u32 (*)(void*, u32, u32)>("PEiConfigureSetVideoPlaneVisible");
    i32 r = 0;
    if (navcalls::Take("PEiConfigureSetVideoPlaneVisible", {plane, visible}, r)) return static_cast<u32>(r);
    return real(pe, plane, visible);
}
u32 PEiConfigureSetSubPicPalette(void* pe, const u8* palette, u32 count) {
    static const auto real = NextSymbol<u32 (*)(void*, const u8*, u32)>("PEiConfigureSetSubPicPalette");
    // The first logged argument is the count as passed, followed by at most 48 palette bytes. A
    // count of 16 logs 17 values; a count of 64 logs 64 and then 48 bytes, 49 values in all. A
    // null palette logs the count alone.
    std::vector<u64> args{count};
    if (palette)
        for (u32 i = 0; i < std::min<u32>(count, 48); ++i) args.push_back(palette[i]);
    i32 r = 0;
    // The cap affects the log only: a forwarded call gets the original pointer and full count. The
    // list is built before the mode is known, so the bytes are read even when passing through.
    if (navcalls::Take("PEiConfigureSetSubPicPalette", std::move(args), r)) return static_cast<u32>(r);
    return real(pe, palette, count);
}
u32 PEiConfigureGetSubPicState(void* pe, u32* state) {
    static const auto real = NextSymbol<u32 (*)(void*, u32*)>("PEiConfigureGetSubPicState");
    i32 r = 0;
    if (navcalls::Take("PEiConfigureGetSubPicState", {}, r)) {
        // Showing or hiding the sub-picture through the doubles above does not update this value;
        // it stays at 1 until AnswerSubPicState changes it.
        if (state) *state = navcalls::Scripted(&navcalls::Script::subPicState);
        return static_cast<u32>(r);
    }
    return real(pe, state);
}
u32 PEiConfigureGetVideoOutput(void* pe, _tagPE_ICONFIGURE_VIDEO_FORMAT* format) {
    static const auto real =
        NextSymbol<u32 (*)(void*, _tagPE_ICONFIGURE_VIDEO_FORMAT*)>("PEiConfigureGetVideoOutput");
    i32 r = 0;
    if (navcalls::Take("PEiConfigureGetVideoOutput", {}, r)) {
        // Independent of PEiStreamCtrlSetVideoSrcFormat: a recorded source format does not alter
        // the reported output.
        if (format) *format = navcalls::Scripted(&navcalls::Script::videoOutput);
        return static_cast<u32>(r);
    }
    return real(pe, format);
}
u32 PEiConfigureGetAspectRatio(void* pe, _tagPE_ICONFIGURE_ASPECT_RATIO* aspect) {
    static const auto real =
        NextSymbol<u32 (*)(void*, _tagPE_ICONFIGURE_ASPECT_RATIO*)>("PEiConfigureGetAspectRatio");
    i32 r = 0;
    if (navcalls::Take("PEiConfigureGetAspectRatio", {}, r)) {
        // A recorded PEiConfigureSetAspectRatio is not reflected here. A test that expects the new
        // ratio to be read back must call AnswerAspectRatio.
        if (aspect) *aspect = navcalls::Scripted(&navcalls::Script::aspectRatio);
        return static_cast<u32>(r);
    }
    return real(pe, aspect);
}

}  // extern "C"
