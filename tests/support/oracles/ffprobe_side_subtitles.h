// The side subtitle files of tools/fixtures/make_side_subtitles.sh and
// ffprobe's packet listing of each through ffmpeg's own demuxer (srt, ass,
// sami, microdvd, subviewer, subviewer1): the cue-time oracle of the side
// subtitle engine. ffmpeg's demuxers read the UTF-8 files only (a UTF-16
// SubViewer or MicroDVD file is "invalid data" to them), and every other
// encoding of a file holds the same cues (check.sh converts each back), so
// the listing of a file's UTF-8 copy is the oracle for all its encodings.
// No gtest here: a failed run gives an empty listing, and the callers say so.
#pragma once

#include <string>
#include <vector>

#include "oracles/ffprobe_text_packets.h"
#include "oracles/outside_programs.h"
#include "util/types.h"

namespace sidesubs {

// The engine's file types.
enum Type : u32 { kTxt = 0, kSsa = 1, kSmi = 2, kSrt = 3, kSub = 4 };

struct Kind {
    const char* file;     // the name in each encoding's folder
    Type type;            // what the caller hands the engine
    const char* demuxer;  // ffmpeg's demuxer for the oracle
    const char* oracle;   // the UTF-8 file ffprobe reads for it
    bool frames;          // times in frames (MicroDVD and both bracketed kinds)
};

// square.txt is microdvd.sub with other brackets, which no demuxer of
// ffmpeg reads as frames: its oracle is microdvd.sub.
inline constexpr Kind kKinds[] = {
    {"cues.srt", kSrt, "srt", "cues.srt", false},
    {"cues.ass", kSsa, "ass", "cues.ass", false},
    {"cues.ssa", kSsa, "ass", "cues.ssa", false},
    {"cues.smi", kSmi, "sami", "cues.smi", false},
    {"subviewer2.sub", kSub, "subviewer", "subviewer2.sub", false},
    {"microdvd.sub", kSub, "microdvd", "microdvd.sub", true},
    {"subviewer1.sub", kSub, "subviewer1", "subviewer1.sub", false},
    {"braces.txt", kTxt, "microdvd", "braces.txt", true},
    {"square.txt", kTxt, "microdvd", "microdvd.sub", true},
};

struct Encoding {
    const char* folder;
    u32 engineEncoding;  // what the engine's parse-init finds: 0 bytes, 1 LE, 2 BE, 3 UTF-8
};

// utf16/ has no byte-order mark, so the engine takes it for bytes.
inline constexpr Encoding kEncodings[] = {
    {"utf8", 0}, {"utf8bom", 3}, {"utf16le", 1}, {"utf16be", 2}, {"utf16", 0}, {"cp1252", 0},
};

inline std::string Dir() { return std::string(METANAV_FIXTURES_DIR) + "/side_subtitles"; }
inline std::string Path(const std::string& folder, const std::string& file) {
    return Dir() + "/" + folder + "/" + file;
}

// The long files of the benchmark (10,000 cues each; SubViewer 1 has none).
inline constexpr Kind kLong[] = {
    {"long.srt", kSrt, "srt", "long.srt", false},
    {"long.ass", kSsa, "ass", "long.ass", false},
    {"long.ssa", kSsa, "ass", "long.ssa", false},
    {"long.smi", kSmi, "sami", "long.smi", false},
    {"subviewer2.sub", kSub, "subviewer", "subviewer2.sub", false},
    {"microdvd.sub", kSub, "microdvd", "microdvd.sub", true},
    {"braces.txt", kTxt, "microdvd", "braces.txt", true},
    {"square.txt", kTxt, "microdvd", "microdvd.sub", true},
};

// The video frame-rate codes and the rate each stands for, as ffmpeg's
// -subfps takes it.
struct Rate {
    u32 code;
    u32 framesPer1000s;
    const char* subfps;
};
inline constexpr Rate kRates[] = {
    {1, 23970, "23.97"}, {2, 24000, "24"}, {3, 25000, "25"}, {4, 29970, "29.97"}, {5, 30000, "30"},
    {6, 50000, "50"},    {7, 59940, "59.94"}, {8, 60000, "60"}, {9, 12000, "12"},  {10, 8000, "8"},
};

struct Cue {
    i64 pts = 0;       // in the stream's time base
    i64 duration = 0;  // likewise; -1 when the demuxer leaves it open
    std::vector<u8> text;
};

struct Listing {
    i64 num = 0, den = 0;  // the time base
    std::vector<Cue> cues;

    // A time of the listing in 45 kHz ticks, exact for the millisecond,
    // centisecond and second bases (frame times are the caller's to convert).
    i64 Ticks(i64 t) const { return den ? t * num * 45000 / den : -1; }
};

// ffprobe's packets of `path` through `demuxer`; `subfps` for microdvd.
inline Listing Probe(const std::string& path, const std::string& demuxer, const std::string& subfps = "") {
    Listing l;
    const std::string opts = "ffprobe -v error -f " + demuxer + (subfps.empty() ? "" : " -subfps " + subfps);
    for (const std::string& line :
         outside::Lines(outside::Run(opts + " -show_entries stream=time_base -of csv=p=0 '" + path + "'")))
        if (const size_t slash = line.find('/'); slash != std::string::npos) {
            l.num = std::stoll(line.substr(0, slash));
            l.den = std::stoll(line.substr(slash + 1));
            break;
        }
    const std::string all = outside::Run(opts + " -show_entries packet=pts,duration,data -show_data '" + path + "'");
    for (size_t at = 0; (at = all.find("[PACKET]", at)) != std::string::npos;) {
        const size_t end = all.find("[/PACKET]", at);
        if (end == std::string::npos) break;
        const std::string block = all.substr(at, end - at);
        at = end;
        Cue c;
        for (const std::string& line : outside::Lines(block)) {
            if (line.starts_with("pts=")) c.pts = std::stoll(line.substr(4));
            if (line.starts_with("duration=")) c.duration = line == "duration=N/A" ? -1 : std::stoll(line.substr(9));
        }
        c.text = ffmedia::DumpField(block, "data");
        l.cues.push_back(std::move(c));
    }
    return l;
}

// SAMI's blank blocks ("&nbsp", which end the cue before them) are packets to
// ffmpeg and no entries to the engine.
inline Listing WithoutBlanks(Listing l) {
    std::vector<Cue> kept;
    for (Cue& c : l.cues) {
        const std::string text(c.text.begin(), c.text.end());
        if (text.find(">&nbsp") == std::string::npos) kept.push_back(std::move(c));
    }
    l.cues = std::move(kept);
    return l;
}

// The oracle of one kind: its UTF-8 file through its demuxer, blanks left out.
inline Listing ProbeKind(const Kind& k, const std::string& subfps = "25", const std::string& folder = "utf8") {
    const Listing l = Probe(Path(folder, k.oracle), k.demuxer, k.frames ? subfps : "");
    return k.type == kSmi ? WithoutBlanks(l) : l;
}

// A frame number as the engine times it: whole seconds of 32-bit arithmetic
// at `framesPer1000s`, in 45 kHz ticks.
inline u32 FrameTicks(i64 frame, u32 framesPer1000s) {
    return static_cast<u32>(static_cast<u32>(frame) * 1000u / framesPer1000s) * 45000u;
}

}  // namespace sidesubs
