// The interposers behind media_engine_calls.h: they replace the library's
// definitions in the binary whose one source file includes this header.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "doubles/media_engine_calls.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace mediacalls {
namespace {

constexpr _tagPE_ISTREAMCTRL_PLAYRATE kNormal{0, 0, 0, 0, 0, 0, 1000, 0};

std::mutex gLock;
std::vector<Call> gCalls;
std::map<std::string, i32> gResults;
std::string gChannels = "stereo";
_tagPE_ISTREAMCTRL_PLAYRATE gRate = kNormal;
PE_EVENT_CALLBACK gPE = nullptr;
void* gPEContext = nullptr;
DR_EVENT_HANDLER gDR = nullptr;
void* gDRContext = nullptr;

// The call is recorded even when its scripted answer is a failure. Take locks gLock itself, which
// is why the interposers below call it outside their own locked blocks; calling it inside one
// would lock the same mutex twice on one thread.
i32 Take(const char* name, std::vector<u64> args) {
    std::lock_guard hold(gLock);
    gCalls.push_back({name, std::move(args)});
    const auto it = gResults.find(name);
    return it != gResults.end() ? it->second : 0;
}

}  // namespace

// Goes further than ClearCalls: the answers, the channel text, the rate and both handlers go too,
// so a context pointer from an earlier test can no longer be raised.
void Reset() {
    std::lock_guard hold(gLock);
    gCalls.clear();
    gResults.clear();
    gChannels = "stereo";
    gRate = kNormal;
    gPE = nullptr, gPEContext = nullptr, gDR = nullptr, gDRContext = nullptr;
}

std::vector<Call> Calls() {
    std::lock_guard hold(gLock);
    return gCalls;
}

// Filters the copy that Calls returns, so the lock is already free during the loop. Order and
// repeats are kept.
std::vector<Call> Named(const std::string& name) {
    std::vector<Call> out;
    for (const Call& c : Calls())
        if (c.name == name) out.push_back(c);
    return out;
}

std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const Call& c : Calls()) out.push_back(c.name);
    return out;
}

// Keeps the answers, the rate and the handlers, so a test can look at the calls of one step alone.
void ClearCalls() {
    std::lock_guard hold(gLock);
    gCalls.clear();
}

// Holds for later calls of the name until another Answer replaces it or Reset drops it.
void Answer(const std::string& name, i32 result) {
    std::lock_guard hold(gLock);
    gResults[name] = result;
}

void AnswerAudioChannels(const std::string& text) {
    std::lock_guard hold(gLock);
    // PEiStreamCtrlGetAudChannels hands out exactly 16 bytes, so longer text is cut here.
    gChannels = text.substr(0, 16);
}

_tagPE_ISTREAMCTRL_PLAYRATE EngineRate() {
    std::lock_guard hold(gLock);
    return gRate;
}

_tagPE_ISTREAMCTRL_PLAYRATE RateRecord(u32 rate, u32 direction) {
    // Any backward rate counts as trick play, a forward one only above 2000. Forward 2000 gives
    // trick flag 0 and skip count 0; forward 4000 gives 1 and 4; backward 500 gives 1 and 0,
    // because the division drops the fraction.
    const bool trick = direction != 0 || rate > 2000;
    _tagPE_ISTREAMCTRL_PLAYRATE record{};
    record.direction = direction != 0 ? 1 : 0;
    record.trickFlag = trick ? 1 : 0;
    record.skipCount = trick ? rate / 1000 : 0;
    record.rate = rate;
    return record;
}

// Calls the registered callback on the caller's thread and returns its result, or 0 when none is
// registered. The event is passed on without comparing it with the mask given at registration.
u32 RaisePE(u64 event, void* data) {
    PE_EVENT_CALLBACK fn = nullptr;
    void* context = nullptr;
    {
        // The pair is copied under the lock and called after it is released, because the callback
        // may itself call an interposer, which locks gLock again.
        std::lock_guard hold(gLock);
        fn = gPE, context = gPEContext;
    }
    return fn != nullptr ? fn(context, event, data) : 0;
}

u32 RaiseDR(_tagDR_EVENT_CODE code, void* data) {
    DR_EVENT_HANDLER fn = nullptr;
    void* context = nullptr;
    {
        std::lock_guard hold(gLock);
        fn = gDR, context = gDRContext;
    }
    return fn != nullptr ? fn(context, code, data) : 0;
}

bool PERegistered() {
    std::lock_guard hold(gLock);
    return gPE != nullptr;
}

}  // namespace mediacalls

using mediacalls::Take;

i32 DRStopStream(void*, _tagDR_STREAM stream) { return Take("DRStopStream", {stream}); }
i32 DRAttachEventHandler(void*, DR_EVENT_HANDLER handler, void* context) {
    const i32 r = Take("DRAttachEventHandler", {});
    // Only a successful attach stores the handler. With a scripted failure an earlier handler
    // stays in place.
    if (r == 0) {
        std::lock_guard hold(mediacalls::gLock);
        mediacalls::gDR = handler, mediacalls::gDRContext = context;
    }
    return r;
}
// The handler is dropped before the call is recorded and whatever the scripted result is, so a
// detach that reports failure still ends RaiseDR's calls.
i32 DRDetachEventHandler(void*) {
    {
        std::lock_guard hold(mediacalls::gLock);
        mediacalls::gDR = nullptr, mediacalls::gDRContext = nullptr;
    }
    return Take("DRDetachEventHandler", {});
}

u32 PERegisterForEvents(void*, PE_EVENT_CALLBACK fn, u64 mask, void* context) {
    const i32 r = Take("PERegisterForEvents", {mask});
    // Callback and context change together under one lock, so RaisePE cannot pair a new callback
    // with an old context.
    if (r == 0) {
        std::lock_guard hold(mediacalls::gLock);
        mediacalls::gPE = fn, mediacalls::gPEContext = context;
    }
    return static_cast<u32>(r);
}
u32 PEDetachEvent(void*, PE_EVENT_CALLBACK) {
    {
        std::lock_guard hold(mediacalls::gLock);
        mediacalls::gPE = nullptr, mediacalls::gPEContext = nullptr;
    }
    return static_cast<u32>(Take("PEDetachEvent", {}));
}

i32 PEiStreamCtrlFlush(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    return Take("PEiStreamCtrlFlush", {static_cast<u64>(input)});
}
i32 PEiStreamCtrlResumeFromIdle(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    return Take("PEiStreamCtrlResumeFromIdle", {static_cast<u64>(input)});
}
i32 PEiStreamCtrlResume(void*) { return Take("PEiStreamCtrlResume", {}); }
i32 PEiStreamCtrlRun(void*) { return Take("PEiStreamCtrlRun", {}); }
i32 PEiStreamCtrlPause(void*) { return Take("PEiStreamCtrlPause", {}); }
// The record is filled in even when the scripted result is a failure.
i32 PEiStreamCtrlGetRate(void*, _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    const i32 r = Take("PEiStreamCtrlGetRate", {});
    if (rate != nullptr) *rate = mediacalls::EngineRate();
    return r;
}
i32 PEiStreamCtrlSetRate(void*, const _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    const i32 r = Take("PEiStreamCtrlSetRate", {rate->direction, rate->trickFlag, rate->skipCount, rate->rate});
    // A refused rate is recorded as a call but leaves the engine's rate as it was, so the next
    // PEiStreamCtrlGetRate still gives the old one.
    if (r == 0) {
        std::lock_guard hold(mediacalls::gLock);
        mediacalls::gRate = *rate;
    }
    return r;
}
u32 PEiStreamCtrlConfigPlayRateParam(void*, u32 rate, u32 direction, _tagPE_ISTREAMCTRL_PLAYRATE* block) {
    const i32 r = Take("PEiStreamCtrlConfigPlayRateParam", {rate, direction});
    // On a scripted failure the caller's block is left untouched, unlike in PEiStreamCtrlGetRate.
    if (r == 0 && block != nullptr) *block = mediacalls::RateRecord(rate, direction);
    return static_cast<u32>(r);
}
i32 PEiStreamCtrlDemuxAddVideoTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue,
                                 const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) {
    return Take("PEiStreamCtrlDemuxAddVideoTS", {pid, static_cast<u64>(input), static_cast<u64>(type),
                                                 static_cast<u64>(syncMode), syncValue});
}
// The attributes are flattened into the argument list, so the pointer must be valid here.
i32 PEiStreamCtrlDemuxAddAudioTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue) {
    return Take("PEiStreamCtrlDemuxAddAudioTS",
                {pid, static_cast<u64>(input), static_cast<u64>(type), attributes->samplingFrequency,
                 attributes->channels, attributes->reserved2, static_cast<u64>(syncMode), syncValue});
}
i32 PEiStreamCtrlDemuxRemoveVideo(void*) { return Take("PEiStreamCtrlDemuxRemoveVideo", {}); }
i32 PEiStreamCtrlDemuxRemoveAudio(void*) { return Take("PEiStreamCtrlDemuxRemoveAudio", {}); }
u32 PEiStreamCtrlGetDefaultVideoAttributes(void*, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES* attributes) {
    if (attributes != nullptr) *attributes = {};
    return static_cast<u32>(Take("PEiStreamCtrlGetDefaultVideoAttributes", {}));
}
u32 PEiStreamCtrlGetAudChannels(void*, void* out) {
    const i32 r = Take("PEiStreamCtrlGetAudChannels", {});
    std::lock_guard hold(mediacalls::gLock);
    // The buffer starts zeroed, so "stereo" goes out as six letters and ten zero bytes. A text of
    // 16 characters fills it with no terminator.
    char text[16] = {};
    std::memcpy(text, mediacalls::gChannels.data(), std::min<size_t>(mediacalls::gChannels.size(), sizeof text));
    std::memcpy(out, text, sizeof text);
    return static_cast<u32>(r);
}
i32 PEiStreamCtrlOpenCaptureVideoTS(void*, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE*, u32 pid,
                                    _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type) {
    return Take("PEiStreamCtrlOpenCaptureVideoTS", {pid, static_cast<u64>(input), static_cast<u64>(type)});
}
u32 PEiConfigureAMSetDualMonoMode(void*, u32 mode) {
    return static_cast<u32>(Take("PEiConfigureAMSetDualMonoMode", {mode}));
}
u32 PEiConfigureSetVideoPlaneVisible(void*, u32 window, u32 visible) {
    return static_cast<u32>(Take("PEiConfigureSetVideoPlaneVisible", {window, visible}));
}
u32 PEiConfigureShowSubPic(void*) { return static_cast<u32>(Take("PEiConfigureShowSubPic", {})); }
u32 PEiConfigureHideSubPic(void*) { return static_cast<u32>(Take("PEiConfigureHideSubPic", {})); }
