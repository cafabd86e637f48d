// The doubles of pip_doubles.h: they take the place of the library's
// functions in this test binary.
#include "pip_doubles.h"

#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mixer.h"
#include "pe/pe_iconfig/windows/pe_iconfig_picture.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"

namespace pipdoubles {
namespace {
Script g_script;
Record g_record;

// A null rectangle is recorded as all zeros, so a test can compare with Rect{} when the caller
// passes no source.
Rect FromPe(const _tagPE_ICONFIGURE_RECT* r) { return r ? Rect{r->x, r->y, r->width, r->height} : Rect{}; }
}  // namespace

Script& script() { return g_script; }
Record& record() { return g_record; }
// Both objects are assigned in place, so references from script() and record() stay valid. The
// scripted PiP area returns to zeros as well, which makes the next placement count as a move.
void Reset() {
    g_script = Script{};
    g_record = Record{};
}

}  // namespace pipdoubles

using pipdoubles::g_record;
using pipdoubles::g_script;

extern "C" u32 PEiConfigureSetVideoPlaneVisible(void*, u32 window, u32 visible) {
    g_record.planeVisible.emplace_back(window, visible);
    // The name also goes into the shared order list, since the separate lists cannot show how
    // calls of different kinds interleave.
    g_record.order.push_back("SetVideoPlaneVisible");
    return 0;
}

extern "C" u32 PEiConfigureAMSetStreamMute(void*, u32 stream, u32 mute) {
    g_record.mute.emplace_back(stream, mute);
    g_record.order.push_back("AMSetStreamMute");
    return 0;
}

extern "C" u32 PEiConfigureGetVideoOutputSettings(void*, _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS* s) {
    // The caller's structure is written only when the scripted status is success. On failure it
    // keeps what it held.
    if (g_script.outputStatus == 0) *s = {g_script.outputWidth, g_script.outputHeight, {0, 0}};
    return g_script.outputStatus;
}

extern "C" u32 PEiConfigureGetGraphicsRects(void*, u32, float src[4], float scr[4]) {
    if (g_script.rectsStatus == 0)
        for (int i = 0; i < 4; ++i) {
            src[i] = g_script.graphicsSource[i];
            scr[i] = g_script.graphicsScreen[i];
        }
    return g_script.rectsStatus;
}

extern "C" u32 PEiConfigureGetVideoArea(void*, u32 primary, _tagPE_ICONFIGURE_RECT* area) {
    // Only window 0 has an area here. A query for another window fails with the scripted status,
    // or with 1 when the script says success.
    if (primary != 0 || g_script.areaStatus != 0) return g_script.areaStatus ? g_script.areaStatus : 1;
    const auto& a = g_script.pipArea;
    *area = {a.x, a.y, a.width, a.height};
    return 0;
}

extern "C" u32 PEiConfigureScaleSourceWindowToDestination(void*, u32 primary,
                                                          const _tagPE_ICONFIGURE_RECT* src,
                                                          const _tagPE_ICONFIGURE_RECT* dst) {
    g_record.scalings.push_back({primary, pipdoubles::FromPe(src), pipdoubles::FromPe(dst)});
    g_record.order.push_back("ScaleSourceWindowToDestination");
    // A successful scaling of window 0 becomes the area the next query reports, which lets the
    // code see that its window has not moved. A failed scaling is recorded but leaves the area
    // alone.
    if (primary == 0 && g_script.scaleStatus == 0) g_script.pipArea = pipdoubles::FromPe(dst);
    return g_script.scaleStatus;
}

extern "C" u32 PEiConfigureSetLumaKeying(void*, u32 enable, const u8 key[3]) {
    // The three key bytes are copied, so the record outlives the caller's buffer.
    g_record.lumaKeys.emplace_back(enable, std::vector<u8>(key, key + 3));
    g_record.order.push_back("SetLumaKeying");
    return 0;
}

extern "C" u32 PEiConfigureGetInputVideoSize(void*, u32, u32* width, u32* height) {
    if (g_script.inputStatus == 0) {
        *width = g_script.inputWidth;
        *height = g_script.inputHeight;
    }
    return g_script.inputStatus;
}

extern "C" i32 PEiStreamCtrlResumeFromIdle(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    // Resumed inputs and status events stay out of the order list, so an expected order names only
    // visibility, mute, scaling and keying calls.
    g_record.resumedInputs.push_back(static_cast<u32>(input));
    return 0;
}

extern "C" i32 UsrEventHandler(ZEBU_STATUS_EVENT* event) {
    g_record.statusEvents.push_back(event->type);
    return 0;
}

extern "C" int PlayCtrlVPCGetDefaultScaling(u32* sx, u32* sy, u32* sw, u32* sh, u32* dx, u32* dy, u32* dw,
                                            u32* dh) {
    const auto& s = g_script.defaultSource;
    const auto& d = g_script.defaultDestination;
    *sx = s.x, *sy = s.y, *sw = s.width, *sh = s.height;
    *dx = d.x, *dy = d.y, *dw = d.width, *dh = d.height;
    // Unlike the queries above, this one fills its outputs even when the scripted status reports
    // failure.
    return g_script.defaultScalingStatus;
}
