// cd-info's reading of a CUE sheet, the oracle of the drive's and the audio
// CD navigator's tables of contents and CD-Text. cd-info opens the BIN named
// as the sheet (NAME.bin), whatever the sheet's FILE line says.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "oracles/outside_programs.h"
#include "util/types.h"

namespace cd_info {

struct Track {
    u32 number, m, s, f, lsn;
    std::string type;
};

struct Disc {
    std::vector<Track> tracks;                // the lead-out last, number 170
    std::map<std::string, std::string> text;  // "0 TITLE" -> "Disc"
};

inline Disc Read(const std::string& cue) {
    Disc o;
    int status = 0;
    const std::string out = outside::Run(
        "cd-info --no-header --no-device-info --no-cddb --cue-file '" + cue + "' 2>/dev/null", &status);
    std::istringstream in(out);
    std::string line;
    u32 textTrack = 0;
    while (std::getline(in, line)) {
        Track t{};
        char type[32] = {};
        if (std::sscanf(line.c_str(), " %u: %u:%u:%u %u %31s", &t.number, &t.m, &t.s, &t.f, &t.lsn, type) ==
            6) {
            t.type = type;
            o.tracks.push_back(t);
        } else if (line.rfind("CD-TEXT for Disc:", 0) == 0) {
            textTrack = 0;
        } else if (std::sscanf(line.c_str(), "CD-TEXT for Track %u:", &textTrack) == 1) {
        } else if (!line.empty() && line[0] == '\t' && line.find(": ") != std::string::npos) {
            const size_t colon = line.find(": ");
            o.text[std::to_string(textTrack) + " " + line.substr(1, colon - 1)] = line.substr(colon + 2);
        }
    }
    return o;
}

}  // namespace cd_info
