// The recording doubles of vpc_doubles.h.
#include "vpc_doubles.h"

#include <mutex>

#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace vpcdoubles {

// Defines the output-configuration and playlist-control functions under their real names, so that
// the positioning code links against these instead. A call goes through Record, which notes its
// name and arguments and answers kFailure when the script lists that name as failing; a query then
// fills its outputs from the script only if the status is 0. Tests reset the state, adjust the
// script through Current, make their calls and read the record back with Calls, CallsOf or Names.
constexpr u32 kFailure = 7;
// Answered by the doubles that test their own pointers. It does not depend on the script: the
// result of Record is dropped on that path.
constexpr u32 kNullPointer = 3;

namespace {

std::mutex g_mutex;
Script g_script;
std::vector<Call> g_calls;

// The call is stored before its failure is decided, so a failing call still shows up in the
// record. Names are matched as recorded, without the library prefix: a script lists
// "GetVideoArea", not "PEiConfigureGetVideoArea".
u32 Record(const char* name, std::vector<i64> args) {
    std::lock_guard hold(g_mutex);
    g_calls.push_back({name, std::move(args)});
    return g_script.failing.count(name) ? kFailure : 0;
}

// A rectangle of 10, 20, 640, 360 on window 1 becomes {1, 10, 20, 640, 360}. A null one becomes
// {1, -1}, which its length alone tells apart from a real rectangle.
std::vector<i64> Args(u32 window, const _tagPE_ICONFIGURE_RECT* r) {
    if (!r) return {window, -1};
    return {window, r->x, r->y, r->width, r->height};
}

void Put(const Rect& from, _tagPE_ICONFIGURE_RECT* to) { *to = {from.x, from.y, from.width, from.height}; }

}  // namespace

// The argument may be the current script itself, as in Reset(Current()). The assignment then
// changes nothing and only the recorded calls are dropped, which lets a test keep its scripted
// answers between cases.
void Reset(const Script& script) {
    std::lock_guard hold(g_mutex);
    g_script = script;
    g_calls.clear();
}
Script& Current() { return g_script; }
// Returns a copy made under the lock, so the caller's list stays valid after later calls or a
// Reset.
std::vector<Call> Calls() {
    std::lock_guard hold(g_mutex);
    return g_calls;
}
// Works on the copy from Calls() and takes no lock itself. The mutex is not recursive, so holding
// it here while calling Calls() would deadlock; the same goes for Names().
std::vector<Call> CallsOf(const std::string& name) {
    std::vector<Call> out;
    for (const Call& c : Calls())
        if (c.name == name) out.push_back(c);
    return out;
}
std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const Call& c : Calls()) out.push_back(c.name);
    return out;
}

}  // namespace vpcdoubles

using vpcdoubles::Current;
using vpcdoubles::kNullPointer;
using vpcdoubles::Put;
using vpcdoubles::Record;

int PbcPLCtrlConfigVideoDisplay(tagPBC_HANDLE*) {
    (void)Record("ConfigVideoDisplay", {});
    // The answer comes from its own script field, so listing "ConfigVideoDisplay" among the
    // failing names has no effect.
    return Current().configVideoDisplay;
}

int PbcPLCtrlUpdatePIP(tagPBC_HANDLE*, u32 flag) { return static_cast<int>(Record("UpdatePIP", {flag})); }

extern "C" {

i32 PEiStreamCtrlSetVideoSrcAspectRatio(void*, u32 ratio) {
    return static_cast<i32>(Record("SetVideoSrcAspectRatio", {ratio}));
}

u32 PEiConfigureShowSubPic(void*) { return Record("ShowSubPic", {}); }
u32 PEiConfigureHideSubPic(void*) { return Record("HideSubPic", {}); }
u32 PEiConfigureDisableForcedSubPics(void*) { return Record("DisableForcedSubPics", {}); }

u32 PEiConfigureGetVideoOutputSettings(void*, _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS* settings) {
    const u32 rc = Record("GetVideoOutputSettings", {});
    // Outputs are written only on status 0, here and in the queries below, so a scripted failure
    // leaves the caller's variables as they were.
    if (rc == 0) *settings = {Current().outputWidth, Current().outputHeight, {}};
    return rc;
}

u32 PEiConfigureGetVideoArea(void*, u32 primary, _tagPE_ICONFIGURE_RECT* area) {
    const u32 rc = Record("GetVideoArea", {primary});
    if (rc == 0) Put(Current().area, area);
    return rc;
}

u32 PEiConfigureGetVideoAreaOnScreen(void*, u32 primary, _tagPE_ICONFIGURE_RECT* area) {
    const u32 rc = Record("GetVideoAreaOnScreen", {primary});
    if (rc == 0) Put(Current().onScreen, area);
    return rc;
}

u32 PEiConfigureGetClipRegion(void*, u32 primary, _tagPE_ICONFIGURE_RECT* clip) {
    const u32 rc = Record("GetClipRegion", {primary});
    if (rc == 0) Put(Current().clip, clip);
    return rc;
}

u32 PEiConfigureSetClipRegion(void*, u32 primary, const _tagPE_ICONFIGURE_RECT* src) {
    return Record("SetClipRegion", vpcdoubles::Args(primary, src));
}

u32 PEiConfigureGetInputVideoSize(void*, u32 primary, u32* width, u32* height) {
    const u32 rc = Record("GetInputVideoSize", {primary});
    if (rc == 0) {
        *width = Current().inputWidth;
        *height = Current().inputHeight;
    }
    return rc;
}

u32 PEiConfigureGetVideoSize(void*, u32 primary, u32* width, u32* height) {
    const u32 rc = Record("GetVideoSize", {primary});
    if (rc == 0) {
        *width = Current().windowWidth;
        *height = Current().windowHeight;
    }
    return rc;
}

u32 PEiConfigureGetVideoPosition(void*, u32 primary, i32* x, i32* y) {
    const u32 rc = Record("GetVideoPosition", {primary});
    if (rc == 0) {
        *x = Current().positionX;
        *y = Current().positionY;
    }
    return rc;
}

u32 PEiConfigureSetVideoPosition(void*, u32 primary, i32 x, i32 y) {
    return Record("SetVideoPosition", {primary, x, y});
}

u32 PEiConfigureGetScalingFactors(void*, u32 primary, float* horizontal, float* vertical) {
    // The null test sits here because the positioning call hands these pointers on untested. The
    // extra -1 in the record marks such a call, as in {2, -1} for window 2.
    if (!horizontal || !vertical) {
        (void)Record("GetScalingFactors", {primary, -1});
        return kNullPointer;
    }
    const u32 rc = Record("GetScalingFactors", {primary});
    if (rc == 0) {
        *horizontal = Current().horizontal;
        *vertical = Current().vertical;
    }
    return rc;
}

// The cast drops any fraction, so tests do best with factors that are exact in binary: 1.5 is
// recorded as 1500 and 0.75 as 750.
u32 PEiConfigureSetScalingFactors(void*, u32 primary, float horizontal, float vertical) {
    // Factors in thousandths, to compare as integers.
    return Record("SetScalingFactors",
                  {primary, static_cast<i64>(horizontal * 1000), static_cast<i64>(vertical * 1000)});
}

u32 PEiConfigureScaleSourceWindowToDestination(void*, u32 primary, const _tagPE_ICONFIGURE_RECT* src,
                                               const _tagPE_ICONFIGURE_RECT* dst) {
    // Each rectangle brings its own window number, so the record reads window, source, window,
    // destination: ten values with the window in first and sixth place.
    std::vector<i64> args = vpcdoubles::Args(primary, src);
    for (i64 v : vpcdoubles::Args(primary, dst)) args.push_back(v);
    return Record("ScaleSourceWindowToDestination", args);
}

u32 PEiConfigureCanScaleSourceWindowToDestination(void*, u32 primary, _tagPE_ICONFIGURE_RECT* src,
                                                  _tagPE_ICONFIGURE_RECT* dst) {
    std::vector<i64> args = vpcdoubles::Args(primary, src);
    for (i64 v : vpcdoubles::Args(primary, dst)) args.push_back(v);
    // A scripted failure comes first and leaves both rectangles alone; the negative width and the
    // scripted narrowing are looked at only after it.
    const u32 rc = Record("CanScaleSourceWindowToDestination", args);
    if (rc != 0) return rc;
    if (dst->width < 0) return 2;  // the configuration's refusal of a negative size
    if (Current().canScaleWidth == 0) return 0;
    // Only the width changes before the failure is answered. With canScaleWidth at 900, a
    // destination of 960x540 goes back as 900x540, and the caller has to pass that on along with
    // its refusal.
    dst->width = Current().canScaleWidth;
    return vpcdoubles::kFailure;
}

u32 PEiConfigureGetIsPanAndScan(void*, u32 primary, u32* panAndScan) {
    if (!panAndScan) {
        (void)Record("GetIsPanAndScan", {primary, -1});
        return kNullPointer;
    }
    const u32 rc = Record("GetIsPanAndScan", {primary});
    if (rc == 0) *panAndScan = Current().panAndScan;
    return rc;
}

u32 PEiConfigureGetSupportsArbitraryVerticalScaling(void*, u32 primary, u32* supported, float* minimum,
                                                    float* maximum) {
    const u32 rc = Record("GetSupportsArbitraryVerticalScaling", {primary});
    // The range is fixed and not part of the script; a test can only make the query fail.
    if (rc == 0) {
        *supported = 1;
        *minimum = 0.0f;
        *maximum = 32.0f;
    }
    return rc;
}

u32 PEiConfigureGetSupportsArbitraryHorizontalScaling(void*, u32 primary, u32* supported, float* minimum,
                                                      float* maximum) {
    const u32 rc = Record("GetSupportsArbitraryHorizontalScaling", {primary});
    if (rc == 0) {
        *supported = 1;
        *minimum = 0.0f;
        *maximum = 32.0f;
    }
    return rc;
}

}  // extern "C"
