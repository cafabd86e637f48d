// Scripted answers of the display and interactive-graphics queries (see
// display_doubles.h); they take the place of the library's functions in
// this test binary.
#include "display_doubles.h"

#include <mutex>

#include "pe/pe_iconfig/pe_iconfig_video.h"
#include "pe/pe_iconfig/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace display_doubles {
namespace {
std::mutex g_mutex;
Script g_script;

Script Current() {
    std::lock_guard lock{g_mutex};
    return g_script;
}
}  // namespace

void Set(const Script& script) {
    std::lock_guard lock{g_mutex};
    g_script = script;
}

}  // namespace display_doubles

using display_doubles::Current;

extern "C" u32 PEiConfigureGetDisplay3DCapability(void*, u32* mask) {
    const auto s = Current();
    if (s.capabilityStatus == 0) *mask = s.capability;
    return s.capabilityStatus;
}

extern "C" u32 PEiConfigureGetDisplayMaxHorizontalSize(void*, u32* sizeCm) {
    const auto s = Current();
    if (s.sizeStatus == 0) *sizeCm = s.maxHorizontalSize;
    return s.sizeStatus;
}

extern "C" u32 PEiStreamCtrlGetIGUserInterfaceModel(void*, u32* model) {
    const auto s = Current();
    if (s.modelStatus == 0) *model = s.model;
    return s.modelStatus;
}

extern "C" u32 PEiStreamCtrlIsPopupOn(void*) { return Current().popupOn; }
