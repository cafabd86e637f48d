// Scripted answers of the display and interactive-graphics queries (see
// display_doubles.h); they take the place of the library's functions in
// this test binary.
#include "display_doubles.h"

#include <mutex>
#include <optional>

#include "doubles/next_symbol.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace display_doubles {
namespace {
std::mutex g_mutex;
std::optional<Script> g_script;

std::optional<Script> Current() {
    std::lock_guard lock{g_mutex};
    return g_script;
}
}  // namespace

void Set(const Script& script) {
    std::lock_guard lock{g_mutex};
    g_script = script;
}

void Clear() {
    std::lock_guard lock{g_mutex};
    g_script.reset();
}

}  // namespace display_doubles

using display_doubles::Current;

namespace {

// A query with a status and one output: the scripted pair, or the library's.
template <u32 display_doubles::Script::*Status, u32 display_doubles::Script::*Value>
u32 Scripted(const char* name, void* pe, u32* out) {
    static const auto real = NextSymbol<u32 (*)(void*, u32*)>(name);
    const auto s = Current();
    if (!s) return real(pe, out);
    if ((*s).*Status == 0) *out = (*s).*Value;
    return (*s).*Status;
}

using display_doubles::Script;

}  // namespace

extern "C" u32 PEiConfigureGetDisplay3DCapability(void* pe, u32* mask) {
    return Scripted<&Script::capabilityStatus, &Script::capability>("PEiConfigureGetDisplay3DCapability", pe,
                                                                    mask);
}

extern "C" u32 PEiConfigureGetDisplayMaxHorizontalSize(void* pe, u32* sizeCm) {
    return Scripted<&Script::sizeStatus, &Script::maxHorizontalSize>(
        "PEiConfigureGetDisplayMaxHorizontalSize", pe, sizeCm);
}

extern "C" u32 PEiStreamCtrlGetIGUserInterfaceModel(void* pe, u32* model) {
    return Scripted<&Script::modelStatus, &Script::model>("PEiStreamCtrlGetIGUserInterfaceModel", pe, model);
}

extern "C" u32 PEiStreamCtrlIsPopupOn(void* pe) {
    static const auto real = NextSymbol<u32 (*)(void*)>("PEiStreamCtrlIsPopupOn");
    const auto s = Current();
    return s ? s->popupOn : real(pe);
}
