// The reboot hook. The hook and its context are read together under one
// lock, then called outside it, so a hook may itself replace the hook.
#include "sys/sys_reboot.h"

#include <mutex>

#include "sys/sys.h"

namespace {

std::mutex& Lock() {
    static auto* m = new std::mutex;
    return *m;
}
SYS_REBOOT_HOOK s_hook = nullptr;
void* s_context = nullptr;

}  // namespace

extern "C" void SysSetRebootHook(SYS_REBOOT_HOOK hook, void* context) {
    std::lock_guard lk(Lock());
    s_hook = hook;
    s_context = hook ? context : nullptr;
}

extern "C" int SysReboot(const char* command) {
    if (!command) {
        SysLogf("sys", "SysReboot: no command given");
        return -1;
    }
    SYS_REBOOT_HOOK hook = nullptr;
    void* context = nullptr;
    {
        std::lock_guard lk(Lock());
        hook = s_hook;
        context = s_context;
    }
    if (hook) return hook(command, context);
    SysLogf("sys", "SysReboot: \"%s\" refused: no host restarts this player", command);
    return -1;
}
