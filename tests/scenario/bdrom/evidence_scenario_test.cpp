// The evidence recorder on while the engine plays the demonstration disc's
// First Playback into its Top Menu: decoder 1's H.264 and AC-3 files begin
// with the intro clip's streams as ffmpeg extracts them from its m2ts, and
// their decode is ffmpeg's.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/metanav/engine/metanav.h"
#include "decoder/standin_evidence.h"
#include "engine/engine_scenario.h"
#include "fixtures/media_files.h"
#include "oracles/ffmpeg_decode_oracle.h"

namespace {

constexpr u32 kTopMenu = 0;

class BdromEvidence : public scenario::EngineScenario {
protected:
    void TearDown() override {
        scenario::EngineScenario::TearDown();
        standin::evidence::Stop();
    }
    bool TitleIs(u32 title) const {
        return engine().m_ActiveFormat.load() == MEDIA_FORMAT_BDROM && engine().GetCurrentTitle() == title;
    }
    media::TempDir dir_, oracle_;
};

// A prefix of `whole` as long as `part`, or all of it.
bool BeginsWith(const std::vector<u8>& whole, const std::vector<u8>& part) {
    return whole.size() >= part.size() && std::equal(part.begin(), part.end(), whole.begin());
}

TEST_F(BdromEvidence, TheIntroClipsStreamsBeginTheFilesAndDecodeAsFfmpegDoes) {
    ASSERT_TRUE(standin::evidence::Start({dir_.path(), /*decode=*/true, /*picture_every_seconds=*/1}));
    ASSERT_TRUE(Insert("bdmv/hdmv_demo", MEDIA_FORMAT_BDROM, /*anyOf=*/true));
    ASSERT_TRUE(Navigate(MEDIA_FORMAT_BDROM));
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0u);
    ASSERT_TRUE(WaitFor([&] { return TitleIs(kTopMenu); })) << engine().GetCurrentTitle();
    env_.Down();
    standin::evidence::Stop();

    const std::string clip = std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmv_demo/BDMV/STREAM/00061.m2ts";
    const std::string video = dir_.path() + "/decoder1-video.h264",
                      audio = dir_.path() + "/decoder1-audio.ac3";
    const std::vector<u8> intro_video =
        ffdecode::Extract(clip, "0:i:0x1011", "h264", oracle_.path() + "/v.h264");
    const std::vector<u8> intro_audio =
        ffdecode::Extract(clip, "0:i:0x1100", "ac3", oracle_.path() + "/a.ac3");
    ASSERT_GT(intro_video.size(), 1000u);
    EXPECT_TRUE(BeginsWith(ffdecode::Slurp(video), intro_video))
        << "the intro's H.264 does not begin " << video;
    EXPECT_TRUE(BeginsWith(ffdecode::Slurp(audio), intro_audio))
        << "the intro's AC-3 does not begin " << audio;

    const ffdecode::Wav wav = ffdecode::ReadWav(dir_.path() + "/decoder1-audio.wav");
    const std::vector<i16> samples = ffdecode::DecodeS16(audio, oracle_.path() + "/a.s16");
    EXPECT_EQ(wav.rate, 48000u);
    EXPECT_EQ(wav.samples.size(), samples.size());
    EXPECT_LE(ffdecode::MaxDifference(wav.samples, samples), 1);
    EXPECT_GE(ffdecode::Psnr(pngfile::Read(dir_.path() + "/decoder1-video-0000.png"),
                             ffdecode::FirstPicture(video, oracle_.path() + "/first.png")),
              40.0);
}

}  // namespace
