// Recording stand-ins for the playback-control calls of the play, link,
// still, button and stream commands, in the plain test binary. Each call is
// noted as "<Name> <args...>", prefixed "sem:" when the caller holds the
// playback-control semaphore; a bracket of the semaphore around anything but
// exactly one call is noted as "bracket of N calls". Register access stays
// the real register file's.
#pragma once

#include <string>
#include <vector>

namespace navsys {

std::vector<std::string> Calls();
// Forget the calls and make every stand-in succeed again.
void Reset();
// The stand-in of this call name (e.g. "AudioChange") answers -1 from now on.
void Fail(const std::string& name);

}  // namespace navsys
