// This binary's stand-ins for the calls of app_doubles.h.
#include "app_doubles.h"

#include <map>
#include <memory>
#include <mutex>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "doubles/next_symbol.h"
#include "rigs/modmgr_handle_fixture.h"
#include "rigs/playctrl_handle_fixture.h"

namespace appdoubles {
namespace {

// Guards the recorded calls, the posted parameters and the failure table. It is not recursive, so
// a function holding it must not call Failed, Answer or Calls.
std::mutex gMutex;
std::vector<std::string> gCalls;
std::vector<uintptr_t> gPosted;
// Result to return, by bare function name. An entry stays in force for each later call until
// Reset.
std::map<std::string, int> gFailing;
Capabilities gCaps;
// Chooses where the capability queries get their values: false takes them from gCaps, true from
// the real functions.
bool gPlatform = false;
tagAPPINFOBDMV_db gAppInfo{};
u32 gPlayState = 0;
int g3DEnabled = 1;
u32 gOutputMode = 0;
u32 gUnbound = 0;
// Declared before gModMgr, so at program exit it is destroyed after it, the same order that
// ModMgrDelete uses.
std::unique_ptr<PlayCtrlHandle> gPlayCtrl;
std::unique_ptr<ModMgrHandle> gModMgr;

// Notes the call; true with the injected result when its function fails.
bool Failed(const std::string& name, const std::string& args, int& result) {
    std::lock_guard hold(gMutex);
    // Noted before the failure lookup, so a call made to fail still shows up. The text reads like
    // "PlayCtrlHold()" or "PlayCtrlSetOutputMode(2, 1)".
    gCalls.push_back(name + "(" + args + ")");
    const auto it = gFailing.find(name);
    if (it == gFailing.end()) return false;
    result = it->second;
    return true;
}

// Notes the call and does nothing else: the result is the injected one, or 0 when none is set.
int Answer(const char* name, const std::string& args = "") {
    int result = 0;
    return Failed(name, args, result) ? result : 0;
}

// A library function noted, then done, unless it fails.
int Forward(const char* name) {
    int result = 0;
    // An injected result replaces the real call altogether. Even an injected 0 skips the library
    // function while reporting success.
    if (Failed(name, "", result)) return result;
    // The double bears the library function's own name, so calling that name here would recurse.
    // The lookup by name yields the next definition, and the cast must match its signature.
    return NextSymbol<int (*)()>(name)();
}

// The member pointer picks the field of Capabilities that answers this query, so one body serves
// all the capability doubles.
u32 Query(const char* name, void* pe, u32* out, u32 Capabilities::*field) {
    int result = 0;
    // Returns before writing, so after an injected failure the caller's output keeps its old
    // value.
    if (Failed(name, "", result)) return static_cast<u32>(result);
    if (gPlatform) return NextSymbol<u32 (*)(void*, u32*)>(name)(pe, out);
    *out = gCaps.*field;
    return 0;
}

// A setter of the module manager noted with its value, then done.
i32 Config(const char* name, u32 value) {
    int result = 0;
    // The value is part of the noted text: a setter called with 3 is recorded as its name followed
    // by "(3)".
    if (Failed(name, std::to_string(value), result)) return result;
    return NextSymbol<i32 (*)(u32)>(name)(value);
}

}  // namespace

// Puts back calls, failures and settings but leaves the two handles alone. While a module manager
// handle exists ModMgrCreate returns -1, so a test that made one has to call ModMgrDelete.
void Reset() {
    std::lock_guard hold(gMutex);
    gCalls.clear();
    gPosted.clear();
    gFailing.clear();
    gCaps = {};
    gPlatform = false;
    gAppInfo = {};
    gPlayState = 0;
    g3DEnabled = 1;
    gOutputMode = 0;
    gUnbound = 0;
}

// Returns a copy made under the lock, so the caller can walk it while other threads add calls.
std::vector<std::string> Calls() {
    std::lock_guard hold(gMutex);
    return gCalls;
}

// Keeps the order of the calls and matches by prefix: "PlayCtrlPause" finds both PlayCtrlPauseOn
// and PlayCtrlPauseOff, and a full name with its opening parenthesis finds just that function.
std::vector<std::string> CallsOf(const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const std::string& c : Calls())
        for (const std::string& p : prefixes)
            if (c.rfind(p, 0) == 0) {
                out.push_back(c);
                // A call that matches two of the prefixes is listed once.
                break;
            }
    return out;
}

// Takes the name without parentheses or arguments. Setting the same name again replaces the
// earlier result.
void Fail(const std::string& name, int result) {
    std::lock_guard hold(gMutex);
    gFailing[name] = result;
}

void SetCapabilities(const Capabilities& c) { gCaps = c; }
void UsePlatformCapabilities() { gPlatform = true; }
// Changes the structure that IndexGetAppInfoBDMV hands out by address, so a caller already holding
// that pointer sees the new preference too.
void SetStereoPreference(u32 preference) { gAppInfo.initial_output_mode_preference = preference; }
void SetPlayState(u32 state) { gPlayState = state; }
void Set3DEnabled(int enabled) { g3DEnabled = enabled; }
void SetOutputMode(u32 mode) { gOutputMode = mode; }
void SetUnbound(u32 unbound) { gUnbound = unbound; }

std::vector<uintptr_t> PostedParameters() {
    std::lock_guard hold(gMutex);
    return gPosted;
}

}  // namespace appdoubles

using appdoubles::Answer;
using appdoubles::Capabilities;
using appdoubles::Config;
using appdoubles::Forward;
using appdoubles::Query;

extern "C" {

int IndexCreate(void) { return Forward("IndexCreate"); }
int MvObjCreate(void) { return Forward("MvObjCreate"); }
int SOUNDDBCreate(void) { return Forward("SOUNDDBCreate"); }
int MPLSCreate(void) { return Forward("MPLSCreate"); }
int ClpInfoMgrCreate(void) { return Forward("ClpInfoMgrCreate"); }
int IndexDelete(void) { return Forward("IndexDelete"); }
int MvObjDelete(void) { return Forward("MvObjDelete"); }
int SOUNDDBDelete(void) { return Forward("SOUNDDBDelete"); }
int MPLSDelete(void) { return Forward("MPLSDelete"); }
int ClpInfoMgrDelete(void) { return Forward("ClpInfoMgrDelete"); }

int IndexGetAppInfoBDMV(tagAPPINFOBDMV_db** out) {
    // A nonzero injected result returns before the output is written. An injected 0 counts as
    // success here.
    if (const int failure = Answer("IndexGetAppInfoBDMV")) return failure;
    *out = &appdoubles::gAppInfo;
    return 0;
}

i32 ModMgrCreate(void*, void* peHandle, u32 bdjEnabled) {
    if (const int failure = Answer("ModMgrCreate", std::to_string(bdjEnabled))) return failure;
    // Only one handle can exist at a time. A second create is refused, though the call has been
    // noted by then.
    if (appdoubles::gModMgr) return -1;
    // The play control handle is made first and outlives the module manager handle, as
    // ModMgrDelete drops them in the reverse order.
    appdoubles::gPlayCtrl = std::make_unique<PlayCtrlHandle>();
    appdoubles::gModMgr =
        std::make_unique<ModMgrHandle>(MODMGR_TITLE_NONE, MODMGR_STATE_CREATED, peHandle, bdjEnabled);
    return 0;
}

i32 ModMgrDelete(void) {
    (void)Answer("ModMgrDelete");
    // The result depends only on whether a handle exists. An injected failure for this function is
    // ignored, so a delete can't be made to leave the handles behind.
    if (!appdoubles::gModMgr) return -1;
    appdoubles::gModMgr.reset();
    appdoubles::gPlayCtrl.reset();
    return 0;
}

i32 ModMgrConfigVideoCapability(u32 v) { return Config("ModMgrConfigVideoCapability", v); }
i32 ModMgrConfigAudioCapability(u32 v) { return Config("ModMgrConfigAudioCapability", v); }
i32 ModMgrConfigTextSTCapability(u32 v) { return Config("ModMgrConfigTextSTCapability", v); }
i32 ModMgrConfigPlayer3DCapability(u32 v) { return Config("ModMgrConfigPlayer3DCapability", v); }
i32 ModMgrConfigPlayerVersion(u32 v) { return Config("ModMgrConfigPlayerVersion", v); }
i32 ModMgrConfigDisplay3DCapability(u32 v) { return Config("ModMgrConfigDisplay3DCapability", v); }

i32 ModMgrAddUserEvent(u32 code, uintptr_t parameter) {
    {
        // The lock has its own block because Answer takes the same mutex below, and holding it
        // across that call would deadlock.
        std::lock_guard hold(appdoubles::gMutex);
        appdoubles::gPosted.push_back(parameter);
    }
    // The parameter was stored above even if this reports a failure, so PostedParameters also
    // lists posts that were refused.
    return Answer("ModMgrAddUserEvent", std::to_string(code) + ", " + std::to_string(parameter));
}
i32 ModMgrDiscInsert(void) { return Answer("ModMgrDiscInsert"); }
i32 ModMgrDiscEject(u32* unboundOut) {
    // On failure the caller's unbound value is left untouched.
    if (const int failure = Answer("ModMgrDiscEject")) return failure;
    *unboundOut = appdoubles::gUnbound;
    return 0;
}

u32 PEiConfigureGetVideoCapability(void* pe, u32* out) {
    return Query("PEiConfigureGetVideoCapability", pe, out, &Capabilities::video);
}
u32 PEiConfigureGetAudioCapability(void* pe, u32* out) {
    return Query("PEiConfigureGetAudioCapability", pe, out, &Capabilities::audio);
}
u32 PEiConfigureGetSurroundCapability(void* pe, u32* out) {
    return Query("PEiConfigureGetSurroundCapability", pe, out, &Capabilities::surround);
}
u32 PEiConfigureGetTextSTCapability(void* pe, u32* out) {
    return Query("PEiConfigureGetTextSTCapability", pe, out, &Capabilities::textST);
}
u32 PEiConfigureGetPlayer3DCapability(void* pe, u32* out) {
    return Query("PEiConfigureGetPlayer3DCapability", pe, out, &Capabilities::player3D);
}
u32 PEiConfigureGetDisplay3DCapability(void* pe, u32* out) {
    return Query("PEiConfigureGetDisplay3DCapability", pe, out, &Capabilities::display3D);
}
u32 PEiConfigureGetDisplayMaxHorizontalSize(void* pe, u32* out) {
    return Query("PEiConfigureGetDisplayMaxHorizontalSize", pe, out, &Capabilities::widthCm);
}
// Notes the window and the visible flag but not the handle. A negative injected result comes back
// as a large unsigned value.
u32 PEiConfigureSetVideoPlaneVisible(void*, u32 window, u32 visible) {
    return static_cast<u32>(
        Answer("PEiConfigureSetVideoPlaneVisible", std::to_string(window) + ", " + std::to_string(visible)));
}
i32 PEiStreamCtrlRun(void*) { return Answer("PEiStreamCtrlRun"); }

u32 BDROMAppGetPlayState(void) {
    (void)Answer("BDROMAppGetPlayState");
    // The return value is the play state itself, not an error code, so an injected failure for
    // this name has no effect.
    return appdoubles::gPlayState;
}

int PlayCtrlSetOutputMode(u32 mode, u32 deferApply) {
    return Answer("PlayCtrlSetOutputMode", std::to_string(mode) + ", " + std::to_string(deferApply));
}
int PlayCtrlGet3DEnabled() {
    (void)Answer("PlayCtrlGet3DEnabled");
    // Returns the setting whatever Fail was given. Reset puts it back to 1, so 3D counts as
    // enabled unless a test turns it off.
    return appdoubles::g3DEnabled;
}
u32 PlayCtrlGetOutputMode() {
    (void)Answer("PlayCtrlGetOutputMode");
    return appdoubles::gOutputMode;
}
int PlayCtrlHold() { return Answer("PlayCtrlHold"); }
int PlayCtrlContinue() { return Answer("PlayCtrlContinue"); }
int PlayCtrlConfigVideo() { return Answer("PlayCtrlConfigVideo"); }
// The speed is part of the noted text, so a test can tell apart two forward plays at different
// rates.
int PlayCtrlForwardPlay(u32 speed) { return Answer("PlayCtrlForwardPlay", std::to_string(speed)); }
int PlayCtrlPauseOn() { return Answer("PlayCtrlPauseOn"); }
int PlayCtrlPauseOff() { return Answer("PlayCtrlPauseOff"); }

}  // extern "C"
