// Recording doubles of the output-configuration and playlist-control calls
// that video positioning makes, with scripted answers. They take the place
// of the library's functions in the plain test binary and never reach a
// presentation engine.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "util/types.h"

namespace vpcdoubles {

struct Call {
    std::string name;
    std::vector<i64> args;  // the PE handle left out; rectangles as x, y, width, height
    bool operator==(const Call&) const = default;
};

struct Rect {
    i32 x, y, width, height;
};

struct Script {
    std::set<std::string> failing;  // calls that answer a failure (status 7)
    u32 outputWidth = 1920, outputHeight = 1080;
    Rect area{0, 0, 1920, 1080};      // PEiConfigureGetVideoArea
    Rect onScreen{0, 0, 1920, 1080};  // PEiConfigureGetVideoAreaOnScreen
    Rect clip{0, 0, 1920, 1080};      // PEiConfigureGetClipRegion
    u32 inputWidth = 1920, inputHeight = 1080;
    u32 windowWidth = 1920, windowHeight = 1080;  // PEiConfigureGetVideoSize
    i32 positionX = 0, positionY = 0;
    float horizontal = 1.0f, vertical = 1.0f;
    u32 panAndScan = 0;
    // PEiConfigureCanScaleSourceWindowToDestination: 0 leaves the request
    // alone and answers 0, else it narrows the destination to this width and
    // answers a failure.
    i32 canScaleWidth = 0;
    int configVideoDisplay = 0;  // what PbcPLCtrlConfigVideoDisplay answers
};

// Sets the script and forgets the calls made so far.
void Reset(const Script& script = {});
Script& Current();
std::vector<Call> Calls();
std::vector<Call> CallsOf(const std::string& name);
std::vector<std::string> Names();

}  // namespace vpcdoubles
