// A media file's text subtitle track as ffprobe lists it (-show_packets
// -show_data, -show_streams -show_data for the script header), and the PES
// packets the stand-in repackager makes of it: per packet the text records
// of the shared writer, behind a header of the platform's PES writer. The
// manager's framing tests and its benchmark feed these; the end-to-end play
// takes its cue times from them.
// No gtest here: a failed run gives empty answers, and the callers say so.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "decoder/bmedia.h"
#include "decoder/repackage_text_records.h"
#include "oracles/ffprobe_media.h"

namespace ffmedia {

// The bytes of a hex dump field of ffprobe's -show_data ("NAME=" and lines
// "00000000: 5b53 6372 ...  [Scr"), empty when the field is not there.
inline std::vector<u8> DumpField(const std::string& text, const std::string& name) {
    std::vector<u8> out;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside) {
            inside = line == name + "=";
            continue;
        }
        if (line.size() < 10 || line[8] != ':') break;
        // Eight groups of four digits after the offset, then the text column.
        const std::string hex = line.substr(10, 39);
        std::string digits;
        for (char ch : hex)
            if (ch != ' ') digits += ch;
        for (size_t i = 0; i + 1 < digits.size(); i += 2)
            out.push_back(static_cast<u8>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}

struct TextPacket {
    i64 ptsMs = 0;
    u32 durationMs = 0;
    std::vector<u8> text;
};

struct TextTrack {
    std::vector<u8> header;  // the script header (extradata); empty for SRT
    std::vector<TextPacket> packets;
};

// Stream `index` of `path`, whose time base is milliseconds (Matroska's).
inline TextTrack ProbeTextTrack(const std::string& path, int index) {
    TextTrack t;
    const std::string select = "ffprobe -v error -select_streams " + std::to_string(index);
    t.header = DumpField(outside::Run(select + " -show_streams -show_data '" + path + "'"), "extradata");
    const std::string all =
        outside::Run(select + " -show_entries packet=pts,duration,data -show_data '" + path + "'");
    for (size_t at = 0; (at = all.find("[PACKET]", at)) != std::string::npos;) {
        const size_t end = all.find("[/PACKET]", at);
        if (end == std::string::npos) break;
        const std::string block = all.substr(at, end - at);
        at = end;
        TextPacket p;
        for (const std::string& line : outside::Lines(block)) {
            if (line.starts_with("pts=")) p.ptsMs = std::stoll(line.substr(4));
            if (line.starts_with("duration=")) p.durationMs = static_cast<u32>(std::stoul(line.substr(9)));
        }
        p.text = DumpField(block, "data");
        t.packets.push_back(std::move(p));
    }
    return t;
}

// One packet's text records, as the repackager writes its payload.
inline std::vector<u8> TextPayload(const TextTrack& t, const TextPacket& p) {
    std::vector<u8> out;
    standin::AppendTextRecords(t.header, p.durationMs, p.text, &out);
    return out;
}

// A PES packet of `streamId` around `payload`, stamped at `ptsMs`.
inline std::vector<u8> TextPes(u8 streamId, i64 ptsMs, const std::vector<u8>& payload) {
    bmedia_pes_info info;
    bmedia_pes_info_init(&info, streamId);
    info.pts_valid = true;
    info.pts = static_cast<u32>(ptsMs * 90);
    u8 header[BMEDIA_PES_HEADER_MAX];
    const size_t n = bmedia_pes_header_init(header, payload.size(), &info);
    std::vector<u8> out(header, header + n);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

}  // namespace ffmedia
