// The reboot hook. The hook and its context are read together under one
// lock, then called outside it, so a hook may itself replace the hook. Each
// run is recorded under the lock with the generation of the hook it took, so
// that a replacement can wait for the runs of the hooks it replaced.
#include "sys/sys_reboot.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "os/os.h"
#include "sys/sys.h"

namespace {

struct Run {
    std::thread::id thread;
    u64 generation;  // of the hook this run called
};

struct State {
    std::mutex lock;
    SYS_REBOOT_HOOK hook = nullptr;
    void* context = nullptr;
    u64 generation = 0;  // raised by every replacement
    std::vector<Run> runs;
};

State& Shared() {
    static auto* s = new State;
    return *s;
}

// Under the lock.
bool RunsOnThisThread(const State& s) {
    const auto self = std::this_thread::get_id();
    return std::any_of(s.runs.begin(), s.runs.end(), [&](const Run& r) { return r.thread == self; });
}
bool RunsOlderThan(const State& s, u64 generation) {
    return std::any_of(s.runs.begin(), s.runs.end(), [&](const Run& r) { return r.generation < generation; });
}

}  // namespace

extern "C" void SysSetRebootHook(SYS_REBOOT_HOOK hook, void* context) {
    State& s = Shared();
    u64 generation = 0;
    {
        std::lock_guard lk(s.lock);
        s.hook = hook;
        s.context = hook ? context : nullptr;
        generation = ++s.generation;
        // From inside a hook: waiting for the other runs could wait for a run
        // that in turn waits for this one.
        if (RunsOnThisThread(s)) return;
        if (!RunsOlderThan(s, generation)) return;
    }
    // The runs may be tasks waiting on the virtual clock: wait through the OS
    // layer so that they go on, never on the std::mutex.
    for (;;) {
        (void)OS_TaskDelayMsec(1);
        std::lock_guard lk(s.lock);
        if (!RunsOlderThan(s, generation)) return;
    }
}

extern "C" int SysReboot(const char* command) {
    if (!command) {
        SysLogf("sys", "SysReboot: no command given");
        return -1;
    }
    State& s = Shared();
    SYS_REBOOT_HOOK hook = nullptr;
    void* context = nullptr;
    const auto self = std::this_thread::get_id();
    {
        std::lock_guard lk(s.lock);
        hook = s.hook;
        context = s.context;
        if (hook) s.runs.push_back(Run{self, s.generation});
    }
    if (!hook) {
        SysLogf("sys", "SysReboot: \"%s\" refused: no host restarts this player", command);
        return -1;
    }
    const int result = hook(command, context);
    {
        std::lock_guard lk(s.lock);
        // One of this thread's runs: the innermost is the last recorded.
        const auto it =
            std::find_if(s.runs.rbegin(), s.runs.rend(), [&](const Run& r) { return r.thread == self; });
        if (it != s.runs.rend()) s.runs.erase(std::next(it).base());
    }
    return result;
}
