// Audio CDs through the disc reader and the CD audio consumer on the virtual
// drive, the test in the navigator's place: the sound plays exactly the
// BIN's samples; a DTS-CD's tracks go to the decoder as DTS on a CD, every
// frame counted as ffprobe counts them, and its PCM track to the sound.
#include <string>

#include "cd_consumer_rig.h"
#include "fixtures/media_files.h"
#include "oracles/outside_programs.h"

namespace {

using namespace cdplay;

class CdAudioDataPath : public CdDataPathTest {
protected:
    void Start(const std::string& cue) {
        ASSERT_NO_FATAL_FAILURE(StartCdda());
        ASSERT_NO_FATAL_FAILURE(InsertAndAttach(cue, DR_DISK_TYPE_CDDA));
        ASSERT_NO_FATAL_FAILURE(Run());
        sa::ClearPlayedPcm();
    }
    // Plays first..last to its end of stream; the sound then has played it all.
    void PlayThrough(u32 first, u32 last, uintptr_t context) {
        const size_t ends = listener_.Count(PE_EVENT_END_OF_STREAM);
        ASSERT_EQ(PlaySectors(first, last, context), 0);
        ASSERT_TRUE(WaitUntil([&] { return listener_.Count(PE_EVENT_END_OF_STREAM) == ends + 1; }, 60000));
    }
};

TEST_F(CdAudioDataPath, TheSoundPlaysExactlyTheSectorsOfEachRange) {
    ASSERT_NO_FATAL_FAILURE(Start("cdda.cue"));
    // The whole disc, then a range of track 2, each to its end.
    ASSERT_NO_FATAL_FAILURE(PlayThrough(0, 749, 1));
    const std::vector<u8> disc = BinSectors("cdda.bin", 0, 750);
    ASSERT_TRUE(WaitUntil([&] { return sa::PlayedPcm(kCdSound).size() >= disc.size(); }));
    EXPECT_TRUE(sa::PlayedPcm(kCdSound) == disc) << "the sound did not play cdda.bin";
    std::vector<u32> expected;
    for (u32 s = 0; s < 750; s += 8) expected.push_back(s);
    EXPECT_EQ(listener_.Positions(), expected);
    ASSERT_NO_FATAL_FAILURE(StopBoth());

    sa::ClearPlayedPcm();
    ASSERT_NO_FATAL_FAILURE(Run());
    ASSERT_NO_FATAL_FAILURE(PlayThrough(300, 420, 2));
    const std::vector<u8> range = BinSectors("cdda.bin", 300, 121);
    ASSERT_TRUE(WaitUntil([&] { return sa::PlayedPcm(kCdSound).size() >= range.size(); }));
    EXPECT_TRUE(sa::PlayedPcm(kCdSound) == range) << "the sound did not play sectors 300-420";
    ASSERT_NO_FATAL_FAILURE(StopBoth());
}

TEST_F(CdAudioDataPath, AStopInTheMiddleGivesEveryPayloadBack) {
    ASSERT_NO_FATAL_FAILURE(Start("cdda.cue"));
    ASSERT_EQ(PlaySectors(0, 749, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return listener_.Count(PE_EVENT_POSITION) >= 20; }));
    ASSERT_NO_FATAL_FAILURE(StopBoth());
    const std::vector<u8> played = sa::PlayedPcm(kCdSound);
    EXPECT_TRUE(played == BinSectors("cdda.bin", 0, static_cast<u32>(played.size() / 2352)))
        << "what played before the stop is not the disc's start";
}

// ffprobe's frame count of a DTS track's bytes, cut from the BIN.
u32 FfprobeFrames(const std::vector<u8>& track) {
    EXPECT_EQ(outside::Missing("ffprobe"), "");
    const std::string path = media::Scratch().path() + "/cd_track.dts";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(track.data()), static_cast<std::streamsize>(track.size()));
    const std::string out = outside::Run(
        "ffprobe -v error -f dts -count_frames -show_entries "
        "stream=codec_name,nb_read_frames -of csv=p=0 '" +
        path + "'");
    const size_t at = out.find("dts,");
    EXPECT_NE(at, std::string::npos) << out;
    return at == std::string::npos ? 0 : static_cast<u32>(std::stoul(out.substr(at + 4)));
}

TEST_F(CdAudioDataPath, DtsTracksFeedTheDecoderEveryFrameAndThePcmTrackReturnsToTheSound) {
    ASSERT_NO_FATAL_FAILURE(Start("dtscd.cue"));
    struct Track {
        u32 first;
        u32 count;
    };
    const Track tracks[] = {{0, 132}, {132, 151}, {283, 150}};
    u64 decoded = 0;
    u64 fed = 0;
    for (u32 t = 0; t < 2; ++t) {
        SCOPED_TRACE("track " + std::to_string(t + 1));
        ASSERT_NO_FATAL_FAILURE(PlayThrough(tracks[t].first, tracks[t].first + tracks[t].count - 1, t + 1));
        ASSERT_TRUE(WaitUntil([&] { return sd::Playback(kMainPlayback).in_flight == 0; }));
        EXPECT_EQ(sd::Decoder(1).audio.format, kBdvdAudioFormatDtsCd);
        EXPECT_EQ(Consumer<cPEConsumer_CDDA>()->m_DtsFrameSamples, 512);
        fed += static_cast<u64>(tracks[t].count) * 2352;
        EXPECT_EQ(sd::Playback(kMainPlayback).bytes, fed) << "the whole track goes to the decoder";
        // The engine swaps each word before the decoder; ffprobe reads the disc's order.
        decoded += FfprobeFrames(BinSectors("dtscd.bin", tracks[t].first, tracks[t].count));
        EXPECT_EQ(sd::Decoder(1).audio_feed.units.size(), decoded);
    }
    EXPECT_TRUE(sa::PlayedPcm(kCdSound).empty()) << "DTS reached the sound";

    ASSERT_NO_FATAL_FAILURE(PlayThrough(tracks[2].first, tracks[2].first + tracks[2].count - 1, 3));
    const std::vector<u8> pcm = BinSectors("dtscd.bin", tracks[2].first, tracks[2].count);
    ASSERT_TRUE(WaitUntil([&] { return sa::PlayedPcm(kCdSound).size() >= pcm.size(); }));
    EXPECT_TRUE(sa::PlayedPcm(kCdSound) == pcm) << "the PCM track did not play through the sound";
    EXPECT_EQ(Consumer<cPEConsumer_CDDA>()->m_bDtsMode.load(), 0u);
    EXPECT_EQ(sd::Playback(kMainPlayback).bytes, fed);
    ASSERT_NO_FATAL_FAILURE(StopBoth());
}

}  // namespace
