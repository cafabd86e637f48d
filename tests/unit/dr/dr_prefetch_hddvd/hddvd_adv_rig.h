// The advanced-content prefetcher's rig: an EVO file that ffmpeg writes as a
// DVD program stream (2,048-byte packs), its time map built from ffprobe's
// key-frame positions (one entry from each key frame's pack to the next),
// a WAVE file that sox writes; the files below the platform root as
// "/mnt/cdrom/..." and served to the file-access layer from memory, the map
// loaded into the time-map store; the prefetcher as hddvd_prefetch_rig.h
// makes it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dr/dr_prefetch_hddvd/dr_prefetch_hddvd_adv.h"
#include "fixtures/drdi_memory_files.h"
#include "fixtures/tmap_writer.h"
#include "hddvd_prefetch_rig.h"
#include "oracles/ffprobe_key_frames.h"
#include "oracles/outside_programs.h"
#include "runtime/temp_root.h"

namespace hdadv {

constexpr const char* kEvo = "/mnt/cdrom/ADV.EVO";
constexpr const char* kMap = "/mnt/cdrom/ADV.MAP";
constexpr const char* kWave = "/mnt/cdrom/EFFECT.WAV";
// The same file, with a time map of interleaved units of two entries each.
constexpr const char* kUnits = "/mnt/cdrom/UNITS.EVO";
constexpr u32 kTicksPerSecond = 50;  // the map's video system

inline std::vector<u8> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Made once per test program: the EVO file, its key-frame packs, the WAVE file.
struct Media {
    std::string dir;
    std::vector<u8> evo;
    std::vector<u32> keyPacks;  // the pack of each key frame, in file order
    std::vector<u32> keyTicks;  // its time in map ticks from the first
    std::vector<u8> wave;
    std::string error;
};

inline const Media& Made() {
    static const Media media = [] {
        Media m;
        char tmpl[] = "/tmp/metanav_hdadv_XXXXXX";
        if (!mkdtemp(tmpl)) return m.error = "no folder", m;
        m.dir = tmpl;
        int status = 0;
        outside::Run(
            "ffmpeg -v error -threads 1 -f lavfi -i testsrc=size=352x288:rate=25:duration=8 -c:v mpeg2video "
            "-g 12 -b:v 1500k -f vob -y '" +
                m.dir + "/adv.evo' 2>&1",
            &status);
        if (status != 0) return m.error = outside::Missing("ffmpeg"), m;
        outside::Run("sox -n -r 48000 -c 2 -b 16 '" + m.dir + "/effect.wav' synth 0.5 sine 440 2>&1",
                     &status);
        if (status != 0) return m.error = outside::Missing("sox"), m;
        const auto packets = ffprobe::VideoPackets(m.dir + "/adv.evo");
        if (!packets) return m.error = outside::Missing("ffprobe"), m;
        u64 firstPts = 0;
        for (const ffprobe::Packet& p : *packets) {
            if (!p.key) continue;
            if (m.keyPacks.empty()) firstPts = p.pts;
            m.keyPacks.push_back(static_cast<u32>(p.pos / kHddvdPackBytes));
            m.keyTicks.push_back(static_cast<u32>((p.pts - firstPts) * kTicksPerSecond / 90000));
        }
        m.evo = ReadAll(m.dir + "/adv.evo");
        m.wave = ReadAll(m.dir + "/effect.wav");
        return m;
    }();
    return media;
}

class HddvdAdvTest : public hdrig::PrefetchRig<DRPrefetch_HDDVD_ADV> {
protected:
    void SetUp() override {
        const Media& m = Made();
        ASSERT_TRUE(m.error.empty()) << m.error;
        ASSERT_GE(m.keyPacks.size(), 6u);
        ASSERT_EQ(m.evo.size() % kHddvdPackBytes, 0u);
        // Entry k runs from key frame k's pack to the next one's; the first from pack 0.
        tmapfix::Tmap map;
        map.angles.resize(1);
        for (std::size_t k = 0; k < m.keyPacks.size(); ++k) {
            const u32 from = k ? m.keyPacks[k] : 0;
            const u32 to = k + 1 < m.keyPacks.size() ? m.keyPacks[k + 1]
                                                     : static_cast<u32>(m.evo.size() / kHddvdPackBytes);
            const u32 ticks = k + 1 < m.keyTicks.size() ? m.keyTicks[k + 1] - m.keyTicks[k] : 24;
            map.angles[0].push_back(tmapfix::Word(to - from, ticks, 1));
            starts_.push_back(from);
            ends_.push_back(to);
        }
        TempRoot::Write(root_.host(kEvo), m.evo);
        TempRoot::Write(root_.host(kWave), m.wave);
        files_.put(kEvo, m.evo);
        files_.put(kWave, m.wave);
        files_.put(kMap, tmapfix::Build(map));
        TempRoot::Write(root_.host(kUnits), m.evo);
        files_.put(kUnits, m.evo);
        for (std::size_t k = 0; k < starts_.size(); k += 2)
            map.units.push_back({starts_[k], static_cast<u16>(std::min<std::size_t>(2, starts_.size() - k))});
        files_.put("/mnt/cdrom/UNITS.MAP", tmapfix::Build(map));
        ASSERT_EQ(TmapMgrCreate(), 0);
        for (const char* loaded : {"/mnt/cdrom/ADV.MAP", "/mnt/cdrom/UNITS.MAP"}) {
            std::string name = loaded;
            ASSERT_EQ(TmapMgrLoad(name.data(), DR_VIDEO_SYSTEM_50), 0) << loaded;
        }
        // No drive: the class reads through the file-access layer only.
        ASSERT_NO_FATAL_FAILURE(Make(&noDrive_));
    }
    void TearDown() override {
        Unmake();
        (void)TmapMgrDelete();
        leaks_.expectNothingLeft();
    }

    static tagPlayCmd Command(const char* uri, u32 playType, u32 inType, u32 in, u32 outType, u32 out) {
        tagPlayCmd c{};
        c.context = drtest::AsContext(0xAD);
        std::strncpy(c.hddvd.advanced.uri, uri, sizeof c.hddvd.advanced.uri - 1);
        c.hddvd.advanced.playType = playType;
        c.hddvd.advanced.inType = inType;
        c.hddvd.advanced.in = in;
        c.hddvd.advanced.outType = outType;
        c.hddvd.advanced.out = out;
        return c;
    }
    // The EVO file's packs from .. to (not included).
    std::vector<u8> Packs(u32 from, u32 to) const {
        const auto& evo = Made().evo;
        return {evo.begin() + static_cast<long>(from) * kHddvdPackBytes,
                evo.begin() + static_cast<long>(to) * kHddvdPackBytes};
    }

    TempRoot root_{"hddvd_adv"};
    drdimem::MemoryFiles files_;
    int noDrive_ = 0;
    std::vector<u32> starts_, ends_;  // of the time map's entries, in packs
};

}  // namespace hdadv
