// Debian's mpegdemux as the oracle of what an MPEG program or system stream
// holds: its listing names every pack, system header and packet with its file
// offset, its size and its time stamps, and its demultiplexing mode writes the
// bytes of one elementary stream.
//
// What the comparisons with the engine allow for:
// - Of a private-stream-1 packet mpegdemux writes everything after the
//   sub-stream id byte. The engine also leaves out the header bytes that follow
//   the id of AC-3 (0x80-0x87: 3 bytes) and LPCM (0xA0-0xA7: 6 bytes);
//   SubStreamHeaderBytes says how many, and a comparison skips that many at the
//   start of each packet's share of the extracted stream. Other sub-streams
//   (DTS 0x88-0x8F, sub-pictures 0x20-0x3F) come out alike from both.
// - The listing gives the full 33-bit PTS and DTS; the engine carries the low
//   32 bits.
// - The listing writes "dts=0" for a packet that has a PTS but no DTS, so a DTS
//   of 0 reads as none. None of the media here has a DTS of 0.
// - A packet's size in the listing counts the whole packet, from its start
//   code on.
// No gtest here, so that the benchmarks can use it too.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "os/os_types.h"
#include "oracles/outside_programs.h"

namespace mpegdemux {

inline constexpr int kNoSubStream = -1;

struct Item {
    enum Kind { kPack, kSystemHeader, kPacket } kind = kPacket;
    u64 offset = 0;  // of the start code in the file
    u32 size = 0;    // packets: the whole packet
    u8 streamId = 0;
    int subStreamId = kNoSubStream;  // private stream 1 only
    bool hasPts = false;
    u64 pts = 0;
    bool hasDts = false;
    u64 dts = 0;
};

struct Listing {
    std::vector<Item> items;  // in file order

    // The packets of one stream (and, for private stream 1, sub-stream).
    std::vector<Item> Packets(u8 streamId, int subStreamId = kNoSubStream) const {
        std::vector<Item> out;
        for (const Item& i : items)
            if (i.kind == Item::kPacket && i.streamId == streamId &&
                (subStreamId == kNoSubStream || i.subStreamId == subStreamId))
                out.push_back(i);
        return out;
    }
    // The offset of the pack that holds the byte at `offset`.
    u64 PackStart(u64 offset) const {
        u64 start = 0;
        for (const Item& i : items)
            if (i.kind == Item::kPack && i.offset <= offset) start = i.offset;
        return start;
    }
    // Where the first system header starts; the file's size when there is none.
    u64 FirstSystemHeader(u64 fileSize) const {
        for (const Item& i : items)
            if (i.kind == Item::kSystemHeader) return i.offset;
        return fileSize;
    }
};

// The engine's count of header bytes after a private-stream-1 sub-stream id.
inline u32 SubStreamHeaderBytes(int subStreamId) {
    if (subStreamId >= 0x80 && subStreamId <= 0x87) return 3;
    if (subStreamId >= 0xA0 && subStreamId <= 0xA7) return 6;
    return 0;
}

inline void RequireMpegdemux() {
    if (const std::string missing = outside::Missing("mpegdemux"); !missing.empty())
        throw std::runtime_error(missing);
}

// "name=value[seconds]" at or after `from` in `line`: true and the value when found.
inline bool Field(const std::string& line, const char* name, u64* value, size_t from = 0) {
    const size_t at = line.find(std::string(" ") + name + "=", from);
    if (at == std::string::npos) return false;
    *value = std::strtoull(line.c_str() + at + std::strlen(name) + 2, nullptr, 0);
    return true;
}

// Lines such as
//   00000000: pack[0]: type=2 scr=0[0.0000] mux=446652[22332600.00] stuff=0
//   0000000e: system header[0]: size=24 fixed=0 csps=0
//   00000026: packet[0]: sid=bf     UNKWN size=986
//   0000100e: packet[0]: sid=bd[80] MPEG2 size=2034 pts=47523[0.5280] dts=0[0.0000]
// Anything else (end codes, skipped bytes, the totals) is passed over.
inline Listing List(const std::string& path) {
    RequireMpegdemux();
    int status = 0;
    const std::string text = outside::Run("mpegdemux -l -s all -p all '" + path + "' 2>&1", &status);
    if (status != 0) throw std::runtime_error("mpegdemux could not list " + path + ": " + text);
    Listing listing;
    for (const std::string& line : outside::Lines(text)) {
        const size_t colon = line.find(": ");
        if (colon != 8) continue;
        Item item;
        item.offset = std::strtoull(line.substr(0, colon).c_str(), nullptr, 16);
        const std::string rest = line.substr(colon + 2);
        if (rest.rfind("pack[", 0) == 0) {
            item.kind = Item::kPack;
        } else if (rest.rfind("system header[", 0) == 0) {
            item.kind = Item::kSystemHeader;
        } else if (rest.rfind("packet[", 0) == 0) {
            const size_t sid = rest.find("sid=");
            if (sid == std::string::npos) continue;
            item.streamId = static_cast<u8>(std::strtoul(rest.substr(sid + 4, 2).c_str(), nullptr, 16));
            if (rest[sid + 6] == '[')
                item.subStreamId =
                    static_cast<int>(std::strtoul(rest.substr(sid + 7, 2).c_str(), nullptr, 16));
            u64 size = 0;
            if (!Field(rest, "size", &size, sid)) continue;
            item.size = static_cast<u32>(size);
            item.hasPts = Field(rest, "pts", &item.pts, sid);
            item.hasDts = Field(rest, "dts", &item.dts, sid) && item.dts != 0;
        } else {
            continue;
        }
        listing.items.push_back(item);
    }
    if (listing.items.empty()) throw std::runtime_error("mpegdemux listed nothing in " + path + ": " + text);
    return listing;
}

// The bytes of one elementary stream as mpegdemux extracts them (for private
// stream 1, give the sub-stream).
inline std::vector<u8> Extract(const std::string& path, const std::string& scratchDir, u8 streamId,
                               int subStreamId = kNoSubStream) {
    RequireMpegdemux();
    char name[64];
    std::snprintf(name, sizeof name, "/mpegdemux_%02x_%d.es", streamId, subStreamId);
    const std::string out = scratchDir + name;
    std::string command = "mpegdemux -d -s " + std::to_string(streamId);
    if (subStreamId != kNoSubStream) command += " -p " + std::to_string(subStreamId);
    int status = 0;
    const std::string said = outside::Run(command + " '" + path + "' '" + out + "' 2>&1", &status);
    if (status != 0 || access(out.c_str(), R_OK) != 0)
        throw std::runtime_error("mpegdemux could not extract stream " + std::to_string(streamId) + " of " +
                                 path + ": " + said);
    std::ifstream in(out, std::ios::binary);
    std::vector<u8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    unlink(out.c_str());
    return bytes;
}

}  // namespace mpegdemux
