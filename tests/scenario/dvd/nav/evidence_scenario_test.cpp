// The evidence recorder on while the engine plays dvd.iso's title 1 from the
// menu to its end, as the host's `--evidence` records it: decoder 1's MPEG-2
// and AC-3 files hold the title's streams as ffmpeg extracts them from the
// title VOB (after the menu's own bytes), and their decode is ffmpeg's.
#include <gtest/gtest.h>

#include <filesystem>

#include "decoder/standin_evidence.h"
#include "engine/dvd_engine_scenario.h"
#include "fixtures/media_files.h"
#include "oracles/ffmpeg_decode_oracle.h"

namespace {

class EvidenceScenario : public dvdscen::DvdEngineScenario {
protected:
    void TearDown() override {
        dvdscen::DvdEngineScenario::TearDown();
        standin::evidence::Stop();
    }
    media::TempDir dir_, oracle_;
};

TEST_F(EvidenceScenario, Title1sStreamsAreTheVobsAndDecodeAsFfmpegDoes) {
    ASSERT_TRUE(standin::evidence::Start({dir_.path(), /*decode=*/true, /*picture_every_seconds=*/1}));
    ASSERT_EQ(PlayTitle1FromMenu().size(), 3u);
    // Its post-command calls the menu again.
    ASSERT_TRUE(WaitFor([&] { return engine().GetTitleInfo() == 256u; }, 30000)) << "title 1 does not end";
    standin::evidence::Stop();

    const std::string video = dir_.path() + "/decoder1-video.m2v",
                      audio = dir_.path() + "/decoder1-audio.ac3";
    const std::vector<std::string> files = standin::evidence::Files();
    for (const std::string& f :
         {video, audio, dir_.path() + "/decoder1-audio.wav", dir_.path() + "/decoder1-video-0000.png"})
        EXPECT_NE(std::find(files.begin(), files.end(), f), files.end())
            << f << " not in " << ::testing::PrintToString(files);

    const std::string vob = media::VobPath();
    const std::vector<u8> title_video =
        ffdecode::Extract(vob, "0:i:0x1e0", "mpeg2video", oracle_.path() + "/t.m2v");
    const std::vector<u8> title_audio = ffdecode::Extract(vob, "0:i:0x80", "ac3", oracle_.path() + "/t.ac3");
    const std::vector<u8> fed_video = ffdecode::Slurp(video), fed_audio = ffdecode::Slurp(audio);
    ASSERT_GT(title_video.size(), 100000u);
    EXPECT_NE(ffdecode::Find(fed_video, title_video), std::string::npos)
        << "title 1's video (" << title_video.size() << " bytes) is not in the " << fed_video.size()
        << " fed";
    EXPECT_NE(ffdecode::Find(fed_audio, title_audio), std::string::npos)
        << "title 1's audio (" << title_audio.size() << " bytes) is not in the " << fed_audio.size()
        << " fed";

    const ffdecode::Wav wav = ffdecode::ReadWav(dir_.path() + "/decoder1-audio.wav");
    const std::vector<i16> samples = ffdecode::DecodeS16(audio, oracle_.path() + "/a.s16");
    EXPECT_EQ(wav.rate, 48000u);
    EXPECT_EQ(wav.channels, 2u);
    EXPECT_EQ(wav.samples.size(), samples.size());
    EXPECT_LE(ffdecode::MaxDifference(wav.samples, samples), 1);
    const pngfile::Rgba first = pngfile::Read(dir_.path() + "/decoder1-video-0000.png");
    EXPECT_GE(ffdecode::Psnr(first, ffdecode::FirstPicture(video, oracle_.path() + "/first.png")), 40.0);
}

}  // namespace
