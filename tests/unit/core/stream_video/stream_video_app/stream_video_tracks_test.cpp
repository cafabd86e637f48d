// The track scan over media headers as the engine delivers them.
#include <gtest/gtest.h>

#include "core/stream_video/stream_video_app/stream_video_tracks.h"

namespace {

constexpr _tagPE_ISTREAMCTRL_VIDEO_TYPE kPlayableVideo = 1;   // MPEG-1/2
constexpr _tagPE_ISTREAMCTRL_VIDEO_TYPE kUnplayableVideo = 12;
constexpr _tagPE_ISTREAMCTRL_AUDIO_TYPE kPlayableAudio = 1;
constexpr _tagPE_ISTREAMCTRL_AUDIO_TYPE kUnplayableAudio = 26;

// Builds a media header piece by piece. The adders for video, audio and subtitles return the
// header itself, so calls can be chained, and the order of the calls is the order in which the
// scan meets the streams.
struct Header {
    _tagPE_ICONFIGURE_MEDIA_STREAM_INFO info{};
    Header(u32 format = ZEBU_REPACKAGED_MEDIA_MP4, _tagPE_ISTREAMCTRL_STREAM_TYPE type = PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS) {
        info.mediaFormat = format;
        info.streamType = type;
        info.duration = 10000;
    }
    // Takes the next free entry without checking the room, so a test must stay within the array.
    // The PES id is set apart from the stream id, so a result shows which of the two the scan
    // used: stream 1 has PES id 0xC1.
    _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO& add(u32 kind, u32 streamId) {
        auto& s = info.subStreams[info.subStreamCount++];
        s.kind = kind;
        s.streamId = streamId;
        s.pesId = 0xC0 + streamId;
        return s;
    }
    Header& video(_tagPE_ISTREAMCTRL_VIDEO_TYPE codec, u32 id) {
        add(PE_MEDIA_SUB_STREAM_VIDEO, id).video.videoType = codec;
        return *this;
    }
    // The default rate and channel count are values with which a playable type is counted, so a
    // test changes just the one it is about.
    Header& audio(_tagPE_ISTREAMCTRL_AUDIO_TYPE type, u32 id, ZEBU_MULTI_LANGUAGE language = 0, u32 rate = 1,
                  u32 channels = 2) {
        auto& s = add(PE_MEDIA_SUB_STREAM_AUDIO, id);
        s.audio.audioType = type;
        s.audio.samplingFrequency = rate;
        s.audio.channels = channels;
        s.language = language;
        return *this;
    }
    Header& subtitle(u32 id, ZEBU_MULTI_LANGUAGE language = 0) {
        add(PE_MEDIA_SUB_STREAM_SUBTITLE, id).language = language;
        return *this;
    }
    // Adds to the separate list of unsupported streams. The ordinary list is unchanged, so this
    // entry can affect the verdict on the audio but never the track count.
    Header& unusableAudio() {
        info.unsupportedSubStreams[info.unsupportedSubStreamCount++].kind = PE_MEDIA_SUB_STREAM_AUDIO;
        return *this;
    }
};

TEST(StreamVideoTracks, VideoAudioAndSubtitlesWithinTheirTables) {
    Header h;
    h.video(kUnplayableVideo, 1).video(kPlayableVideo, 2).video(kPlayableVideo, 3);
    // Nine tracks with ids 10 to 18 for a table of eight: the last is dropped, and entry 7 holds
    // id 17.
    for (u32 i = 0; i < 9; ++i) h.audio(kPlayableAudio, 10 + i);
    for (u32 i = 0; i < 5; ++i) h.subtitle(30 + i);
    const VideoTracks t = scanVideoTracks(h.info, {});
    EXPECT_TRUE(t.videoTaken);
    EXPECT_EQ(t.videoStreamId, 2u);  // the unplayable first was overwritten, the third skipped
    EXPECT_EQ(t.audioCount, 8);
    EXPECT_EQ(t.audio[7].streamId, 17u);
    EXPECT_EQ(t.subtitleCount, 5);
    EXPECT_EQ(t.subtitles[4].trackId, 34u);
    EXPECT_EQ(t.durationMs, 10000u);
    // The options name no preferred language, so the tracks are listed but none is chosen.
    EXPECT_EQ(t.selectedSubtitle, kNoSubtitle);
    EXPECT_FALSE(t.audioUnplayable);
    // Program streams are added by PES id.
    const VideoTracks ps = scanVideoTracks(Header(ZEBU_REPACKAGED_MEDIA_MPEG_6, PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS)
                                               .video(kPlayableVideo, 0).audio(kPlayableAudio, 1).info, {});
    // Stream id 0 became PES id 0xC0 in the header, so this value can only come from the PES id.
    EXPECT_EQ(ps.videoStreamId, 0xC0u);
    EXPECT_EQ(ps.audio[0].streamId, 0xC1u);
}

// A track counts only if its type, sampling rate and channel count are all accepted. When none
// counts, the audio is called unplayable only if the header also lists an unsupported audio
// stream: the second and third rows differ in that alone, and so does their verdict.
TEST(StreamVideoTracks, AudioThatDoesNotCount) {
    struct Row {
        _tagPE_ISTREAMCTRL_AUDIO_TYPE type;
        u32 rate;
        u32 channels;
        bool unusableListed;
        int count;
        bool unplayable;
    };
    const Row rows[] = {
        {kPlayableAudio, 1, 2, false, 1, false},  {kUnplayableAudio, 1, 2, false, 0, false},
        {kUnplayableAudio, 1, 2, true, 0, true},  {kPlayableAudio, 11, 2, true, 0, true},
        {kPlayableAudio, 1, 11, false, 0, false}, {-1, 1, 2, true, 0, true},
    };
    for (const Row& row : rows) {
        Header h;
        h.video(kPlayableVideo, 1).audio(row.type, 2, 0, row.rate, row.channels);
        if (row.unusableListed) h.unusableAudio();
        const VideoTracks t = scanVideoTracks(h.info, {});
        EXPECT_EQ(t.audioCount, row.count) << row.type << " " << row.rate << " " << row.channels;
        EXPECT_EQ(t.audioUnplayable, row.unplayable) << row.type << " " << row.rate << " " << row.channels;
    }
    // No video: nothing is taken, and no audio verdict is given.
    const VideoTracks none = scanVideoTracks(Header().audio(kPlayableAudio, 2).unusableAudio().info, {});
    // The header has a playable track and an unsupported one, so only the lack of video can
    // explain the two false results.
    EXPECT_FALSE(none.videoTaken);
    EXPECT_FALSE(none.audioUnplayable);
}

TEST(StreamVideoTracks, HttpItemsCarryNoSubtitlesAndCountsAreBounded) {
    Header h;
    h.video(kPlayableVideo, 1).subtitle(2);
    // The same header gives one subtitle below without the flag, so it is the flag that drops it
    // here.
    EXPECT_EQ(scanVideoTracks(h.info, {.http = true}).subtitleCount, 0);
    // A count past the record's room is cut to it.
    h.info.subStreamCount = 1000;
    // Only two entries are filled and the rest are zero from the initializer. The scan may walk
    // over those, but they add no track, so the subtitle count stays 1.
    h.info.unsupportedSubStreamCount = 1000;
    const VideoTracks t = scanVideoTracks(h.info, {});
    EXPECT_EQ(t.subtitleCount, 1);
    EXPECT_TRUE(t.videoTaken);
}

// Files that carry languages: the preferred audio language's first counted
// track, else track 0; the preferred subtitle language's first track.
TEST(StreamVideoTracks, InitialChoiceByLanguage) {
    // French is in no track of the header, so it stands for a preference that cannot be met.
    constexpr ZEBU_MULTI_LANGUAGE kEnglish = 5, kGerman = 7, kFrench = 9;
    Header avi(ZEBU_REPACKAGED_MEDIA_AVI);
    // The first German track is unplayable and gets no index, so the counted audio is English at 0
    // and German at 1. Asking for German must therefore give 1.
    avi.video(kPlayableVideo, 1)
        .audio(kUnplayableAudio, 2, kGerman)
        .audio(kPlayableAudio, 3, kEnglish)
        .audio(kPlayableAudio, 4, kGerman)
        .subtitle(5, kEnglish)
        .subtitle(6, kGerman);
    struct Row {
        ZEBU_MULTI_LANGUAGE audio;
        ZEBU_MULTI_LANGUAGE subtitle;
        int selectedAudio;
        int selectedSubtitle;
    };
    // An unmet preference ends differently for the two kinds: audio falls back to track 0, while
    // subtitles stay unselected.
    const Row rows[] = {{kGerman, kGerman, 1, 1}, {kEnglish, kFrench, 0, kNoSubtitle}, {0, kEnglish, 0, 0},
                        {kFrench, 0, 0, kNoSubtitle}};
    for (const Row& row : rows) {
        const VideoTracks t = scanVideoTracks(avi.info, {.preferredAudio = row.audio, .preferredSubtitle = row.subtitle});
        EXPECT_EQ(t.selectedAudio, row.selectedAudio) << row.audio;
        EXPECT_EQ(t.selectedSubtitle, row.selectedSubtitle) << row.subtitle;
        // Holds for every row, because a preference moves the selection and not the order of the
        // table.
        EXPECT_EQ(t.audio[1].language, kGerman);
    }
    // Other containers keep no languages and choose nothing by them.
    Header mp4;
    // The languages are in the header and match the preferences, so only the container can be the
    // reason that they are ignored.
    mp4.video(kPlayableVideo, 1).audio(kPlayableAudio, 2, kGerman).subtitle(3, kGerman);
    const VideoTracks t = scanVideoTracks(mp4.info, {.preferredAudio = kGerman, .preferredSubtitle = kGerman});
    EXPECT_EQ(t.audio[0].language, 0u);
    EXPECT_EQ(t.selectedSubtitle, kNoSubtitle);
}

}  // namespace
