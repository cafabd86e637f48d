// The host's words for recorded DVDs (DVD-VR): plays of a program or a
// playlist from its start, an entry point, a bookmark or a time, and the
// listing of what the disc holds.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

class cMetaNav;

struct HostVrPlay {
    u32 code;       // the engine command (32-39)
    u32 parameter;  // the number in bits 0-7, the entry point, bookmark or seconds from bit 8
};

// "program N [entry E | bookmark B | time S]" or "playlist N [...]" from
// words[i] on; i is left on the last word taken. False with `error` set.
bool HostParseVrPlay(bool playlist, const std::vector<std::string>& words, size_t& i, HostVrPlay& out,
                     std::string& error);

// One block per program and playlist: duration, entry points, bookmarks,
// texts and, for a playlist, its creation time.
void HostPrintVrList(cMetaNav& engine);
