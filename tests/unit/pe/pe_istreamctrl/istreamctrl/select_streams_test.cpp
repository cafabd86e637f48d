// Elementary-stream selection: what each accepted selection does to the
// consumers, the platform decoders and the handle's stream record.
#include "config_fixture.h"

namespace ctrl2_test {
namespace {

using Lines = std::vector<std::string>;
using standin::decode::Decoder;

// Command parameters travel as plain integers, so records go in by address. Commands also write
// back through these pointers, as the audio tests show, so the record must outlive the Send call.
uintptr_t Ptr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Each test readies the handle, sends a numbered command, or calls the peiStrm function directly,
// and then compares the journal, the configuration and the handle's fields with what the selection
// should leave behind.
class SelectStreams : public StrmFixture {
protected:
    // Journal entries read "input:Call(arguments)" with the arguments in decimal, so PID 0x1100
    // appears as 4352. This filter drops entries such as CloseCaptureVideoTS; tests that care
    // about those compare TheJournal().Lines() instead.
    Lines Demux() const { return TheJournal().Matching("Demux"); }
    // The index of the last call-log line that starts with the text, -1 none.
    static int LastCall(const std::string& start) {
        const auto log = standin::decode::CallLog();
        // The size is cast to int so that an empty log starts at -1 and skips the loop; an
        // unsigned index would wrap. rfind with position 0 tests the prefix alone.
        for (int i = static_cast<int>(log.size()) - 1; i >= 0; --i)
            if (log[i].rfind(start, 0) == 0) return i;
        return -1;
    }
    _tagPE_ISTREAMCTRL_SYNC sync_{1, 0};
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video_{};
};

TEST_F(SelectStreams, TransportAudioFillsUnspecifiedAttributesAndRecordsTheStream) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM);
    // The value 11 in the first two fields counts as unspecified. The command replaces it with 7
    // (48KHz) and 2 channels, both in the caller's record and in the arguments the consumer gets.
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{11, 11, 0, 0, 0, 0, 0, 0, 0};
    {
        LogCapture log;
        EXPECT_EQ(Send(12, 0x1100, 0, 5, Ptr(&attributes), Ptr(&sync_)), PE_SUCCESS);
        EXPECT_TRUE(
            log.contains("peiStrmDemuxAudioTS(): Audio sampling frequency not specified! Trying 48KHz!"));
        EXPECT_TRUE(log.contains("peiStrmDemuxAudioTS(): Number of audio channels not specified! Trying 2!"));
    }
    // The order matters: the other input gives up its audio before the chosen one adds the stream,
    // so two inputs do not feed primary audio at once.
    EXPECT_EQ(Demux(), (Lines{"1:DemuxRemoveAudioTS", "0:DemuxAddAudioTS(4352,5,1,7,2)"}));
    EXPECT_EQ(attributes.samplingFrequency, 7u);
    EXPECT_EQ(attributes.channels, 2u);
    EXPECT_EQ(h->PrimaryAudioType.load(), 5);
    EXPECT_EQ(h->PrimaryAudioSamplingFrequency.load(), 7);
    EXPECT_EQ(h->PrimaryAudioChannels.load(), 2);

    // Input 1 takes the audio from main; a refusal keeps the handle's record.
    TheJournal().Clear();
    // Makes the add on input 1 fail. The removal from input 0 comes earlier and still appears in
    // the journal, while the handle keeps type 5 from the first selection instead of taking 8.
    Answers()["1:DemuxAddAudioTS"] = PE_FAILURE;
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES other{6, 6, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Send(12, 0x1101, 1, 8, Ptr(&other), Ptr(&sync_)), PE_FAILURE);
    EXPECT_EQ(Demux(), (Lines{"0:DemuxRemoveAudioTS", "1:DemuxAddAudioTS(4353,8,1,6,6)"}));
    EXPECT_EQ(h->PrimaryAudioType.load(), 5);

    // Even a refused command completes the caller's record.
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES refused{11, 11, 0, 0, 0, 0, 0, 0, 0};
    // Input 3 is not accepted for this audio, but the defaults are filled in before that check, so
    // 11 and 11 still come back as 7 and 2.
    EXPECT_EQ(Send(12, 0x1100, 3, 5, Ptr(&refused), Ptr(&sync_)), PE_INVALID_PARAM);
    EXPECT_EQ(refused.samplingFrequency, 7u);
    EXPECT_EQ(refused.channels, 2u);
}

TEST_F(SelectStreams, TransportAudioOfMediaFilesTakesNothingFromPg) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS);
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{7, 2, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Send(12, 0x44, 0, 18, Ptr(&attributes), Ptr(&sync_)), PE_SUCCESS);
    // With this stream type there is no removal on input 1 before the add, unlike the BDROM case
    // above.
    EXPECT_EQ(Demux(), (Lines{"0:DemuxAddAudioTS(68,18,1,7,2)"}));
}

TEST_F(SelectStreams, ProgramAudioMapsTypesAndStreamIds) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR);
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{6, 2, 0, 0, 0, 0, 0, 0, 0};
    tagPE_ISTREAMCTRL_STREAM_ID ids{0xE5, 0};
    {
        LogCapture log;
        // Type 0 is MPEG audio here, so stream id 0xE5 is mapped to 0xC5, which the journal shows
        // as 197. The mapping works on a copy, which is why ids is checked afterwards.
        EXPECT_EQ(Send(10, Ptr(&ids), 0, 0, 0, Ptr(&attributes), Ptr(&sync_)), PE_SUCCESS);
        EXPECT_TRUE(log.contains(
            "Detected MPEG audio; mapping stream_id to 0xC# (before:0x000000e5) (after:0x000000c5)"));
    }
    EXPECT_EQ(Demux(), (Lines{"1:DemuxRemoveAudioPS", "0:DemuxAddAudioPS(197,0,0,1,6,2)"}));
    EXPECT_EQ(ids.streamId, 0xE5u);  // the caller's record stays
    EXPECT_EQ(h->PrimaryAudioType.load(), 0);

    TheJournal().Clear();
    ids = {0x88, 0};
    {
        LogCapture log;
        // The arguments after the id are sub-id 3, input 1 and type 9. Type 9 is mapped to 12, and
        // both the consumer and the handle receive the mapped value; id 0x88 passes through as
        // 136.
        EXPECT_EQ(Send(10, Ptr(&ids), 3, 1, 9, Ptr(&attributes), Ptr(&sync_)), PE_SUCCESS);
        EXPECT_TRUE(log.contains("peiStrmDemuxAudioPS -- Mapping DTS_HD to DTS_HD_XLL"));
    }
    EXPECT_EQ(Demux(), (Lines{"0:DemuxRemoveAudioPS", "1:DemuxAddAudioPS(136,3,12,1,6,2)"}));
    EXPECT_EQ(h->PrimaryAudioType.load(), 12);
    EXPECT_EQ(h->PrimaryAudioSamplingFrequency.load(), 6);
}

TEST_F(SelectStreams, InteractiveGraphicsOnTheIgInput) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM);
    EXPECT_EQ(Send(17, 0x1400, 2), PE_SUCCESS);
    // Inputs 0 and 1 lose their graphics stream and inputs 0 to 2 their dependent one, all before
    // the add. Input 2 gets no plain removal because the new stream is added there.
    EXPECT_EQ(Demux(), (Lines{"0:DemuxRemoveIGTS", "1:DemuxRemoveIGTS", "0:DemuxRemoveDependentIGTS(1)",
                              "1:DemuxRemoveDependentIGTS(1)", "2:DemuxRemoveDependentIGTS(1)",
                              "2:DemuxAddIGTS(5120)"}));
    // Index 2 belongs to the interactive plane and index 1 to the presentation plane. A plain
    // selection stores 255 and forces the plane to 2D; a stereo one stores its offset id and
    // clears the force flag.
    EXPECT_EQ(config_.metadataOffsetId[2], 255u);
    EXPECT_EQ(config_.ssPlaneForce2D[2], 1u);
}

TEST_F(SelectStreams, PresentationGraphicsAlreadyActiveOnlyUpdatesTheStereoFlag) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM);
    Consumer(0)->pgPid = 0x1200;
    Consumer(0)->pgActive = 1;
    // Starts from 0 so that the 1 expected below can come only from the command, even though no
    // consumer is called.
    config_.ssPlaneForce2D[1] = 0;
    EXPECT_EQ(Send(15, 0x1200, 0), PE_SUCCESS);
    EXPECT_TRUE(Demux().empty());
    EXPECT_EQ(config_.ssPlaneForce2D[1], 1u);

    // Another offset sequence: the stream is added again.
    EXPECT_EQ(peiStrmDemuxPGTS(h, 0x1200, 0, true, 7), PE_SUCCESS);
    // The PID is still the active one, but offset id 7 differs from the stored one, so the
    // shortcut does not apply. Text subtitles on input 3 are removed too, since they use the same
    // plane.
    EXPECT_EQ(Demux(), (Lines{"1:DemuxRemovePGTS", "3:DemuxRemoveSubTextTS", "0:DemuxAddSSBasePGTS(4608)"}));
    EXPECT_EQ(config_.metadataOffsetId[1], 7u);
    EXPECT_EQ(config_.ssPlaneForce2D[1], 0u);

    TheJournal().Clear();
    EXPECT_EQ(Send(15, 0x1201, 1), PE_SUCCESS);
    EXPECT_EQ(Demux(), (Lines{"0:DemuxRemovePGTS", "3:DemuxRemoveSubTextTS", "0:DemuxRemoveDependentPGTS(1)",
                              "1:DemuxRemoveDependentPGTS(1)", "1:DemuxAddPGTS(4609)"}));
    EXPECT_EQ(config_.metadataOffsetId[1], 255u);
}

TEST_F(SelectStreams, TextSubtitlesShareThePgPlaneAndPickTheirDecoder) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS);
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES attributes{};
    attributes.regionOffsetFlag = 1;  // region offsets apply
    int dst = 0;
    struct Row {
        i32 mode;
        void* dst;
        const char* add;
    };
    // The second argument of the add follows the graphics mode: modes 5 and 6 give 1, modes 9 and
    // 10 give 0. Every row has a decoder handle set, so its presence alone does not decide it.
    for (const Row row :
         {Row{10, &dst, "0:DemuxAddSubTextTS(6144,0)"}, Row{5, &dst, "0:DemuxAddSubTextTS(6144,1)"},
          Row{6, &dst, "0:DemuxAddSubTextTS(6144,1)"}, Row{9, &dst, "0:DemuxAddSubTextTS(6144,0)"}}) {
        SCOPED_TRACE(row.mode);
        h->GraphicsMode = row.mode;
        h->hDSTDecoder = row.dst;
        TheJournal().Clear();
        EXPECT_EQ(Send(19, 0x1800, 0, 0, 0, Ptr(&attributes)), PE_SUCCESS);
        EXPECT_EQ(Demux(), (Lines{"0:DemuxRemovePGTS", "0:DemuxRemoveDependentPGTS(1)", row.add}));
        EXPECT_EQ(config_.ssPlaneForce2D[1], 0u);
    }
    h->GraphicsMode = 10;
    // The handle held the address of a local variable, which must not stay there once the test
    // returns.
    h->hDSTDecoder = nullptr;
    // The same stream on input 0 is left alone.
    Consumer(0)->stPid = 0x1800;
    Consumer(0)->stActive = 1;
    TheJournal().Clear();
    attributes.regionOffsetFlag = 0;
    EXPECT_EQ(Send(19, 0x1800, 0, 0, 0, Ptr(&attributes)), PE_SUCCESS);
    EXPECT_TRUE(Demux().empty());
    // Skipping the add does not skip the plane flag: it is the inverse of regionOffsetFlag, so
    // clearing that to 0 turns 0 into 1.
    EXPECT_EQ(config_.ssPlaneForce2D[1], 1u);
}

TEST_F(SelectStreams, StereoSubtitlesWriteTheOffsetIdWhateverTheResult) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM);
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES attributes{};
    // Makes the add on input 3 report an error; offset id 9 must still reach both the display
    // window and the configuration.
    Answers()["3:DemuxAddSubTextTS"] = PE_NULL_POINTER;
    (void)Send(20, 0x1800, 3, 1, 0, 9, Ptr(&attributes));
    EXPECT_EQ(standin::display::Window(1).settings.pg_offset_id, 9u);
    EXPECT_EQ(config_.metadataOffsetId[1], 9u);
}

TEST_F(SelectStreams, PrimaryVideoWhileRunningRestartsTheDecoder) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    EXPECT_EQ(Send(7, 0x1011, 0, 1, Ptr(&sync_), Ptr(&video_)), PE_SUCCESS);
    EXPECT_EQ(TheJournal().Lines(), (Lines{"0:CloseCaptureVideoTS", "0:DetachSSVideoDependent",
                                           "1:DetachSSVideoDependent", "0:DemuxAddVideoTS(4113,1,1,1,0)"}));
    const int stop = LastCall("bdvd_decode_stop(1, 1)");
    const int start = LastCall("bdvd_decode_start(1, window 1)");
    // LastCall gives -1 for a missing call, so this check together with the next proves that both
    // calls happened and that the start came after the stop.
    EXPECT_GE(stop, 0);
    EXPECT_GT(start, stop);
    EXPECT_TRUE(Decoder(1).started);
    EXPECT_EQ(h->PrimaryVideoType.load(), 1);

    // A refusal leaves the decoder stopped and the record as it was.
    Answers()["0:DemuxAddVideoTS"] = PE_FAILURE;
    LogCapture log;
    EXPECT_EQ(Send(7, 0x1012, 0, 2, Ptr(&sync_), Ptr(&video_)), PE_FAILURE);
    EXPECT_TRUE(log.contains("peiStrmDemuxVideoTS FAILED"));
    // The stop comes before the add and the restart depends on its success, so a failed add leaves
    // the decoder idle.
    EXPECT_FALSE(Decoder(1).started);
    EXPECT_EQ(h->PrimaryVideoType.load(), 1);
}

TEST_F(SelectStreams, ProgramVideoOnPgTakesItFromMain) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_DVD_VR);
    EXPECT_EQ(Send(5, 0xE1, 0, 1, 0, Ptr(&sync_), Ptr(&video_)), PE_SUCCESS);
    EXPECT_EQ(Demux(), (Lines{"0:DemuxRemoveVideoPS", "1:DemuxAddVideoPS(225,0,0,1,1,0)"}));
}

TEST_F(SelectStreams, StereoVideoHandsTheDependentViewToItsInput) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM);
    // The base view 0x1011 goes to input 0 and the dependent view 0x1012 to input 1. Once the add
    // succeeds, the dependent view is detached from input 0 and attached to input 1.
    EXPECT_EQ(peiStrmDemuxSSVideoTS(h, 0x1011, 0, 0x1012, 1, 11, &sync_, &video_), PE_SUCCESS);
    EXPECT_EQ(TheJournal().Lines(), (Lines{"0:DemuxAddSSVideoTS(4113,11,1,4114,1)",
                                           "0:DetachSSVideoDependent", "1:AttachSSVideoDependent"}));
    TheJournal().Clear();
    Answers()["0:DemuxAddSSVideoTS"] = PE_FAILURE;
    EXPECT_EQ(peiStrmDemuxSSVideoTS(h, 0x1011, 0, 0x1012, 0, 11, &sync_, &video_), PE_FAILURE);
    // After a failed add, neither a detach nor an attach follows.
    EXPECT_EQ(TheJournal().Lines(), (Lines{"0:DemuxAddSSVideoTS(4113,11,1,4114,0)"}));
    LogCapture log;
    // A base view on input 1 is rejected as a bad parameter, whatever input the dependent view
    // names.
    EXPECT_EQ(peiStrmDemuxSSVideoTS(h, 0x1011, 1, 0x1012, 0, 11, &sync_, &video_), PE_INVALID_PARAM);
    EXPECT_TRUE(log.contains("peiStrmDemuxSSVideoTS -- PE_INVALID_PARAM"));
    EXPECT_TRUE(log.contains("peiStrmDemuxSSVideoTS FAILED"));
}

TEST_F(SelectStreams, SecondaryStreamsOpenTheSecondaryDecoderOnDemand) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, true);
    ASSERT_EQ(WexaDecodeScnd.load(), nullptr);
    EXPECT_EQ(Send(9, 0x1B00, 1, 1, Ptr(&sync_), Ptr(&video_)), PE_SUCCESS);
    ASSERT_NE(WexaDecodeScnd.load(), nullptr);
    EXPECT_TRUE(Decoder(2).started);  // the engine runs
    EXPECT_EQ(Decoder(2).window, 2u);
    EXPECT_EQ(Demux(), (Lines{"0:DemuxRemoveSecondaryVideoTS", "1:DemuxAddSecondaryVideoTS(6912,1,2)"}));

    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{7, 2, 0, 0, 0, 0, 0, 0, 0};
    TheJournal().Clear();
    EXPECT_EQ(Send(13, 0x1A00, 1, 14, Ptr(&audio), Ptr(&sync_)), PE_SUCCESS);
    EXPECT_EQ(Demux(), (Lines{"0:DemuxRemoveSecondaryAudioTS", "1:DemuxAddSecondaryAudioTS(6656,14,2)"}));
    EXPECT_EQ(h->SecondaryAudioType, 14u);
    EXPECT_EQ(h->SecondaryAudioChannels, 2u);

    // The secondary audio keeps the decoder when the secondary video goes.
    EXPECT_EQ(Send(22), PE_SUCCESS);
    // Secondary video and audio share one decoder, so it closes when the last of the two is
    // removed.
    EXPECT_NE(WexaDecodeScnd.load(), nullptr);
    EXPECT_EQ(Send(24), PE_SUCCESS);  // the command task's own removal closes it
    EXPECT_EQ(WexaDecodeScnd.load(), nullptr);
    EXPECT_NE(WexaDecodeWindowScnd.load(), nullptr);  // the window stays
}

TEST_F(SelectStreams, RemovingTheSecondaryVideoClosesTheDecoderAndRestoresTheWindows) {
    Ready(PE_ISTREAMCTRL_STREAM_TYPE_BDROM);
    ASSERT_EQ(Send(9, 0x1B00, 0, 1, Ptr(&sync_), Ptr(&video_)), PE_SUCCESS);
    bdvd_decode_window_settings pip{};
    ASSERT_EQ(bdvd_decode_window_get(WexaDecodeWindowScnd, &pip), bdvd_ok);
    // These values differ from the ones expected after the removal, so the checks can tell a real
    // restore from an untouched window: key 0x10 becomes 0xFF and layer 1 becomes 0.
    pip.luma_key_enable = 1;
    pip.luma_key[0] = pip.luma_key[1] = pip.luma_key[2] = 0x10;
    pip.layer = 1;
    ASSERT_EQ(bdvd_decode_window_set(WexaDecodeWindowScnd, &pip), bdvd_ok);
    fEnableStreamDeselect = 1;
    TheJournal().Clear();
    EXPECT_EQ(Send(22), PE_SUCCESS);
    EXPECT_EQ(Demux(), (Lines{"0:DemuxRemoveSecondaryVideoTS", "1:DemuxRemoveSecondaryVideoTS"}));
    EXPECT_EQ(WexaDecodeScnd.load(), nullptr);
    EXPECT_FALSE(Decoder(2).open);
    const auto window = standin::display::Window(2);
    EXPECT_TRUE(window.open);
    EXPECT_TRUE(window.still_mode);
    EXPECT_EQ(window.settings.luma_key_enable, 0u);
    EXPECT_EQ(window.settings.luma_key[2], 0xFFu);
    EXPECT_EQ(window.settings.layer, 0u);
    // The layers end up swapped back: the main window is on 1 and the secondary one on 0.
    EXPECT_EQ(standin::display::Window(1).settings.layer, 1u);
}

}  // namespace
}  // namespace ctrl2_test
