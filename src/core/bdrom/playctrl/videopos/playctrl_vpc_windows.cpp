// The video-positioning calls that are thin layers over the output
// configuration's windows: position, scaling factors, areas, clip region,
// sizes, source-to-destination scaling and what the scaler can do. The
// areas and the clip region go out as left, top, right, bottom; the output
// configuration takes and gives rectangles as x, y, width, height.
#include <cstdint>
#include <initializer_list>

#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc_getter.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc_subtitle_rule.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"

namespace {

// Folds every nonzero status into -1, the same value a missing engine gives. The status itself
// survives only in the log line.
int FromConfig(const char* fn, u32 status) {
    if (status == 0) return 0;
    AppLog("%s: the output configuration failed (status %u)", fn, status);
    return -1;
}

// Stops at the first null, so a call with several null pointers still logs one line.
bool AllPointers(const char* fn, std::initializer_list<const void*> pointers) {
    for (const void* p : pointers)
        if (!p) {
            AppLog("%s(): Invalid input pointer!\n", fn);
            return false;
        }
    return true;
}

// An edge of a rectangle the configuration reported, kept in range.
i32 Edge(i32 start, i32 size) {
    // The sum is made in 64 bits because two 32-bit words can overflow. A start of 2147483000 with
    // a size of 1000 gives 2147484000, which is cut to 2147483647.
    const i64 edge = i64{start} + size;
    return edge > INT32_MAX ? INT32_MAX : edge < INT32_MIN ? INT32_MIN : static_cast<i32>(edge);
}

// Right and bottom lie one past the last pixel: x 100 with width 1720 gives left 100 and right
// 1820. SetClipRegion does the reverse by subtraction.
void ToEdges(const _tagPE_ICONFIGURE_RECT& r, i32* left, i32* top, i32* right, i32* bottom) {
    *left = r.x;
    *top = r.y;
    *right = Edge(r.x, r.width);
    *bottom = Edge(r.y, r.height);
}

using AreaQuery = u32 (*)(void*, u32, _tagPE_ICONFIGURE_RECT*);

// Pointers first, then the engine.
int ReportArea(const char* fn, AreaQuery query, u32 window, i32* left, i32* top, i32* right, i32* bottom) {
    // A null pointer is reported as -2 even when the engine is missing too.
    if (!AllPointers(fn, {left, top, right, bottom})) return -2;
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    // The query fills a local rectangle, so a failure leaves all four of the caller's words as
    // they were.
    _tagPE_ICONFIGURE_RECT area{};
    if (FromConfig(fn, query(handle->peHandle, window, &area)) != 0) return -1;
    ToEdges(area, left, top, right, bottom);
    return 0;
}

using SizeQuery = u32 (*)(void*, u32, u32*, u32*);

// Pointers first; the height goes out first.
int ReportSize(const char* fn, SizeQuery query, u32 window, u32* height, u32* width) {
    if (!AllPointers(fn, {height, width})) return -2;
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    // The configuration reports width before height, the reverse of this function's own
    // parameters. The locals keep the two apart and hold back the result until the query has
    // succeeded.
    u32 w = 0, h = 0;
    if (FromConfig(fn, query(handle->peHandle, window, &w, &h)) != 0) return -1;
    *height = h;
    *width = w;
    return 0;
}

// The BD-J module's words as the configuration's rectangle: a position is a
// signed word (left of or above the output), a size beyond what a signed
// word holds is not one the configuration can take.
bool ToRect(u32 x, u32 y, u32 width, u32 height, _tagPE_ICONFIGURE_RECT* r) {
    *r = {static_cast<i32>(x), static_cast<i32>(y), static_cast<i32>(width), static_cast<i32>(height)};
    // The rectangle is filled in before this test, so it holds the converted words even when the
    // answer is false. A width of 2147483648 is refused, while an x of 4294967286 is accepted and
    // becomes -10.
    return width <= INT32_MAX && height <= INT32_MAX;
}

using ScalingCapability = u32 (*)(void*, u32, u32*, float*, float*);

// The vertical and horizontal getters differ just in the query they pass. The caller's pointers go
// straight to it, so no copy is made here.
int ReportScalingCapability(const char* fn, ScalingCapability query, u32 window, u32* supported,
                            float* minimum, float* maximum) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    return FromConfig(fn, query(handle->peHandle, window, supported, minimum, maximum));
}

// The scaler scales arbitrarily and has no list of discrete factors to give.
int NoDiscreteFactors(const char* fn) {
    (void)PlayCtrlEngineFor(fn);  // logs a missing engine
    // The result is the same with or without an engine; only the log tells the two apart.
    return -1;
}

}  // namespace

extern "C" {

// Needs no engine: the answer is 0 for every window, and a null pointer is the one way to fail.
int PlayCtrlVPCGetPositioningCapability(u32, u32* out) {
    if (!AllPointers(__func__, {out})) return -2;
    *out = 0;
    return 0;
}

// The answer is a constant 0, yet it goes through the shared getter so that a missing engine still
// gives -1 and a null pointer -2.
int PlayCtrlVPCIsPIPSyncedDuringTrickplay(u32* out) {
    return PbcVPCGetWord(__func__, out, [](const tagPBC_HANDLE&) { return 0u; });
}

// The pointers are checked before the engine, as in ReportArea, so -2 wins when both are missing.
int PlayCtrlVPCGetVideoPosition(u32 window, i32* x, i32* y) {
    if (!AllPointers(__func__, {x, y})) return -2;
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    return FromConfig(__func__, PEiConfigureGetVideoPosition(handle->peHandle, window, x, y));
}

int PlayCtrlVPCSetVideoPosition(u32 window, i32 x, i32 y) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    return FromConfig(__func__, PEiConfigureSetVideoPosition(handle->peHandle, window, x, y));
}

int PlayCtrlVPCGetScalingFactors(u32 window, float* horizontal, float* vertical) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    return FromConfig(__func__,
                      PEiConfigureGetScalingFactors(handle->peHandle, window, horizontal, vertical));
}

// The factors are not checked here; the configuration's status decides whether they are accepted.
int PlayCtrlVPCSetScalingFactors(u32 window, float horizontal, float vertical) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    return FromConfig(__func__,
                      PEiConfigureSetScalingFactors(handle->peHandle, window, horizontal, vertical));
}

// The total and the active area come from the same query, so both calls report the same rectangle
// for a window.
int PlayCtrlVPCGetTotalVideoArea(u32 window, i32* left, i32* top, i32* right, i32* bottom) {
    return ReportArea(__func__, PEiConfigureGetVideoArea, window, left, top, right, bottom);
}

int PlayCtrlVPCGetActiveVideoArea(u32 window, i32* left, i32* top, i32* right, i32* bottom) {
    return ReportArea(__func__, PEiConfigureGetVideoArea, window, left, top, right, bottom);
}

// As with the areas above, the total and active forms share one query, here the on-screen one.
int PlayCtrlVPCGetTotalVideoAreaOnScreen(u32 window, i32* left, i32* top, i32* right, i32* bottom) {
    return ReportArea(__func__, PEiConfigureGetVideoAreaOnScreen, window, left, top, right, bottom);
}

int PlayCtrlVPCGetActiveVideoAreaOnScreen(u32 window, i32* left, i32* top, i32* right, i32* bottom) {
    return ReportArea(__func__, PEiConfigureGetVideoAreaOnScreen, window, left, top, right, bottom);
}

// Turns edges into a position and size: (100, 50, 1820, 1030) goes out as x 100, y 50, width 1720,
// height 980.
int PlayCtrlVPCSetClipRegion(u32 window, i32 left, i32 top, i32 right, i32 bottom) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    // Widened before subtracting, since the edges may lie at opposite ends of the 32-bit range:
    // from -2147483648 to 2147483647 is 4294967295, which the next test refuses instead of letting
    // it wrap.
    const i64 width = i64{right} - left;
    const i64 height = i64{bottom} - top;
    // Reversed edges give a negative size and are refused. Equal edges give size 0 and are passed
    // on to the configuration.
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) {
        AppLog("%s: invalid clip region (%d, %d, %d, %d)", __func__, left, top, right, bottom);
        return -1;
    }
    // The casts lose nothing, because both sizes were just held to 0 through INT32_MAX.
    const _tagPE_ICONFIGURE_RECT clip{left, top, static_cast<i32>(width), static_cast<i32>(height)};
    return FromConfig(__func__, PEiConfigureSetClipRegion(handle->peHandle, window, &clip));
}

// Here the engine is checked before the pointers, unlike ReportArea, so -1 wins when both are
// missing.
int PlayCtrlVPCGetClipRegion(u32 window, i32* left, i32* top, i32* right, i32* bottom) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    if (!AllPointers(__func__, {left, top, right, bottom})) return -2;
    _tagPE_ICONFIGURE_RECT clip{};
    if (FromConfig(__func__, PEiConfigureGetClipRegion(handle->peHandle, window, &clip)) != 0) return -1;
    ToEdges(clip, left, top, right, bottom);
    return 0;
}

// The height comes before the width in the parameters, and ReportSize keeps that order; both are
// u32, so the compiler would not notice a swap.
int PlayCtrlVPCGetInputVideoSize(u32 window, u32* height, u32* width) {
    return ReportSize(__func__, PEiConfigureGetInputVideoSize, window, height, width);
}

int PlayCtrlVPCGetVideoSize(u32 window, u32* height, u32* width) {
    return ReportSize(__func__, PEiConfigureGetVideoSize, window, height, width);
}

int PlayCtrlVPCScaleSourceWindowToDestinationWindow(u32 window, u32 sourceX, u32 sourceY, u32 sourceWidth,
                                                    u32 sourceHeight, u32 destinationX, u32 destinationY,
                                                    u32 destinationWidth, u32 destinationHeight) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    _tagPE_ICONFIGURE_RECT source{}, destination{};
    // Nothing reaches the configuration unless both rectangles are in range. The second may stay
    // unconverted when the first fails, which does no harm because neither is used then.
    if (!ToRect(sourceX, sourceY, sourceWidth, sourceHeight, &source) ||
        !ToRect(destinationX, destinationY, destinationWidth, destinationHeight, &destination)) {
        AppLog("%s: window size out of range (%u x %u to %u x %u)", __func__, sourceWidth, sourceHeight,
               destinationWidth, destinationHeight);
        return -1;
    }
    if (FromConfig(__func__, PEiConfigureScaleSourceWindowToDestination(handle->peHandle, window, &source,
                                                                        &destination)) != 0)
        return -1;
    // Runs only after the configuration has taken the new scaling, because the rule measures the
    // window again. It tests the primary window whichever window was scaled.
    PbcApplySubtitleDisplayRule(handle, __func__);
    return 0;
}

// Once the engine is found, all eight output words are written whatever the answer, so the result
// must be read from the return value and not from the words.
int PlayCtrlVPCCanScaleSourceWindowToDestinationWindow(u32 window, u32 sourceX, u32 sourceY, u32 sourceWidth,
                                                       u32 sourceHeight, u32 destinationX, u32 destinationY,
                                                       u32 destinationWidth, u32 destinationHeight,
                                                       u32* outSourceX, u32* outSourceY, u32* outSourceWidth,
                                                       u32* outSourceHeight, u32* outDestinationX,
                                                       u32* outDestinationY, u32* outDestinationWidth,
                                                       u32* outDestinationHeight) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    _tagPE_ICONFIGURE_RECT source{}, destination{};
    // Both are converted, whatever the first gives: both are written back.
    const bool sourceInRange = ToRect(sourceX, sourceY, sourceWidth, sourceHeight, &source);
    const bool destinationInRange =
        ToRect(destinationX, destinationY, destinationWidth, destinationHeight, &destination);
    const bool inRange = sourceInRange && destinationInRange;
    // The configuration is asked only when both sizes fit a signed word; otherwise it would be
    // given a negative width or height.
    const bool applies = inRange && PEiConfigureCanScaleSourceWindowToDestination(handle->peHandle, window,
                                                                                  &source, &destination) == 0;
    *outSourceX = static_cast<u32>(source.x);
    *outSourceY = static_cast<u32>(source.y);
    *outSourceWidth = static_cast<u32>(source.width);
    *outSourceHeight = static_cast<u32>(source.height);
    *outDestinationX = static_cast<u32>(destination.x);
    *outDestinationY = static_cast<u32>(destination.y);
    *outDestinationWidth = static_cast<u32>(destination.width);
    *outDestinationHeight = static_cast<u32>(destination.height);
    // The words written back are the rectangles as they stand after the query, with any change it
    // made to them. A negative position goes out as its unsigned form, so -10 becomes 4294967286.
    // A refusal is an ordinary answer here and is not logged.
    return applies ? 0 : -1;
}

int PlayCtrlVPCGetIsPanAndScan(u32 window, u32* out) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(__func__);
    if (!handle) return -1;
    return FromConfig(__func__, PEiConfigureGetIsPanAndScan(handle->peHandle, window, out));
}

// The output parameters are unnamed and stay untouched, so a caller has just the -1 to go by.
int PlayCtrlVPCGetVerticalScalingFactorsArray(u32, float*, u32*) { return NoDiscreteFactors(__func__); }
int PlayCtrlVPCGetHorizontalScalingFactorsArray(u32, float*, u32*) { return NoDiscreteFactors(__func__); }

int PlayCtrlVPCGetArbitraryVerticalScalingCapability(u32 window, u32* supported, float* minimum,
                                                     float* maximum) {
    return ReportScalingCapability(__func__, PEiConfigureGetSupportsArbitraryVerticalScaling, window,
                                   supported, minimum, maximum);
}

int PlayCtrlVPCGetArbitraryHorizontalScalingCapability(u32 window, u32* supported, float* minimum,
                                                       float* maximum) {
    return ReportScalingCapability(__func__, PEiConfigureGetSupportsArbitraryHorizontalScaling, window,
                                   supported, minimum, maximum);
}

}  // extern "C"
