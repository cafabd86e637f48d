// ffprobe as the oracle of a transport stream's video: its packets in file
// order, and the key frames as a clip's EP map should hold them.
#pragma once

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "oracles/outside_programs.h"
#include "util/types.h"

namespace ffprobe {

// A packet of a stream file's video as ffprobe -show_packets lists it.
struct Packet {
    u64 pts = 0;  // 90 kHz
    u64 pos = 0;  // byte position in the file
    bool key = false;
};

// nullopt when ffprobe does not run or fails.
inline std::optional<std::vector<Packet>> VideoPackets(const std::string& file) {
    std::string quoted = "'";
    for (char c : file) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    int status = 0;
    const std::string out = outside::Run(
        "ffprobe -v error -select_streams v -show_packets -show_entries packet=pts,pos,flags -of "
        "compact=p=0 " +
            quoted + " 2>/dev/null",
        &status);
    if (status != 0) return std::nullopt;
    std::vector<Packet> packets;
    for (const std::string& line : outside::Lines(out)) {
        Packet p;
        bool pts = false, pos = false;
        std::istringstream fields(line);
        for (std::string f; std::getline(fields, f, '|');) {
            const auto eq = f.find('=');
            if (eq == std::string::npos) continue;
            const std::string k = f.substr(0, eq), v = f.substr(eq + 1);
            if (v == "N/A") continue;
            if (k == "pts")
                p.pts = std::stoull(v), pts = true;
            else if (k == "pos")
                p.pos = std::stoull(v), pos = true;
            else if (k == "flags")
                p.key = !v.empty() && v[0] == 'K';
        }
        if (pts && pos) packets.push_back(p);
    }
    return packets;
}

// The 45 kHz time an entry point keeps of a key frame's 90 kHz PTS: the EP map
// holds bits 32 to 9 of the PTS, so 45 kHz entry times have their
// low 8 bits clear.
inline u32 EntryTime45(u64 pts90) { return static_cast<u32>(pts90 >> 1) & 0xFFFFFF00u; }

// A key frame of a stream file's video, as the EP map should hold it.
struct KeyFrame {
    u32 time45;   // EntryTime45 of its PTS
    u32 spn;      // byte position / 192
    u64 nextPos;  // byte position of the next video packet (the file's end after the last)
};

inline std::optional<std::vector<KeyFrame>> KeyFrames(const std::string& file) {
    const auto packets = VideoPackets(file);
    if (!packets) return std::nullopt;
    std::vector<KeyFrame> keys;
    for (std::size_t i = 0; i < packets->size(); ++i) {
        const Packet& p = (*packets)[i];
        if (!p.key) continue;
        const u64 next = i + 1 < packets->size() ? (*packets)[i + 1].pos : std::filesystem::file_size(file);
        keys.push_back({EntryTime45(p.pts), static_cast<u32>(p.pos / 192), next});
    }
    return keys;
}

}  // namespace ffprobe
