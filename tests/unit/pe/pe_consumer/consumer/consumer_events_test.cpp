// Clip records and the event sorter: which presentation-engine events a
// sequence of decoder reports raises, the clip states it passes through, the
// clip gate, and the clip times the decoders are given.
#include <gtest/gtest.h>

#include "consumer_fixture.h"
#include "recorders/log_capture.h"
#include "util/env.h"

namespace pectest {
namespace {

using standin::decode::Decoder;

// Which decoder slots a case fills.
enum : u32 { kV = 1, kA = 2, kSV = 4, kSA = 8 };

// Steps of a report sequence: "P" pre-clip record, "Sk,i" presentation start,
// "Dk,i" decode done (k 1 video, 0 audio; i decoder index), "R" sorter reset.
struct SorterCase {
    const char* name;
    _tagPE_ISTREAMCTRL_INPUT input;
    u32 decoders;
    std::vector<const char*> steps;
    std::vector<u64> events;  // raised, in order
    tagCLIP_STATE finalState;
    bool unexpectedDone;  // the sorter reported a start in state DONE
};

constexpr u64 kStart = PE_EVENT_PRES_START;
constexpr u64 kRepeat = PE_EVENT_PRES_START_REPEAT;
constexpr u64 kDone = PE_EVENT_DECODE_DONE;

const SorterCase kSorterCases[] = {
    {"VideoStartOpensAudioStartRepeatsVideoDoneCompletes",
     0,
     kV | kA,
     {"P", "S1,0", "S0,0", "D1,0"},
     {kStart, kRepeat, kDone},
     CLIP_STATE_DONE,
     false},
    {"AudioOnlyVideoStartRepeatsAndMarksAudio",
     0,
     kA,
     {"P", "S0,0", "S1,0", "S0,0"},
     {kStart, kRepeat, kRepeat},
     CLIP_STATE_STARTED,
     false},
    {"VideoReportOnAudioOnlyLeavesTheSorterAlone",
     0,
     kA,
     {"P", "S1,0", "S0,0"},
     {kRepeat, kRepeat},
     CLIP_STATE_TRANSITIONING,
     false},
    {"SecondVideoDoneOfAClipIsDropped",
     0,
     kV | kSV,
     {"P", "S1,0", "S1,1", "D1,0", "D1,0", "D1,1", "D1,1"},
     {kStart, kStart, kDone},
     CLIP_STATE_DONE,
     false},
    {"AudioDoneAloneIsPartialWhileVideoPlays",
     0,
     kV | kA,
     {"P", "S1,0", "D0,0"},
     {kStart},
     CLIP_STATE_STARTED,
     false},
    {"ReportsForAbsentDecodersOnlyMark",
     0,
     kV,
     {"P", "S1,0", "D0,0", "D1,1", "D0,1"},
     {kStart},
     CLIP_STATE_STARTED,
     false},
    {"SecondaryAudioWithoutSecondaryVideoIsDoneWithTheMainVideo",
     0,
     kV | kSA,
     {"P", "S1,0", "D1,0"},
     {kStart, kDone},
     CLIP_STATE_DONE,
     false},
    {"OnThePgInputSecondaryAudioWaitsForItsOwnDone",
     1,
     kV | kSA,
     {"P", "S1,0", "D1,0", "D0,1"},
     {kStart, kDone},
     CLIP_STATE_DONE,
     false},
    {"BothVideoDecodersMustFinish",
     0,
     kV | kSV,
     {"P", "S1,0", "S1,1", "D1,0", "D1,1"},
     {kStart, kStart, kDone},
     CLIP_STATE_DONE,
     false},
    // A start after a partial done belongs to the next clip: replayed once the clip is done.
    {"StartAfterPartialDoneIsReplayed",
     0,
     kV | kSV,
     {"P", "S1,0", "S1,1", "D1,0", "S1,0", "D1,1"},
     {kStart, kStart, kStart, kDone},
     CLIP_STATE_STARTED,
     true},
    {"QueuedClipTransitionsOnDoneAndStartsOnItsStart",
     0,
     kV,
     {"P", "S1,0", "P", "D1,0", "S1,0"},
     {kStart, kDone, kStart},
     CLIP_STATE_STARTED,
     false},
    {"StartWithoutAnnouncedClipIsUnexpected", 0, kV, {"S1,0"}, {kStart}, CLIP_STATE_STARTED, true},
    {"DoneWithoutAnnouncedClipStartsAndEndsIt", 0, kV, {"D1,0"}, {kDone}, CLIP_STATE_DONE, true},
    {"ResetForgetsTheClip", 0, kV, {"P", "S1,0", "R", "S1,0"}, {kStart, kStart}, CLIP_STATE_STARTED, true},
};

void PrintTo(const SorterCase& c, std::ostream* os) { *os << c.name; }

// Consumers with decoder slots filled by hand, fed reports as the relay would.
class ConsumerClips : public PeConsumerTest {
protected:
    void Build(_tagPE_ISTREAMCTRL_INPUT input, u32 decoders) {
        Make({.input = input});
        ASSERT_EQ(f->consumer->Configure(&f->config), PE_SUCCESS);
        ASSERT_EQ(f->consumer->AttachEvent(&EventLog::Hook, &f->events), PE_SUCCESS);
        bdvd_decode* main = f->OpenDecoder(bdvd_decode_primary);
        bdvd_decode* secondary = f->OpenDecoder(bdvd_decode_secondary);
        if (decoders & kV) f->consumer->m_hVideoDecoder = main;
        if (decoders & kA) f->consumer->m_hAudioDecoder = main;
        if (decoders & kSV) f->consumer->m_hSecondaryVideoDecoder = secondary;
        if (decoders & kSA) f->consumer->m_hSecondaryAudioDecoder = secondary;
    }
    void Step(const std::string& step) {
        if (step == "P") {
            f->consumer->SendPreClipInfo(0, 0xFFFFFFFF, nullptr);
        } else if (step == "R") {
            f->consumer->EventSort_Reset();
        } else {
            const int kind = step[1] - '0';
            const unsigned index = static_cast<unsigned>(step[3] - '0');
            if (step[0] == 'S') f->consumer->EventSort_PresentationStart(kind, index, 0x100);
            if (step[0] == 'D') f->consumer->EventSort_DecodeDone(kind, index, 0x200);
        }
    }
};

class ConsumerSorter : public ConsumerClips, public ::testing::WithParamInterface<SorterCase> {};

TEST_P(ConsumerSorter, ReportSequenceRaisesTheEvents) {
    const SorterCase& c = GetParam();
    Build(c.input, c.decoders);
    LogCapture log;
    for (const char* step : c.steps) Step(step);
    EXPECT_EQ(f->events.Events(), c.events);
    EXPECT_EQ(f->consumer->GetClipState(), c.finalState)
        << peConsumerStrClipState(f->consumer->GetClipState());
    EXPECT_EQ(log.contains("cPEConsumer::eventSort_Sorter(" + std::to_string(c.input) +
                           ") - unexpected clip state CLIP_STATE_DONE"),
              c.unexpectedDone);
    for (const Raised& r : f->events.All()) {
        EXPECT_EQ(r.input, static_cast<u32>(c.input));
        EXPECT_EQ(r.value, r.event == kDone ? 0x200u : 0x100u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsumerSorter, ::testing::ValuesIn(kSorterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsumerClips, PresentationStartDataNamesTheSecondaryDecoder) {
    Build(0, kV | kSV);
    f->consumer->EventSort_PresentationStart(1, 1, 7);
    f->consumer->EventSort_PresentationStart(1, 0, 8);
    const auto starts = f->events.Of(kStart);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].secondary, 1u);
    EXPECT_EQ(starts[0].value, 7u);
    EXPECT_EQ(starts[1].secondary, 0u);
}

// Playback control learns from these two events which item they are about.
TEST_F(ConsumerClips, StartAndDoneNameTheStreamContextOfTheirClip) {
    Build(0, kV);
    int first = 0;
    int second = 0;
    f->consumer->SendPreClipInfo(0, 0xFFFFFFFF, &first);
    f->consumer->EventSort_PresentationStart(1, 0, 0);
    f->consumer->SendPreClipInfo(0, 0xFFFFFFFF, &second);  // queued behind the first
    f->consumer->EventSort_DecodeDone(1, 0, 0);            // the first ends
    f->consumer->EventSort_PresentationStart(1, 0, 0);
    f->consumer->EventSort_DecodeDone(1, 0, 0);
    const auto raised = f->events.All();
    ASSERT_EQ(f->events.Events(), (std::vector<u64>{kStart, kDone, kStart, kDone}));
    EXPECT_EQ(raised[0].context, &first);
    EXPECT_EQ(raised[1].context, &first);
    EXPECT_EQ(raised[2].context, &second);
    EXPECT_EQ(raised[3].context, &second);
}

TEST_F(ConsumerClips, ClipStateNames) {
    EXPECT_STREQ(peConsumerStrClipState(CLIP_STATE_DONE), "CLIP_STATE_DONE");
    EXPECT_STREQ(peConsumerStrClipState(CLIP_STATE_QUEUED), "CLIP_STATE_QUEUED");
    EXPECT_STREQ(peConsumerStrClipState(7), "unknown CLIP_STATE");
}

TEST_F(ConsumerClips, PreClipAndPostClipRecordsReachEveryDecoderInOrder) {
    Build(0, kV | kA | kSV | kSA);
    int context = 0;
    f->consumer->SendPreClipInfo(0x100, 0x200, &context);
    f->consumer->SendPostClipInfo(bdvd_decode_connection_seamless);
    const auto main = Decoder(1).clip_records;
    ASSERT_EQ(main.size(), 4u);
    EXPECT_EQ(main[0].kind, bdvd_clip_info_video_pre);
    EXPECT_EQ(main[1].kind, bdvd_clip_info_audio_pre);
    EXPECT_EQ(main[0].clip_id, 1u);
    EXPECT_EQ(main[0].start, 0x100u);
    EXPECT_EQ(main[0].stop, 0x200u);
    EXPECT_EQ(main[0].context, &context);
    EXPECT_EQ(main[2].kind, bdvd_clip_info_video_post);
    EXPECT_EQ(main[3].kind, bdvd_clip_info_audio_post);
    EXPECT_EQ(main[2].clip_id, 1u);
    EXPECT_EQ(main[2].connection, bdvd_decode_connection_seamless);
    EXPECT_EQ(Decoder(2).clip_records.size(), 4u);
    EXPECT_EQ(f->consumer->m_CurrentClip.clipId, 1u);
    EXPECT_EQ(f->consumer->m_CurrentClip.context, &context);
    // A decode-done request closes the clip with a break.
    f->consumer->RequestDecodeDoneEvent();
    EXPECT_EQ(Decoder(1).clip_records.back().connection, bdvd_decode_connection_break);
}

TEST_F(ConsumerClips, PreClipInAnUnexpectedStateIsStillSent) {
    Build(0, kV);
    LogCapture log;
    f->consumer->SendPreClipInfo(0, 1, nullptr);
    f->consumer->EventSort_Reset();  // opens the gate, clip state DONE
    f->consumer->m_ClipState = CLIP_STATE_TRANSITIONING;
    f->consumer->SendPreClipInfo(0, 1, nullptr);
    EXPECT_TRUE(
        log.contains("cPEConsumer::SendPreClipInfo(0) -- unexpected clip state CLIP_STATE_TRANSITIONING"));
    EXPECT_EQ(Decoder(1).clip_records.size(), 2u);
}

struct TimesCase {
    const char* name;
    const char* misauthored;  // null: not set
    u32 trick;
    u32 start, stop;
    u32 sentStart, sentStop;
};

class ConsumerClipTimes : public ConsumerClips {
protected:
    void TearDown() override {
        (void)EnvUnset("MISAUTHORED");
        ConsumerClips::TearDown();
    }
};

TEST_F(ConsumerClipTimes, DecodersGetTheTimesTheRulesLeave) {
    const TimesCase cases[] = {
        {"Ordered", nullptr, 0, 0x1000, 0x2000, 0x1000, 0x2000},
        {"Equal", nullptr, 0, 0x1000, 0x1000, 0, 0xFFFFFFFF},
        {"Reversed", nullptr, 0, 0x2000, 0x1000, 0, 0xFFFFFFFF},
        {"TrickPlay", nullptr, 1, 0x1000, 0x2000, 0, 0xFFFFFFFF},
        {"Misauthored11", "11", 0, 0x1000, 0x2000, 0, 0xFFFFFFFF},
        {"Misauthored26", "26", 0, 0x1000, 0x2000, 0x1000, 0xFFFFFFFF},
        {"Misauthored26Reversed", "26", 0, 0x2000, 0x1000, 0x2000, 0xFFFFFFFF},
        {"OtherWorkaround", "5", 0, 0x1000, 0x2000, 0x1000, 0x2000},
        {"OtherWorkaroundReversed", "5", 0, 0x2000, 0x1000, 0, 0xFFFFFFFF},
    };
    Build(0, kV);
    LogCapture log;
    for (const TimesCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.misauthored)
            ASSERT_EQ(EnvSet("MISAUTHORED", c.misauthored), 0);
        else
            ASSERT_EQ(EnvUnset("MISAUTHORED"), 0);
        auto rate = f->consumer->PlayRate();
        rate.trickFlag = c.trick;
        f->consumer->SetPlayRate(rate);
        f->consumer->EventSort_Reset();
        f->consumer->SendPreClipInfo(c.start, c.stop, nullptr);
        const bdvd_clip_info sent = Decoder(1).clip_records.back();
        EXPECT_EQ(sent.start, c.sentStart);
        EXPECT_EQ(sent.stop, c.sentStop);
    }
    EXPECT_TRUE(
        log.contains("DISC HAS MISAUTHORED PTS'S - IGNORING CLIP START / STOP TIMES (ulStartTime = "
                     "0x00001000, ulStopTime = 0x00002000)"));
    EXPECT_TRUE(
        log.contains("DISC HAS MISAUTHORED PTS'S - IGNORING CLIP STOP TIMES (ulStartTime = 0x00002000, "
                     "ulStopTime = 0x00001000)"));
}

TEST_F(ConsumerClips, ResendingTheVideoPreClipNamesThePresentingClip) {
    Build(0, kV);
    EXPECT_EQ(f->consumer->ReSendVideoPreClipInfo(0), PE_SUCCESS);  // no clip: nothing sent
    EXPECT_TRUE(Decoder(1).clip_records.empty());
    f->consumer->SendPreClipInfo(0x10, 0x20, nullptr);
    f->consumer->EventSort_PresentationStart(1, 0, 0);
    EXPECT_EQ(f->consumer->ReSendVideoPreClipInfo(0), PE_SUCCESS);
    EXPECT_EQ(Decoder(1).clip_records.back().clip_id, 1u);
    f->consumer->SendPreClipInfo(0x30, 0x40, nullptr);  // queued behind clip 1
    EXPECT_EQ(f->consumer->ReSendVideoPreClipInfo(0), PE_SUCCESS);
    const bdvd_clip_info resent = Decoder(1).clip_records.back();
    EXPECT_EQ(resent.kind, bdvd_clip_info_video_pre);
    EXPECT_EQ(resent.clip_id, 1u);
    EXPECT_EQ(resent.start, 0x10u);
    EXPECT_EQ(resent.stop, 0x20u);
    EXPECT_EQ(f->consumer->ReSendVideoPreClipInfo(1), PE_FAILURE);  // no secondary video decoder
}

TEST_F(ConsumerClips, CompletedClipIsNotedOnlyWithItsAudioDecoder) {
    Build(0, kV);
    EXPECT_EQ(f->consumer->ClipPlaybackComplete(5, 0), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_CompletedClipId.load(), 0xFFFFFFFFu);
    f->consumer->m_hAudioDecoder = f->consumer->m_hVideoDecoder.load();
    EXPECT_EQ(f->consumer->ClipPlaybackComplete(5, 0), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_CompletedClipId.load(), 5u);
    EXPECT_EQ(f->consumer->ClipPlaybackComplete(6, 1), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_CompletedClipId.load(), 5u);
}

// The gate: a second clip record on the data task waits for the first clip's
// presentation start, a reset or a flush.
enum class Opener { PresentationStart, Reset, Flush };

class ConsumerClipGate : public PeConsumerTest, public ::testing::WithParamInterface<Opener> {};

TEST_P(ConsumerClipGate, SecondPreClipWaitsUntilTheGateOpens) {
    Make();
    f->Attach();
    bdvd_decode* d = f->OpenDecoder(bdvd_decode_primary);
    f->consumer->m_hVideoDecoder = d;
    ASSERT_EQ(f->consumer->Run(), PE_SUCCESS);
    cPEStreamMessage info{};
    info.infoFlag = 1;
    f->Send(info);
    f->Send(info);
    ASSERT_TRUE(WaitFor([&] { return f->consumer->Count("info") == 2; }));
    OS_TaskDelayMsec(500);
    EXPECT_EQ(Decoder(1).clip_records.size(), 1u);
    EXPECT_EQ(f->consumer->GetClipState(), CLIP_STATE_TRANSITIONING);

    switch (GetParam()) {
        case Opener::PresentationStart:
            f->consumer->EventSort_PresentationStart(1, 0, 0);
            break;
        case Opener::Reset:
            f->consumer->EventSort_Reset();
            break;
        case Opener::Flush:
            f->consumer->Flush(1);
            break;
    }
    ASSERT_TRUE(WaitFor([&] { return Decoder(1).clip_records.size() == 2; }));
    EXPECT_EQ(Decoder(1).clip_records[1].clip_id, 2u);
    // A flush lets the record through and then resets the sorter.
    const tagCLIP_STATE expected = GetParam() == Opener::PresentationStart ? CLIP_STATE_QUEUED
                                   : GetParam() == Opener::Reset           ? CLIP_STATE_TRANSITIONING
                                                                           : CLIP_STATE_DONE;
    EXPECT_EQ(f->consumer->GetClipState(), expected);
}

INSTANTIATE_TEST_SUITE_P(Openers, ConsumerClipGate,
                         ::testing::Values(Opener::PresentationStart, Opener::Reset, Opener::Flush),
                         [](const auto& info) {
                             return std::string(info.param == Opener::PresentationStart ? "PresentationStart"
                                                : info.param == Opener::Reset           ? "Reset"
                                                                                        : "Flush");
                         });

TEST_F(ConsumerClips, PreClipWaitsWhilePausedUntilPlayResumes) {
    Make();
    f->Attach();
    f->consumer->m_hVideoDecoder = f->OpenDecoder(bdvd_decode_primary);
    ASSERT_EQ(f->consumer->Run(), PE_SUCCESS);
    ASSERT_EQ(f->consumer->StillOnOff(1), PE_SUCCESS);
    f->consumer->m_bHoldInput = 0;  // let the data task take the record while still
    cPEStreamMessage info{};
    info.infoFlag = 1;
    f->Send(info);
    ASSERT_TRUE(WaitFor([&] { return f->consumer->Count("info") == 1; }));
    OS_TaskDelayMsec(300);
    EXPECT_TRUE(Decoder(1).clip_records.empty());
    ASSERT_EQ(f->consumer->StillOnOff(0), PE_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return Decoder(1).clip_records.size() == 1; }));
}

TEST_F(ConsumerClips, FirstPresentationStartIsReportedToTheStartupProfiler) {
    Build(0, kV);
    cTimingProfiling* profile = cTimingProfiling::Instance();
    profile->presentationCount_ = 0;
    profile->phase_ = 1;
    profile->noDiscFlag_ = 0;
    LogCapture log;
    f->consumer->EventSort_PresentationStart(1, 0, 0);
    EXPECT_TRUE(log.contains("EventSort_PresentationStart: First Presentation Start"));
    EXPECT_TRUE(log.contains("Total Time from Startup to First Playback: "));
    EXPECT_FALSE(log.contains("Time for First Disc Load to Disc Ready"));
    EXPECT_EQ(profile->presentationCount_.load(), 1);
    log.clear();
    f->consumer->EventSort_PresentationStart(0, 1, 0);  // a repeat: not counted
    f->consumer->EventSort_Reset();
    f->consumer->EventSort_PresentationStart(1, 0, 0);
    EXPECT_FALSE(log.contains("First Presentation Start"));
    EXPECT_EQ(profile->presentationCount_.load(), 2);
    profile->phase_ = 0;
    profile->presentationCount_ = 0;
}

}  // namespace
}  // namespace pectest
