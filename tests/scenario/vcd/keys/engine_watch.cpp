// The interposers behind engine_watch.h. No tests here.
#include "engine_watch.h"

#include <cstdio>
#include <mutex>

#include "dr/dr_base/dr.h"
#include "doubles/next_symbol.h"
#include "os/os.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace keyscen {
namespace {

// Defines functions under the names of the real reader, engine and file calls, records each call
// and forwards it to the next definition that NextSymbol finds. The records are shared by all
// callers and guarded by one lock, which is not held while a real function runs. Tests clear the
// records, let the engine play, then read copies.
std::mutex gLock;
std::vector<std::string> gLines;
std::vector<ReaderPlay> gPlays;

// Arguments go through std::to_string, so they must be numbers: Keep("SetRate", 0, 1, 2000) gives
// "SetRate 0 1 2000".
template <class... A>
void Keep(const char* name, A... args) {
    std::string line = name;
    ((line += " " + std::to_string(args)), ...);
    std::lock_guard lock(gLock);
    gLines.push_back(line);
}

}  // namespace

void WatchClear() {
    std::lock_guard lock(gLock);
    gLines.clear();
    gPlays.clear();
}
std::vector<std::string> WatchLines() {
    std::lock_guard lock(gLock);
    return gLines;
}
// rfind from position 0 matches only at the start of a line, so "DR" finds both DRPlay and
// DRGetStatus lines.
std::vector<std::string> WatchStarting(const std::string& prefix) {
    std::lock_guard lock(gLock);
    std::vector<std::string> out;
    for (const std::string& l : gLines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}
std::vector<ReaderPlay> ReaderPlays() {
    std::lock_guard lock(gLock);
    return gPlays;
}

}  // namespace keyscen

i32 DRPlay(void* h, _tagDR_PARAMS_CD* p, void* context) {
    if (p) {
        // Keep takes and releases the lock itself; it must run before the guard below, as
        // std::mutex is not recursive.
        keyscen::Keep("DRPlay", p->mode, p->start, p->end, p->sectorKind, p->speed, p->trick);
        std::lock_guard lock(keyscen::gLock);
        keyscen::gPlays.push_back({p->mode, p->start, p->end, p->sectorKind, p->speed, p->trick});
    }
    // DRPlay has C++ linkage, so it is looked up by its mangled name. That string encodes the
    // parameter types and must change with the signature.
    static auto next = reinterpret_cast<i32 (*)(void*, _tagDR_PARAMS_CD*, void*)>(
        NextSymbol<void*>("_Z6DRPlayPvP16_tagDR_PARAMS_CDS_"));
    return next(h, p, context);
}

// Expands to a declaration and a return, so it has to come last in a function, after the
// recording.
#define WATCH_PASS(name, ...)                              \
    static auto next = NextSymbol<decltype(&name)>(#name); \
    return next(__VA_ARGS__)

extern "C" {

u32 PEiStreamCtrlConfigPlayRateParam(void* pe, u32 rate, u32 direction, _tagPE_ISTREAMCTRL_PLAYRATE* b) {
    static auto next =
        NextSymbol<decltype(&PEiStreamCtrlConfigPlayRateParam)>("PEiStreamCtrlConfigPlayRateParam");
    // The real call goes first because it supplies the trick flag, which is added only for a
    // non-null b and a result of 0.
    const u32 r = next(pe, rate, direction, b);
    keyscen::Keep("ConfigRate", rate, direction);
    if (b && r == 0) {
        std::lock_guard lock(keyscen::gLock);
        keyscen::gLines.back() += " -> " + std::to_string(b->trickFlag);
    }
    return r;
}
// A null b leaves no line but is still passed on.
i32 PEiStreamCtrlSetRate(void* pe, const _tagPE_ISTREAMCTRL_PLAYRATE* b) {
    if (b) keyscen::Keep("SetRate", b->direction, b->trickFlag, b->rate);
    WATCH_PASS(PEiStreamCtrlSetRate, pe, b);
}
i32 PEiStreamCtrlStep(void* pe) {
    keyscen::Keep("Step");
    WATCH_PASS(PEiStreamCtrlStep, pe);
}
i32 PEiStreamCtrlPause(void* pe) {
    keyscen::Keep("Pause");
    WATCH_PASS(PEiStreamCtrlPause, pe);
}
i32 PEiStreamCtrlResume(void* pe) {
    keyscen::Keep("Resume");
    WATCH_PASS(PEiStreamCtrlResume, pe);
}
u32 PEiConfigureAMSetDualMonoMode(void* pe, u32 mode) {
    keyscen::Keep("DualMono", mode);
    WATCH_PASS(PEiConfigureAMSetDualMonoMode, pe, mode);
}
i32 PEiStreamCtrlDemuxAddAudioPS(void* pe, u32 id, u32 sub, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* a,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 value) {
    keyscen::Keep("AddAudio", id);
    WATCH_PASS(PEiStreamCtrlDemuxAddAudioPS, pe, id, sub, input, type, a, sync, value);
}
i32 DRGetStatus(void* h, _tagDR_STREAM stream, _tagDR_STATCMD command, uintptr_t* out) {
    static auto next = NextSymbol<decltype(&DRGetStatus)>("DRGetStatus");
    // Called before recording, since the answer arrives through out; a null out is recorded as 0.
    const i32 r = next(h, stream, command, out);
    keyscen::Keep("DRGetStatus", u32(command), out ? u64(*out) : 0);
    return r;
}
i32 PEiStreamCtrlRequestDecodeDoneEvent(void* pe, _tagPE_ISTREAMCTRL_INPUT input) {
    keyscen::Keep("DecodeDone");
    WATCH_PASS(PEiStreamCtrlRequestDecodeDoneEvent, pe, input);
}
int OS_FileOpen(const char* path, u32* file) {
    {
        std::lock_guard lock(keyscen::gLock);
        keyscen::gLines.push_back(std::string("open ") + (path ? path : "(null)"));
    }
    WATCH_PASS(OS_FileOpen, path, file);
}

}  // extern "C"
