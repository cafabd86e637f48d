// The interposed partners of cec_partners.h. No tests here.
#include "cec_partners.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "os/os.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/pe_iconfig_cec.h"

namespace {

// Records each interposed engine call in one journal that tests read back with Calls or Count, and
// lets a test choose the physical address the engine gets or make one timer creation fail. The
// mutex guards the journal and the armed address; the timer failure is an atomic of its own.
// Record takes the mutex itself, so a caller must not already hold it: std::mutex is not recursive
// and the thread would block on itself.
std::mutex g_m;  // never held across an OS call
std::vector<std::string> g_calls;
bool g_physArmed = false;
u8 g_phys[2] = {0xFF, 0xFF};
std::atomic<bool> g_failTimer{false};

void Record(const std::string& entry) {
    std::lock_guard lock(g_m);
    g_calls.push_back(entry);
}

// Maps the return address to the loaded object that contains it and compares only the base name,
// so the directory of the library plays no part. An address dladdr cannot place counts as not from
// the engine.
bool CalledFromEngine(void* returnAddress) {
    Dl_info info{};
    if (!dladdr(returnAddress, &info) || !info.dli_fname) return false;
    const char* slash = std::strrchr(info.dli_fname, '/');
    return std::strcmp(slash ? slash + 1 : info.dli_fname, "libmetanav.so") == 0;
}

using TimerCreateAny = int (*)(u32*, u32 (*)(void*, void*), void*, void*);
TimerCreateAny RealTimerCreateAny() {
    // The mangled name is needed because the function has C++ linkage. RTLD_NEXT skips the
    // definition in this object, which would otherwise call itself without end.
    static const auto fn =
        reinterpret_cast<TimerCreateAny>(dlsym(RTLD_NEXT, "_Z17OS_TimerCreateAnyPjPFjPvS0_ES0_S0_"));
    if (!fn) {
        std::fprintf(stderr, "cec_partners: no next OS_TimerCreateAny\n");
        std::abort();
    }
    return fn;
}

}  // namespace

namespace cec_partners {

void Reset() {
    std::lock_guard lock(g_m);
    g_calls.clear();
    g_physArmed = false;
    g_failTimer = false;
}
void ArmPhysAddr(u8 a, u8 b, u8 c, u8 d) {
    std::lock_guard lock(g_m);
    g_physArmed = true;
    // Two four-bit digits go in each byte: 1, 2, 3, 4 is stored as 0x12, 0x34. Each digit must be
    // 0 to 15, or it spills into its neighbour or is cut off.
    g_phys[0] = static_cast<u8>(a << 4 | b);
    g_phys[1] = static_cast<u8>(c << 4 | d);
}
void DisarmPhysAddr() {
    std::lock_guard lock(g_m);
    g_physArmed = false;
}
void FailNextEngineTimerCreate() { g_failTimer = true; }
std::vector<std::string> Calls() {
    std::lock_guard lock(g_m);
    return g_calls;
}
void Note(const std::string& entry) { Record(entry); }
u32 Count(const std::string& entry) {
    std::lock_guard lock(g_m);
    return static_cast<u32>(std::count(g_calls.begin(), g_calls.end(), entry));
}

// Another thread may hold the CEC mutex for a moment; only the task itself,
// blocked here, would keep it for the whole wait.
constexpr i32 kProbeTicks = 1000000;

void HostCallback(void* context, _tagCEC_EVENT_TYPE event, _tagCEC_MESSAGE* message) {
    auto* h = static_cast<tagICONFIGUREHANDLE*>(context);
    std::string entry = "event " + std::to_string(event);
    if (message) entry += " message";
    if (OS_SemTakeTrack(h->cecMutex, kProbeTicks, __FILE__, __LINE__) == 0)
        OS_SemGive(h->cecMutex);
    else
        entry += " locked";
    char name[32] = {};
    OS_TaskNameSelf(name, sizeof name);
    if (std::strcmp(name, kCecTaskName) != 0) entry += " off-task";
    Note(entry);
}

}  // namespace cec_partners

// Declared with C++ linkage by the OS layer.
int OS_TimerCreateAny(u32* timer, u32 (*invoke)(void*, void*), void* fn, void* context) {
    // The caller is tested first, so a timer made by anyone else does not use up the armed
    // failure. The exchange clears the flag as it reads it, so one arming fails one creation.
    if (CalledFromEngine(__builtin_return_address(0)) && g_failTimer.exchange(false)) return -1;
    return RealTimerCreateAny()(timer, invoke, fn, context);
}

extern "C" {

u32 peiConfigCECSetPhysAddr(tagICONFIGUREHANDLE* h) {
    // Journalled before the armed check, so a refused call is counted too.
    Record("SetPhysAddr");
    std::lock_guard lock(g_m);
    if (!g_physArmed) return PE_FAILURE;
    h->cecPhysAddr[0] = g_phys[0];
    h->cecPhysAddr[1] = g_phys[1];
    return PE_SUCCESS;
}
void peiConfigCECScheduleAcqAddrRetry(tagICONFIGUREHANDLE*, u32 newRound) {
    Record("ScheduleAcqAddrRetry(" + std::to_string(newRound) + ")");
}
void peiConfigCECAcquireLogAddr(tagICONFIGUREHANDLE*) { Record("AcquireLogAddr"); }
void peiConfigHandleCECMessage(tagICONFIGUREHANDLE*) { Record("HandleCECMessage"); }
void peiConfigCECTransmitReady(tagICONFIGUREHANDLE*) { Record("TransmitReady"); }

}  // extern "C"
