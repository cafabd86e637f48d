// What the Video CD prefetcher's tests share: a disc reader on the virtual
// drive with the Video CD prefetcher on stream 0, a consumer that keeps every
// message with a copy of its payload bytes, the play command, the track table
// as the drive reports it and vcdxrip's extraction of a disc's sequences.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cPEStreamMessage.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "rigs/drive_reader_test.h"
#include "recorders/kept_messages.h"
#include "oracles/outside_programs.h"
#include "rigs/virtual_loader.h"
#include "unit/dr/dr_base/reader/dr_test_support.h"

namespace vcdtest {

inline constexpr size_t kForm2Bytes = 2324;

inline std::string FixturePath(const std::string& name) {
    return std::string(METANAV_FIXTURES_DIR) + "/" + name;
}

inline std::vector<u8> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Message : drtest::KeptMessage {
    bool data() const { return !info(); }
};

class Collector : public drtest::MessageCollector<Message> {
public:
    explicit Collector(cStream* stream)
        : MessageCollector(stream, "vcd collector", [](const cPEStreamMessage& m, std::vector<u8> b) {
              return Message{{m, std::move(b)}};
          }) {}
};

using drtest::DataOf;
using drtest::JoinedData;

// Track starts (INDEX 01, LSN) from the drive's full table of contents, and
// the lead-out; tracks[i] is track i + 1.
struct Tracks {
    std::vector<u32> starts;
    u32 leadOut = 0;
    // A track from its start to the sector before the next track (or the lead-out).
    u32 first(u32 track) const { return starts.at(track - 1); }
    u32 last(u32 track) const { return (track < starts.size() ? starts.at(track) : leadOut) - 1; }
};

inline Tracks ReadTracks(LOADER_HANDLE drive) {
    Tracks t;
    u8 header[4] = {};
    EXPECT_EQ(LoaderGetTOC(drive, LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_ENTRIES, header, sizeof header),
              LOADER_SUCCESS);
    for (u32 i = 0; i < header[3]; ++i) {
        u8 e[15] = {};
        EXPECT_EQ(LoaderGetTOC(drive, LOADER_TOC_FORMAT_FULL, i, LOADER_TOC_FORM_ENTRIES, e, sizeof e),
                  LOADER_SUCCESS);
        const u32 lsn = e[12] * 4500u + e[13] * 75u + e[14] - 150u;
        if (e[7] >= 1 && e[7] <= 99) {
            if (t.starts.size() < e[7]) t.starts.resize(e[7]);
            t.starts[e[7] - 1] = lsn;
        } else if (e[7] == 0xA2) {
            t.leadOut = lsn;
        }
    }
    return t;
}

// A folder of its own, removed at the end.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = "/tmp/metanav_vcd_XXXXXX";
        if (mkdtemp(pattern.data())) dir_ = pattern;
        EXPECT_FALSE(dir_.empty());
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

// The files that vcdxrip (Debian's vcdimager) extracts from a CUE/BIN image,
// in a folder of their own.
class RippedDisc {
public:
    explicit RippedDisc(const std::string& cue) {
        const std::string missing = outside::Missing("vcdxrip");
        EXPECT_EQ(missing, "") << missing;
        int status = 0;
        (void)outside::Run(
            "cd '" + dir_.path("") + "' && vcdxrip -p -C --cue-file='" + cue + "' >/dev/null 2>&1", &status);
        EXPECT_EQ(status, 0) << "vcdxrip on " << cue;
    }
    std::string path(const std::string& name) const { return dir_.path(name); }
    std::vector<u8> bytes(const std::string& name) const { return FileBytes(path(name)); }

private:
    ScratchDir dir_;
};

// The I-frames of a program stream as ffprobe lists them: from the byte
// position of the frame's packet to that of the next frame's.
struct FrameExtent {
    u64 from;
    u64 to;
};

inline std::vector<FrameExtent> IFrames(const std::string& file) {
    const std::string missing = outside::Missing("ffprobe");
    EXPECT_EQ(missing, "") << missing;
    int status = 0;
    const std::string out = outside::Run(
        "ffprobe -v error -select_streams v -show_frames -show_entries "
        "frame=pict_type,pkt_pos -of compact=p=0 '" +
            file + "' 2>/dev/null",
        &status);
    EXPECT_EQ(status, 0) << "ffprobe on " << file;
    std::vector<FrameExtent> iframes;
    bool open = false;
    for (const std::string& line : outside::Lines(out)) {
        const size_t at = line.find("pkt_pos=");
        if (at == std::string::npos || line.compare(at + 8, 3, "N/A") == 0) continue;
        const u64 pos = std::stoull(line.substr(at + 8));
        if (open) iframes.back().to = pos;
        open = line.find("pict_type=I") != std::string::npos;
        if (open) iframes.push_back({pos, ~u64{0}});
    }
    return iframes;
}

struct Range {
    u32 start;
    u32 end;
    u32 kind = LOADER_CD_TYPE_MODE2_FORM2;
    i16 speed = 1;
    u32 trick = 0;
    u32 mode = 0;
    u32 addressFormat = 1;
};

// A one-track MODE2/2352 disc written by the test: every sector Form 2 with
// the sub-header {file 1, channel, submode, coding} it is given (by default
// channel 1, submode 0x62, coding 0x0F: real-time video), its user data filled
// with FillOf(sector).
struct SubHeader {
    u8 channel = 1;
    u8 submode = 0x62;
    u8 coding = 0x0F;
};

inline u8 FillOf(u32 sector) { return static_cast<u8>(sector % 251 + 1); }

inline void WriteMadeDisc(const std::string& cue, u32 sectors,
                          const std::vector<std::pair<u32, SubHeader>>& special) {
    const std::string bin = cue.substr(0, cue.size() - 4) + ".bin";
    std::vector<u8> image(static_cast<size_t>(sectors) * 2352, 0);
    auto bcd = [](u32 v) { return static_cast<u8>(v / 10 << 4 | v % 10); };
    for (u32 i = 0; i < sectors; ++i) {
        u8* s = image.data() + static_cast<size_t>(i) * 2352;
        std::fill(s + 1, s + 11, 0xFF);
        const u32 f = i + 150;
        s[12] = bcd(f / 4500);
        s[13] = bcd(f / 75 % 60);
        s[14] = bcd(f % 75);
        s[15] = 2;
        SubHeader h;
        for (const auto& [at, given] : special)
            if (at == i) h = given;
        for (int copy = 0; copy < 2; ++copy) {
            s[16 + copy * 4] = 1;
            s[17 + copy * 4] = h.channel;
            s[18 + copy * 4] = h.submode;
            s[19 + copy * 4] = h.coding;
        }
        std::fill(s + 24, s + 24 + kForm2Bytes, FillOf(i));
    }
    std::ofstream(bin, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    std::ofstream(cue) << "FILE \"" << std::filesystem::path(bin).filename().string()
                       << "\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
}

// The sectors whose user data a Form 2 payload holds, in order.
inline std::vector<u32> SectorsOf(const std::vector<u8>& bytes) {
    std::vector<u32> out;
    for (size_t at = 0; at + kForm2Bytes <= bytes.size(); at += kForm2Bytes) out.push_back(bytes[at] - 1u);
    EXPECT_EQ(bytes.size() % kForm2Bytes, 0u);
    return out;
}

// A disc reader on the virtual drive with Disc() in it, the Video CD
// prefetcher on stream 0 feeding a Collector; nothing may be left behind.
class VcdReaderTest : public drtest::DriveReaderTest<Collector> {
protected:
    VcdReaderTest() {
        poolBuffers_ = 8;
        bufferBytes_ = 32768;
        streamDepth_ = 8;
    }

    std::string Disc() override { return FixturePath("vcd.cue"); }
    _tagDR_DISK_TYPE DiskType() override { return DR_DISK_TYPE_VCD; }

    i32 Play(const Range& r) {
        _tagDR_PARAMS_CD cd{};
        cd.addressFormat = r.addressFormat;
        cd.mode = r.mode;
        cd.start = r.start;
        cd.end = r.end;
        cd.sectorKind = r.kind;
        cd.speed = r.speed;
        cd.trick = r.trick;
        return DRPlay(h_, &cd, drtest::AsContext(0x5A));
    }
    // Plays one command to its end; the messages it produced.
    std::vector<Message> PlayToEnd(const Range& r) {
        return RunToEnd([&] { return Play(r); });
    }
};

}  // namespace vcdtest
