// The doubles of core_doubles.h. No tests here.
#include "core_doubles.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "drive/loader.h"
#include "doubles/engine_fault_doubles_impl.h"
#include "doubles/next_symbol.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace coretest {
namespace {

std::mutex gLock;
std::string gFailSpawnName;
std::function<void()> gStreamCtrlBefore;

std::atomic<bool> gFailStreamCtrl{false};
std::atomic<bool> gStreamCtrlFailed{false};
std::atomic<u32> gResumes{0};

}  // namespace

void Reset() {
    faults::ClearAllocationFailure();
    faults::ClearStreamRate();
    gFailStreamCtrl = false;
    gStreamCtrlFailed = false;
    gResumes = 0;
    std::lock_guard lock(gLock);
    gFailSpawnName.clear();
    gStreamCtrlBefore = nullptr;
}

void FailTaskSpawn(const char* name) {
    std::lock_guard lock(gLock);
    gFailSpawnName = name;
}

void FailStreamCtrlCreate(std::function<void()> before) {
    {
        std::lock_guard lock(gLock);
        gStreamCtrlBefore = std::move(before);
    }
    gStreamCtrlFailed = false;
    gFailStreamCtrl = true;
}

bool StreamCtrlCreateFailed() { return gStreamCtrlFailed.load(); }

u32 LoaderResumes() { return gResumes.load(); }

}  // namespace coretest

using namespace coretest;

extern "C" u32 OS_TaskSpawnParam(const char* name, u32 priority, u32 stack, OS_TASK_ENTRY entry,
                                 void* argument, u32 options) {
    static const auto real =
        NextSymbol<u32 (*)(const char*, u32, u32, OS_TASK_ENTRY, void*, u32)>("OS_TaskSpawnParam");
    {
        std::lock_guard lock(gLock);
        if (name && !gFailSpawnName.empty() && gFailSpawnName == name) {
            gFailSpawnName.clear();
            return OS_INVALID_HANDLE;
        }
    }
    return real(name, priority, stack, entry, argument, options);
}

extern "C" u32 PECreateiStreamCtrl(void* pe) {
    static const auto real = NextSymbol<u32 (*)(void*)>("PECreateiStreamCtrl");
    if (!gFailStreamCtrl.exchange(false)) return real(pe);
    std::function<void()> before;
    {
        std::lock_guard lock(gLock);
        before = std::move(gStreamCtrlBefore);
        gStreamCtrlBefore = nullptr;
    }
    if (before) before();  // outside the lock: it may wait through the OS layer
    gStreamCtrlFailed = true;
    return PE_FAILURE;
}

extern "C" int LoaderResume(LOADER_HANDLE h) {
    static const auto real = NextSymbol<int (*)(LOADER_HANDLE)>("LoaderResume");
    ++gResumes;
    return real(h);
}
