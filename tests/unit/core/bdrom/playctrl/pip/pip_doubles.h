// Recording doubles of the output-configuration, stream-control and status
// calls of the picture-in-picture code, with scripted answers: the tests'
// handle has no presentation engine behind it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "util/types.h"

namespace pipdoubles {

struct Rect {
    i32 x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

// What the engine answers.
struct Script {
    u32 outputStatus = 0;
    u32 outputWidth = 1920, outputHeight = 1080;
    u32 rectsStatus = 0;
    float graphicsSource[4] = {0, 0, 1, 1};
    float graphicsScreen[4] = {0, 0, 1, 1};
    u32 areaStatus = 0;
    Rect pipArea{};  // the PiP window's current area; follows every scaling of it
    u32 scaleStatus = 0;
    u32 inputStatus = 0;
    u32 inputWidth = 1920, inputHeight = 1080;
    int defaultScalingStatus = 0;
    Rect defaultSource{0, 0, 1920, 1080}, defaultDestination{0, 0, 1920, 1080};
};

struct Scaling {
    u32 plane;
    Rect source, destination;
};

// What the code did, in order of the calls of each kind.
struct Record {
    std::vector<std::pair<u32, u32>> planeVisible;  // (plane, visible)
    std::vector<std::pair<u32, u32>> mute;          // (mixer stream, mute)
    std::vector<Scaling> scalings;
    std::vector<std::pair<u32, std::vector<u8>>> lumaKeys;  // (word, key bytes)
    std::vector<u32> resumedInputs;
    std::vector<u32> statusEvents;   // types
    std::vector<std::string> order;  // call names
};

Script& script();
Record& record();
// A fresh script and an empty record.
void Reset();

}  // namespace pipdoubles
