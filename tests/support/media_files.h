// Media for the tests that feed real streams: the DVD fixture's program stream, a
// BD-style m2ts, a plain transport stream, a DVD-style program stream with every
// private-stream-1 audio kind and sub-pictures, and an MPEG-1 system stream, made
// once per test binary into a temporary directory, and ffprobe's view of their
// packets as the oracle.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "os/os_types.h"
#include "outside_programs.h"

namespace media {

inline std::vector<u8> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string VobPath() { return std::string(METANAV_FIXTURES_DIR) + "/dvd/VIDEO_TS/VTS_01_1.VOB"; }

using outside::Run;

// Runs `program` with `arguments` (a shell command line that ends in making
// `out`). Throws, with the program's own words and what to install, when it
// cannot: every test that reads the file then fails saying why instead of on
// an empty stream.
inline void MakeWith(const std::string& program, const std::string& arguments, const std::string& out) {
    if (const std::string missing = outside::Missing(program); !missing.empty())
        throw std::runtime_error(missing);
    int status = 0;
    // Grouped, so that a program that writes `out` on its standard output
    // keeps its complaints out of the file.
    const std::string said = Run("{ " + program + " " + arguments + "; } 2>&1", &status);
    if (status != 0 || access(out.c_str(), R_OK) != 0)
        throw std::runtime_error(program + " could not make " + out + ": " + said + " (" +
                                 outside::Install(outside::PackageOf(program)) + ")");
}

// Runs ffmpeg with `arguments` to make `out`. Debian's ffmpeg has every
// encoder used here.
inline void MakeWithFfmpeg(const std::string& arguments, const std::string& out) {
    MakeWith("ffmpeg", "-v error -y " + arguments + " '" + out + "'", out);
}

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/metanav_media_XXXXXX";
        if (char* d = mkdtemp(tmpl)) path_ = d;
    }
    ~TempDir() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline const TempDir& Scratch() {
    static TempDir dir;
    return dir;
}

// ffmpeg's own BD-style stream: AVC and AC-3 at 48 kHz in 192-byte source
// packets. Debian's ffmpeg encodes AVC with libx264; a build without it fails
// here, as every test of the AVC path needs the stream.
inline std::string M2tsPath() {
    static const std::string path = [] {
        const std::string out = Scratch().path() + "/bd.m2ts";
        MakeWithFfmpeg("-f lavfi -i testsrc=duration=2:size=320x240:rate=24 "
                       "-f lavfi -i sine=duration=2:sample_rate=48000 "
                       "-c:v libx264 -pix_fmt yuv420p -c:a ac3 -f mpegts -mpegts_m2ts_mode 1",
                       out);
        return out;
    }();
    return path;
}

// MPEG-2 video and MPEG-1 layer II audio in plain 188-byte packets.
inline std::string TsPath() {
    static const std::string path = [] {
        const std::string out = Scratch().path() + "/plain.ts";
        MakeWithFfmpeg("-f lavfi -i testsrc=duration=1:size=352x288:rate=25 "
                       "-f lavfi -i sine=duration=1:sample_rate=48000 -c:v mpeg2video -bf 2 -c:a mp2 -f mpegts",
                       out);
        return out;
    }();
    return path;
}

// A DVD-style MPEG-2 program stream (ffmpeg's DVD muxer, so with NAV packs):
// MPEG-2 video with B-pictures (0xE0), MP2 (0xC0) and, in private stream 1,
// AC-3 (0x80), DTS (0x88), LPCM (0xA0) and a sub-picture stream that spumux
// adds (0x20). Checked with ffprobe, so that a muxer that puts a stream
// elsewhere fails here rather than in every test that looks for it.
inline std::string ProgramStreamPath() {
    static const std::string path = [] {
        const std::string dir = Scratch().path();
        const std::string av = dir + "/ps_av.mpg", png = dir + "/ps_sub.png", xml = dir + "/ps_spu.xml",
                          out = dir + "/ps.mpg";
        MakeWithFfmpeg("-f lavfi -i testsrc=duration=2:size=352x240:rate=30000/1001 "
                       "-f lavfi -i sine=frequency=440:duration=2:sample_rate=48000 "
                       "-map 0:v -map 1:a -map 1:a -map 1:a -map 1:a -c:v mpeg2video -b:v 800k -g 15 -bf 2 "
                       "-c:a:0 ac3 -b:a:0 96k -c:a:1 mp2 -b:a:1 96k -c:a:2 pcm_s16be -ac:a:2 1 "
                       "-c:a:3 dca -strict -2 -ac:a:3 2 -f dvd",
                       av);
        MakeWithFfmpeg("-f lavfi -i color=c=black:s=352x240,format=rgb24,"
                       "drawbox=x=40:y=180:w=270:h=30:color=white:t=fill,"
                       "colorkey=color=black:similarity=0.01:blend=0 -frames:v 1",
                       png);
        std::ofstream(xml) << "<subpictures format=\"NTSC\"><stream>\n"
                              "<spu start=\"00:00:00.20\" end=\"00:00:00.90\" image=\""
                           << png
                           << "\"/>\n"
                              "<spu start=\"00:00:01.00\" end=\"00:00:01.80\" image=\""
                           << png << "\"/>\n</stream></subpictures>\n";
        MakeWith("spumux", "-s 0 '" + xml + "' <'" + av + "' >'" + out + "'", out);
        if (const std::string missing = outside::Missing("ffprobe"); !missing.empty())
            throw std::runtime_error(missing);
        const std::string ids = Run("ffprobe -v error -show_entries stream=id -of csv=p=0 '" + out + "'");
        std::set<std::string> found;
        for (const std::string& line : outside::Lines(ids))
            found.insert(line.substr(0, line.find(',')));  // "0x1e0", or with side data "0x1e0,"
        for (const char* id : {"0x1e0", "0x1c0", "0x80", "0x88", "0xa0", "0x20"})
            if (!found.count(id))
                throw std::runtime_error(out + " lacks the stream " + id + "; ffprobe found: " + ids);
        return out;
    }();
    return path;
}

// An MPEG-1 system stream: MPEG-1 video with B-pictures (0xE0) and MP2
// (0xC0), several packets to a pack.
inline std::string Mpeg1SystemPath() {
    static const std::string path = [] {
        const std::string out = Scratch().path() + "/system.mpg";
        MakeWithFfmpeg("-f lavfi -i testsrc=duration=2:size=352x240:rate=25 "
                       "-f lavfi -i sine=frequency=440:duration=2:sample_rate=44100 "
                       "-c:v mpeg1video -b:v 600k -bf 2 -g 12 -c:a mp2 -b:a 128k -f mpeg",
                       out);
        return out;
    }();
    return path;
}

struct ProbePacket {
    int stream = -1;
    bool has_pts = false;
    u64 pts = 0;
};

struct Probe {
    std::map<unsigned, int> stream_of_id;  // PID or PES id -> ffprobe's stream index
    std::vector<ProbePacket> packets;      // in file order

    std::vector<u64> Pts(unsigned id) const {
        std::vector<u64> out;
        const auto it = stream_of_id.find(id);
        if (it == stream_of_id.end()) return out;
        for (const auto& p : packets)
            if (p.stream == it->second && p.has_pts) out.push_back(p.pts);
        return out;
    }
};

inline Probe ProbeFile(const std::string& path) {
    Probe probe;
    const std::string streams =
        Run("ffprobe -v error -show_entries stream=index,id -of compact=p=0:nk=1 '" + path + "'");
    size_t at = 0;
    while (at < streams.size()) {
        const size_t end = streams.find('\n', at);
        const std::string line = streams.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? streams.size() : end + 1;
        const size_t bar = line.find('|');
        if (bar == std::string::npos || line.empty() || !isdigit(static_cast<unsigned char>(line[0])))
            continue;
        const int index = std::atoi(line.c_str());
        const unsigned id = static_cast<unsigned>(std::strtoul(line.c_str() + bar + 1, nullptr, 0));
        probe.stream_of_id[id] = index;
    }
    const std::string packets =
        Run("ffprobe -v error -show_entries packet=stream_index,pts -of compact=p=0:nk=1 '" + path + "'");
    at = 0;
    while (at < packets.size()) {
        const size_t end = packets.find('\n', at);
        const std::string line = packets.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? packets.size() : end + 1;
        const size_t bar = line.find('|');
        if (bar == std::string::npos || line.empty() || !isdigit(static_cast<unsigned char>(line[0])))
            continue;
        ProbePacket p;
        p.stream = std::atoi(line.c_str());
        const std::string pts = line.substr(bar + 1, line.find('|', bar + 1) - bar - 1);
        p.has_pts = !pts.empty() && isdigit(static_cast<unsigned char>(pts[0]));
        if (p.has_pts) p.pts = std::strtoull(pts.c_str(), nullptr, 10);
        probe.packets.push_back(p);
    }
    return probe;
}

}  // namespace media
