// The evidence recorder stopped while a feeder thread and the platform's
// playback task still push the DVD stream into a decoder (meaningful on the
// real clock and under ThreadSanitizer): the files end where Stop took them
// away, each a prefix of the stream ffmpeg extracts, and the play goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "decode_harness.h"
#include "decoder/standin_evidence.h"
#include "fixtures/media_files.h"
#include "oracles/ffmpeg_decode_oracle.h"

using namespace harness;

namespace {

TEST(EvidenceThreads, StopWhileAStreamIsFedLeavesAPrefixOfIt) {
    const std::vector<u8> bytes = media::ReadFile(media::VobPath());
    media::TempDir dir, oracle;
    ASSERT_TRUE(standin::evidence::Start({dir.path(), /*decode=*/true, 1}));
    u64 fed_video = 0;
    {
        Events events;
        Platform platform(Pacing::Free);
        bdvd_decode* d = bdvd_decode_open(bdvd_decode_primary, &Events::Callback, &events);
        ASSERT_NE(d, nullptr);
        bdvd_decode_video_params v;
        ASSERT_EQ(bdvd_decode_get_default_video_params(&v), bdvd_ok);
        v.stream_id = 0xE0;
        v.playback_index = 1;
        ASSERT_EQ(bdvd_decode_select_video_stream(d, &v), bdvd_ok);
        bdvd_decode_audio_params a{};
        a.stream_id = 0xBD;
        a.sub_stream_id = 0x80;
        a.format = bdvd_audio_format_ac3;
        a.playback_index = 1;
        ASSERT_EQ(bdvd_decode_select_audio_stream(d, &a), bdvd_ok);
        ASSERT_EQ(bdvd_decode_start(d, platform.window), bdvd_ok);

        std::atomic<bool> fed{false};
        std::thread feeder([&] {
            OS_ThreadAttach("evidence feeder");
            {
                Feeder f(1, bdvd_playback_stream_type_program, 16);
                EXPECT_TRUE(f.feed(bytes, 2048 * 4));
                EXPECT_TRUE(f.drain());
            }
            fed = true;
            OS_ThreadDetach();
        });
        // Stopped once some of the stream went in, while the rest still goes.
        for (int i = 0; i < 20000 && standin::decode::Decoder(1).video_feed.bytes < 50000 && !fed; ++i)
            OS_TaskDelayMsec(1);
        standin::evidence::Stop();
        feeder.join();
        fed_video = standin::decode::Decoder(1).video_feed.bytes;
        EXPECT_EQ(bdvd_decode_close(d), bdvd_ok);
    }
    const std::vector<u8> video = ffdecode::Slurp(dir.path() + "/decoder1-video.m2v");
    const std::vector<u8> audio = ffdecode::Slurp(dir.path() + "/decoder1-audio.ac3");
    const std::vector<u8> all_video =
        ffdecode::Extract(media::VobPath(), "0:i:0x1e0", "mpeg2video", oracle.path() + "/v.m2v");
    const std::vector<u8> all_audio =
        ffdecode::Extract(media::VobPath(), "0:i:0x80", "ac3", oracle.path() + "/a.ac3");
    EXPECT_EQ(fed_video, all_video.size()) << "the play went on to the end";
    ASSERT_GT(video.size(), 0u);
    ASSERT_LE(video.size(), all_video.size());
    ASSERT_LE(audio.size(), all_audio.size());
    EXPECT_TRUE(std::equal(video.begin(), video.end(), all_video.begin())) << "not a prefix of the video";
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), all_audio.begin())) << "not a prefix of the audio";
    // Stopped: a second Stop does nothing, and the recorder starts afresh.
    standin::evidence::Stop();
    ASSERT_TRUE(standin::evidence::Start({dir.path(), false, 0}));
    standin::evidence::Stop();
    EXPECT_TRUE(standin::evidence::Files().empty());
}

}  // namespace
