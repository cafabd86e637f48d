// Recording stand-ins for the calls the disc handling and the play location
// make outside their own files: the BD-J module's system events, playback
// control's stop, the playlist time and the start by seconds, stream
// control's stop, the main video's scaling, the host's status and splash
// events, the title stop and start, the database loads, the disc check, the
// local storage's mount, the stream changes and the HDMV module's object
// termination and load. Each forwards to the real function; while a
// trail is recorded each notes itself in order ("bdj 0 0", "PlayCtrlStop",
// "PEiStreamCtrlStop", "unscaled", "splash 7", "status 3 1 0",
// "ModMgrUOPStop 2", "start 65535 0 1", "load index", "load mobj",
// "load sound", "misauthored check", "mount", "PlayCtrlSubtitleChange 1",
// "PlayCtrlIGChange 1", "HdmvModTerminateMobj", "HdmvModLoadMobj 2 0").
// The definitions are in
// disc_doubles_impl.h, included by one source file of each binary.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

namespace disctest {

// Forgets the trail and every override.
void Reset();
void StartTrail();
std::vector<std::string> Trail();

// PlayCtrlGetCurrentPlayListTime answers `ticks` from now on.
void OverridePlayListTime(u32 ticks);
// PlayCtrlPlayPLTime is noted ("<playlist> <seconds> <time search>") and
// answers 0 without playing, from now on.
void InterceptPlayPLTime();
std::vector<std::string> PlayPLTimeCalls();

// Whether `wanted` appears in `trail` in this order (other entries between).
bool InOrder(const std::vector<std::string>& trail, const std::vector<std::string>& wanted);
std::string Joined(const std::vector<std::string>& lines);

}  // namespace disctest
