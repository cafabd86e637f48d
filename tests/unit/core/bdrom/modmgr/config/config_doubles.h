// The configuration tests' stand-ins for the calls the module manager's
// configuration, clean-ups, object start and package change make into
// playback control, the HDMV module, the presentation engine and the
// databases (config_doubles.cpp interposes them in this binary). Each call is
// noted in order as "Name(args)" and answers 0, or forwards to the library
// (the database loads), unless a test made that exact call fail.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

namespace cfgdoubles {

void Reset();
std::vector<std::string> Calls();
// The calls noted whose text begins with `prefix`.
std::vector<std::string> CallsOf(const std::string& prefix);
// The call noted as `call` answers `result` from now on.
void Fail(const std::string& call, int result = -1);

// What PEiConfigureGetPlayer3DCapability reports, and its status.
void SetPlayer3DCapability(u32 bits, u32 status = 0);
// What ModMgrGetTitle answers.
void SetTitle(u32 title);
// What HdmvModSuspendMobj writes for the object it suspends.
void SetSuspendInfo(u32 info);

}  // namespace cfgdoubles
