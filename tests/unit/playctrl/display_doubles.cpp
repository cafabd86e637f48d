// Scripted answers of the display and interactive-graphics queries (see
// display_doubles.h); they take the place of the library's functions in
// this test binary.
#include "display_doubles.h"

#include <mutex>
#include <optional>

#include "next_symbol.h"
#include "pe/pe_iconfig/pe_iconfig_video.h"
#include "pe/pe_iconfig/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace display_doubles {
namespace {
// Guards g_script, so that a query on one thread never sees a script half written by another.
std::mutex g_mutex;
std::optional<Script> g_script;

// Returns a copy, so the caller can read the fields after the lock is gone, even if the script is
// replaced meanwhile.
std::optional<Script> Current() {
    std::lock_guard lock{g_mutex};
    return g_script;
}
}  // namespace

// Replaces the whole script; nothing of an earlier one remains.
void Set(const Script& script) {
    std::lock_guard lock{g_mutex};
    g_script = script;
}

// Without a script the queries go to the real functions again.
void Clear() {
    std::lock_guard lock{g_mutex};
    g_script.reset();
}

}  // namespace display_doubles

using display_doubles::Current;

extern "C" u32 PEiConfigureGetDisplay3DCapability(void* pe, u32* mask) {
    // Looked up once, on the first call, even when a script answers it.
    static const auto real = NextSymbol<u32 (*)(void*, u32*)>("PEiConfigureGetDisplay3DCapability");
    const auto s = Current();
    if (!s) return real(pe, mask);
    // The output is written only when the scripted status is 0; otherwise the caller's variable
    // keeps its value.
    if (s->capabilityStatus == 0) *mask = s->capability;
    return s->capabilityStatus;
}

extern "C" u32 PEiConfigureGetDisplayMaxHorizontalSize(void* pe, u32* sizeCm) {
    static const auto real = NextSymbol<u32 (*)(void*, u32*)>("PEiConfigureGetDisplayMaxHorizontalSize");
    const auto s = Current();
    if (!s) return real(pe, sizeCm);
    if (s->sizeStatus == 0) *sizeCm = s->maxHorizontalSize;
    return s->sizeStatus;
}

extern "C" u32 PEiStreamCtrlGetIGUserInterfaceModel(void* pe, u32* model) {
    static const auto real = NextSymbol<u32 (*)(void*, u32*)>("PEiStreamCtrlGetIGUserInterfaceModel");
    const auto s = Current();
    if (!s) return real(pe, model);
    if (s->modelStatus == 0) *model = s->model;
    return s->modelStatus;
}

extern "C" u32 PEiStreamCtrlIsPopupOn(void* pe) {
    static const auto real = NextSymbol<u32 (*)(void*)>("PEiStreamCtrlIsPopupOn");
    const auto s = Current();
    // This query has no status, so the scripted value is itself the result.
    return s ? s->popupOn : real(pe);
}
