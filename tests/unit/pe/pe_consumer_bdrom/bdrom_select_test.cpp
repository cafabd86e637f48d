// The BD-ROM consumer's elementary-stream selection on the stand-in
// decoders: which input and state accept which stream, what the decoder is
// given, the removal that points a decoder at a PID carrying nothing, a
// refused selection leaving nothing to remove, secondary audio switched in
// while playing, and the dependent video view.
#include "bdrom_consumer_rig.h"
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_flags.h"

namespace bdromrig {
namespace {

using standin::decode::Decoder;

enum class Op { Video, SSVideo, SecondaryVideo, Audio, SecondaryAudio };

u32 Select(cPEConsumer_BDROM& c, Op op, bdvd_decode* d, _tagPE_ISTREAMCTRL_VIDEO_TYPE type = 1,
           _tagPE_ISTREAMCTRL_INPUT dependentInput = 1) {
    switch (op) {
        case Op::Video:
            return c.DemuxAddVideoTS(0x1011, PE_ISTREAMCTRL_VIDEO_TYPE_AVC, d, 0, 0, &kVideoAttributes);
        case Op::SSVideo:
            return c.DemuxAddSSVideoTS(0x1011, type, d, 0, 0, &kVideoAttributes, 0x1012, dependentInput);
        case Op::SecondaryVideo:
            return c.DemuxAddSecondaryVideoTS(0x1B00, PE_ISTREAMCTRL_VIDEO_TYPE_AVC, d, 1, 0,
                                              &kVideoAttributes);
        case Op::Audio:
            return c.DemuxAddAudioTS(0x1100, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &kStereoAudio, d, 0, 0);
        case Op::SecondaryAudio:
            return c.DemuxAddSecondaryAudioTS(0x1A00, PE_ISTREAMCTRL_AUDIO_TYPE_AC3_PLUS, &kStereoAudio, d, 0,
                                              0);
    }
    return 0;
}

// Refusals by input, state and arguments; none of them reaches the decoder.
TEST_F(BdromConsumerTest, RefusedSelectionsLeaveTheDecoderUntouched) {
    Make({.inputs = kAllInputs});
    bdvd_decode* decoder = rig->OpenDecoder(1);
    cPEConsumer_BDROM unconfigured;
    struct Row {
        Op op;
        int input;  // -1: the unconfigured consumer
        bool nullDecoder;
        _tagPE_ISTREAMCTRL_VIDEO_TYPE type;
        _tagPE_ISTREAMCTRL_INPUT dependentInput;
        u32 expected;
    };
    const Row rows[] = {
        {Op::Video, -1, false, 1, 1, PE_INVALID_STATE},
        {Op::Video, 1, false, 1, 1, PE_FAILURE},
        {Op::Video, 2, false, 1, 1, PE_FAILURE},
        {Op::Video, 3, false, 1, 1, PE_FAILURE},
        {Op::Video, 0, true, 1, 1, PE_NULL_POINTER},
        {Op::SSVideo, 0, false, PE_ISTREAMCTRL_VIDEO_TYPE_AVC, 1, PE_FAILURE},
        {Op::SSVideo, 0, false, PE_ISTREAMCTRL_VIDEO_TYPE_STEREO, 2, PE_FAILURE},
        {Op::SSVideo, 1, false, PE_ISTREAMCTRL_VIDEO_TYPE_STEREO, 1, PE_FAILURE},
        {Op::SecondaryVideo, -1, false, 1, 1, PE_INVALID_STATE},
        {Op::SecondaryVideo, 2, false, 1, 1, PE_NOT_SUPPORTED},
        {Op::SecondaryVideo, 3, false, 1, 1, PE_NOT_SUPPORTED},
        {Op::SecondaryVideo, 1, true, 1, 1, PE_NULL_POINTER},
        {Op::Audio, -1, false, 1, 1, PE_INVALID_STATE},
        {Op::Audio, 2, false, 1, 1, PE_INVALID_PARAM},
        {Op::Audio, 3, false, 1, 1, PE_INVALID_PARAM},
        {Op::Audio, 1, true, 1, 1, PE_NULL_POINTER},
        {Op::SecondaryAudio, -1, false, 1, 1, PE_INVALID_STATE},
        {Op::SecondaryAudio, 2, false, 1, 1, PE_NOT_SUPPORTED},
        {Op::SecondaryAudio, 3, false, 1, 1, PE_NOT_SUPPORTED},
        {Op::SecondaryAudio, 0, true, 1, 1, PE_NULL_POINTER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(row.op) << " input " << row.input);
        cPEConsumer_BDROM& c = row.input < 0 ? unconfigured : rig->Consumer(static_cast<u32>(row.input));
        EXPECT_EQ(Select(c, row.op, row.nullDecoder ? nullptr : decoder, row.type, row.dependentInput),
                  row.expected);
        EXPECT_EQ(c.m_hVideoDecoder.load(), nullptr);
        EXPECT_EQ(c.m_hAudioDecoder.load(), nullptr);
        EXPECT_EQ(c.m_hSecondaryVideoDecoder.load(), nullptr);
        EXPECT_EQ(c.m_hSecondaryAudioDecoder.load(), nullptr);
    }
    EXPECT_FALSE(Decoder(1).video_selected);
    EXPECT_FALSE(Decoder(1).audio_selected);
}

// Main video and audio go to the decoder by PID on the input's playback;
// removing them points the decoder at PIDs that carry nothing.
TEST_F(BdromConsumerTest, SelectionByPidAndRemovalRepointsToEmptyPids) {
    Make({.inputs = 0x3});
    bdvd_decode* decoder = rig->OpenDecoder(1);
    cPEConsumer_BDROM& main = rig->Consumer(0);
    ASSERT_EQ(Select(main, Op::Video, decoder), PE_SUCCESS);
    ASSERT_EQ(
        rig->Consumer(1).DemuxAddAudioTS(0x1101, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &kStereoAudio, decoder, 0, 0),
        PE_SUCCESS);
    auto r = Decoder(1);
    EXPECT_EQ(r.video.pid, 0x1011);
    EXPECT_EQ(r.video.codec, bdvd_video_codec_avc);
    EXPECT_EQ(r.video.playback_index, 1u);
    EXPECT_EQ(r.audio.pid, 0x1101);
    EXPECT_EQ(r.audio.format, bdvd_audio_format_ac3);
    EXPECT_EQ(r.audio.playback_index, 2u);  // audio of the second input's stream
    EXPECT_EQ(rig->Consumer(1).m_AudioParams.pid, 0x1101);

    EXPECT_EQ(main.DemuxRemoveVideoTS(), PE_SUCCESS);
    EXPECT_EQ(rig->Consumer(1).DemuxRemoveAudioTS(), PE_SUCCESS);
    r = Decoder(1);
    EXPECT_EQ(r.video.pid, 0x1FFF);
    EXPECT_EQ(r.video.codec, bdvd_video_codec_mpeg2);
    EXPECT_EQ(r.audio.pid, 0x181F);
    EXPECT_EQ(r.audio.format, bdvd_audio_format_lpcm_bd);
    EXPECT_EQ(main.m_hVideoDecoder.load(), nullptr);
    EXPECT_EQ(rig->Consumer(1).m_hAudioDecoder.load(), nullptr);
    // A second removal finds nothing to re-point.
    const size_t selects = standin::decode::CallLog().size();
    EXPECT_EQ(rig->Consumer(1).DemuxRemoveAudioTS(), PE_SUCCESS);
    EXPECT_EQ(standin::decode::CallLog().size(), selects);
}

// A selection the decoder refuses gives 0x80000001 and leaves the field
// clear, so the removal that follows does not touch the decoder.
TEST_F(BdromConsumerTest, RefusedSelectionLeavesNothingToRemove) {
    Make();
    bdvd_decode* decoder = rig->OpenDecoder(1);
    cPEConsumer_BDROM& c = rig->Consumer();
    for (const bool video : {true, false}) {
        SCOPED_TRACE(video ? "video" : "audio");
        standin::decode::RefuseStreams(1, video, !video);
        EXPECT_EQ(Select(c, video ? Op::Video : Op::Audio, decoder), PE_FAILURE);
        standin::decode::RefuseStreams(1, false, false);
        EXPECT_EQ(c.m_hVideoDecoder.load(), nullptr);
        EXPECT_EQ(c.m_hAudioDecoder.load(), nullptr);
        EXPECT_EQ(video ? c.DemuxRemoveVideoTS() : c.DemuxRemoveAudioTS(), PE_SUCCESS);
        const auto r = Decoder(1);
        EXPECT_FALSE(video ? r.video_selected : r.audio_selected);
    }
}

// While playing, audio is switched with its output taken off and put back;
// a secondary decoder that never had an output takes the platform's second.
TEST_F(BdromConsumerTest, AudioSwitchedWhilePlayingKeepsAnOutput) {
    Make();
    bdvd_decode* primary = rig->OpenDecoder(1);
    bdvd_decode* secondary = rig->OpenDecoder(2);
    cPEConsumer_BDROM& c = rig->Consumer();
    ASSERT_FALSE(Decoder(2).audio_attached);
    ASSERT_EQ(c.Run(), PE_SUCCESS);
    EXPECT_EQ(Select(c, Op::Audio, primary), PE_SUCCESS);
    EXPECT_EQ(Select(c, Op::SecondaryAudio, secondary), PE_SUCCESS);
    EXPECT_TRUE(Decoder(1).audio_attached);
    EXPECT_TRUE(Decoder(2).audio_attached);
    EXPECT_EQ(Decoder(1).audio.pid, 0x1100);
    EXPECT_EQ(Decoder(2).audio.pid, 0x1A00);
    EXPECT_EQ(c.m_hSecondaryAudioDecoder.load(), secondary);

    // Primary audio whose decoder has no output while playing is refused.
    EXPECT_EQ(c.DemuxRemoveSecondaryAudioTS(), PE_SUCCESS);
    EXPECT_FALSE(Decoder(2).audio_attached);
    EXPECT_EQ(Select(c, Op::Audio, secondary), PE_FAILURE);
    EXPECT_EQ(c.m_hAudioDecoder.load(), nullptr);
}

// Secondary video learns of the clip under way, is armed for its PTS
// reports by its sync mode, and its removal re-points and disarms it.
TEST_F(BdromConsumerTest, SecondaryVideoSelectionAndRemoval) {
    Make();
    bdvd_decode* secondary = rig->OpenDecoder(2);
    cPEConsumer_BDROM& c = rig->Consumer();
    EXPECT_EQ(Select(c, Op::SecondaryVideo, secondary), PE_SUCCESS);
    auto r = Decoder(2);
    EXPECT_EQ(r.video.pid, 0x1B00);
    ASSERT_FALSE(r.arm_calls.empty());
    EXPECT_EQ(r.arm_calls.back().event, bdvd_decode_event_pts);
    EXPECT_EQ(r.arm_calls.back().action, bdvd_decode_notify_arm);

    EXPECT_EQ(c.DemuxRemoveSecondaryVideoTS(), PE_SUCCESS);
    r = Decoder(2);
    EXPECT_EQ(r.video.pid, 0x1FFF);
    EXPECT_EQ(r.arm_calls.back().event, bdvd_decode_event_pts);
    EXPECT_EQ(r.arm_calls.back().action, bdvd_decode_notify_cancel);
    EXPECT_EQ(c.m_hSecondaryVideoDecoder.load(), nullptr);
}

// The stereoscopic pair: the main video names the dependent view's PID and
// input; attaching the dependent view on input 1 starts the rendezvous, and
// every removal of the main video ends it, with or without a main video.
TEST_F(BdromConsumerTest, DependentViewAttachAndDetach) {
    Make({.inputs = kAllInputs});
    bdvd_decode* decoder = rig->OpenDecoder(1);
    int view = 0;
    fSyncSSOn = false;
    EXPECT_EQ(rig->Consumer(2).AttachSSVideoDependent(&view), PE_FAILURE);
    EXPECT_EQ(rig->Consumer(1).AttachSSVideoDependent(nullptr), PE_NULL_POINTER);
    EXPECT_EQ(rig->Consumer(0).AttachSSVideoDependent(&view), PE_SUCCESS);
    EXPECT_FALSE(fSyncSSOn.load());
    EXPECT_EQ(rig->Consumer(1).AttachSSVideoDependent(&view), PE_SUCCESS);
    EXPECT_TRUE(fSyncSSOn.load());
    EXPECT_EQ(rig->Consumer(1).m_hDependentVideo.load(), &view);

    ASSERT_EQ(Select(rig->Consumer(0), Op::SSVideo, decoder, PE_ISTREAMCTRL_VIDEO_TYPE_STEREO, 1),
              PE_SUCCESS);
    const auto r = Decoder(1);
    EXPECT_EQ(r.video.pid, 0x1011);
    EXPECT_EQ(r.video.dependent_pid, 0x1012);
    EXPECT_EQ(r.video.dependent_playback_index, 2u);

    // Input 1 has no main video, yet its removal ends the rendezvous.
    EXPECT_EQ(rig->Consumer(1).DemuxRemoveVideoTS(), PE_SUCCESS);
    EXPECT_FALSE(fSyncSSOn.load());
    EXPECT_EQ(rig->Consumer(1).m_hDependentVideo.load(), nullptr);
    EXPECT_EQ(rig->Consumer(0).DemuxRemoveVideoTS(), PE_SUCCESS);
    EXPECT_EQ(rig->Consumer(0).m_hDependentVideo.load(), nullptr);
    EXPECT_EQ(Decoder(1).video.pid, 0x1FFF);
}

}  // namespace
}  // namespace bdromrig
