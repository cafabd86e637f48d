// EP-map searches held against ffprobe: a clip-information file made from
// the key frames ffprobe finds in an ffmpeg-made transport stream (packet =
// byte position / 192, 45 kHz time = PTS / 2), and every key frame found
// again by time and by packet.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bdav_clpi_file.h"
#include "core/bdav/database/bdav_clpinfodb.h"
#include "oracles/ffprobe_key_frames.h"
#include "oracles/outside_programs.h"

using namespace bdavclpi;

namespace {

// A generated disc's clip: 4 s, a key frame every 0.5005 s.
const std::string kStream = std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmv/BDMV/STREAM/00001.m2ts";

TEST(BdavKeyFrames, EveryKeyFrameIsFoundByTimeAndByPacket) {
    ASSERT_EQ(outside::Missing("ffprobe"), "");
    const auto keys = ffprobe::KeyFrames(kStream);
    ASSERT_TRUE(keys && keys->size() >= 6) << "ffprobe found too few key frames in " << kStream;

    std::vector<Entry> entries;
    for (const ffprobe::KeyFrame& k : *keys) entries.push_back({k.time45, k.spn});
    Clip c;
    c.packets = static_cast<u32>(std::filesystem::file_size(kStream) / 192);
    c.atcs = {Atc{0, 0, {Stc{0x1001, 0, keys->front().time45, keys->back().time45 + 45000}}}};
    c.programs = {Program{0, 0x100, {Stream{0x1011, 0x1B, {0x61, 0x30}}}, {}}};
    c.epStreams = {EpStream{0x1011, 1, Grouped(entries)}};
    const Bytes file = File(c);
    ASSERT_EQ(BDAVClpiDBManagerCreate(), 0);
    ASSERT_EQ(BDAVClpiDBManagerLoadClipFromBytes(0, 1, std::span<const u8>(file), std::nullopt), 0);
    BDAV_ClpInfo ci;
    ASSERT_EQ(ci.Load(0, 1), 0);
    const Stc& stc = c.atcs[0].stcs[0];
    ASSERT_EQ(ci.SetInOut(0, stc.start, stc.end), 0);

    for (std::size_t i = 0; i < keys->size(); ++i) {
        const ffprobe::KeyFrame& k = (*keys)[i];
        int atEnd = 1;
        unsigned int stream = 9, coarse = 0, fine = 0, spn = 0;
        ASSERT_EQ(ci.SearchEPforPTS(k.time45, 0, atEnd, stream, coarse, fine, spn), 0) << i;
        EXPECT_EQ(spn, k.spn) << "key frame " << i << " by time";
        EXPECT_EQ(fine, i) << i;
        EXPECT_EQ(atEnd, 0);
        // A time between this key frame and the next finds this one.
        ASSERT_EQ(ci.SearchEPforPTS(k.time45 + 0x100, 0, atEnd, stream, coarse, fine, spn), 0) << i;
        EXPECT_EQ(spn, k.spn) << i;

        long co = -1, fi = -1, st = -1;
        ASSERT_EQ(ci.SearchEPforSPN(k.spn, co, fi, st), 0) << i;
        EXPECT_EQ(fi, static_cast<long>(i)) << "key frame " << i << " by packet";
        EXPECT_EQ(st, 0);
        if (i + 1 < keys->size() && (*keys)[i + 1].spn > k.spn + 1) {
            ASSERT_EQ(ci.SearchEPforSPN(k.spn + 1, co, fi, st), 0) << i;
            EXPECT_EQ(fi, static_cast<long>(i)) << "a packet after key frame " << i;
        }
    }
    EXPECT_EQ(BDAVClpiDBManagerDelete(), 0);
}

}  // namespace
