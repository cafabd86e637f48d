// ffmpeg as the oracle of an AVI's XSUB track: each packet's bytes
// (ffprobe -show_packets -show_data), its times as ffmpeg's xsub decoder
// reads them from the packet's time text (ffprobe -show_frames' start and end
// display times; the AVI's own packet times are frame numbers, not the cues'),
// and its bitmap as ffmpeg draws it: the decoder's picture in ffmpeg's RGB
// overlay onto a black picture of the video's size, cropped at the packet's
// left and top. ffmpeg places the bitmap at left and top in video pixels,
// which is why only the crop, never a position, is compared with a plane.
// Every call throws std::runtime_error, with ffmpeg's words and what to
// install, when the program is missing or fails.
// No gtest here, so that the benchmarks can use it too.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/png_file.h"
#include "oracles/ffmpeg_decode_oracle.h"
#include "oracles/ffprobe_text_packets.h"
#include "oracles/outside_programs.h"
#include "os/os_types.h"

namespace ffxsub {

struct Packet {
    i64 pts = 0;  // in the stream's time base: the AVI's frame number
    std::vector<u8> data;
    i64 ptsMicros = 0;  // the same time in microseconds, as ffprobe names a decoded one
    // The header words the crop needs, read at their fixed offsets.
    u32 Word(u32 index) const {
        const u32 at = 27 + 2 * index;
        return at + 1 < data.size() ? static_cast<u32>(data[at] | data[at + 1] << 8) : 0;
    }
    u32 Width() const { return Word(0); }
    u32 Height() const { return Word(1); }
    u32 Left() const { return Word(2); }
    u32 Top() const { return Word(3); }
};

struct Shown {
    i64 startMs = 0;  // the time text's start and end, as ffmpeg read them
    i64 endMs = 0;
    // Halfway through the time ffmpeg's own player shows the packet, which
    // it counts from the packet's time.
    i64 overlayMs = 0;
    size_t packet = 0;  // which of the track's packets it is
};

struct Track {
    std::vector<Packet> packets;
    // One for each packet ffmpeg decoded, in order: a packet its decoder
    // refuses (a malformed time text) has none.
    std::vector<Shown> shown;
};

inline std::string Probe(const std::string& arguments) {
    if (const std::string missing = outside::Missing("ffprobe"); !missing.empty())
        throw std::runtime_error(missing);
    int status = 0;
    std::string out = outside::Run("ffprobe -v error " + arguments + " 2>&1", &status);
    if (status != 0) throw std::runtime_error("ffprobe " + arguments + " failed: " + out);
    return out;
}

inline std::vector<std::string> Blocks(const std::string& text, const std::string& name) {
    std::vector<std::string> out;
    for (size_t at = 0; (at = text.find("[" + name + "]", at)) != std::string::npos;) {
        const size_t end = text.find("[/" + name + "]", at);
        if (end == std::string::npos) break;
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

inline i64 Field(const std::string& block, const std::string& key) {
    for (const std::string& line : outside::Lines(block))
        if (line.starts_with(key + "=")) return std::stoll(line.substr(key.size() + 1));
    throw std::runtime_error("ffprobe gave no " + key + " in " + block);
}

// A "KEY=seconds" field in whole microseconds.
inline i64 Micros(const std::string& block, const std::string& key) {
    for (const std::string& line : outside::Lines(block))
        if (line.starts_with(key + "=")) return std::llround(std::stod(line.substr(key.size() + 1)) * 1e6);
    throw std::runtime_error("ffprobe gave no " + key + " in " + block);
}

// The subtitle stream of `path` (the first one).
inline Track ReadTrack(const std::string& path) {
    Track t;
    for (const std::string& b :
         Blocks(Probe("-select_streams s:0 -show_entries packet=pts,pts_time,data -show_data '" + path + "'"),
                "PACKET"))
        t.packets.push_back({Field(b, "pts"), ffmedia::DumpField(b, "data"), Micros(b, "pts_time")});
    for (const std::string& b :
         Blocks(Probe("-select_streams s:0 -show_frames '" + path + "'"), "SUBTITLE")) {
        // Matched by time: the first packet not yet matched that has it.
        const i64 micros = Field(b, "pts");
        size_t i = t.shown.empty() ? 0 : t.shown.back().packet + 1;
        while (i < t.packets.size() && t.packets[i].ptsMicros != micros) ++i;
        if (i >= t.packets.size())
            throw std::runtime_error("ffprobe decoded a subtitle at " + std::to_string(micros) +
                                     " us that no packet left has");
        // ffmpeg's decoder subtracts the packet's time from the time text,
        // taking the time-base count for microseconds; adding it back gives
        // the text's own times.
        const i64 counted = (t.packets[i].pts + 500) / 1000;
        const i64 start = Field(b, "start_display_time"), end = Field(b, "end_display_time");
        t.shown.push_back({start + counted, end + counted, micros / 1000 + (start + end) / 2, i});
    }
    return t;
}

// The pictures of ffmpeg's overlay of the track onto a black video x height
// picture at `atMs` (in ffmpeg's own timeline, on a 10 ms grid), in order.
inline std::vector<pngfile::Rgba> Overlay(const std::string& path, u32 width, u32 height,
                                          const std::vector<i64>& atMs, const std::string& scratch) {
    if (atMs.empty()) return {};
    i64 last = 0;
    std::string select;
    for (i64 t : atMs) {
        last = std::max(last, t);
        char term[64];
        std::snprintf(term, sizeof term, "%seq(n,%lld)", select.empty() ? "" : "+",
                      static_cast<long long>(t / 10));
        select += term;
    }
    const std::string graph = "color=black:s=" + std::to_string(width) + "x" + std::to_string(height) +
                              ":r=100:d=" + std::to_string(last / 1000 + 1) +
                              "[b];[b][0:s]overlay=format=rgb," + "select='" + select + "'[v]";
    const std::vector<u8> rgb =
        ffdecode::FfmpegTo("-i '" + path + "' -filter_complex \"" + graph +
                               "\" -map '[v]' -fps_mode passthrough -f rawvideo -pix_fmt rgb24",
                           scratch);
    const size_t frame = size_t{width} * height * 3;
    if (rgb.size() != frame * atMs.size())
        throw std::runtime_error("ffmpeg's overlay gave " + std::to_string(rgb.size() / frame) +
                                 " pictures for " + std::to_string(atMs.size()) + " times");
    std::vector<pngfile::Rgba> out;
    for (size_t f = 0; f < atMs.size(); ++f) {
        pngfile::Rgba p{width, height, std::vector<u32>(size_t{width} * height)};
        const u8* s = rgb.data() + f * frame;
        for (size_t i = 0; i < p.pixels.size(); ++i, s += 3)
            p.pixels[i] = static_cast<u32>(s[0]) << 24 | static_cast<u32>(s[1]) << 16 | s[2] << 8 | 0xFF;
        out.push_back(std::move(p));
    }
    return out;
}

// w x h pixels of `p` from (x, y); outside the picture is black.
inline pngfile::Rgba Crop(const pngfile::Rgba& p, u32 x, u32 y, u32 w, u32 h) {
    pngfile::Rgba out{w, h, std::vector<u32>(size_t{w} * h, 0x000000FF)};
    for (u32 row = 0; row < h && y + row < p.height; ++row)
        for (u32 col = 0; col < w && x + col < p.width; ++col)
            out.pixels[size_t{row} * w + col] = p.pixels[size_t{y + row} * p.width + x + col];
    return out;
}

// The bitmap of each packet ffmpeg decoded (one for each of `t.shown`) as
// ffmpeg draws it over black: 0xRRGGBBAA, width x height of the packet's
// header, sampled halfway through the time it is shown. Colour 0 is
// transparent, so it is black here.
inline std::vector<pngfile::Rgba> Bitmaps(const std::string& path, const Track& t, u32 videoWidth,
                                          u32 videoHeight, const std::string& scratch) {
    std::vector<i64> at;
    for (const Shown& s : t.shown) at.push_back(s.overlayMs);
    const std::vector<pngfile::Rgba> pictures = Overlay(path, videoWidth, videoHeight, at, scratch);
    std::vector<pngfile::Rgba> out;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Packet& p = t.packets[t.shown[i].packet];
        out.push_back(Crop(pictures[i], p.Left(), p.Top(), p.Width(), p.Height()));
    }
    return out;
}

}  // namespace ffxsub
