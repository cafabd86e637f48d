// The interposed partners of cec_partners.h. No tests here.
#include "cec_partners.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "decoder/bdvd_cec.h"
#include "decoder/bdvd_hdmi.h"
#include "doubles/next_symbol.h"
#include "os/os.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_cec.h"

namespace {

// Puts a layer between the engine and its partner, timer and platform functions, so that a test
// can record calls or falsify answers. The tests set switches and counters through the
// cec_partners functions, and the interposed functions at the end read them when the engine calls.
// Partner functions either record or forward, whereas the platform functions call the real one
// first and then alter its answer, on the CEC task only. The mutex guards the record and the plain
// settings; the two atomics are read without it.
std::mutex g_m;  // never held across an OS call
std::vector<std::string> g_calls;
bool g_physArmed = false;
u8 g_phys[2] = {0xFF, 0xFF};
std::atomic<bool> g_failTimer{false};
std::atomic<bool> g_doubles{false};
bool g_capsOverride = false;
u32 g_capsResult = 0;
char g_capsPhysical[8] = {};
u32 g_recvLength = 0;
// Frames still to be misreported. Each one counts it down, and 0 means the real length is passed
// on.
u32 g_recvMisreports = 0;
u32 g_xmitStatus = 0;
u32 g_xmitReports = 0;

// Tells the calling task by its name, so the same platform call made from another task keeps its
// real answer.
bool OnCecTask() {
    char name[32] = {};
    OS_TaskNameSelf(name, sizeof name);
    return std::strcmp(name, kCecTaskName) == 0;
}

// Each use has a lambda of its own and so its own static, which looks the symbol up once, on the
// first call. The name works as the symbol only for functions with C linkage.
#define CEC_PARTNER_REAL(name)                                         \
    ([] {                                                              \
        static const auto engine = NextSymbol<decltype(&name)>(#name); \
        return engine;                                                 \
    }())

// Takes g_m itself, so a caller must not already hold it: the mutex is not recursive.
void Record(const std::string& entry) {
    std::lock_guard lock(g_m);
    g_calls.push_back(entry);
}

// Finds the loaded object that contains the return address and compares its file name without the
// directory. An address that cannot be resolved counts as not from the engine.
bool CalledFromEngine(void* returnAddress) {
    Dl_info info{};
    if (!dladdr(returnAddress, &info) || !info.dli_fname) return false;
    const char* slash = std::strrchr(info.dli_fname, '/');
    return std::strcmp(slash ? slash + 1 : info.dli_fname, "libmetanav.so") == 0;
}

using TimerCreateAny = int (*)(u32*, u32 (*)(void*, void*), void*, void*);
// The function has C++ linkage, so it is looked up by its mangled name, which encodes the
// parameter types and must change along with them.
TimerCreateAny RealTimerCreateAny() {
    static const auto fn = NextSymbol<TimerCreateAny>("_Z17OS_TimerCreateAnyPjPFjPvS0_ES0_S0_");
    return fn;
}

}  // namespace

namespace cec_partners {

// The stored values stay as they are, since they are read only while their flag or count is on.
// The doubles go off too, so UseDoubles has to come after Reset.
void Reset() {
    std::lock_guard lock(g_m);
    g_calls.clear();
    g_physArmed = false;
    g_failTimer = false;
    g_doubles = false;
    g_capsOverride = false;
    g_recvMisreports = 0;
    g_xmitReports = 0;
}
void UseDoubles() { g_doubles = true; }
void OverrideCapabilities(u32 result, const std::string& physical) {
    std::lock_guard lock(g_m);
    g_capsOverride = true;
    g_capsResult = result;
    // Zeroed first, so a shorter text is padded with zeros and keeps no tail of an earlier one.
    std::memset(g_capsPhysical, 0, sizeof g_capsPhysical);
    std::memcpy(g_capsPhysical, physical.data(), std::min(physical.size(), sizeof g_capsPhysical));
}
void MisreportReceivedLength(u32 length, u32 count) {
    std::lock_guard lock(g_m);
    // Length and count are set under one lock, so the task never sees a new count with an old
    // length.
    g_recvLength = length;
    g_recvMisreports = count;
}
void ReportXmitStatus(u32 status, u32 count) {
    std::lock_guard lock(g_m);
    g_xmitStatus = status;
    g_xmitReports = count;
}
void ArmPhysAddr(u8 a, u8 b, u8 c, u8 d) {
    std::lock_guard lock(g_m);
    g_physArmed = true;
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
    // Whole entries are compared, so "event 0 message" does not count as "event 0".
    return static_cast<u32>(std::count(g_calls.begin(), g_calls.end(), entry));
}

// Another thread may hold the CEC mutex for a moment; only the task itself,
// blocked here, would keep it for the whole wait.
constexpr i32 kProbeTicks = 1000000;

void HostCallback(void* context, _tagCEC_EVENT_TYPE event, _tagCEC_MESSAGE* message) {
    auto* h = static_cast<tagICONFIGUREHANDLE*>(context);
    std::string entry = "event " + std::to_string(event);
    if (message) entry += " message";
    // Tries the mutex from within the callback. If the take times out, the mutex counts as held
    // during the call; if it succeeds, it is given back at once.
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
    // The caller is checked first, so a timer made by the test itself does not use up the fault.
    // The exchange clears the flag in the same step, so exactly one creation fails. The return
    // address must be read here, as a helper would get its own caller's.
    if (CalledFromEngine(__builtin_return_address(0)) && g_failTimer.exchange(false)) return -1;
    return RealTimerCreateAny()(timer, invoke, fn, context);
}

extern "C" {

u32 peiConfigCECSetPhysAddr(tagICONFIGUREHANDLE* h) {
    if (!g_doubles) return CEC_PARTNER_REAL(peiConfigCECSetPhysAddr)(h);
    // Recorded before the lock is taken, because Record locks g_m too. Without an armed address
    // the call is still noted, but the handle's address stays untouched.
    Record("SetPhysAddr");
    std::lock_guard lock(g_m);
    if (!g_physArmed) return PE_FAILURE;
    h->cecPhysAddr[0] = g_phys[0];
    h->cecPhysAddr[1] = g_phys[1];
    return PE_SUCCESS;
}
void peiConfigCECScheduleAcqAddrRetry(tagICONFIGUREHANDLE* h, u32 newRound) {
    if (!g_doubles) return CEC_PARTNER_REAL(peiConfigCECScheduleAcqAddrRetry)(h, newRound);
    Record("ScheduleAcqAddrRetry(" + std::to_string(newRound) + ")");
}
void peiConfigCECAcquireLogAddr(tagICONFIGUREHANDLE* h) {
    if (!g_doubles) return CEC_PARTNER_REAL(peiConfigCECAcquireLogAddr)(h);
    Record("AcquireLogAddr");
}
void peiConfigHandleCECMessage(tagICONFIGUREHANDLE* h) {
    if (!g_doubles) return CEC_PARTNER_REAL(peiConfigHandleCECMessage)(h);
    Record("HandleCECMessage");
}
void peiConfigCECTransmitReady(tagICONFIGUREHANDLE* h) {
    if (!g_doubles) return CEC_PARTNER_REAL(peiConfigCECTransmitReady)(h);
    Record("TransmitReady");
}
bdvd_result bdvd_output_hdmi_get_capabilities(bdvd_output_hdmi* hdmi, bdvd_hdmi_capabilities* caps) {
    // Called before g_m is taken. An override replaces the result and the physical address, even
    // after a real failure; the other fields keep their real values.
    const bdvd_result result = CEC_PARTNER_REAL(bdvd_output_hdmi_get_capabilities)(hdmi, caps);
    if (!caps || !OnCecTask()) return result;
    std::lock_guard lock(g_m);
    if (!g_capsOverride) return result;
    std::memcpy(caps->physical_address, g_capsPhysical, sizeof caps->physical_address);
    return static_cast<bdvd_result>(g_capsResult);
}
bdvd_result bdvd_output_hdmi_recv_cec_message(bdvd_output_hdmi* hdmi, u8* destination, u8* initiator,
                                              u8* buffer, u32* length) {
    const bdvd_result result =
        CEC_PARTNER_REAL(bdvd_output_hdmi_recv_cec_message)(hdmi, destination, initiator, buffer, length);
    // A failed fetch or one from another task does not use up the count. The buffer already holds
    // the real frame, and only its length is falsified.
    if (result != bdvd_ok || !length || !OnCecTask()) return result;
    std::lock_guard lock(g_m);
    if (g_recvMisreports > 0) {
        --g_recvMisreports;
        *length = g_recvLength;
    }
    return result;
}
bdvd_result bdvd_output_hdmi_get_cec_status(bdvd_output_hdmi* hdmi, bdvd_cec_status* status) {
    const bdvd_result result = CEC_PARTNER_REAL(bdvd_output_hdmi_get_cec_status)(hdmi, status);
    // A pending status passes through unchanged and uncounted. With a count of 1, the first
    // finished status that the task reads is replaced and the next one is real.
    if (result != bdvd_ok || !status || status->xmit_status == bdvd_cec_xmit_pending || !OnCecTask())
        return result;
    std::lock_guard lock(g_m);
    if (g_xmitReports > 0) {
        --g_xmitReports;
        status->xmit_status = g_xmitStatus;
    }
    return result;
}
void peiConfigCECTransmitTimeoutProc(void* handle) {
    if (!g_doubles) return CEC_PARTNER_REAL(peiConfigCECTransmitTimeoutProc)(handle);
    Record("TransmitTimeoutProc");
}

}  // extern "C"
