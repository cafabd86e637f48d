// Decoder controls: program-stream selection and removal, audio
// re-configuration, play rate, still, single step, pause at a presentation
// time, plunge and the status queries, as the stand-in decoder sees them.
#include <gtest/gtest.h>

#include "consumer_fixture.h"
#include "decoder/standin_vbi.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "recorders/log_capture.h"

namespace pectest {
namespace {

using standin::decode::CallLog;
using standin::decode::Decoder;
using standin::decode::RefuseStreams;

// Shared base of the tests below. A test calls Build, or Make when it has to control the steps
// itself, before it touches `f`. The consumer ends up stopped with no stream selected, so tests
// add Run, AddVideo or AddAudio as they need them.
class ConsumerDecoderControl : public PeConsumerTest {
protected:
    // The primary decoder is the first one opened, which is why the tests read it back as
    // Decoder(1). Opening another decoder before this one would shift that index.
    void Build(_tagPE_ISTREAMCTRL_INPUT input = PE_ISTREAMCTRL_INPUT_MAIN) {
        Make({.input = input});
        f->Attach();
        main = f->OpenDecoder(bdvd_decode_primary);
    }
    // Returns the consumer's code instead of asserting on it, so the same call serves for accepted
    // and for refused selections.
    u32 AddVideo(bdvd_decode* d) {
        return f->consumer->DemuxAddVideoPS(0xE0, 0, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, d, 0, 0,
                                            &videoAttributes);
    }
    u32 AddAudio(bdvd_decode* d) {
        return f->consumer->DemuxAddAudioPS(0xBD, 0x80, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &audioAttributes, d, 0,
                                            0);
    }
    // The stand-in's calls since `from`, by their names.
    static std::vector<std::string> CallsSince(size_t from) {
        std::vector<std::string> out;
        const auto log = CallLog();
        // An entry is cut at its first parenthesis, so only the function name is compared and
        // changed arguments don't break the order checks. An entry without one is kept whole,
        // because find then gives npos. A `from` at the end of the log yields an empty list.
        for (size_t i = from; i < log.size(); ++i) out.push_back(log[i].substr(0, log[i].find('(')));
        return out;
    }

    // Set by Build only; it stays null in tests that call Make directly.
    bdvd_decode* main = nullptr;
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES videoAttributes{};
    // 48 kHz stereo. The re-configuration cases count on these values, since their "previous" side
    // has to match what AddAudio selected.
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audioAttributes{
        PE_ISTREAMCTRL_AUDIO_FS_48000, PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO, 0, 0, 0, 0, 0, 0, 0};
};

// Uses Make rather than Build because the first selection has to come before Attach.
TEST_F(ConsumerDecoderControl, VideoSelectionReachesTheDecoderAndRefusalsForgetIt) {
    Make();
    LogCapture log;
    bdvd_decode* d = f->OpenDecoder(bdvd_decode_primary);
    // Decoder and attributes are both valid here, so the missing Attach is the only reason left
    // for the refusal.
    EXPECT_EQ(f->consumer->DemuxAddVideoPS(0xE0, 0, 0, d, 0, 0, &videoAttributes), PE_INVALID_STATE);
    EXPECT_TRUE(log.contains(" - invalid state!"));
    f->Attach();
    // Each of these two calls nulls one pointer and keeps the other valid, so each check is proven
    // by itself.
    EXPECT_EQ(f->consumer->DemuxAddVideoPS(0xE0, 0, 0, nullptr, 0, 0, &videoAttributes), PE_NULL_POINTER);
    EXPECT_EQ(f->consumer->DemuxAddVideoPS(0xE0, 0, 0, d, 0, 0, nullptr), PE_NULL_POINTER);
    EXPECT_TRUE(log.contains(" - null pointer!"));

    ASSERT_EQ(AddVideo(d), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_hVideoDecoder.load(), d);
    const auto selected = Decoder(1).video;
    EXPECT_TRUE(Decoder(1).video_selected);
    EXPECT_EQ(selected.stream_id, 0xE0);
    EXPECT_EQ(selected.pid, 0);
    EXPECT_EQ(selected.codec, bdvd_video_codec_mpeg2);
    // The main input selects on playback 1; the PG input further down ends up on playback 2.
    EXPECT_EQ(selected.playback_index, 1u);
    EXPECT_EQ(f->consumer->m_VideoParams.stream_id, 0xE0);

    // The first flag refuses video selections, the second audio ones.
    RefuseStreams(1, true, false);
    EXPECT_EQ(AddVideo(d), PE_FAILURE);
    // The slot held `d` after the accepted selection, so null here shows that the refusal cleared
    // it, not that it was never filled.
    EXPECT_EQ(f->consumer->m_hVideoDecoder.load(), nullptr);
    RefuseStreams(1, false, false);
}

TEST_F(ConsumerDecoderControl, AudioSelectionWhileStoppedSelectsDirectly) {
    Build();
    ASSERT_EQ(AddAudio(main), PE_SUCCESS);
    const auto audio = Decoder(1).audio;
    EXPECT_EQ(audio.stream_id, 0xBD);
    EXPECT_EQ(audio.sub_stream_id, 0x80);
    EXPECT_EQ(audio.format, bdvd_audio_format_ac3);
    EXPECT_EQ(audio.playback_index, 1u);
    EXPECT_EQ(audio.sampling_frequency, 48000u);
    EXPECT_EQ(f->consumer->m_AudioParams.format, bdvd_audio_format_ac3);
    EXPECT_EQ(f->consumer->DemuxAddAudioPS(0xBD, 0x80, 5, &audioAttributes, nullptr, 0, 0), PE_NULL_POINTER);

    // A refused selection forgets the decoder but keeps the record it tried.
    RefuseStreams(1, false, true);
    // Sub-stream 0x81 differs from the 0x80 accepted above, so the stored record can be told apart
    // as the one from the refused attempt.
    EXPECT_EQ(f->consumer->DemuxAddAudioPS(0xBD, 0x81, 5, &audioAttributes, main, 0, 0), PE_FAILURE);
    EXPECT_EQ(f->consumer->m_hAudioDecoder.load(), nullptr);
    EXPECT_EQ(f->consumer->m_AudioParams.sub_stream_id, 0x81);
    RefuseStreams(1, false, false);
}

// With the consumer running, the audio output has to come off before the new stream is selected
// and go back on afterwards. The test checks the exact order as well as the calls.
TEST_F(ConsumerDecoderControl, AudioSelectionWhileRunningDetachesAndReattachesTheOutput) {
    Build();
    ASSERT_EQ(f->consumer->Run(), PE_SUCCESS);
    // The log keeps growing, so the mark is taken after Run to leave out whatever calls Run itself
    // made.
    const size_t from = CallLog().size();
    ASSERT_EQ(AddAudio(main), PE_SUCCESS);
    EXPECT_EQ(CallsSince(from),
              (std::vector<std::string>{"bdvd_decode_detach_audio", "bdvd_decode_select_audio_stream",
                                        "bdvd_decode_attach_audio"}));
    EXPECT_TRUE(Decoder(1).audio_attached);

    // Refused while running: the slot stays, the output is put back.
    RefuseStreams(1, false, true);
    EXPECT_EQ(AddAudio(main), PE_FAILURE);
    // This differs from the stopped case, where a refusal empties the slot. Here the consumer
    // keeps its decoder and stays able to play.
    EXPECT_EQ(f->consumer->m_hAudioDecoder.load(), main);
    EXPECT_TRUE(Decoder(1).audio_attached);
    RefuseStreams(1, false, false);

    // No output to detach: nothing is selected and the slot is emptied.
    ASSERT_NE(bdvd_decode_detach_audio(main), nullptr);
    EXPECT_EQ(AddAudio(main), PE_FAILURE);
    EXPECT_EQ(f->consumer->m_hAudioDecoder.load(), nullptr);
}

TEST_F(ConsumerDecoderControl, RemovalsSelectNothingAndForgetTheDecoder) {
    Build();
    const size_t from = CallLog().size();
    // With no decoder held, a removal succeeds without reaching the decoder at all.
    EXPECT_EQ(f->consumer->DemuxRemoveAudioPS(), PE_SUCCESS);
    EXPECT_EQ(f->consumer->DemuxRemoveVideoPS(), PE_SUCCESS);
    EXPECT_TRUE(CallsSince(from).empty());

    ASSERT_EQ(AddVideo(main), PE_SUCCESS);
    ASSERT_EQ(AddAudio(main), PE_SUCCESS);
    EXPECT_EQ(f->consumer->DemuxRemoveVideoPS(), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_hVideoDecoder.load(), nullptr);
    // With a decoder held, a removal is itself a selection: stream id 0xFF and sub-stream 0
    // replace the 0xE0 chosen by AddVideo.
    EXPECT_EQ(Decoder(1).video.stream_id, 0xFF);
    EXPECT_EQ(Decoder(1).video.sub_stream_id, 0);
    EXPECT_EQ(f->consumer->DemuxRemoveAudioPS(), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_hAudioDecoder.load(), nullptr);
    const auto audio = Decoder(1).audio;
    EXPECT_EQ(audio.stream_id, 0xFF);
    EXPECT_EQ(audio.sub_stream_id, 0);
    // The removal record carries its own format, so the AC-3 chosen by AddAudio doesn't linger in
    // the decoder.
    EXPECT_EQ(audio.format, bdvd_audio_format_lpcm_dvd);

    // After Reset the state is checked before the empty slots count: the removals that succeeded
    // with nothing selected at the top are now refused.
    ASSERT_EQ(f->consumer->Reset(), PE_SUCCESS);
    EXPECT_EQ(f->consumer->DemuxRemoveVideoPS(), PE_INVALID_STATE);
    EXPECT_EQ(f->consumer->DemuxRemoveAudioPS(), PE_INVALID_STATE);
}

// ---- audio re-configuration ---------------------------------------------------------

u32 Packed(bdvd_audio_format_e format, u32 channels) { return static_cast<u32>(format) | channels << 16; }

TEST_F(ConsumerDecoderControl, DisablingAudioSelectsTheSilentConfigurationWithoutAPeHandle) {
    Build(PE_ISTREAMCTRL_INPUT_PG);
    ASSERT_EQ(AddAudio(main), PE_SUCCESS);
    LogCapture log;
    // The handle is null and the remaining fields are all ones. Disabling succeeds even so,
    // whereas an ordinary re-configuration with a null handle returns PE_FAILURE.
    tagPE_CONSUMER_AUDIO_CHANGE change{6,          0,          0,          nullptr,   0xFFFFFFFF,
                                       0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    EXPECT_EQ(f->consumer->ReconfigureAudio(&change), PE_SUCCESS);
    EXPECT_TRUE(log.contains("ReconfigureAudio() - CRITICAL ERROR - Disabling audio"));
    const auto audio = Decoder(1).audio;
    EXPECT_EQ(audio.pid, 0x181F);
    EXPECT_EQ(audio.stream_id, 0xFF);
    EXPECT_EQ(audio.sub_stream_id, 0);
    EXPECT_EQ(audio.format, bdvd_audio_format_lpcm_bd);
    EXPECT_EQ(audio.playback_index, 2u);
    EXPECT_EQ(audio.sync, 1u);
    EXPECT_EQ(audio.sampling_frequency, 48000u);
    EXPECT_EQ(audio.channels, 2);
    // Stays 0 although the upper half of the flags word is all ones, so the silent configuration
    // doesn't take its flag from the record.
    EXPECT_EQ(audio.stream_flag, 0);
    EXPECT_TRUE(Decoder(1).audio_attached);
}

TEST_F(ConsumerDecoderControl, ReconfigureAudioNeedsADecoderAndARecord) {
    Build();
    tagPE_CONSUMER_AUDIO_CHANGE change{};
    EXPECT_EQ(f->consumer->ReconfigureAudio(&change), PE_SUCCESS);  // no audio decoder: nothing to do
    ASSERT_EQ(AddAudio(main), PE_SUCCESS);
    LogCapture log;
    // A null record only counts as an error once an audio decoder is held.
    EXPECT_EQ(f->consumer->ReconfigureAudio(nullptr), PE_FAILURE);
    // The message has a source line number in the middle, so its two ends are matched separately.
    EXPECT_TRUE(log.contains("ReconfigureAudio(line "));
    EXPECT_TRUE(log.contains(") - ERROR - Reconfiguration parameters are NULL"));
}

// One change record and whether the consumer has to act on it.
struct ReconfigureCase {
    const char* name;
    // Formats are packed with the codec in the low 16 bits and the channel count above: AC-3 with
    // 6 channels is 129 | 6 << 16 = 393345. The flags word holds the previous flag in its low half
    // and the new one in its high half, so 0x10000 means 0 to 1 and 0x10001 means 1 to 1.
    u32 previousFormat, previousFrequency, newFormat, newFrequency, flags;
    // True when a value changes and its previous side matches what the consumer plays. The flag is
    // judged apart from the format: FlagRaised names DTS as previous, which isn't playing, yet its
    // flag goes from our 0 to 1 and that is enough.
    bool changes;
};

// The consumer plays AC-3 (129), 2 channels, 48 kHz, flag 0.
const ReconfigureCase kReconfigureCases[] = {
    {"NewRate", Packed(bdvd_audio_format_ac3, 2), 48000, Packed(bdvd_audio_format_ac3, 2), 44100, 0, true},
    {"NewChannels", Packed(bdvd_audio_format_ac3, 2), 48000, Packed(bdvd_audio_format_ac3, 6), 48000, 0,
     true},
    {"NewFormat", Packed(bdvd_audio_format_ac3, 2), 48000, Packed(bdvd_audio_format_dts, 2), 48000, 0, true},
    {"NothingNew", Packed(bdvd_audio_format_ac3, 2), 48000, Packed(bdvd_audio_format_ac3, 2), 48000, 0,
     false},
    {"PreviousIsNotOurs", Packed(bdvd_audio_format_dts, 2), 48000, Packed(bdvd_audio_format_ac3, 6), 48000, 0,
     false},
    {"FlagRaised", Packed(bdvd_audio_format_dts, 2), 48000, Packed(bdvd_audio_format_dts, 2), 48000, 0x10000,
     true},
    {"FlagWasNotOurs", Packed(bdvd_audio_format_dts, 2), 48000, Packed(bdvd_audio_format_dts, 2), 48000,
     0x10001, false},
};

class ConsumerReconfigureAudio : public ConsumerDecoderControl,
                                 public ::testing::WithParamInterface<ReconfigureCase> {};

TEST_P(ConsumerReconfigureAudio, OnlyAChangeFromOurStreamReconfiguresAndIsReported) {
    const ReconfigureCase& c = GetParam();
    Build();
    ASSERT_EQ(AddAudio(main), PE_SUCCESS);
    tagPEHANDLE pe{};
    tagISTREAMCTRLHANDLE control{};
    // Preset so that the unchanged cases can show that nothing was reported: the value must still
    // be there afterwards.
    control.PrimaryAudioType = PE_ISTREAMCTRL_AUDIO_TYPE_NONE;
    // The new stream is reported through this chain, from the PE handle to the stream control.
    pe.hIStreamCtrl = &control;
    tagPE_CONSUMER_AUDIO_CHANGE change{
        6, 0, 0, &pe, c.previousFormat, c.previousFrequency, c.newFormat, c.newFrequency, c.flags};
    LogCapture log;
    const size_t from = CallLog().size();
    EXPECT_EQ(f->consumer->ReconfigureAudio(&change), PE_SUCCESS);
    const auto audio = Decoder(1).audio;
    if (c.changes) {
        EXPECT_TRUE(log.contains("ReconfigureAudio() - NON-CRITICAL ERROR - Reconfiguring audio"));
        // Run was never called, yet re-configuration still takes the output off and puts it back
        // around the selection.
        EXPECT_EQ(CallsSince(from),
                  (std::vector<std::string>{"bdvd_decode_detach_audio", "bdvd_decode_select_audio_stream",
                                            "bdvd_decode_attach_audio"}));
        // The whole new record is applied, not just the value that differed. In FlagRaised the
        // decoder therefore moves from AC-3 to DTS along with the flag.
        EXPECT_EQ(static_cast<u32>(audio.format), c.newFormat & 0xFFFF);
        EXPECT_EQ(audio.channels, c.newFormat >> 16);
        EXPECT_EQ(audio.sampling_frequency, c.newFrequency);
        EXPECT_EQ(audio.stream_flag, (c.flags >> 16) ? 1 : 0);
        // The expected values come from the consumer's own converters, so this proves that the
        // right inputs are reported, not that the mapping tables are right.
        EXPECT_EQ(control.PrimaryAudioType.load(), cPEConsumer::bdvd2pe_audio_format(c.newFormat & 0xFFFF));
        EXPECT_EQ(control.PrimaryAudioSamplingFrequency.load(),
                  cPEConsumer::bdvd2pe_audio_sampling_frequency(c.newFrequency));
        EXPECT_EQ(control.PrimaryAudioChannels.load(),
                  cPEConsumer::bdvd2pe_audio_number_of_channels(static_cast<u8>(c.newFormat >> 16)));
    } else {
        EXPECT_TRUE(log.contains(
            "ReconfigureAudio() - NO ERROR - Audio does not need to be disabled or reconfigured"));
        EXPECT_TRUE(CallsSince(from).empty());
        EXPECT_EQ(audio.format, bdvd_audio_format_ac3);
        EXPECT_EQ(control.PrimaryAudioType.load(), PE_ISTREAMCTRL_AUDIO_TYPE_NONE);
    }
}

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, ConsumerReconfigureAudio, ::testing::ValuesIn(kReconfigureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsumerDecoderControl, ReconfigurationWithoutHandlesStillReconfiguresTheDecoder) {
    Build();
    ASSERT_EQ(AddAudio(main), PE_SUCCESS);
    tagPE_CONSUMER_AUDIO_CHANGE change{
        6,     0, 0, nullptr, Packed(bdvd_audio_format_ac3, 2), 48000, Packed(bdvd_audio_format_ac3, 2),
        96000, 0};
    LogCapture log;
    // The decoder is changed before the handles are looked at, so PE_FAILURE here means the change
    // wasn't reported, not that it wasn't made.
    EXPECT_EQ(f->consumer->ReconfigureAudio(&change), PE_FAILURE);
    EXPECT_TRUE(log.contains(") - ERROR - PE handle NULL"));
    EXPECT_EQ(Decoder(1).audio.sampling_frequency, 96000u);
    tagPEHANDLE pe{};
    change.pe = &pe;
    // The failed call still left the consumer at 96000, so the next record has to start from
    // there. With 48000 it would no longer describe a change from our stream.
    change.previousFrequency = 96000;
    change.newFrequency = 44100;
    EXPECT_EQ(f->consumer->ReconfigureAudio(&change), PE_FAILURE);
    EXPECT_TRUE(log.contains(") - ERROR - PEiStreamCtrl handle is NULL"));
    EXPECT_EQ(Decoder(1).audio.sampling_frequency, 44100u);
}

// ---- rate, still, step, pause, plunge ------------------------------------------------

_tagPE_ISTREAMCTRL_PLAYRATE Rate(u32 thousandths, u32 direction = 0) {
    _tagPE_ISTREAMCTRL_PLAYRATE r{};
    r.direction = direction;
    r.rate = thousandths;
    // This value ends up as the decoder's `run` field, so a rate of 0 stops it and other rates let
    // it run.
    r.frameParam = thousandths ? 1 : 0;
    return r;
}

TEST_F(ConsumerDecoderControl, RateRecordBecomesTheDecoderState) {
    Build();
    ASSERT_EQ(AddVideo(main), PE_SUCCESS);
    struct Case {
        u32 direction, mode, trick, option, frame;
        // Direction, trick, option and frame pass through as they are. The mode is translated: 0
        // and 1 keep their value, but 5 becomes 2.
        bdvd_decode_video_state expected;
    } cases[] = {
        {0, 0, 0, 0, 1, {24, 0, 0, 1, 0, 0}},
        {1, 1, 1, 7, 3, {24, 1, 1, 3, 7, 1}},
        {0, 5, 0, 2, 0, {24, 0, 2, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        _tagPE_ISTREAMCTRL_PLAYRATE r{c.direction, c.mode, c.trick, 0, c.option, c.frame, 2000, 0};
        ASSERT_EQ(f->consumer->SetRate(&r), PE_SUCCESS);
        const auto s = Decoder(1).video_state;
        EXPECT_EQ(s.size, c.expected.size);
        EXPECT_EQ(s.reverse, c.expected.reverse);
        EXPECT_EQ(s.mode, c.expected.mode);
        EXPECT_EQ(s.run, c.expected.run);
        EXPECT_EQ(s.param, c.expected.param);
        EXPECT_EQ(s.trick, c.expected.trick);
        // The consumer remembers the caller's mode, for example 5, not the 2 it sent to the
        // decoder.
        EXPECT_EQ(f->consumer->PlayRate().mode, c.mode);
    }
    // A null record gives PE_FAILURE here, not the PE_NULL_POINTER of the selection calls.
    EXPECT_EQ(f->consumer->SetRate(nullptr), PE_FAILURE);
}

// With no video decoder selected, the rate is applied through the audio decoder's handle, and a
// pause must not count as a frame step.
TEST_F(ConsumerDecoderControl, RateGoesToTheAudioDecoderWithoutVideo) {
    Build();
    ASSERT_EQ(AddAudio(main), PE_SUCCESS);
    auto still = Rate(0);
    ASSERT_EQ(f->consumer->SetRate(&still), PE_SUCCESS);
    EXPECT_EQ(Decoder(1).video_state.run, 0u);
    EXPECT_EQ(Decoder(1).frame_advances, 0u);
}

TEST_F(ConsumerDecoderControl, SingleStepWhilePausedAdvancesOneFrameAndKeepsTheStepRecord) {
    Build();
    ASSERT_EQ(AddVideo(main), PE_SUCCESS);
    auto pause = Rate(0);
    ASSERT_EQ(f->consumer->SetRate(&pause), PE_SUCCESS);
    auto step = Rate(1);
    ASSERT_EQ(f->consumer->SetRate(&step), PE_SUCCESS);
    EXPECT_EQ(Decoder(1).frame_advances, 1u);
    EXPECT_EQ(f->consumer->PlayRate().rate, 1u);
    // The stored rate is now 1, not 0, and must still count as paused. Otherwise only the first of
    // several steps in a row would advance a frame.
    ASSERT_EQ(f->consumer->SetRate(&step), PE_SUCCESS);
    EXPECT_EQ(Decoder(1).frame_advances, 2u);
    // Backwards, or from normal play, a rate of 1 is a rate like any other.
    auto back = Rate(1, 1);
    ASSERT_EQ(f->consumer->SetRate(&back), PE_SUCCESS);
    EXPECT_EQ(Decoder(1).frame_advances, 2u);
    EXPECT_EQ(Decoder(1).video_state.reverse, 1u);
    auto normal = Rate(1000);
    // Puts 1000 in the stored rate, so the following rate of 1 no longer comes from a pause and
    // the count stays at 2.
    ASSERT_EQ(f->consumer->SetRate(&normal), PE_SUCCESS);
    ASSERT_EQ(f->consumer->SetRate(&step), PE_SUCCESS);
    EXPECT_EQ(Decoder(1).frame_advances, 2u);
}

TEST_F(ConsumerDecoderControl, ClosedCaptionsFollowNormalForwardPlay) {
    Build();
    ASSERT_EQ(AddVideo(main), PE_SUCCESS);
    auto normal = Rate(1000);
    ASSERT_EQ(f->consumer->SetRate(&normal), PE_SUCCESS);
    EXPECT_TRUE(standin::vbi::State().enabled);
    EXPECT_FALSE(standin::vbi::State().muted);
    auto fast = Rate(2000);
    ASSERT_EQ(f->consumer->SetRate(&fast), PE_SUCCESS);
    EXPECT_FALSE(standin::vbi::State().enabled);
    EXPECT_TRUE(standin::vbi::State().muted);
}

TEST_F(ConsumerDecoderControl, RateIsNotForGraphicsInputs) {
    for (_tagPE_ISTREAMCTRL_INPUT input : {PE_ISTREAMCTRL_INPUT_IG, PE_ISTREAMCTRL_INPUT_TS}) {
        Make({.input = input, .playback = false});
        ASSERT_EQ(f->consumer->Configure(&f->config), PE_SUCCESS);
        auto r = Rate(2000);
        EXPECT_EQ(f->consumer->SetRate(&r), PE_NOT_IMPLEMENTED);
        // The refused rate must not be stored; the consumer keeps its initial 1000.
        EXPECT_EQ(f->consumer->PlayRate().rate, 1000u);
        f.reset();
    }
}

TEST_F(ConsumerDecoderControl, StillHoldsInputAndPausesTheDecoderUntilReleased) {
    Build();
    ASSERT_EQ(AddVideo(main), PE_SUCCESS);
    ASSERT_EQ(f->consumer->Run(), PE_SUCCESS);
    ASSERT_EQ(f->consumer->StillOnOff(1), PE_SUCCESS);
    EXPECT_EQ(Decoder(1).video_state.run, 0u);
    EXPECT_EQ(f->consumer->PlayRate().rate, 0u);
    f->SendData(100);
    // A running consumer would take the data within this time, so a count of 0 afterwards shows
    // that the still holds it back.
    OS_TaskDelayMsec(300);
    EXPECT_EQ(f->consumer->Count("data"), 0u);
    ASSERT_EQ(f->consumer->StillOnOff(0), PE_SUCCESS);
    EXPECT_EQ(Decoder(1).video_state.run, 1u);
    EXPECT_EQ(f->consumer->PlayRate().rate, 1000u);
    // The data sent during the still arrives now, so it was held and not dropped. The test waits
    // because delivery doesn't happen within the StillOnOff call.
    ASSERT_TRUE(WaitFor([&] { return f->consumer->Count("data") == 1; }));
}

TEST_F(ConsumerDecoderControl, PauseAtPtsHandsThePlatformTwiceTheValue) {
    Build();
    ASSERT_EQ(AddVideo(main), PE_SUCCESS);
    EXPECT_EQ(f->consumer->PauseAtPTS(0x1000), PE_SUCCESS);
    EXPECT_EQ(Decoder(1).pause_at, 0x2000u);
    f.reset();
    Build(PE_ISTREAMCTRL_INPUT_PG);
    EXPECT_EQ(f->consumer->PauseAtPTS(0x1000), PE_NOT_IMPLEMENTED);
}

TEST_F(ConsumerDecoderControl, PlungePresentsWhatIsBufferedOnBothVideoDecoders) {
    Build();
    bdvd_decode* secondary = f->OpenDecoder(bdvd_decode_secondary);
    ASSERT_EQ(AddVideo(main), PE_SUCCESS);
    // Set directly on the member, since AddVideo fills only the main slot.
    f->consumer->m_hSecondaryVideoDecoder = secondary;
    EXPECT_EQ(f->consumer->Plunge(), PE_SUCCESS);
    // Indices follow the order of opening: 1 is the primary from Build, 2 the secondary. Each must
    // be flushed exactly once.
    for (u32 index : {1u, 2u}) {
        const auto flushes = Decoder(index).flushes;
        ASSERT_EQ(flushes.size(), 1u) << index;
        EXPECT_EQ(flushes[0].target, bdvd_decode_flush_video);
        EXPECT_EQ(flushes[0].mode, bdvd_decode_flush_plunge);
    }
}

// ---- queries ------------------------------------------------------------------------

TEST_F(ConsumerDecoderControl, VideoDecodeStatusTellsUnsupportedFeatures) {
    Build();
    _tagPE_VIDEO_DECODE_STATUS status = 0;
    EXPECT_EQ(f->consumer->GetVideoDecodeStatus(&status), PE_SUCCESS);
    EXPECT_EQ(status, 2);  // no decoder
    ASSERT_EQ(AddVideo(main), PE_SUCCESS);
    LogCapture log;
    // Support 0 gives status 0, 512 gives 1 and 7 gives 2. Status 2 is also the answer without a
    // decoder, so it doesn't tell the two situations apart.
    const struct {
        u32 support;
        _tagPE_VIDEO_DECODE_STATUS status;
    } cases[] = {{0, 0}, {512, 1}, {7, 2}};
    for (const auto& c : cases) {
        standin::decode::SetVideoSupport(1, c.support);
        EXPECT_EQ(f->consumer->GetVideoDecodeStatus(&status), PE_SUCCESS);
        EXPECT_EQ(status, c.status) << c.support;
    }
    EXPECT_TRUE(log.contains("cPEConsumer::GetVideoDecodeStatus(0) - Unspported Feature! "));
    standin::decode::SetVideoSupport(1, 0);
}

TEST_F(ConsumerDecoderControl, VideoDecodeStatusOfThePgInputAsksTheSecondaryDecoder) {
    Build(PE_ISTREAMCTRL_INPUT_PG);
    ASSERT_EQ(AddVideo(main), PE_SUCCESS);  // the main decoder is not this input's
    _tagPE_VIDEO_DECODE_STATUS status = 0;
    EXPECT_EQ(f->consumer->GetVideoDecodeStatus(&status), PE_SUCCESS);
    EXPECT_EQ(status, 2);
    // Filling the secondary slot alone turns the answer from 2 to 0, though the main decoder was
    // selected all along.
    f->consumer->m_hSecondaryVideoDecoder = f->OpenDecoder(bdvd_decode_secondary);
    EXPECT_EQ(f->consumer->GetVideoDecodeStatus(&status), PE_SUCCESS);
    EXPECT_EQ(status, 0);
}

TEST_F(ConsumerDecoderControl, VideoPtsNeedsOutPointersAndTheMainDecoder) {
    Build();
    u32 pts = 1, stc = 1;
    // No decoder is held yet, so PE_NULL_POINTER instead of PE_FAILURE shows that the pointers are
    // checked first.
    EXPECT_EQ(f->consumer->GetVidPTS(nullptr, &stc), PE_NULL_POINTER);
    EXPECT_EQ(f->consumer->GetVidPTS(&pts, nullptr), PE_NULL_POINTER);
    EXPECT_EQ(f->consumer->GetVidPTS(&pts, &stc), PE_FAILURE);
    ASSERT_EQ(AddVideo(main), PE_SUCCESS);
    EXPECT_EQ(f->consumer->GetVidPTS(&pts, &stc), PE_SUCCESS);
    bdvd_decode_status status{};
    ASSERT_EQ(bdvd_decode_get_status(main, &status), bdvd_ok);
    // Compared with the platform's own status instead of a fixed number. The value comes back
    // unscaled, unlike PauseAtPTS, which doubles what it is given.
    EXPECT_EQ(pts, status.video_pts);
}

}  // namespace
}  // namespace pectest
