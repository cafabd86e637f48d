// The primary video's default layout: the whole output, pillarboxed or
// letterboxed where the source and the display disagree, or in keep-
// resolution mode the disc's own size placed inside the BD-J module's base
// resolution.
#include <cstring>

#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"

namespace {

constexpr const char* kFn = "PlayCtrlVPCGetDefaultScaling";
constexpr u32 kPrimaryWindow = 1;
constexpr u8 kSource4By3 = 2;
constexpr u8 kSource16By9 = 3;
// Small outputs are not bound-checked: the kept resolution may exceed them.
constexpr u32 kLargestUncheckedHeight = 480;

struct Rect {
    u32 x, y, width, height;
};

// The keep-resolution configuration as the BD-J module laid it out.
struct KeepResolution {
    u16 baseWidth;
    u16 baseHeight;
    u32 positioned;
    float horizontal;
    float vertical;
};

KeepResolution ReadKeepResolution(const u8 (&bytes)[24]) {
    KeepResolution k{};
    std::memcpy(&k.baseWidth, bytes + 0, 2);
    std::memcpy(&k.baseHeight, bytes + 2, 2);
    std::memcpy(&k.positioned, bytes + 4, 4);
    std::memcpy(&k.horizontal, bytes + 8, 4);
    std::memcpy(&k.vertical, bytes + 12, 4);
    return k;
}

// A position factor comes from a disc application: a product outside what a
// u32 holds (or not a number) is clamped rather than converted undefined.
u32 Truncated(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967296.0f) return 0xFFFFFFFF;
    return static_cast<u32>(value);
}

// a x b / c with the product in 64 bits, and the result clamped to a u32.
u32 Scaled(u32 a, u32 b, u32 c) {
    const u64 v = static_cast<u64>(a) * b / c;
    return v > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<u32>(v);
}

Rect FullOutput(u32 width, u32 height, const tagPBC_HANDLE& handle) {
    Rect d{0, 0, width, height};
    if (handle.sourceAspectRatio == kSource4By3 && handle.displayAspectRatio == 4) {
        const u32 w = height * 4 / 3;
        // An output narrower than 4:3 keeps the picture at x 0.
        if (w <= width) d.x += (width - w) >> 1;
        d.width = w;
    } else if (handle.sourceAspectRatio == kSource16By9 && handle.displayAspectRatio == 1) {
        const u32 h = width * 9 >> 4;
        if (h <= height) d.y += (height - h) >> 1;
        d.height = h;
    }
    return d;
}

}  // namespace

extern "C" int PlayCtrlVPCGetDefaultScaling(u32* sourceX, u32* sourceY, u32* sourceWidth, u32* sourceHeight,
                                            u32* destinationX, u32* destinationY, u32* destinationWidth,
                                            u32* destinationHeight) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(kFn);
    if (!handle) return -1;
    if (handle->engineState.load() == PBC_STATE_STOPPED) {
        AppLog("%s: playback control engine stopped.!", kFn);
        return -1;
    }
    if (!sourceX || !sourceY || !sourceWidth || !sourceHeight || !destinationX || !destinationY ||
        !destinationWidth || !destinationHeight) {
        AppLog("%s: NULL pointer", kFn);
        return -2;
    }
    u32 inWidth = 0, inHeight = 0;
    if (PEiConfigureGetInputVideoSize(handle->peHandle, kPrimaryWindow, &inWidth, &inHeight) != 0) {
        AppLog("%s: Failed to get video input size", kFn);
        return -1;
    }
    _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS output{};
    if (PEiConfigureGetVideoOutputSettings(handle->peHandle, &output) != 0) {
        AppLog("%s: Failed to get video output settings", kFn);
        return -1;
    }
    const Rect source{0, 0, inWidth, inHeight};
    Rect d{};
    if (handle->keepResolution == 0) {
        d = FullOutput(output.width, output.height, *handle);
    } else {
        const KeepResolution k = ReadKeepResolution(handle->keepResolutionConfig);
        // Only a configuration with a base resolution is ever accepted; the
        // mode can still be set without one.
        if (k.baseWidth == 0 || k.baseHeight == 0) {
            AppLog("%s: base resolution is not valid!", kFn);
            return -1;
        }
        const bool positioned = k.positioned == 1;
        const u32 x = positioned ? Truncated(static_cast<float>(k.baseWidth) * k.horizontal) : 0;
        const u32 y = positioned ? Truncated(static_cast<float>(k.baseHeight) * k.vertical) : 0;
        const u32 width =
            handle->sourceAspectRatio == kSource4By3 ? Scaled(inHeight, 4, 3) : Scaled(inHeight, 16, 9);
        d = {Scaled(x, output.width, k.baseWidth), Scaled(y, output.height, k.baseHeight),
             Scaled(width, output.width, k.baseWidth), Scaled(inHeight, output.height, k.baseHeight)};
        if (output.height > kLargestUncheckedHeight &&
            (u64{d.x} + d.width > output.width || u64{d.y} + d.height > output.height)) {
            AppLog("%s: scaling out of bound of the video output", kFn);
            d = {0, 0, output.width, output.height};
        }
    }
    *sourceX = source.x;
    *sourceY = source.y;
    *sourceWidth = source.width;
    *sourceHeight = source.height;
    *destinationX = d.x;
    *destinationY = d.y;
    *destinationWidth = d.width;
    *destinationHeight = d.height;
    return 0;
}
