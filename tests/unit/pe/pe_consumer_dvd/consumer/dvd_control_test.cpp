// The DVD-family consumers' controls: sub-picture routing, Run's timestamp
// mode by the rate's flag word, Stop, the DVD rates and step request, and
// the DVD-VR split of decoder reports between inputs 0 and 1, the DVD-VR
// capture task's loop and the graphics flush.
#include <string>

#include "dvd_consumer_rig.h"
#include "recorders/log_capture.h"

namespace dvdrig {
namespace {

using DvdControl = DvdConsumerTest;

const char* Name(Family f) { return f == Family::Dvd ? "DVD" : "DVD-VR"; }

TEST_F(DvdControl, SubpictureRouteIsRecordedAndTheFirstDecoderStaysBound) {
    for (Family family : {Family::Dvd, Family::Vrm}) {
        SCOPED_TRACE(Name(family));
        Make({.family = family, .selectStreams = false});
        cPEConsumer& c = *rig->consumer;
        int id = 0, sub = 0, active = 7;
        EXPECT_EQ(c.DemuxGetSubpicPS(&id, &sub, &active), PE_SUCCESS);
        EXPECT_EQ(id, -1);
        EXPECT_EQ(sub, -1);
        EXPECT_EQ(active, 0) << "before any route";

        void* spu = rig->Subpic();
        EXPECT_EQ(c.DemuxAddSubpicPS(0xBD, 0x20, nullptr), PE_NULL_POINTER);
        ASSERT_EQ(c.DemuxAddSubpicPS(0xBD, 0x20, spu), PE_SUCCESS);
        EXPECT_EQ(DvdConsumerRig::SpuStateOf(spu), SPU_STATE_BOUND) << "input and sync callback attached";
        EXPECT_EQ(c.DemuxAddSubpicPS(0xBD, 0x21, nullptr), PE_NULL_POINTER) << "also while one is bound";
        int other = 0;
        ASSERT_EQ(c.DemuxAddSubpicPS(0xBD, 0x21, &other), PE_SUCCESS) << "re-routed on the bound decoder";
        EXPECT_EQ(rig->dvd ? rig->dvd->m_hSubpicDecoder : rig->vrm->m_hSubpicDecoder, spu);
        EXPECT_EQ(c.DemuxGetSubpicPS(&id, &sub, &active), PE_SUCCESS);
        EXPECT_EQ(id, 0xBD);
        EXPECT_EQ(sub, 0x21);
        EXPECT_EQ(active, 1);

        // Running starts the decoder; removing the route stops it.
        EXPECT_EQ(c.Run(), PE_SUCCESS);
        EXPECT_EQ(DvdConsumerRig::SpuStateOf(spu), SPU_STATE_RUNNING);
        EXPECT_EQ(c.DemuxRemoveSubpicPS(), PE_SUCCESS);
        EXPECT_EQ(c.DemuxGetSubpicPS(&id, &sub, &active), PE_SUCCESS);
        EXPECT_EQ(id, -1);
        EXPECT_EQ(active, 0);
        EXPECT_NE(DvdConsumerRig::SpuStateOf(spu), SPU_STATE_RUNNING);
        EXPECT_EQ(c.DemuxRemoveSubpicPS(), PE_SUCCESS) << "on a stopped decoder only detached and flushed";

        // Reset leaves the decoder bound, detached from its input.
        ASSERT_EQ(c.DemuxAddSubpicPS(0xBD, 0x20, spu), PE_SUCCESS);
        ASSERT_EQ(c.Reset(), PE_SUCCESS);
        EXPECT_EQ(rig->dvd ? rig->dvd->m_hSubpicDecoder : rig->vrm->m_hSubpicDecoder, spu);
        EXPECT_LT(DvdConsumerRig::SpuStateOf(spu), SPU_STATE_BOUND);
        EXPECT_EQ(c.DemuxGetSubpicPS(&id, &sub, &active), PE_SUCCESS);
        EXPECT_EQ(id, -1);
        EXPECT_EQ(active, 0) << "no route";
        rig.reset();
    }
}

// With its five outputs taken the demultiplexer refuses the route: the
// answer is 0x80000001, yet the ids are recorded and reported.
TEST_F(DvdControl, RefusedSubpictureOutputStillRecordsTheIds) {
    for (Family family : {Family::Dvd, Family::Vrm}) {
        SCOPED_TRACE(Name(family));
        Make({.family = family, .selectStreams = false});
        cDemux* demux = rig->dvd ? rig->dvd->m_pDemux : rig->vrm->m_pDemux;
        cStream* spare = rig->dvd ? rig->dvd->m_pBypassStream : rig->vrm->m_pBypassStream;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(
                demux->AttachOutputStream(0xC0, 0xFF, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_TYPE_8, spare),
                0u);
        LogCapture log;
        EXPECT_EQ(rig->consumer->DemuxAddSubpicPS(0xBD, 0x22, rig->Subpic()), PE_FAILURE);
        EXPECT_TRUE(log.contains(rig->dvd
                                     ? "cPEConsumer_DVD::DemuxAddSubpicPS - Could not add SUBPIC Demux"
                                     : "cPEConsumer_VRM::DemuxAddSubpicPS - Could not add SUBPIC Demux"));
        if (rig->vrm) {
            EXPECT_TRUE(log.contains("---> adding subpic pids 0xbd 0x22"));
        }
        int id = 0, sub = 0, active = 0;
        EXPECT_EQ(rig->consumer->DemuxGetSubpicPS(&id, &sub, &active), PE_SUCCESS);
        EXPECT_EQ(id, 0xBD);
        EXPECT_EQ(sub, 0x22);
        EXPECT_EQ(active, 1);
        for (int i = 0; i < 3; ++i) (void)demux->DetachOutputStream(spare);
        rig.reset();
    }
}

// While a DVD-VR capture is open the route is recorded but not attached.
TEST_F(DvdControl, DvdVrRouteWaitsWhileACaptureIsOpen) {
    Make({.family = Family::Vrm, .selectStreams = false});
    cDemux* demux = rig->vrm->m_pDemux;
    cStream* spare = rig->vrm->m_pBypassStream;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(demux->AttachOutputStream(0xC0, 0xFF, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_TYPE_8, spare),
                  0u);
    rig->vrm->m_bVideoCaptureOpen = 1;
    EXPECT_EQ(rig->vrm->DemuxAddSubpicPS(0xBD, 0x20, rig->Subpic()), PE_SUCCESS) << "no output was asked for";
    EXPECT_EQ(rig->vrm->m_SubpicStreamId, 0xBD);
    EXPECT_EQ(rig->vrm->m_SubpicSubStreamId, 0x20);
    rig->vrm->m_bVideoCaptureOpen = 0;
    for (int i = 0; i < 3; ++i) (void)demux->DetachOutputStream(spare);
}

// Run sets the timestamp mode by the flag word of the rate in force; a Run
// on a running consumer touches no decoder.
TEST_F(DvdControl, RunSetsTheTimestampModeByTheRatesFlagWord) {
    struct Row {
        Family family;
        u32 trickFlag;
        bool call;
        standin::decode::TsmCall expected;
        const char* line;
    };
    const Row rows[] = {
        {Family::Dvd, 0, true, {true, true, 2, 1}, nullptr},
        {Family::Dvd, 1, false, {}, "cPEConsumer_DVD::Run() - bdvd_vbi_cc_mute unsupported "},
        {Family::Vrm, 0, false, {}, nullptr},
        {Family::Vrm,
         1,
         true,
         {false, false, 2, 1},
         "cPEConsumer_VRM::Run() - bdvd_vbi_cc_mute unsupported "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(Name(row.family)) + " flag " + std::to_string(row.trickFlag));
        Make({.family = row.family});
        _tagPE_ISTREAMCTRL_PLAYRATE rate = rig->consumer->PlayRate();
        rate.trickFlag = row.trickFlag;
        rig->consumer->SetPlayRate(rate);
        const size_t before = rig->DecoderRecord().tsm_calls.size();
        LogCapture log;
        EXPECT_EQ(rig->consumer->Run(), PE_SUCCESS);
        const auto calls = rig->DecoderRecord().tsm_calls;
        ASSERT_EQ(calls.size(), before + (row.call ? 1 : 0));
        if (row.call) {
            EXPECT_EQ(calls.back().enable, row.expected.enable);
            EXPECT_EQ(calls.back().flag, row.expected.flag);
            EXPECT_EQ(calls.back().discontinuity_mode, row.expected.discontinuity_mode);
            EXPECT_EQ(calls.back().value, row.expected.value);
        }
        if (row.line) {
            EXPECT_TRUE(log.contains(row.line));
        }
        EXPECT_EQ(rig->consumer->m_ConsumerState.load(), 4);
        EXPECT_EQ(rig->consumer->Run(), PE_SUCCESS);
        EXPECT_EQ(rig->DecoderRecord().tsm_calls.size(), calls.size()) << "running already";
        rig.reset();
    }
}

TEST_F(DvdControl, RunAndStopClearTheirStateWords) {
    for (Family family : {Family::Dvd, Family::Vrm}) {
        SCOPED_TRACE(Name(family));
        Make({.family = family});
        auto set = [&](auto& c) {
            c.m_EstdStartPtm = 10;
            c.m_EstdEndPtm = 20;
            c.m_bSpuUseDecoderClock = 1;
            c.m_SpuUseDecoderClockPts = 30;
            c.m_bHoldAfterBOS = 1;
        };
        auto cleared = [&](auto& c) {
            EXPECT_EQ(c.m_EstdStartPtm.load() | c.m_EstdEndPtm.load(), 0u);
            EXPECT_EQ(c.m_bSpuUseDecoderClock.load() | c.m_SpuUseDecoderClockPts.load(), 0u);
        };
        if (rig->dvd) {
            cPEConsumer_DVD& c = *rig->dvd;
            c.m_bStepHold = 1;
            c.m_bNewSegment = 0;
            set(c);
            EXPECT_EQ(c.Run(), PE_SUCCESS);
            EXPECT_EQ(c.m_bStepHold.load(), 0u);
            EXPECT_EQ(c.m_bNewSegment.load(), 1u);
            EXPECT_EQ(c.m_bSpuUseDecoderClock.load(), 0u);
            set(c);
            EXPECT_EQ(c.Stop(), PE_SUCCESS);
            cleared(c);
            EXPECT_EQ(c.m_bHoldAfterBOS.load(), 0u);
        } else {
            cPEConsumer_VRM& c = *rig->vrm;
            set(c);
            EXPECT_EQ(c.Run(), PE_SUCCESS);
            EXPECT_EQ(c.m_SpuUseDecoderClockPts.load(), 0u);
            set(c);
            EXPECT_EQ(c.Stop(), PE_SUCCESS);
            cleared(c);
        }
        EXPECT_NE(rig->consumer->m_ConsumerState.load(), 4) << "stopped";
        rig.reset();
    }
}

TEST_F(DvdControl, DvdStepRequestOnlyReleasesTheStepHold) {
    Make();
    cPEConsumer_DVD& c = *rig->dvd;
    {
        LogCapture log;
        EXPECT_EQ(c.SetVideoDecodeRate(nullptr), PE_FAILURE);
        EXPECT_TRUE(log.contains("cPEConsumer_DVD::SetVideoDecodeRate(0) - ERROR - NULL message!"));
    }
    _tagPE_ISTREAMCTRL_PLAYRATE step{};
    step.direction = 1;
    step.rate = 1;
    step.frameParam = 1;

    // Stepping already: the request releases the data task and nothing else.
    _tagPE_ISTREAMCTRL_PLAYRATE stepping = c.PlayRate();
    stepping.rate = 1;
    c.SetPlayRate(stepping);
    c.m_bStepHold = 1;
    const auto before = rig->DecoderRecord();
    EXPECT_EQ(c.SetVideoDecodeRate(&step), PE_SUCCESS);
    EXPECT_EQ(c.m_bStepHold.load(), 0u);
    const auto after = rig->DecoderRecord();
    EXPECT_EQ(after.frame_advances, before.frame_advances);
    EXPECT_EQ(after.video_state.reverse, before.video_state.reverse);

    // At another rate the same record is the base's: the decoder runs backward.
    stepping.rate = 1000;
    c.SetPlayRate(stepping);
    c.m_bStepHold = 1;
    EXPECT_EQ(c.SetVideoDecodeRate(&step), PE_SUCCESS);
    EXPECT_EQ(c.m_bStepHold.load(), 1u);
    EXPECT_EQ(rig->DecoderRecord().video_state.reverse, 1u);

    // SetRate releases the hold for any running rate, not for a still.
    _tagPE_ISTREAMCTRL_PLAYRATE still{};
    EXPECT_EQ(c.SetRate(&still), PE_SUCCESS);
    EXPECT_EQ(c.m_bStepHold.load(), 1u);
    _tagPE_ISTREAMCTRL_PLAYRATE normal{};
    normal.rate = 1000;
    normal.frameParam = 1;
    EXPECT_EQ(c.SetRate(&normal), PE_SUCCESS);
    EXPECT_EQ(c.m_bStepHold.load(), 0u);
}

// The DVD-VR split: which reports reach the base sorter on which input, and
// as which kind, seen in the sorter's flag word.
TEST_F(DvdControl, DvdVrDecoderReportsAreSplitBetweenTheInputs) {
    enum Op { kStart, kDone };
    struct Row {
        _tagPE_ISTREAMCTRL_INPUT input;
        Op op;
        int kind;
        bool audioDecoder;  // an audio decoder at index 0
        u32 before;         // the sorter's flag word before the report
        u32 after;          // and after it: unchanged when the report was dropped
        u32 completed = 0xFFFFFFFF;  // the clip the relay last reported complete
    };
    constexpr u32 kBoth = PE_SORT_VIDEO_STARTED | PE_SORT_AUDIO_STARTED;
    // Input 1 numbers its clips from the top half, so that an audio done is
    // its own only when the clip that completed is one of its own.
    constexpr u32 kSecond = cPEConsumer_VRM::kSecondInputClipIds;
    const Row rows[] = {
        {0, kStart, 1, true, 0, kBoth},
        {0, kStart, 0, true, 0, 0},
        {1, kStart, 1, true, 0, PE_SORT_AUDIO_STARTED},
        {1, kStart, 0, true, 0, 0},
        {0, kDone, 1, true, kBoth, 0},  // both done: the sorter starts over
        {0, kDone, 0, true, kBoth, kBoth},
        {1, kDone, 0, true, PE_SORT_AUDIO_STARTED, PE_SORT_AUDIO_DONE, kSecond + 1},
        {1, kDone, 0, true, PE_SORT_AUDIO_STARTED, PE_SORT_AUDIO_STARTED, 1},  // input 0's clip
        {1, kDone, 0, true, PE_SORT_AUDIO_STARTED, PE_SORT_AUDIO_STARTED, kSecond},  // before any clip
        {1, kDone, 0, true, PE_SORT_AUDIO_STARTED, PE_SORT_AUDIO_STARTED},  // none completed
        {1, kDone, 0, false, PE_SORT_AUDIO_STARTED, PE_SORT_AUDIO_STARTED, kSecond + 1},
        {1, kDone, 1, true, PE_SORT_AUDIO_STARTED, PE_SORT_AUDIO_STARTED, kSecond + 1},
    };
    for (_tagPE_ISTREAMCTRL_INPUT input : {0, 1}) {
        Make({.family = Family::Vrm, .input = input});
        cPEConsumer_VRM& c = *rig->vrm;
        bdvd_decode* audio = c.m_hAudioDecoder.load();
        ASSERT_NE(audio, nullptr);
        for (const Row& row : rows) {
            if (row.input != input) continue;
            SCOPED_TRACE("input " + std::to_string(input) + (row.op == kStart ? " start" : " done") +
                         " kind " + std::to_string(row.kind) + (row.audioDecoder ? "" : " no audio decoder") +
                         " completed " + std::to_string(row.completed));
            c.m_EventSortFlags = row.before;
            c.m_CompletedClipId = row.completed;
            c.m_hAudioDecoder = row.audioDecoder ? audio : nullptr;
            const u32 result = row.op == kStart ? c.EventSort_PresentationStart(row.kind, 0, 0x1234)
                                                : c.EventSort_DecodeDone(row.kind, 0, 0x1234);
            EXPECT_EQ(result, PE_SUCCESS);
            EXPECT_EQ(c.m_EventSortFlags.load(), row.after);
        }
        c.m_hAudioDecoder = audio;
        rig.reset();
    }
}

// With no capture open, whatever reaches the capture task is reported and
// given back: its payload released, its sender told. The task still ends
// on its terminate message (the fixture's Reset).
TEST_F(DvdControl, DvdVrCaptureTaskGivesBackWhatItReceives) {
    Make({.family = Family::Vrm, .selectStreams = false});
    cStream* capture = rig->vrm->m_pVideoCaptureStream;
    const u32 done = OS_SemBCreateNamed(0, 0, "test capture done");
    LogCapture log;
    u8* slot = capture->GetMsg(OS_WAIT_FOREVER);
    ASSERT_NE(slot, nullptr);
    tDemuxOutputMessage m{};
    m.stream.beginOfStream = 1;
    m.stream.payload = rig->fixture->MakePayload(64, 0x11);
    m.stream.releaseSemaphore = done;
    std::memcpy(slot, &m, sizeof m);
    ASSERT_EQ(capture->SendMsg(slot, OS_WAIT_FOREVER), 0);
    EXPECT_EQ(OS_SemTakeTrack(done, OS_GetTickRate(), __FILE__, __LINE__), 0) << "the sender is told";
    EXPECT_TRUE(log.contains("cPEConsumer_VRM::VideoCaptureTask() - Unexpected data"));
    EXPECT_EQ(rig->PayloadsInUse(), 0u);
    EXPECT_EQ(rig->vrm->m_VideoCaptureFill, 0u);
    EXPECT_EQ(rig->consumer->Reset(), PE_SUCCESS);
    EXPECT_EQ(rig->vrm->m_hVideoCaptureTask, 0u);
    OS_SemDelete(done);
}

TEST_F(DvdControl, GraphicsFlushLeavesForcedSubpicturesOn) {
    for (Family family : {Family::Dvd, Family::Vrm}) {
        SCOPED_TRACE(Name(family));
        Make({.family = family, .selectStreams = false});
        EXPECT_EQ(rig->consumer->Flush_Graphics(0), PE_SUCCESS) << "no decoder bound";
        void* spu = rig->Subpic();
        ASSERT_EQ(rig->consumer->DemuxAddSubpicPS(0xBD, 0x20, spu), PE_SUCCESS);
        ASSERT_EQ(rig->consumer->Run(), PE_SUCCESS);
        ASSERT_EQ(SPUDisableForced(spu), 0);
        EXPECT_EQ(rig->consumer->Flush_Graphics(0), PE_SUCCESS);
        unsigned int status = 0;
        ASSERT_EQ(SPUGetStatus(spu, &status), 0);
        EXPECT_EQ(status & SPU_STATUS_FORCED_OFF, 0u);
        EXPECT_NE(status & SPU_STATUS_STATE_MASK, SPU_STATE_FLUSHING);
        rig.reset();
    }
}

}  // namespace
}  // namespace dvdrig
