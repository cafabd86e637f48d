// ffprobe and ffmpeg as the oracles of a media file: its streams, duration
// and packets as ffprobe lists them, and ffmpeg's stream copy of one stream
// (by ffprobe's index) in the form a decoder is fed (H.264 in Annex B, AAC in
// ADTS frames), run through ffmpeg_decode_oracle.h.
// No gtest here: a failed run gives empty answers, and the callers say so.
#pragma once

#include <exception>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/media_files.h"
#include "oracles/ffmpeg_decode_oracle.h"
#include "oracles/outside_programs.h"
#include "util/types.h"

namespace ffmedia {

using Fields = std::map<std::string, std::string>;

// Lines of "key=value|key=value" (ffprobe's compact writer without section names).
inline std::vector<Fields> Compact(const std::string& text) {
    std::vector<Fields> rows;
    for (const std::string& line : outside::Lines(text)) {
        if (line.empty()) continue;
        Fields f;
        std::stringstream parts(line);
        std::string kv;
        while (std::getline(parts, kv, '|')) {
            const size_t eq = kv.find('=');
            if (eq != std::string::npos) f[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        rows.push_back(f);
    }
    return rows;
}

// The commands whose output the readers below take apart, for a caller that
// keeps their output (a cache shared by the test processes of a run).
inline std::string StreamsCommand(const std::string& path) {
    return "ffprobe -v error -show_entries "
           "stream=index,id,codec_type,codec_name,sample_rate,channels,width,height,"
           "avg_frame_rate,time_base -of compact=p=0 '" +
           path + "'";
}
inline std::string DurationCommand(const std::string& path) {
    return "ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" + path + "'";
}
inline std::string PacketsCommand(const std::string& path) {
    return "ffprobe -v error -show_entries packet=stream_index,pts,dts -of compact=p=0 '" + path + "'";
}

// Each stream once (a transport stream's are listed under its program too).
inline std::vector<Fields> ParseStreams(const std::string& text) {
    std::vector<Fields> unique;
    std::set<std::string> seen;
    for (const Fields& f : Compact(text))
        if (f.count("index") && seen.insert(f.at("index")).second) unique.push_back(f);
    return unique;
}
inline std::vector<Fields> ProbeStreams(const std::string& path) {
    return ParseStreams(outside::Run(StreamsCommand(path)));
}

// Six decimals: the microseconds libavformat holds.
inline i64 ParseDurationMicros(const std::string& s) {
    const size_t dot = s.find('.');
    if (dot == std::string::npos) return -1;
    return std::stoll(s.substr(0, dot)) * 1000000 + std::stoll(s.substr(dot + 1, 6));
}
inline i64 ProbeDurationMicros(const std::string& path) {
    return ParseDurationMicros(outside::Run(DurationCommand(path)));
}

// Every packet's stream index, pts and dts, in file order.
inline std::vector<Fields> ProbePackets(const std::string& path) {
    return Compact(outside::Run(PacketsCommand(path)));
}

struct Rational {
    i64 num = 0, den = 1;
};
inline Rational ParseRational(const std::string& s) {
    const size_t slash = s.find('/');
    if (slash == std::string::npos) return {};
    return {std::stoll(s.substr(0, slash)), std::stoll(s.substr(slash + 1))};
}

// libav's rounding of a rescale: to the nearest, halves away from zero.
inline i64 To90k(i64 v, Rational tb) {
    const __int128 n = static_cast<__int128>(v) * tb.num * 90000;
    const __int128 d = tb.den;
    return static_cast<i64>(n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d));
}

// The 90 kHz stamps (pts, else dts) of one stream's packets as a PES header
// holds them: the low 32 bits, since AAC's priming frames start before 0.
inline std::vector<i64> PesStamps(const std::vector<Fields>& packets, const Fields& stream) {
    const u32 index = static_cast<u32>(std::stoul(stream.at("index")));
    const Rational tb = ParseRational(stream.at("time_base"));
    std::vector<i64> out;
    for (const Fields& p : packets) {
        if (std::stoul(p.at("stream_index")) != index) continue;
        const std::string stamp = p.at("pts") != "N/A" ? p.at("pts") : p.at("dts");
        if (stamp != "N/A") out.push_back(To90k(std::stoll(stamp), tb) & 0xFFFFFFFF);
    }
    return out;
}

// How many packets ffprobe lists of one stream.
inline u64 PacketCount(const std::vector<Fields>& packets, const Fields& stream) {
    u64 n = 0;
    for (const Fields& p : packets) n += p.at("stream_index") == stream.at("index");
    return n;
}

// ffmpeg's stream copy of one stream into `out`, as the decoders want it
// (ffdecode's runner); empty, with *status 1, when ffmpeg fails. `adtsInput`:
// the file is itself ADTS, copied as it is.
inline std::vector<u8> Extract(const std::string& path, const Fields& stream, bool adtsInput,
                               const std::string& out, int* status = nullptr) {
    const std::string codec = stream.at("codec_name");
    std::string format = "data", bsf;
    if (codec == "h264") bsf = " -bsf:v h264_mp4toannexb";
    if (codec == "aac" && !adtsInput) format = "adts";
    try {
        std::vector<u8> bytes = ffdecode::FfmpegTo(
            "-i '" + path + "' -map 0:" + stream.at("index") + " -c copy" + bsf + " -f " + format, out);
        if (status) *status = 0;
        return bytes;
    } catch (const std::exception&) {
        if (status) *status = 1;
        return {};
    }
}

}  // namespace ffmedia
