// What the benchmarks that push a fixture file through one part of the engine
// share with ffmpeg as their peer: the fixture repeated into one file large
// enough that neither side's start dominates, written to scratch so ffmpeg
// reads the very bytes the engine is given, and ffmpeg's rate copying every
// stream of it to nowhere. Needs the tests' support directory (media_files.h,
// outside_programs.h) on the include path.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_pair.h"
#include "fixtures/media_files.h"
#include "oracles/outside_programs.h"

namespace benchcopy {

struct Repeated {
    std::filesystem::path file;
    std::vector<u8> bytes;
    double ffmpegBytesPerSecond = 0;
    std::string error;  // empty once the file is there and ffmpeg timed
};

// `kind` names the fixture in the error when it is not there ("TS", "VOB");
// `name` is the file's name in scratch.
inline Repeated RepeatAndTimeFfmpeg(const std::string& fixture, const std::string& kind, u64 targetBytes,
                                    const std::string& name) {
    Repeated s;
    const std::vector<u8> one = media::ReadFile(fixture);
    if (one.empty()) {
        s.error = "no " + kind + " at " + fixture + " (build the fixtures target)";
        return s;
    }
    s.bytes.reserve(targetBytes + one.size());
    while (s.bytes.size() < targetBytes) s.bytes.insert(s.bytes.end(), one.begin(), one.end());
    s.file = std::filesystem::path(media::Scratch().path()) / name;
    std::ofstream(s.file, std::ios::binary)
        .write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty()) {
        s.error = missing;
        return s;
    }
    std::string said;
    const double seconds = outside::BestSeconds(
        "ffmpeg -v error -nostdin -i '" + s.file.string() + "' -map 0 -c copy -f null - 2>&1", &said);
    if (seconds <= 0)
        s.error = "ffmpeg failed on " + s.file.string() + ": " + said;
    else
        s.ffmpegBytesPerSecond = benchpair::Rate(static_cast<double>(s.bytes.size()), seconds);
    return s;
}

}  // namespace benchcopy
