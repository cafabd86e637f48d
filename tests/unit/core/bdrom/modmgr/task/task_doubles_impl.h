// The definitions of task_doubles.h, included once by each test binary's
// doubles file.
#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "bdj/bdj.h"
#include "bdj/bdj_control.h"
#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/eventmgr/eventmgr.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "os/os.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "doubles/next_symbol.h"
#include "runtime/wait_until.h"
#include "task_doubles.h"

namespace taskdoubles {
namespace {

// Each double has the name and signature of a function the module manager calls, so that a call
// lands here and is kept as one text line in g_calls. Note() then answers with the result a test
// stored for that name, or 0. Where the tests need the effect of a call too, the double passes it
// on through NextSymbol and returns that answer instead. Test threads and the task both come
// through here, so the log, the results and the semaphore flag are guarded by g_mutex, while the
// plain states are atomics.
std::mutex g_mutex;
std::vector<std::string> g_calls;
// Keyed by the bare call name, so one result answers every call of that name whatever its
// arguments.
std::map<std::string, int> g_results;
std::atomic<u32> g_playCtrlState{0};
std::atomic<u32> g_hdmvState{0};
std::atomic<u32> g_title{0};
std::atomic<u32> g_prefill{0};
std::atomic<bool> g_hold{false};
// -1 means that closing sends no event; 0 and above is the event type to send.
std::atomic<int> g_closeCallbackType{-1};
bool g_semaphoreHeld = false;

// Takes numbers only: Note("ModMgrStartTitle", 3, 0, 1) logs "ModMgrStartTitle 3 0 1" but looks up
// its result under "ModMgrStartTitle".
template <typename... Words>
int Note(const char* name, Words... words) {
    std::string line = name;
    ((line += " " + std::to_string(words)), ...);
    std::lock_guard lock{g_mutex};
    g_calls.push_back(line);
    const auto found = g_results.find(name);
    return found == g_results.end() ? 0 : found->second;
}

// The result set for `name`, 0 when none; the call is not noted.
int Answer(const char* name) {
    std::lock_guard lock{g_mutex};
    const auto found = g_results.find(name);
    return found == g_results.end() ? 0 : found->second;
}

}  // namespace

void Reset() {
    std::lock_guard lock{g_mutex};
    g_calls.clear();
    g_results.clear();
    g_playCtrlState = 0;
    g_hdmvState = 0;
    g_title = 0;
    g_prefill = 0;
    // Also frees a task that is looping in EventMgrProcessCmd.
    g_hold = false;
    g_closeCallbackType = -1;
    g_semaphoreHeld = false;
}

std::vector<std::string> Calls() {
    std::lock_guard lock{g_mutex};
    return g_calls;
}

// A plain prefix match: "EventMgrProcessCmd 1" would also find codes 10 and 17. Calls() hands back
// a copy, so the filtering runs without the lock.
std::vector<std::string> CallsOf(const std::string& prefix) {
    std::vector<std::string> of;
    for (const std::string& call : Calls())
        if (call.rfind(prefix, 0) == 0) of.push_back(call);
    return of;
}

void SetResult(const std::string& name, int result) {
    std::lock_guard lock{g_mutex};
    g_results[name] = result;
}
void SetPlayCtrlState(u32 state) { g_playCtrlState = state; }
void SetHdmvState(u32 state) { g_hdmvState = state; }
void SetTitle(u32 title) { g_title = title; }
void SetPrefillFlag(u32 flag) { g_prefill = flag; }
void HoldEvents(bool hold) { g_hold = hold; }
void CallbackDuringClose(u32 type) { g_closeCallbackType = static_cast<int>(type); }

}  // namespace taskdoubles

using taskdoubles::Note;

extern "C" {

int PlayCtrlCreate(void*, void*, PBC_EVENT_CALLBACK, void*) { return Note("PlayCtrlCreate"); }
int PlayCtrlDelete() { return Note("PlayCtrlDelete"); }
int PlayCtrlAMSetMetaDataProcessingOn(u32 on) { return Note("PlayCtrlAMSetMetaDataProcessingOn", on); }
// Taking the semaphore neither blocks nor leaves a line; it only sets the flag that
// PlayCtrlGetState reports.
int PlayCtrlTakeSemaphore() {
    std::lock_guard lock{taskdoubles::g_mutex};
    taskdoubles::g_semaphoreHeld = true;
    return 0;
}
int PlayCtrlGiveSemaphore() {
    std::lock_guard lock{taskdoubles::g_mutex};
    taskdoubles::g_semaphoreHeld = false;
    return 0;
}
// Noted with 1 when read under the semaphore.
u32 PlayCtrlGetState() {
    bool held = false;
    {
        // The flag is copied in a block of its own because Note() locks the same non-recursive
        // mutex; holding it across that call would deadlock.
        std::lock_guard lock{taskdoubles::g_mutex};
        held = taskdoubles::g_semaphoreHeld;
    }
    (void)Note("PlayCtrlGetState", held ? 1 : 0);
    return taskdoubles::g_playCtrlState;
}
int IndexGetAppInfoBDMV(tagAPPINFOBDMV_db** out) {
    // A set result returns before `out` is written, and neither path leaves a line in the log.
    if (const int injected = taskdoubles::Answer("IndexGetAppInfoBDMV")) return injected;
    return NextSymbol<int (*)(tagAPPINFOBDMV_db**)>("IndexGetAppInfoBDMV")(out);
}
int PlayCtrlGetPrefillIGFlag(u32* out) {
    *out = taskdoubles::g_prefill;
    return 0;
}

i32 HdmvModInitialize(HDMVMOD_CALLBACK, void*) { return Note("HdmvModInitialize"); }
i32 HdmvModUninitialize(void) { return Note("HdmvModUninitialize"); }
i32 HdmvModTerminateMobj(void) { return Note("HdmvModTerminateMobj"); }
// Not noted, so expected call lists never show this read.
u32 HdmvModGetState(void) { return taskdoubles::g_hdmvState; }

i32 PEiStreamCtrlStop(void*, u32 mode) { return Note("PEiStreamCtrlStop", mode); }
u32 PEiConfigureScaleSourceWindowToDestination(void*, u32 primary, const _tagPE_ICONFIGURE_RECT* src,
                                               const _tagPE_ICONFIGURE_RECT* dst) {
    // A null rectangle gives 0 as well, so "1 1 1" in the log means primary 1 and two rectangles
    // that are present and all zero.
    const auto zero = [](const _tagPE_ICONFIGURE_RECT* r) {
        return r && r->x == 0 && r->y == 0 && r->width == 0 && r->height == 0;
    };
    return static_cast<u32>(
        Note("PEiConfigureScaleSourceWindowToDestination", primary, zero(src), zero(dst)));
}
u32 PEiConfigureSetSSMode(void*, u8 mode, u8 flag) {
    return static_cast<u32>(Note("PEiConfigureSetSSMode", unsigned{mode}, unsigned{flag}));
}

i32 ModMgrStartTitle(u32 title, u32 call, u32 mode) { return Note("ModMgrStartTitle", title, call, mode); }
i32 ModMgrResume(u32 mode) { return Note("ModMgrResume", mode); }
i32 ModMgrTerminate(u32 notify) { return Note("ModMgrTerminate", notify); }
i32 ModMgrStartObj(u32 id, bool call) { return Note("ModMgrStartObj", id, call ? 1 : 0); }
i32 ModMgrBDJCleanup(void) { return Note("ModMgrBDJCleanup"); }
u32 ModMgrGetTitle(void) { return taskdoubles::g_title; }

i32 EventMgrProcessCmd(tagMODMGR_HANDLE*, u32 code, uintptr_t parameter) {
    const int result = Note("EventMgrProcessCmd", code, parameter);
    while (taskdoubles::g_hold) (void)OS_TaskDelayMsec(1);
    return result;
}

int BDJ_OpenBDJModule(BDJ_HANDLE* handle, u32 level, struct _IDirectFB* dfb) {
    (void)Note("BDJ_OpenBDJModule", level);
    // The result of Note() is dropped here, so SetResult has no effect on the calls that are
    // passed on.
    return NextSymbol<int (*)(BDJ_HANDLE*, u32, _IDirectFB*)>("BDJ_OpenBDJModule")(handle, level, dfb);
}
int BDJ_SetBDJCallback(BDJ_HANDLE handle, BDJ_CALLBACK callback) {
    (void)Note("BDJ_SetBDJCallback");
    return NextSymbol<int (*)(BDJ_HANDLE, BDJ_CALLBACK)>("BDJ_SetBDJCallback")(handle, callback);
}
// Note() formats numbers only, so the path is joined to the name and becomes part of the line.
int BDJ_LoadBDJO(BDJ_HANDLE handle, const char* path, u32* unbound) {
    (void)Note(("BDJ_LoadBDJO " + std::string(path)).c_str());
    return NextSymbol<int (*)(BDJ_HANDLE, const char*, u32*)>("BDJ_LoadBDJO")(handle, path, unbound);
}
int BDJ_TerminateBDJO(BDJ_HANDLE* handle) {
    (void)Note("BDJ_TerminateBDJO");
    return NextSymbol<int (*)(BDJ_HANDLE*)>("BDJ_TerminateBDJO")(handle);
}
int BDJ_CloseBDJModule(BDJ_HANDLE handle) {
    (void)Note("BDJ_CloseBDJModule");
    // The event goes out before the close is passed on, while the handle can still take it. The
    // wait ends at the first logged step that starts with "callback "; its outcome is ignored, so
    // the close follows either way.
    if (const int type = taskdoubles::g_closeCallbackType; type >= 0) {
        (void)BDJ_SystemEvent(handle, static_cast<BDJ_SystemEventType>(type), 0, 0);
        (void)WaitUntil([] {
            for (const std::string& step : standin::bdj::StepLog())
                if (step.rfind("callback ", 0) == 0) return true;
            return false;
        });
    }
    return NextSymbol<int (*)(BDJ_HANDLE)>("BDJ_CloseBDJModule")(handle);
}

}  // extern "C"

namespace NS_VFS {
void SetTitleNumber(int title) {
    (void)Note("SetTitleNumber", title);
    // This function has C++ linkage, so it is looked up by its mangled name, which encodes the
    // parameter list: changing the signature means changing the string.
    NextSymbol<void (*)(int)>("_ZN6NS_VFS14SetTitleNumberEi")(title);
}
void UnregisterNavCallback() {
    (void)Note("UnregisterNavCallback");
    NextSymbol<void (*)()>("_ZN6NS_VFS21UnregisterNavCallbackEv")();
}
}  // namespace NS_VFS

namespace modmgr {
// The parameter is noted at full pointer width, as a decimal number that tests compare with the
// address they sent.
void HandleVFSEvent(u32 code, uintptr_t parameter) { (void)Note("HandleVFSEvent", code, parameter); }
void DropVFSEvent(u32 code, uintptr_t parameter) { (void)Note("DropVFSEvent", code, parameter); }
void HandleDiscInserted(u32 code) { (void)Note("HandleDiscInserted", code); }
void HandleDiscEjected(uintptr_t parameter) { (void)Note("HandleDiscEjected", parameter); }
}  // namespace modmgr
