#include "core/media/media_stream.h"

#include <gtest/gtest.h>

#include "core/media/media_streams_array.h"
#include "unit/core/media/media_test_rig.h"

namespace mediatest {
namespace {

using mediacalls::Call;
using Streams = MediaRig;

constexpr u64 kInput0 = 0;
constexpr u64 kSync1 = 1;

TEST_F(Streams, AnArraySelectsTheFirstVideoAndTheChosenAudioAndSubtitle) {
    struct Row {
        const char* what;
        int video, audio, subtitles;
        unsigned char audioChosen, subtitleChosen;
        std::vector<std::string> added;  // the engine calls, in order
        int subtitleSelected;            // which subtitle stream, -1 none
    } rows[] = {
        {"one audio only", 0, 1, 0, 0, 0, {"PEiStreamCtrlDemuxAddAudioTS"}, -1},
        {"all three", 2, 2, 2, 1, 1,
         {"PEiStreamCtrlGetDefaultVideoAttributes", "PEiStreamCtrlDemuxAddVideoTS", "PEiStreamCtrlDemuxAddAudioTS"}, 1},
        {"an audio index past the count falls back to the first", 1, 2, 1, 3, 5,
         {"PEiStreamCtrlGetDefaultVideoAttributes", "PEiStreamCtrlDemuxAddVideoTS", "PEiStreamCtrlDemuxAddAudioTS"}, 0},
        {"none", 0, 0, 0, 0, 0, {}, -1},
    };
    for (const Row& row : rows) {
        TestStreams streams;
        for (int i = 0; i < row.video; ++i) streams.AddVideo(0x1011 + i);
        for (int i = 0; i < row.audio; ++i) streams.AddAudio(0x1100 + i);
        for (int i = 0; i < row.subtitles; ++i) streams.AddSubtitle();
        State().SetAudioStream(row.audioChosen);
        State().SetSubtitleStream(row.subtitleChosen);
        mediacalls::ClearCalls();
        EXPECT_EQ(streams.SelectStreams(), 0) << row.what;
        EXPECT_EQ(mediacalls::Names(), row.added) << row.what;
        if (row.audio > 0) {
            const u64 pid = 0x1100 + (row.audioChosen < row.audio ? row.audioChosen : 0);
            ASSERT_EQ(mediacalls::Named("PEiStreamCtrlDemuxAddAudioTS").size(), 1u) << row.what;
            EXPECT_EQ(mediacalls::Named("PEiStreamCtrlDemuxAddAudioTS")[0].args[0], pid) << row.what;
        }
        for (int i = 0; i < row.subtitles; ++i)
            EXPECT_EQ(streams.subtitles[i]->selected, i == row.subtitleSelected ? 1 : 0) << row.what;
        EXPECT_EQ(State().GetAudioStream(), row.audioChosen) << "the choice is left as it was";
    }
}

TEST_F(Streams, AFailedStreamFailsTheArrayButTheOthersAreStillSelected) {
    TestStreams streams;
    streams.AddVideo(0x1011);
    streams.AddAudio(0x1100);
    streams.AddSubtitle();
    mediacalls::Answer("PEiStreamCtrlDemuxAddVideoTS", 5);
    EXPECT_EQ(streams.SelectStreams(), -6);
    EXPECT_EQ(mediacalls::Named("PEiStreamCtrlDemuxAddAudioTS").size(), 1u);
    EXPECT_EQ(streams.subtitles[0]->selected, 1);
}

TEST_F(Streams, TransportStreamsAddThemselvesOnTheMainInput) {
    MediaVideoStreamTS video(0x1011, 2);
    EXPECT_EQ(video.Select(), 0);
    EXPECT_EQ(mediacalls::Named("PEiStreamCtrlDemuxAddVideoTS"),
              (std::vector<Call>{{"PEiStreamCtrlDemuxAddVideoTS", {0x1011, kInput0, 2, kSync1, 0}}}));
    EXPECT_EQ(video.OpenCapture(nullptr), 0);
    EXPECT_EQ(mediacalls::Named("PEiStreamCtrlOpenCaptureVideoTS"),
              (std::vector<Call>{{"PEiStreamCtrlOpenCaptureVideoTS", {0x1011, kInput0, 2}}}));
    EXPECT_EQ(video.Remove(), 0);
    mediacalls::Answer("PEiStreamCtrlDemuxRemoveVideo", 1);
    EXPECT_EQ(video.Remove(), -6);
    mediacalls::Answer("PEiStreamCtrlDemuxAddVideoTS", 0x80000001);
    EXPECT_EQ(video.Select(), -6);
}

TEST_F(Streams, AudioSetsTheDualMonoModeOnlyForOneChannelPair) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{48000, 2, 3, 0, 0, 0, 0, 0, 0};
    MediaAudioStreamTS stereo(0x1100, 3, attributes);
    EXPECT_EQ(stereo.getCodec(), 3);
    EXPECT_EQ(stereo.getSamplingFrequency(), 48000u);
    EXPECT_EQ(stereo.getDualMonoMode(), 3u);
    EXPECT_EQ(stereo.Select(), 0);
    EXPECT_EQ(mediacalls::Names(), std::vector<std::string>{"PEiStreamCtrlDemuxAddAudioTS"});

    // Selected with the dual-mono layout, the stream keeps it and sets the mode
    // after being added.
    mediacalls::ClearCalls();
    EXPECT_EQ(stereo.Select(1), 0);
    EXPECT_EQ(stereo.getNumberOfChannels(), 1);
    EXPECT_EQ(mediacalls::Calls(),
              (std::vector<Call>{{"PEiStreamCtrlDemuxAddAudioTS", {0x1100, kInput0, 3, 48000, 1, 3, kSync1, 0}},
                                 {"PEiConfigureAMSetDualMonoMode", {3}}}));
    mediacalls::Answer("PEiConfigureAMSetDualMonoMode", 1);
    EXPECT_EQ(stereo.Select(), -6);
    EXPECT_EQ(stereo.Remove(), 0);
    EXPECT_EQ(mediacalls::Named("PEiStreamCtrlDemuxRemoveAudio").size(), 1u);
}

TEST_F(Streams, TheLayoutCheckedTypeOnlySetsTheModeWhileTheLayoutIsUndefined) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{48000, 2, 2, 0, 0, 0, 0, 0, 0};
    MediaAudioStreamTS audio(0x1100, 18, attributes);
    mediacalls::AnswerAudioChannels("undefined");
    EXPECT_EQ(audio.Select(), 0);
    EXPECT_EQ(mediacalls::Names(),
              (std::vector<std::string>{"PEiStreamCtrlGetAudChannels", "PEiConfigureAMSetDualMonoMode"}));
    mediacalls::Answer("PEiConfigureAMSetDualMonoMode", 1);
    EXPECT_EQ(audio.Select(), -6);

    // Sixteen characters without an end are read as sixteen.
    mediacalls::ClearCalls();
    mediacalls::AnswerAudioChannels("undefined-layout");
    EXPECT_EQ(audio.Select(), 0);
    EXPECT_EQ(mediacalls::Names(),
              (std::vector<std::string>{"PEiStreamCtrlGetAudChannels", "PEiStreamCtrlDemuxAddAudioTS"}));
}

TEST_F(Streams, TheBaseArrayOffersNothingAndTakesTheEngineStreamsOutWhenItGoes) {
    mediacalls::ClearCalls();
    {
        MediaStreamsArray base;
        EXPECT_EQ(base.SelectStreams(), 0);
        EXPECT_EQ(base.GetVideoStream(0), nullptr);
        EXPECT_EQ(base.GetAudioStream(0), nullptr);
        EXPECT_EQ(base.GetSubtitleStream(0), nullptr);
        EXPECT_TRUE(mediacalls::Calls().empty());
    }
    EXPECT_EQ(mediacalls::Names(),
              (std::vector<std::string>{"PEiStreamCtrlDemuxRemoveVideo", "PEiStreamCtrlDemuxRemoveAudio"}));
}

}  // namespace
}  // namespace mediatest
