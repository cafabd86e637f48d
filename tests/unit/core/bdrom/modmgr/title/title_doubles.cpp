// The recording stand-ins of title_doubles.h, interposed in the plain test
// binary.
#include "title_doubles.h"

#include <mutex>

#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "doubles/next_symbol.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace titletest {
namespace {

// Takes the place of the playback control, HDMV, stream, BD-J and VFS functions that title
// switching calls. Typically a double passes its name and arguments to Note, which appends a line
// to one list in call order and says whether a test asked for that name to fail; if not, it
// answers 0 or a value from g_answers. The register setters also call the real function. State is
// shared by all threads, and Reset brings it back between tests.
std::mutex g_mutex;
std::vector<std::string> g_calls;
std::set<std::string> g_failing;
Answers g_answers;
bool g_held = false;
u32 g_titleTypeAtLoad = 0;

// A std::string must not be built from a null pointer. Numbers and unscoped enums go to the
// template below; a scoped enum needs a cast first.
std::string Word(const char* s) { return s ? s : "null"; }
template <class T>
std::string Word(T v) {
    return std::to_string(v);
}

// Notes the call; true when it is to fail.
template <typename... Words>
bool Note(const char* name, Words... words) {
    // Words are joined with spaces: PlayCtrlSetPSR with 4 and 2 gives "PlayCtrlSetPSR 4 2", or
    // "sem:PlayCtrlSetPSR 4 2" while the semaphore is held.
    std::string line = name;
    ((line += " " + Word(words)), ...);
    std::lock_guard lock{g_mutex};
    g_calls.push_back((g_held ? "sem:" : "") + line);
    // Looked up by the bare name, without prefix or arguments, so a name in the set fails on each
    // call until Reset.
    return g_failing.count(name) != 0;
}

template <typename... Words>
int Result(const char* name, Words... words) {
    return Note(name, words...) ? -1 : 0;
}

}  // namespace

// The reference stays good across Reset, which assigns in place.
Answers& Answer() { return g_answers; }

std::vector<std::string> Calls() {
    // Copied under the lock, so a caller can walk the list while other threads still add to it.
    std::lock_guard lock{g_mutex};
    return g_calls;
}

bool AnyBDJCall() {
    // Also matches behind "sem:". OpenBDJModule and ModMgrBDJCleanup lack the underscore and do
    // not count.
    for (const std::string& call : Calls())
        if (call.find("BDJ_") != std::string::npos) return true;
    return false;
}

void Reset() {
    std::lock_guard lock{g_mutex};
    g_calls.clear();
    g_failing.clear();
    g_answers = Answers{};
    g_held = false;
    g_titleTypeAtLoad = 0;
}

// Keeps failures, answers and the semaphore flag, so a test can drop the calls of its preparation
// and go on.
void ClearCalls() {
    std::lock_guard lock{g_mutex};
    g_calls.clear();
}

u32 TitleTypeAtLoad() {
    std::lock_guard lock{g_mutex};
    return g_titleTypeAtLoad;
}

void NoteStatus(u32 type, u32 p1, u32 p2) { (void)Note("status", type, p1, p2); }

// The name must be the one the double hands to Note. It has no effect on doubles that ignore
// Note's result, such as PlayCtrlGetState, or that never look the name up, such as ModMgrGetTitle.
void Fail(const std::string& name) {
    std::lock_guard lock{g_mutex};
    g_failing.insert(name);
}

}  // namespace titletest

using titletest::g_answers;
using titletest::Note;
using titletest::Result;

extern "C" {

// ---- playback control ----
int PlayCtrlTakeSemaphore() {
    // Leaves no line when a first take succeeds; the "sem:" prefix on later calls shows it. A
    // failed take leaves the flag alone.
    std::lock_guard lock{titletest::g_mutex};
    if (titletest::g_failing.count("PlayCtrlTakeSemaphore")) return -1;
    if (titletest::g_held) titletest::g_calls.push_back("semaphore taken twice");
    titletest::g_held = true;
    return 0;
}
int PlayCtrlGiveSemaphore() {
    std::lock_guard lock{titletest::g_mutex};
    if (!titletest::g_held) titletest::g_calls.push_back("semaphore given without take");
    titletest::g_held = false;
    return 0;
}
int PlayCtrlHold() { return Result("PlayCtrlHold"); }
int PlayCtrlContinue() { return Result("PlayCtrlContinue"); }
int PlayCtrlStop() { return Result("PlayCtrlStop"); }
int PlayCtrlPauseOn() { return Result("PlayCtrlPauseOn"); }
int PlayCtrlPauseOff() { return Result("PlayCtrlPauseOff"); }
u32 PlayCtrlGetState() {
    (void)Note("PlayCtrlGetState");
    return g_answers.engineState;
}
u32 PlayCtrlGet3DCapability() { return g_answers.capability3D; }
int PlayCtrlSetMetadataOffsetID(u32 id) { return Result("PlayCtrlSetMetadataOffsetID", id); }
int PlayCtrlSetTitleType(u32 flag) { return Result("PlayCtrlSetTitleType", flag); }
int PlayCtrlGetUOPMaskTable(u64* out) {
    // A failing call leaves *out as the caller set it, as do the other doubles with output
    // parameters.
    if (Note("PlayCtrlGetUOPMaskTable")) return -1;
    *out = g_answers.uopMask;
    return 0;
}
int PlayCtrlSetPSR(u32 n, u32 value) {
    if (Note("PlayCtrlSetPSR", n, value)) return -1;
    // Passed on so that the register really changes; a call told to fail leaves it as it was.
    // NextSymbol supplies the address because calling PlayCtrlSetPSR by name here would enter this
    // double again.
    static const auto real = NextSymbol<int (*)(u32, u32)>("PlayCtrlSetPSR");
    return real(n, value);
}
int PlayCtrlClearAllGPR() {
    if (Note("PlayCtrlClearAllGPR")) return -1;
    static const auto real = NextSymbol<int (*)()>("PlayCtrlClearAllGPR");
    return real();
}
int PlayCtrlClearBackupPSR() {
    if (Note("PlayCtrlClearBackupPSR")) return -1;
    static const auto real = NextSymbol<int (*)()>("PlayCtrlClearBackupPSR");
    return real();
}

// ---- HDMV module ----
i32 HdmvModProcessMobj(u32 id) { return Result("HdmvModProcessMobj", id); }
i32 HdmvModTerminateMobj(void) { return Result("HdmvModTerminateMobj"); }
i32 HdmvModSuspendMobj(u32* info) {
    if (Note("HdmvModSuspendMobj")) return -1;
    *info = g_answers.suspendInfo;
    return 0;
}
i32 HdmvModResumeMobj(u32 id, u32 info) { return Result("HdmvModResumeMobj", id, info); }

// ---- stream control and output configuration ----
i32 PEiStreamCtrlStop(void*, u32 mode) { return Result("PEiStreamCtrlStop", mode); }
i32 PEiStreamCtrlSetGraphicsMode(void*, _tagPE_ISTEAMCTRL_GRAPHICS_MODE mode) {
    return Result("PEiStreamCtrlSetGraphicsMode", mode);
}
u32 PEiStreamCtrlGetIGUserInterfaceModel(void*, u32* model) {
    if (Note("PEiStreamCtrlGetIGUserInterfaceModel")) return 0x80000001u;
    *model = g_answers.igModel;
    return 0;
}
i32 PEiStreamCtrlSendIGCmd(void*, const PEStreamCtrlIgCommand* command) {
    return Result("PEiStreamCtrlSendIGCmd", command->command);
}
u32 PEiStreamCtrlIsPopupOn(void*) {
    (void)Note("PEiStreamCtrlIsPopupOn");
    return g_answers.popupOn;
}
u32 PEiConfigureSetVideoPlaneVisible(void*, u32 window, u32 visible) {
    return Result("PEiConfigureSetVideoPlaneVisible", window, visible);
}
u32 PEiConfigureShowSubPic(void*) { return Result("PEiConfigureShowSubPic"); }
u32 PEiConfigureHideSubPic(void*) { return Result("PEiConfigureHideSubPic"); }
u32 PEiConfigureSetClipRegion(void*, u32 primary, const _tagPE_ICONFIGURE_RECT* r) {
    return Result("PEiConfigureSetClipRegion", primary, r->x, r->y, r->width, r->height);
}

// ---- the BD-J module ----
int BDJ_OpenBDJModule(BDJ_HANDLE*, u32 level, struct _IDirectFB*) {
    return Result("BDJ_OpenBDJModule", level);
}
int BDJ_SetBDJCallback(BDJ_HANDLE, BDJ_CALLBACK) { return Result("BDJ_SetBDJCallback"); }
int BDJ_LoadBDJO(BDJ_HANDLE handle, const char* path, u32* discUnboundApp) {
    {
        // In a block of its own because Note locks g_mutex again, and one thread cannot lock a
        // std::mutex twice. The title type is kept even when the load is told to fail, and hModMgr
        // must be set.
        std::lock_guard lock{titletest::g_mutex};
        titletest::g_titleTypeAtLoad = modmgr::Read(hModMgr->titleType);
    }
    if (Note("BDJ_LoadBDJO", handle, path)) return -1;
    *discUnboundApp = g_answers.discUnbound;
    return 0;
}
int BDJ_RunBDJO(BDJ_HANDLE handle) { return Result("BDJ_RunBDJO", handle); }
int BDJ_TerminateBDJO(BDJ_HANDLE* handle) { return Result("BDJ_TerminateBDJO", *handle); }
int BDJ_CloseBDJModule(BDJ_HANDLE handle) { return Result("BDJ_CloseBDJModule", handle); }
int BDJ_GetTerminalInfo(BDJ_HANDLE, bool* menuCallMask, bool* titleSearchMask) {
    if (Note("BDJ_GetTerminalInfo")) return -1;
    *menuCallMask = g_answers.bdjMenuCallMask;
    *titleSearchMask = g_answers.bdjTitleSearchMask;
    return 0;
}
int BDJ_GetKeyInterestTable(BDJ_HANDLE, u32*) { return Result("BDJ_GetKeyInterestTable"); }
int BDJ_UserEvent(BDJ_HANDLE, u32 key, u32 pressed) { return Result("BDJ_UserEvent", key, pressed); }
int BDJ_IsDiscUnboundApp(BDJ_HANDLE, u32*) { return Result("BDJ_IsDiscUnboundApp"); }
int BDJ_SystemEvent(BDJ_HANDLE, BDJ_SystemEventType type, u32 parameter, u32 parameter2) {
    return Result("BDJ_SystemEvent", static_cast<u32>(type), parameter, parameter2);
}

// ---- the module manager's other helpers ----
i32 ModMgrHDMVCleanup(void) { return Result("ModMgrHDMVCleanup"); }
i32 ModMgrBDJCleanup(void) { return Result("ModMgrBDJCleanup"); }
i32 ModMgrVFSTitleChange(u32 mode) {
    (void)Note("ModMgrVFSTitleChange", mode);
    return g_answers.vfsResult;
}
u32 ModMgrGetTitle(void) {
    // PlayCtrlGetPSR has no double here, so this reads back what PlayCtrlSetPSR passed on. The
    // start value is the answer if the read writes nothing.
    u32 psr4 = 0xFFFFFFFF;
    (void)PlayCtrlGetPSR(4, &psr4);
    return psr4;
}
u32 ModMgrIsTopMenu(void) {
    (void)Note("ModMgrIsTopMenu");
    return g_answers.topMenu;
}
u32 ModMgrMPLSDBLoaded(void) { return g_answers.mplsLoaded; }
i32 ModMgrStartTitle(u32 title, u32 callTitle, u32 vfsUpdateMode) {
    // With the flag set, callers of ModMgrStartTitle are checked by the noted call alone; without
    // it the real start runs against the doubles and its own call is not noted.
    if (g_answers.recordStartTitle) {
        (void)Note("ModMgrStartTitle", title, callTitle, vfsUpdateMode);
        return g_answers.startResult;
    }
    static const auto real = NextSymbol<i32 (*)(u32, u32, u32)>("ModMgrStartTitle");
    return real(title, callTitle, vfsUpdateMode);
}

}  // extern "C"

namespace modmgr {
// Noted without the namespace, so the name to give Fail is OpenBDJModule.
int OpenBDJModule(const char* caller) { return Result("OpenBDJModule", caller); }
}  // namespace modmgr

namespace NS_VFS {
void SetTitleNumber(int title) { (void)Note("NS_VFS::SetTitleNumber", title); }
}  // namespace NS_VFS
