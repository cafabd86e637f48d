// A generated disc's clip for the BD-ROM consumer's tests (hdmv/ clip 00001:
// H.264 video 0x1011, AC-3 0x1100 and 0x1101, PG 0x1200) and what ffprobe
// lists of its streams, read without the engine.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "bdrom_consumer_rig.h"
#include "oracles/outside_programs.h"

namespace bdromrig {

inline constexpr int kVideoPid = 0x1011, kEnglishPid = 0x1100, kFrenchPid = 0x1101;

inline std::string ClipPath() {
    return std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmv/BDMV/STREAM/00001.m2ts";
}

// The PTS (90 kHz) of every packet of the stream with this PID, in file order.
inline std::vector<u64> ProbePts(const std::string& file, int pid) {
    std::ostringstream select;
    select << "i:0x" << std::hex << pid;
    const std::string out =
        outside::Run("ffprobe -v error -select_streams " + select.str() +
                     " -show_packets -show_entries packet=pts -of csv=p=0 '" + file + "' 2>/dev/null");
    std::vector<u64> pts;
    for (const std::string& line : outside::Lines(out))
        if (!line.empty() && line != "N/A") pts.push_back(std::stoull(line));
    return pts;
}

inline std::vector<u64> UnitPts(const standin::decode::StreamRecord& feed) {
    std::vector<u64> pts;
    for (const auto& u : feed.units) pts.push_back(u.pts);
    return pts;
}

// The clip read once per test; Play hands it to input 0 as the reader does.
class BdromClipTest : public BdromConsumerTest {
protected:
    void SetUp() override {
        ASSERT_EQ(outside::Missing("ffprobe"), "");
        clip = pectest::ReadFileBytes(ClipPath());
        ASSERT_FALSE(clip.empty()) << ClipPath() << ": build the 'fixtures' target";
        ASSERT_EQ(clip.size() % kSourcePacket, 0u);
    }
    // Video and English audio of the clip on the decoder, which is started.
    void SelectVideoAndAudio(bdvd_decode* decoder) {
        cPEConsumer_BDROM& c = rig->Consumer();
        ASSERT_EQ(
            c.DemuxAddVideoTS(kVideoPid, PE_ISTREAMCTRL_VIDEO_TYPE_AVC, decoder, 0, 0, &kVideoAttributes),
            PE_SUCCESS);
        ASSERT_EQ(c.DemuxAddAudioTS(kEnglishPid, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &kStereoAudio, decoder, 0, 0),
                  PE_SUCCESS);
        ASSERT_EQ(bdvd_decode_start(decoder, rig->window), bdvd_ok);
    }
    // Plays the clip through input 0 and waits until the playback has read all of it.
    void Play() {
        const u64 before = rig->PlaybackRecord().bytes;
        rig->SendStream(0, clip);
        ASSERT_TRUE(rig->WaitFor([&] { return rig->PlaybackRecord().bytes >= before + clip.size(); }, 60000));
        ASSERT_TRUE(rig->WaitFor([&] { return rig->PayloadsInUse() == 0; }));
    }
    std::vector<u8> clip;
};

}  // namespace bdromrig
