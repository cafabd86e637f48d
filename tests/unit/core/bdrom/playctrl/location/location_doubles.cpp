// The recording stand-ins of location_doubles.h; they take the place of the
// library's functions in this test binary.
#include "location_doubles.h"

#include <algorithm>
#include <mutex>

#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace location_doubles {
namespace {
std::mutex g_mutex;
Script g_script;
std::vector<Call> g_calls;

void Record(const Call& call) {
    std::lock_guard lock{g_mutex};
    g_calls.push_back(call);
}

// Returns a copy, so the caller can use several fields of one script after the lock is released.
Script Current() {
    std::lock_guard lock{g_mutex};
    return g_script;
}
}  // namespace

// Script and record change under one lock, so no call falls between the new answers and the
// emptied list. The default script answers 0 everywhere.
void Reset(const Script& script) {
    std::lock_guard lock{g_mutex};
    g_script = script;
    g_calls.clear();
}

std::vector<Call> Calls() {
    std::lock_guard lock{g_mutex};
    return g_calls;
}

// Filters a copy, leaving the record intact. Calls() takes the mutex itself; holding it here as
// well would lock a non-recursive mutex twice.
std::vector<Call> CallsOf(Call::Kind kind) {
    std::vector<Call> all = Calls();
    std::erase_if(all, [kind](const Call& c) { return c.kind != kind; });
    return all;
}

}  // namespace location_doubles

using location_doubles::Call;
using location_doubles::Current;
using location_doubles::Record;

// Arguments fill the fields from a onwards in order and unused fields stay 0, so tests can compare
// whole Call values, pointer included.
void pbcplctrlNotifySecondaryAudioVideo(tagPBC_HANDLE* handle, u16 playItem, u32 time) {
    Record({Call::NotifySecondary, playItem, time, 0, 0, handle});
}

void pbcplctrlDisplaySecondaryAudioVideo(tagPBC_HANDLE* handle, u16 playItem, u32 time, u32 flag) {
    Record({Call::DisplaySecondary, playItem, time, flag, 0, handle});
}

void pbcplctrlConfigActiveVideoWindow(tagPBC_HANDLE* handle) {
    Record({Call::ActiveWindow, 0, 0, 0, 0, handle});
}

i32 PEiStreamCtrlPause(void* pe) {
    Record({Call::Pause, 0, 0, 0, 0, pe});
    return static_cast<i32>(Current().pauseStatus);
}

int pbcEngineSendMessage(PBCENGINE_MSGTYPE type, tagPBC_HANDLE* handle, uintptr_t code, PbcParam p1,
                         PbcParam p2, PbcParam p3, u32, int*) {
    // p2 and p3 share field d: p2 = 1 with p3 = 2 gives 0x10002. This keeps them apart while p3
    // fits in 16 bits.
    Record({Call::EnginePost, static_cast<u32>(type), static_cast<u32>(code), static_cast<u32>(p1),
            static_cast<u32>(p2) << 16 | static_cast<u32>(p3), handle});
    return 0;
}

u32 PEiConfigureSetMetadataOffsetId(void* pe, tag_PE_PRESENTATION_PLANE plane, u8 id) {
    // Recorded before the scripted status is returned, so a failing call is in the list too.
    Record({Call::SetOffset, plane, id, 0, 0, pe});
    return Current().setOffsetStatus;
}

u32 PEiConfigureGetMetadataOffsetId(tag_PE_PRESENTATION_PLANE plane, u8* id) {
    const location_doubles::Script s = Current();
    // Plane 2 is the one that answers. For other planes, or a scripted failure, the caller's id
    // stays untouched. This query is not recorded.
    if (plane == 2 && s.getOffsetStatus == 0) *id = s.offsetId;
    return plane == 2 ? s.getOffsetStatus : 1;
}

i32 PEiStreamCtrlSetDisplayLayerAspectRatio(void* pe, u32 ratio, bdvd_dfb_ext_layer** layer) {
    // A call has room for one pointer, and the layer is the one kept.
    Record({Call::AspectRatio, ratio, 0, 0, 0, layer});
    (void)pe;
    return static_cast<i32>(Current().aspectStatus);
}

u32 PEiStreamCtrlIsButtonSelected(void*) { return Current().buttonSelected; }
