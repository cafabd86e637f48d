// The BD-J module stand-in's calls: one module at a time, objects known by
// their file's five-digit name, every call and every user and system event
// recorded for tests.
#include <sys/stat.h>

#include <cstdarg>
#include <cstring>

#include "bdj/bdj.h"
#include "bdj/bdj_control.h"
#include "bdj/bdj_internal.h"
#include "os/os.h"
#include "sys/sys.h"

namespace {

using standin::bdj::detail::Log;
using standin::bdj::detail::M;
using standin::bdj::detail::Module;

// One module can be open at a time, so every successful open hands out this same number; Valid
// takes it only while the open flag is set.
constexpr BDJ_HANDLE kHandle = 1;
constexpr u32 kQueueDepth = 8;

// The BDJ_ calls record themselves through this before they check their handle or arguments, so
// refused calls show up in Calls() too. It takes the mutex, which is not recursive: a caller must
// not hold it.
void Record(Module& mod, std::string call) {
    std::lock_guard lock(mod.m);
    mod.calls.push_back(std::move(call));
}

// A regular file at the player path (the disc mount lies below the platform root).
bool IsFile(const char* playerPath) {
    struct stat st {};
    return stat(SysMappedPath(playerPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Under the lock.
bool Valid(const Module& mod, BDJ_HANDLE handle) { return mod.open && handle == kHandle; }

bool CheckHandle(Module& mod, BDJ_HANDLE handle, const char* call) {
    bool ok;
    {
        std::lock_guard lock(mod.m);
        ok = Valid(mod, handle);
    }
    if (!ok) Log("%s: no module open with handle %d", call, handle);
    return ok;
}

// Stops the running script, if any, before its next step.
void StopScript(Module& mod) {
    u32 sem;
    {
        std::lock_guard lock(mod.m);
        // The script compares its own generation with this one before each step and inside its
        // waits and sleeps, so raising it ends the run. A function that a step is already calling
        // still runs to its return.
        ++mod.generation;
        mod.unclaimedTypes.clear();
        sem = mod.wakeSem;
    }
    // Given after the new generation is set, so that a script blocked in a wait or sleep wakes,
    // sees the change and leaves. With no module open the semaphore is 0 and nothing is given.
    if (sem) OS_SemGive(sem);
}

// "BDMV/BDJO/00003.bdjo" -> "00003"; the whole base name without a ".bdjo".
std::string ObjectName(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    constexpr const char* kExt = ".bdjo";
    // The size must exceed the extension's, so a file named just .bdjo keeps its name. The match
    // is case-sensitive: 00003.BDJO stays whole.
    if (base.size() > std::strlen(kExt) &&
        base.compare(base.size() - std::strlen(kExt), std::string::npos, kExt) == 0)
        base.resize(base.size() - std::strlen(kExt));
    return base;
}

// The order matters: first the handle becomes invalid, then the running script is stopped and
// woken, then the thread gets its exit message, and last the semaphore goes, which the script may
// be waiting on until then. On a closed module it returns after the script stop.
void CloseModule(Module& mod) {
    bool wasOpen;
    {
        std::lock_guard lock(mod.m);
        wasOpen = mod.open;
        mod.open = false;
        mod.callback = nullptr;
        mod.loaded = false;
    }
    StopScript(mod);
    if (!wasOpen) return;
    const standin::bdj::detail::Wake exit{standin::bdj::detail::kExit, 0};
    mod.task.stop(&exit, sizeof exit);
    u32 sem;
    {
        std::lock_guard lock(mod.m);
        sem = mod.wakeSem;
        mod.wakeSem = 0;
        mod.thread = {};
    }
    if (sem) OS_SemDelete(sem);
}

}  // namespace

namespace standin::bdj::detail {

Module& M() {
    static Module mod;
    return mod;
}

void Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    SysLogv("bdj", format, args);
    va_end(args);
}

}  // namespace standin::bdj::detail

extern "C" {

int BDJ_OpenBDJModule(BDJ_HANDLE* handle, u32 priorityLevel, struct _IDirectFB*) {
    Module& mod = M();
    Record(mod, "OpenBDJModule(" + std::to_string(priorityLevel) + ")");
    if (!handle) return -1;
    const char* refusal = nullptr;
    {
        std::lock_guard lock(mod.m);
        // An injected failure is counted down before the open check, and only by calls with a
        // non-null handle: after FailOpen(2) two such calls fail and the third is judged by the
        // open flag.
        if (mod.failOpens > 0) {
            --mod.failOpens;
            refusal = "failure injected";
        } else if (mod.open) {
            refusal = "the module is already open";
        }
    }
    if (refusal) {
        Log("BDJ_OpenBDJModule: %s", refusal);
        return -1;
    }
    const u32 sem = OS_SemBCreate(0, 0);
    if (!sem) return -1;
    {
        std::lock_guard lock(mod.m);
        mod.wakeSem = sem;
        mod.open = true;
    }
    if (!mod.task.start("standin_bdj", kQueueDepth, sizeof(standin::bdj::detail::Wake),
                        standin::bdj::detail::ScriptTask, nullptr)) {
        {
            std::lock_guard lock(mod.m);
            mod.open = false;
            mod.wakeSem = 0;
        }
        OS_SemDelete(sem);
        Log("BDJ_OpenBDJModule: cannot start the module's thread");
        return -1;
    }
    *handle = kHandle;
    return 0;
}

int BDJ_SetBDJCallback(BDJ_HANDLE handle, BDJ_CALLBACK callback) {
    Module& mod = M();
    Record(mod, std::string("SetBDJCallback(") + (callback ? "callback" : "null") + ")");
    if (!CheckHandle(mod, handle, "BDJ_SetBDJCallback")) return -1;
    std::lock_guard lock(mod.m);
    mod.callback = callback;
    return 0;
}

int BDJ_LoadBDJO(BDJ_HANDLE handle, const char* path, u32* discUnboundApp) {
    Module& mod = M();
    Record(mod, std::string("LoadBDJO(") + (path ? path : "null") + ")");
    if (!CheckHandle(mod, handle, "BDJ_LoadBDJO")) return -1;
    if (!path || !discUnboundApp) return -1;
    if (!IsFile(path)) {
        Log("BDJ_LoadBDJO: no object file %s", path);
        return -1;
    }
    StopScript(mod);
    std::lock_guard lock(mod.m);
    // Only the file's name counts, not its contents: 00003.bdjo looks up the object set as 00003,
    // and a name that was never set loads a default configuration.
    const auto config = mod.objects.find(ObjectName(path));
    mod.current = config == mod.objects.end() ? standin::bdj::ObjectConfig{} : config->second;
    mod.loaded = true;
    mod.loadedPath = path;
    *discUnboundApp = mod.current.discUnbound;
    return 0;
}

int BDJ_RunBDJO(BDJ_HANDLE handle) {
    Module& mod = M();
    Record(mod, "RunBDJO()");
    if (!CheckHandle(mod, handle, "BDJ_RunBDJO")) return -1;
    standin::bdj::detail::Wake run{standin::bdj::detail::kRun, 0};
    bool loaded;
    {
        std::lock_guard lock(mod.m);
        loaded = mod.loaded;
        // A set result is returned in place of a run: the generation stays and no message is
        // posted. Without a loaded object the call fails with -1 whatever was set.
        if (loaded && mod.runResult != 0) return mod.runResult;
        if (loaded) {
            // The message carries the new generation. If a load, terminate or close raises it
            // again before the thread takes the message, RunScript finds that the numbers differ
            // and drops the run.
            run.generation = ++mod.generation;
            // Events from before this run must not satisfy its waits.
            mod.unclaimedTypes.clear();
        }
    }
    if (!loaded) {
        Log("BDJ_RunBDJO: no object loaded");
        return -1;
    }
    if (!mod.task.post(&run, sizeof run)) {
        Log("BDJ_RunBDJO: the module's thread does not take the object");
        return -1;
    }
    return 0;
}

int BDJ_TerminateBDJO(BDJ_HANDLE* handle) {
    Module& mod = M();
    Record(mod, "TerminateBDJO()");
    if (!handle || !CheckHandle(mod, *handle, "BDJ_TerminateBDJO")) return -1;
    StopScript(mod);
    std::lock_guard lock(mod.m);
    // The object is unloaded even when a test has set a failing result to return. The module stays
    // open, and a new load must come before the next run.
    mod.loaded = false;
    mod.current = {};
    return mod.terminateResult;
}

int BDJ_CloseBDJModule(BDJ_HANDLE handle) {
    Module& mod = M();
    Record(mod, "CloseBDJModule()");
    if (!CheckHandle(mod, handle, "BDJ_CloseBDJModule")) return -1;
    bool ownThread;
    {
        std::lock_guard lock(mod.m);
        // Callbacks and called functions run on the script thread and may land here. Closing from
        // there would have the thread stop itself, so the close is refused.
        ownThread = mod.thread == std::this_thread::get_id();
    }
    if (ownThread) {
        Log("BDJ_CloseBDJModule: called on the module's own thread");
        return -1;
    }
    CloseModule(mod);
    return 0;
}

int BDJ_GetTerminalInfo(BDJ_HANDLE handle, bool* menuCallMask, bool* titleSearchMask) {
    Module& mod = M();
    Record(mod, "GetTerminalInfo()");
    if (!CheckHandle(mod, handle, "BDJ_GetTerminalInfo") || !menuCallMask || !titleSearchMask) return -1;
    std::lock_guard lock(mod.m);
    *menuCallMask = mod.current.menuCallMask;
    *titleSearchMask = mod.current.titleSearchMask;
    return 0;
}

int BDJ_GetKeyInterestTable(BDJ_HANDLE handle, u32* mask) {
    Module& mod = M();
    Record(mod, "GetKeyInterestTable()");
    if (!CheckHandle(mod, handle, "BDJ_GetKeyInterestTable") || !mask) return -1;
    std::lock_guard lock(mod.m);
    *mask = mod.current.keyInterest;
    return 0;
}

int BDJ_IsDiscUnboundApp(BDJ_HANDLE handle, u32* discUnboundApp) {
    Module& mod = M();
    Record(mod, "IsDiscUnboundApp()");
    if (!CheckHandle(mod, handle, "BDJ_IsDiscUnboundApp") || !discUnboundApp) return -1;
    std::lock_guard lock(mod.m);
    *discUnboundApp = mod.current.discUnbound;
    return 0;
}

int BDJ_UserEvent(BDJ_HANDLE handle, u32 key, u32 pressed) {
    Module& mod = M();
    Record(mod, "UserEvent(" + std::to_string(key) + ", " + std::to_string(pressed) + ")");
    if (!CheckHandle(mod, handle, "BDJ_UserEvent")) return -1;
    std::lock_guard lock(mod.m);
    // Only recorded for Events(): a user event does not wake the script or satisfy a wait step.
    mod.events.push_back({standin::bdj::Event::User, key, pressed, 0});
    return 0;
}

int BDJ_SystemEvent(BDJ_HANDLE handle, BDJ_SystemEventType type, u32 parameter, u32 parameter2) {
    Module& mod = M();
    const u32 t = static_cast<u32>(type);
    Record(mod, "SystemEvent(" + std::to_string(t) + ", " + std::to_string(parameter) + ", " +
                    std::to_string(parameter2) + ")");
    if (!CheckHandle(mod, handle, "BDJ_SystemEvent")) return -1;
    u32 sem;
    {
        std::lock_guard lock(mod.m);
        mod.events.push_back({standin::bdj::Event::System, t, parameter, parameter2});
        // Queued before the semaphore is given, so the woken script finds it. This list is the
        // script's own: ClearEvents empties the record above and leaves this one as it is.
        mod.unclaimedTypes.push_back(t);
        sem = mod.wakeSem;
    }
    if (sem) OS_SemGive(sem);
    return 0;
}

}  // extern "C"

namespace standin::bdj {

void Reset() {
    Module& mod = M();
    // Closing comes first and without the lock, which it takes itself. A script being stopped
    // still adds its last step-log line and raises the finished count, so the clearing has to
    // follow.
    CloseModule(mod);
    std::lock_guard lock(mod.m);
    mod.objects.clear();
    mod.current = {};
    mod.loadedPath.clear();
    mod.terminateResult = 0;
    mod.runResult = 0;
    mod.failOpens = 0;
    mod.calls.clear();
    mod.events.clear();
    mod.stepLog.clear();
    mod.finished = 0;
}

void SetObject(const std::string& objectName, const ObjectConfig& config) {
    Module& mod = M();
    std::lock_guard lock(mod.m);
    // Replaces an earlier entry of that name. A loaded object keeps the copy made at its load, so
    // a change shows from the next load on.
    mod.objects[objectName] = config;
}

void SetTerminateResult(int result) {
    Module& mod = M();
    std::lock_guard lock(mod.m);
    mod.terminateResult = result;
}

void FailOpen(int count) {
    Module& mod = M();
    std::lock_guard lock(mod.m);
    mod.failOpens = count;
}

void SetRunResult(int result) {
    Module& mod = M();
    std::lock_guard lock(mod.m);
    mod.runResult = result;
}

std::vector<std::string> Calls() {
    Module& mod = M();
    std::lock_guard lock(mod.m);
    return mod.calls;
}

std::vector<Event> Events() {
    Module& mod = M();
    std::lock_guard lock(mod.m);
    return mod.events;
}

void ClearEvents() {
    Module& mod = M();
    std::lock_guard lock(mod.m);
    mod.events.clear();
}

std::string LoadedPath() {
    Module& mod = M();
    std::lock_guard lock(mod.m);
    // Stays after a terminate or close; only the next load or Reset() changes it.
    return mod.loadedPath;
}

std::vector<std::string> StepLog() {
    Module& mod = M();
    std::lock_guard lock(mod.m);
    return mod.stepLog;
}

unsigned ScriptsFinished() {
    Module& mod = M();
    std::lock_guard lock(mod.m);
    return mod.finished;
}

}  // namespace standin::bdj
