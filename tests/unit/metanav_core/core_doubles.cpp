// The doubles of core_doubles.h. No tests here.
#include "core_doubles.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "drive/loader.h"
#include "next_symbol.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace coretest {
namespace {

std::mutex gLock;
std::string gFailSpawnName;
std::function<void()> gStreamCtrlBefore;

std::atomic<u32> gFailSize{0};
std::atomic<u32> gFailCountdown{0};
std::atomic<pthread_t> gFailThread{};
std::atomic<bool> gFailStreamCtrl{false};
std::atomic<bool> gStreamCtrlFailed{false};
std::atomic<bool> gRateScripted{false};
std::atomic<i32> gRateResult{0};
std::atomic<u32> gRate{0};
std::atomic<u32> gResumes{0};

}  // namespace

void Reset() {
    gFailCountdown = 0;
    gFailSize = 0;
    gFailStreamCtrl = false;
    gStreamCtrlFailed = false;
    gRateScripted = false;
    gResumes = 0;
    std::lock_guard lock(gLock);
    gFailSpawnName.clear();
    gStreamCtrlBefore = nullptr;
}

void FailAllocation(u32 size, u32 nth) {
    gFailThread = pthread_self();
    gFailSize = size;
    gFailCountdown = nth;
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

void ScriptRate(i32 result, u32 rate) {
    gRateResult = result;
    gRate = rate;
    gRateScripted = true;
}

u32 LoaderResumes() { return gResumes.load(); }

}  // namespace coretest

using namespace coretest;

extern "C" void* OS_MemAlloc(u32 size) {
    static const auto real = NextSymbol<void* (*)(u32)>("OS_MemAlloc");
    if (gFailCountdown.load() && size == gFailSize.load() &&
        pthread_equal(pthread_self(), gFailThread.load()) && gFailCountdown.fetch_sub(1) == 1)
        return nullptr;
    return real(size);
}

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

extern "C" i32 PEiStreamCtrlGetRate(void* pe, _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    static const auto real = NextSymbol<i32 (*)(void*, _tagPE_ISTREAMCTRL_PLAYRATE*)>("PEiStreamCtrlGetRate");
    if (!gRateScripted.load()) return real(pe, rate);
    if (gRateResult.load() == 0 && rate) {
        *rate = _tagPE_ISTREAMCTRL_PLAYRATE{};
        rate->rate = gRate.load();
    }
    return gRateResult.load();
}

extern "C" int LoaderResume(LOADER_HANDLE h) {
    static const auto real = NextSymbol<int (*)(LOADER_HANDLE)>("LoaderResume");
    ++gResumes;
    return real(h);
}
