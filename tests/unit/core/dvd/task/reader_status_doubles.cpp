/*
 * Defines two library functions under their own names, so calls land here first. While the flag is
 * up they answer from shared atomics; otherwise they forward to the next definition of the symbol.
 */
#include "reader_status_doubles.h"

#include <atomic>

#include "dr/dr_base/dr.h"
#include "doubles/next_symbol.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace reader_status {
namespace {

std::atomic<bool> gScripted{false};
std::atomic<uintptr_t> gBits{0};
std::atomic<u32> gRequests{0};

}  // namespace

void ScriptQueueBits(uintptr_t bits) {
    gBits = bits;
    gRequests = 0;
    // Raised last, so a thread that sees the flag also sees the new bits and the zeroed count.
    gScripted = true;
}

u32 DecodeDoneRequests() { return gRequests.load(); }

void Clear() {
    // gBits may stay stale: it is read only while the flag is up, and ScriptQueueBits rewrites it
    // first.
    gScripted = false;
    gRequests = 0;
}

}  // namespace reader_status

extern "C" i32 DRGetStatus(void* handle, _tagDR_STREAM stream, _tagDR_STATCMD command, uintptr_t* out) {
    // Resolved once, on the first call, even if that call is scripted.
    static const auto real =
        NextSymbol<i32 (*)(void*, _tagDR_STREAM, _tagDR_STATCMD, uintptr_t*)>("DRGetStatus");
    // Other status commands reach the real function even while scripted.
    if (!reader_status::gScripted.load() || command != DR_STAT_QUEUES)
        return real(handle, stream, command, out);
    if (out) *out = reader_status::gBits.load();
    return 0;
}

extern "C" i32 PEiStreamCtrlRequestDecodeDoneEvent(void* pe, _tagPE_ISTREAMCTRL_INPUT input) {
    static const auto real =
        NextSymbol<i32 (*)(void*, _tagPE_ISTREAMCTRL_INPUT)>("PEiStreamCtrlRequestDecodeDoneEvent");
    if (!reader_status::gScripted.load()) return real(pe, input);
    // Forwarded calls have already returned, so only scripted requests are counted.
    ++reader_status::gRequests;
    return 0;
}
