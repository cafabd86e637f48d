// Recording doubles of the stream-control and output-configuration calls
// that stream configuration and video positioning make, and a scripted
// reader-stream lookup. They take the place of the library's functions in
// this test binary and never reach a presentation engine.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "util/types.h"

namespace cfgdoubles {

struct Call {
    std::string name;
    std::vector<i64> args;  // the PE handle left out; records by their named fields
    bool operator==(const Call&) const = default;
};

struct Script {
    std::set<std::string> failing;    // calls that answer a failure
    std::map<u32, u32> readerStream;  // PbcPLCtrlGetDRStreamType by kind; 5 for another kind
    u8 ssMode = 0;                    // what PEiConfigureGetSSMode reports
    u32 outputWidth = 1920, outputHeight = 1080;
    i32 areaX = 0, areaY = 0, areaWidth = 1920, areaHeight = 1080;  // PEiConfigureGetVideoArea
    u32 inputWidth = 1920, inputHeight = 1080;
};

inline Script Failing(std::set<std::string> names) {
    Script s;
    s.failing = std::move(names);
    return s;
}
inline Script WithSSMode(u8 mode, std::set<std::string> failing = {}) {
    Script s = Failing(std::move(failing));
    s.ssMode = mode;
    return s;
}
inline Script WithArea(i32 x, i32 width, i32 height) {
    Script s;
    s.areaX = x;
    s.areaWidth = width;
    s.areaHeight = height;
    return s;
}

// Sets the script and forgets the calls made so far.
void Reset(const Script& script = {});
Script& Current();
std::vector<Call> Calls();
// The calls of one name, in order.
std::vector<Call> CallsOf(const std::string& name);
// The names of the calls, in order.
std::vector<std::string> Names();

}  // namespace cfgdoubles
