// The music navigator's track scan over media headers as the engine delivers
// them: which sub-stream is the song's, the codes it keeps, and the limits
// of AAC and WMA Pro.
#include <gtest/gtest.h>

#include "core/music/music_track_scan.h"

namespace {

// Builds media headers by hand, lets scanMusicTrack pick a track from each and checks the fields
// of the MusicTrack it returns. The limit test passes that track on to checkMusicTrackLimits, so
// the limits are judged on codes the scan has already filtered. Header's calls chain, and their
// order is the order of the sub-streams in the table.
constexpr _tagPE_ISTREAMCTRL_AUDIO_TYPE kMp3 = 16, kAac = 18, kWmaPro = 24, kPcmWav = 23, kUnknown = 26;
constexpr i32 k48kHz = 6, k96kHz = 8, k192kHz = 9, kStereo = 2, kNone = MusicApp::kNoValue;

struct Header {
    _tagPE_ICONFIGURE_MEDIA_STREAM_INFO info{};
    // Derives the other ids from `id` so that a mix-up of fields shows: id 4 gives pesId 0xC4 and
    // subStreamId 104. The count is the index of the next free record and is not checked, so a
    // test may add at most PE_MEDIA_MAX_SUB_STREAMS records.
    _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO& add(u32 kind, u32 id) {
        auto& s = info.subStreams[info.subStreamCount++];
        s.kind = kind;
        s.streamId = id;
        s.pesId = 0xC0 + id;
        s.subStreamId = id + 100;
        return s;
    }
    // The fixed 128 in audioWordA is what the scan must hand back as bitRate.
    Header& audio(_tagPE_ISTREAMCTRL_AUDIO_TYPE type, u32 id, i32 rate = k48kHz, i32 channels = kStereo) {
        auto& s = add(PE_MEDIA_SUB_STREAM_AUDIO, id);
        s.audio.audioType = type;
        s.audio.samplingFrequency = rate;
        s.audio.channels = channels;
        s.audio.audioWordA = 128;
        return *this;
    }
    Header& other(u32 kind, u32 id) {
        add(kind, id);
        return *this;
    }
};

TEST(MusicTrackScan, TheFirstAudioSubStreamIsTheSongsWhateverComesBeforeIt) {
    Header h;
    // Kind 7 stands for a kind the scan does not take as audio, and the AAC record after the MP3
    // one must not replace it.
    h.other(PE_MEDIA_SUB_STREAM_VIDEO, 1).other(PE_MEDIA_SUB_STREAM_SUBTITLE, 2).other(7, 3).audio(kMp3, 4).audio(kAac, 5);
    const MusicTrack t = scanMusicTrack(h.info);
    EXPECT_EQ(t.streamId, 4u);
    EXPECT_EQ(t.pesId, 0xC4u);
    EXPECT_EQ(t.subStreamId, 104u);
    EXPECT_EQ(t.codec, kMp3);
    EXPECT_EQ(t.sampleRate, k48kHz);
    EXPECT_EQ(t.channels, kStereo);
    EXPECT_EQ(t.bitRate, 128u);
}

TEST(MusicTrackScan, HeadersWithoutAUsableTrackGiveNoneAndCountsPastTheTableAreCut) {
    Header none;
    none.other(PE_MEDIA_SUB_STREAM_VIDEO, 1);
    EXPECT_EQ(scanMusicTrack(none.info).codec, MusicApp::kNoAudio);
    EXPECT_EQ(scanMusicTrack(none.info).streamId, 0u);

    // An audio record beyond the 18 the header holds is not looked at, whatever the count says.
    Header full;
    for (u32 i = 0; i < PE_MEDIA_MAX_SUB_STREAMS; ++i) full.other(PE_MEDIA_SUB_STREAM_VIDEO, i);
    // Set after the loop, because add() uses the count as its index. The audio record in the
    // unsupported list must not be picked up either.
    full.info.subStreamCount = 0xFFFFFFFF;
    full.info.unsupportedSubStreamCount = 1;
    full.info.unsupportedSubStreams[0].kind = PE_MEDIA_SUB_STREAM_AUDIO;
    EXPECT_EQ(scanMusicTrack(full.info).codec, MusicApp::kNoAudio);

    Header unplayable;
    unplayable.audio(kUnknown, 1);
    EXPECT_EQ(scanMusicTrack(unplayable.info).codec, MusicApp::kNoAudio) << "kept as none, its ids still taken";
    EXPECT_EQ(scanMusicTrack(unplayable.info).streamId, 1u);
}

TEST(MusicTrackScan, CodesOutsideTheirTablesBecomeNone) {
    // The channel codes 10 and 11 straddle the upper edge: 10 is kept and 11 becomes kNone. Rate
    // and channels are filtered separately, so the last row loses its rate and keeps its channels.
    struct Case {
        i32 rate, channels;
        i32 wantRate, wantChannels;
    } cases[] = {{k48kHz, kStereo, k48kHz, kStereo}, {-1, -5, kNone, kNone}, {11, 11, kNone, kNone},
                 {0x7FFFFFFF, 10, kNone, 10}};
    for (const Case& c : cases) {
        Header h;
        h.audio(kMp3, 1, c.rate, c.channels);
        const MusicTrack t = scanMusicTrack(h.info);
        EXPECT_EQ(t.sampleRate, c.wantRate) << c.rate;
        EXPECT_EQ(t.channels, c.wantChannels) << c.channels;
    }
}

// A rate too high and too many channels give different results: AAC at 96 kHz is an unsupported
// sample rate, AAC with 8 channels an unsupported file. Six channels still pass.
TEST(MusicTrackScan, AacAndWmaProRefuseHighRatesAndMoreThanSixChannels) {
    struct Case {
        _tagPE_ISTREAMCTRL_AUDIO_TYPE codec;
        i32 rate, channels;
        MUSIC_STATUS want;
    } cases[] = {
        {kAac, k48kHz, 6, MUSIC_STATUS_OK},
        {kAac, k96kHz, kStereo, MUSIC_STATUS_UNSUPPORTED_SAMPLE_RATE},
        {kWmaPro, k192kHz, kStereo, MUSIC_STATUS_UNSUPPORTED_SAMPLE_RATE},
        {kAac, k48kHz, 8, MUSIC_STATUS_UNSUPPORTED_FILE},
        {kWmaPro, k48kHz, kNone, MUSIC_STATUS_OK},  // no channel code: nothing to refuse
        {kMp3, k96kHz, 8, MUSIC_STATUS_OK},         // the MPEG limits are the play's (its rate table)
        {kPcmWav, k192kHz, 8, MUSIC_STATUS_OK},
    };
    for (const Case& c : cases) {
        Header h;
        h.audio(c.codec, 1, c.rate, c.channels);
        EXPECT_EQ(checkMusicTrackLimits(scanMusicTrack(h.info)), c.want)
            << "codec " << c.codec << " rate " << c.rate << " channels " << c.channels;
    }
}

}  // namespace
