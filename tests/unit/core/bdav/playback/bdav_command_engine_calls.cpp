// The OS creation faults of os_faults.h are interposed here too, once for the binary.
#include "bdav_command_engine_calls.h"

#include <map>
#include <mutex>

#include "doubles/os_faults_impl.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace bdavhost {
namespace {

// A rate of 1000 is normal speed; Reset puts this block back.
constexpr _tagPE_ISTREAMCTRL_PLAYRATE kNormal{0, 0, 0, 0, 0, 0, 1000, 0};

// Guards all the variables below. It is not recursive, so a function that holds it must not call
// Keep, Calls or another function that locks it.
std::mutex m;
std::vector<Call> calls;
std::map<std::string, i32> answers;
i32 engineState = 0;
_tagPE_ISTREAMCTRL_PLAYRATE engineRate = kNormal;
PE_EVENT_CALLBACK peCallback = nullptr;
DR_EVENT_HANDLER drHandler = nullptr;
void* drContext = nullptr;

}  // namespace

// Records the call and returns the result planned for that name, or 0 when none was planned. The
// call is recorded even when it is made to fail.
i32 Keep(const char* name, std::vector<u64> args) {
    std::lock_guard hold(m);
    calls.push_back({name, std::move(args)});
    const auto it = answers.find(name);
    return it != answers.end() ? it->second : 0;
}

// The registered callbacks are left alone, so events can still be raised after a test clears its
// records.
void Reset() {
    std::lock_guard hold(m);
    calls.clear();
    answers.clear();
    engineState = 0;
    engineRate = kNormal;
}

// Returns a copy made under the lock, so that callers can go through it while other threads keep
// recording.
std::vector<Call> Calls() {
    std::lock_guard hold(m);
    return calls;
}

std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const Call& c : Calls()) out.push_back(c.name);
    return out;
}

// Takes no lock of its own, because Calls does; holding the mutex here as well would deadlock.
std::vector<Call> Named(const std::string& name) {
    std::vector<Call> out;
    for (const Call& c : Calls())
        if (c.name == name) out.push_back(c);
    return out;
}

void Answer(const std::string& name, i32 result) {
    std::lock_guard hold(m);
    // Stays in force for each later call of that name until Reset, and a second answer replaces
    // the first.
    answers[name] = result;
}

void SetEngineState(i32 state) {
    std::lock_guard hold(m);
    engineState = state;
}

bool Registered() {
    std::lock_guard hold(m);
    return peCallback != nullptr && drHandler != nullptr;
}

// Copies the handler and its context under the lock and calls it after the lock is released. A
// handler may call back into the functions below, which lock the same mutex and would otherwise
// deadlock. With no handler attached the result is 0.
u32 RaiseDR(_tagDR_EVENT_CODE code, void* data) {
    DR_EVENT_HANDLER fn = nullptr;
    void* context = nullptr;
    {
        std::lock_guard hold(m);
        fn = drHandler, context = drContext;
    }
    return fn != nullptr ? fn(context, code, data) : 0;
}

}  // namespace bdavhost

using bdavhost::Keep;

i32 DRStopStream(void*, _tagDR_STREAM stream) { return Keep("DRStopStream", {stream}); }
i32 DRAttachEventHandler(void*, DR_EVENT_HANDLER handler, void* context) {
    // Attaching and detaching change only the stored handler; they leave no entry in the call
    // list, so tests that compare whole lists do not see them.
    std::lock_guard hold(bdavhost::m);
    bdavhost::drHandler = handler, bdavhost::drContext = context;
    return 0;
}
i32 DRDetachEventHandler(void*) {
    std::lock_guard hold(bdavhost::m);
    bdavhost::drHandler = nullptr, bdavhost::drContext = nullptr;
    return 0;
}
u32 PERegisterForEvents(void*, PE_EVENT_CALLBACK fn, u64 mask, void*) {
    std::lock_guard hold(bdavhost::m);
    bdavhost::peCallback = fn;
    // Appended directly instead of through Keep, since the mutex is already held. The event mask
    // is kept for the tests; a planned answer has no effect here.
    bdavhost::calls.push_back({"PERegisterForEvents", {mask}});
    return 0;
}
u32 PEDetachEvent(void*, PE_EVENT_CALLBACK) {
    std::lock_guard hold(bdavhost::m);
    bdavhost::peCallback = nullptr;
    return 0;
}

i32 PEiStreamCtrlFlush(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    return Keep("Flush", {static_cast<u64>(input)});
}
i32 PEiStreamCtrlResumeFromIdle(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    return Keep("ResumeFromIdle", {static_cast<u64>(input)});
}
i32 PEiStreamCtrlResume(void*) { return Keep("Resume", {}); }
i32 PEiStreamCtrlRun(void*) { return Keep("Run", {}); }
i32 PEiStreamCtrlPause(void*) { return Keep("Pause", {}); }
i32 PEiStreamCtrlStop(void*, u32 mode) { return Keep("Stop", {mode}); }
i32 PEiStreamCtrlGetState(void*, i32* state) {
    // Keep locks and releases on its own before the lock below is taken. The state is written even
    // if the planned result is an error.
    const i32 r = Keep("GetState", {});
    std::lock_guard hold(bdavhost::m);
    *state = bdavhost::engineState;
    return r;
}
i32 PEiStreamCtrlGetRate(void*, _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    const i32 r = Keep("GetRate", {});
    std::lock_guard hold(bdavhost::m);
    *rate = bdavhost::engineRate;
    return r;
}
i32 PEiStreamCtrlSetRate(void*, const _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    const i32 r = Keep("SetRate", {rate->direction, rate->trickFlag, rate->skipCount, rate->rate});
    std::lock_guard hold(bdavhost::m);
    // Only an accepted rate is stored, so after a planned failure GetRate still reports the
    // previous one.
    if (r == 0) bdavhost::engineRate = *rate;
    return r;
}
// Trick play backward and above twice normal speed, as the engine decides.
u32 PEiStreamCtrlConfigPlayRateParam(void*, u32 rate, u32 direction, _tagPE_ISTREAMCTRL_PLAYRATE* block) {
    const i32 r = Keep("ConfigPlayRateParam", {rate, direction});
    // Forward at 4000 gives trick flag 1 and skip count 4, backward at 1000 gives 1 and 1, and
    // forward at exactly 2000 is still no trick play, with both at 0. The block is filled whatever
    // result was planned.
    const bool trick = direction != 0 || rate > 2000;
    *block = {};
    block->direction = direction != 0 ? 1 : 0;
    block->trickFlag = trick ? 1 : 0;
    block->skipCount = trick ? rate / 1000 : 0;
    block->rate = rate;
    return static_cast<u32>(r);
}
u32 PEiConfigureSetVideoPlaneVisible(void*, u32 window, u32 visible) {
    return static_cast<u32>(Keep("VideoPlaneVisible", {window, visible}));
}
u32 PEiConfigureShowSubPic(void*) { return static_cast<u32>(Keep("ShowSubPic", {})); }
u32 PEiConfigureHideSubPic(void*) { return static_cast<u32>(Keep("HideSubPic", {})); }
i32 PEiStreamCtrlDecodeImage(void*, void* data, u32 size, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image, void* context) {
    // Pointers are recorded as integers, so a test can check that its own buffer and context
    // arrived without the list keeping typed pointers.
    return Keep("DecodeImage", {reinterpret_cast<uintptr_t>(data), size, reinterpret_cast<uintptr_t>(image->buffer),
                                image->width, image->height, reinterpret_cast<uintptr_t>(context)});
}
i32 PEiStreamCtrlOpenCaptureVideoTS(void*, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image, u32 pid,
                                    _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type) {
    // The recorded order differs from the parameters: PID, input and type come first, then the
    // image's buffer, size, width and height.
    return Keep("OpenCapture", {pid, static_cast<u64>(input), static_cast<u64>(type), reinterpret_cast<uintptr_t>(image->buffer), image->bufferSize,
                                image->width, image->height});
}
i32 PEiStreamCtrlCloseCaptureVideo(void*) { return Keep("CloseCapture", {}); }
