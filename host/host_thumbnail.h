// The host's thumbnail word: the picture of a DVD-VR program or playlist, or
// of a BDAV directory, playlist or chapter, into a buffer the host lends and
// written to a PNG file.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "util/types.h"

class cMetaNav;

// What "thumbnail program|playlist N FILE [W H]" (DVD-VR) or "thumbnail dir D
// | playlist D N | mark D N M FILE [W H]" (BDAV) was given.
struct HostThumbnailCall {
    u32 kind = 0;  // 0 program, 1 playlist; BDAV: 2 directory, 3 playlist, 4 mark
    u32 number = 0;
    std::array<u32, 4> identification{};  // the record's words that name the picture
    std::string subject;                  // as the words named it, for the host's lines
    std::string file;
    u32 width = 160;
    u32 height = 90;
};

// Parses the words after "thumbnail", from words[i + 1] on; leaves `i` at the
// last word taken. False with `error` set.
bool HostParseThumbnailCall(const std::vector<std::string>& words, size_t& i, HostThumbnailCall& call,
                            std::string& error);

// Requests the picture, waits for its answer (event 77 or 78 carrying this
// call's own context), writes the PNG on 77 and cancels the capture; false
// when no picture was written (said on standard error).
bool HostRunThumbnail(cMetaNav& engine, const HostThumbnailCall& call, const std::function<bool()>& stop);
