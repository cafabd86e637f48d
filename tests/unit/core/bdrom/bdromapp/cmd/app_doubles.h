// The BD-ROM application tests' stand-ins for what the application calls
// below it (app_doubles.cpp interposes them in this binary): the databases'
// creation and deletion (noted, then done by the library), the module
// manager's creation (a handle and playback control's register file without
// their tasks), its user events and disc calls, the presentation engine's
// capability queries (answers chosen by the test, or the stand-in platform's
// own) and the playback-control calls of the output mode switch. Each call
// is noted in order as "Name(args)"; a call the test made fail answers its
// failure and does nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/types.h"

namespace appdoubles {

void Reset();
std::vector<std::string> Calls();
// The calls noted whose text begins with one of the prefixes, in order.
std::vector<std::string> CallsOf(const std::vector<std::string>& prefixes);
// Every later call of the function `name` answers `result`.
void Fail(const std::string& name, int result = -1);

// What the presentation engine's capability queries answer while the
// platform's own answers are not asked for.
struct Capabilities {
    u32 video = 0x3;
    u32 audio = 0x7F;
    u32 surround = 0x7F;
    u32 textST = 0;
    u32 player3D = 0x1F;
    u32 display3D = 0;
    u32 widthCm = 0;
};
void SetCapabilities(const Capabilities& c);
// The queries go to the presentation engine on the stand-in platform.
void UsePlatformCapabilities();

void SetStereoPreference(u32 preference);  // the index's AppInfoBDMV
void SetPlayState(u32 state);              // BDROMAppGetPlayState
void Set3DEnabled(int enabled);            // PlayCtrlGet3DEnabled
void SetOutputMode(u32 mode);              // PlayCtrlGetOutputMode
void SetUnbound(u32 unbound);              // what ModMgrDiscEject writes

// The parameters of the user events posted, in order.
std::vector<uintptr_t> PostedParameters();

}  // namespace appdoubles
