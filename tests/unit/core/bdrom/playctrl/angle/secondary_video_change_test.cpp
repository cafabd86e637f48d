// The secondary video change on the pip disc, whose items list secondary
// video 1 on a synchronous sub path and 2 on an asynchronous one: only PSR
// 14 while nothing plays; while playing the refusals, a change to another
// stream (decoders, secondary input, contexts, register, event, the
// re-selections that follow), trick play, and the asynchronous PiP's start,
// stop and restart.
#include <cstdio>
#include <string>
#include <vector>

#include "angle_fixture.h"

namespace {

using angletest::InOrder;
using angletest::Lines;
using angletest::Scripted;

constexpr u32 kSync = 1;
constexpr u32 kAsync = 2;
constexpr u32 kShown = 0xC0000000;  // PSR 14 bits 31 and 30

u32 Video(u32 psr14) { return psr14 >> 8 & 0xFF; }

// A double's log line for a call made while PSR 14 held `psr14`.
std::string WithPsr14(const std::string& call, u32 psr14) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", psr14);
    return call + " psr14 0x" + hex;
}

class SecondaryVideoChange : public LoadedPlaylist {
protected:
    void SetUp() override {
        LoadedPlaylist::SetUp();
        ASSERT_NO_FATAL_FAILURE(Load("pip", 1));
        ASSERT_EQ(Item(0).STN_table.number_of_secondary_video_stream_entries, 2u);
        Scripted().next = &next_;
        ASSERT_EQ(PbcRegSetPSR(31, 0x00030000), 0);  // a profile with secondary streams
        ASSERT_EQ(PbcRegSetPSR(29, 1), 0);           // HD secondary video (the asynchronous one is 1080p)
    }
    void SetPsr14(u32 video, u32 audio = 255) { ASSERT_EQ(PbcRegSetPSR(14, kShown | video << 8 | audio), 0); }
};

TEST_F(SecondaryVideoChange, WhileNothingPlaysPsr14TakesTheNumberAndAChangeIsReported) {
    const struct {
        u32 state;
        PbcParam stream;
        u32 before;
        bool event;
    } cases[] = {
        {PBC_STATE_STOPPED, 2, 1, true},
        {PBC_STATE_HELD, 254, 2, true},
        {PBC_STATE_STOPPED, 0x301, 1, false},  // low 8 bits: no change
        {PBC_STATE_HELD, 0, 255, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        angletest::Reset();
        handle_->engineState = c.state;
        ASSERT_NO_FATAL_FAILURE(SetPsr14(c.before, 0x11));
        EXPECT_EQ(PbcAvPresSecondaryVideoChange(&*handle_, c.stream, 0, 0), 0);
        const u32 number = static_cast<u32>(c.stream & 0xFF);
        EXPECT_EQ(Psr(14), kShown | number << 8 | 0x11);
        const std::vector<std::string> expected =
            c.event ? std::vector<std::string>{"Event(15," + std::to_string(number) + ")"}
                    : std::vector<std::string>{};
        EXPECT_EQ(angletest::Log(), expected);
    }
}

TEST_F(SecondaryVideoChange, RefusalsAndIgnoredNumbersLeaveEverythingAsItWas) {
    EXPECT_EQ(PbcAvPresSecondaryVideoChange(nullptr, 1, 0, 0), -2);
    EXPECT_TRUE(log_.contains("PbcAvPresSecondaryVideoChange: NULL handle!"));
    const struct {
        const char* name;
        PbcParam stream;
        int result;
    } cases[] = {
        {"stream 0", 0, -1},
        {"beyond the table", 3, 0},
        {"far beyond", 253, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        angletest::Reset();
        Scripted().current = &current_;
        ASSERT_NO_FATAL_FAILURE(SetPsr14(kSync));
        EXPECT_EQ(PbcAvPresSecondaryVideoChange(&*handle_, c.stream, 0, 0), c.result);
        EXPECT_EQ(Video(Psr(14)), kSync);
        EXPECT_TRUE(angletest::Log().empty()) << "nothing configured, held or raised";
    }
    EXPECT_TRUE(log_.contains("PbcAvPresSecondaryVideoChange: Invalid Param!"));
}

TEST_F(SecondaryVideoChange, AnotherStreamIsConfiguredReadAndReportedThenItsCompanionsChosen) {
    ASSERT_NO_FATAL_FAILURE(SetPsr14(kAsync));
    current_.secondaryVideoStream = kAsync;
    next_.secondaryVideoStream = kAsync;
    handle_->secondaryVideoPresenting = 1;
    handle_->asyncPipTime = 90000;
    EXPECT_EQ(PbcAvPresSecondaryVideoChange(&*handle_, kSync, 0, 0), 0);

    // The decoders and reader stream 1 switch while PSR 14 still names the
    // old stream (the sub-path switch compares the two); the register, the
    // event and the automatic choices follow.
    const u32 old = kShown | kAsync << 8 | 255;
    const u32 now = kShown | kSync << 8 | 255;
    EXPECT_TRUE(InOrder(
        {"DRQueueControl(0,1)", "DRQueueControl(1,1)", WithPsr14("PbcPLCtrlConfigSecondaryVideo(0,1)", old),
         WithPsr14("pbcAvPresStartStopSecondary(4,1)", old), "Event(15,1)",
         WithPsr14("PbcAvPresSecondaryAudioChange(255,1)", now), "PbcAvPresPIPSubtitleChange(4095)"}))
        << LogText();
    EXPECT_TRUE(InOrder({"Event(15,1)", "DRQueueControl(0,0)"})) << "the queues stay held to the end";
    ExpectQueuesEnabledAgain();
    EXPECT_EQ(Psr(14), now);
    EXPECT_EQ(current_.secondaryVideoStream, kSync);
    EXPECT_EQ(next_.secondaryVideoStream, kSync);
    EXPECT_EQ(handle_->secondaryVideoPresenting, 0u);
    EXPECT_EQ(handle_->asyncPipTime, 0u) << "the new window starts from its first entry";
    EXPECT_TRUE(Lines("PEiStreamCtrlResumeStream").empty());
}

TEST_F(SecondaryVideoChange, AFailureOnTheWayLeavesPsr14AndRaisesNothing) {
    const struct {
        const char* name;
        int config;
        int input;
        const char* logged;
    } cases[] = {
        {"decoders", -1, 0, "PbcAvPresSecondaryVideoChange: Failed to configure secondary video!"},
        {"secondary input", 0, -1, "PbcAvPresSecondaryVideoChange: Failed to start/stop secondary subpath!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        angletest::Reset();
        Scripted().current = &current_;
        Scripted().next = &next_;
        Scripted().configSecondaryVideo = c.config;
        Scripted().startStopSecondary = c.input;
        ASSERT_NO_FATAL_FAILURE(SetPsr14(kAsync));
        EXPECT_EQ(PbcAvPresSecondaryVideoChange(&*handle_, kSync, 0, 0), -1);
        EXPECT_TRUE(log_.contains(c.logged));
        EXPECT_EQ(Video(Psr(14)), kAsync);
        EXPECT_TRUE(Lines("Event(").empty());
        EXPECT_TRUE(Lines("PbcAvPresSecondaryAudioChange").empty());
        ExpectQueuesEnabledAgain();
    }
}

// In trick play only the register and the queued context change: the
// decoders follow at the next start.
TEST_F(SecondaryVideoChange, InTrickPlayOnlyTheRegisterAndTheNextContextChange) {
    Scripted().trickFlag = 1;
    ASSERT_NO_FATAL_FAILURE(SetPsr14(kAsync));
    current_.secondaryVideoStream = kAsync;
    next_.secondaryVideoStream = kAsync;
    EXPECT_EQ(PbcAvPresSecondaryVideoChange(&*handle_, kSync, 0, 0), 0);
    EXPECT_EQ(Video(Psr(14)), kSync);
    EXPECT_EQ(current_.secondaryVideoStream, kAsync);
    EXPECT_EQ(next_.secondaryVideoStream, kSync);
    EXPECT_TRUE(Lines("PbcPLCtrlConfigSecondaryVideo").empty());
    EXPECT_TRUE(Lines("pbcAvPresStartStopSecondary").empty());
    EXPECT_EQ(Lines("Event(15,1)").size(), 1u);
}

// The asynchronous stream that begin of stream chose and configured paused
// (PSR 14 says 254) is let run: its input resumes and the location update
// places its window; its own secondary audio (none for it on this disc)
// goes into PSR 14.
TEST_F(SecondaryVideoChange, StartingThePendingAsynchronousPipResumesItsInput) {
    ASSERT_NO_FATAL_FAILURE(SetPsr14(254, 1));
    handle_->asyncPipPending = 1;
    handle_->asyncPipStream = kAsync;
    tagSUBPATH_db* subPath = nullptr;
    ASSERT_EQ(MPLSGetSubPath(Item(0).STN_table.secondary_video[1].stream_entry.ref_to_SubPath_id, &subPath),
              0);
    const u32 in = subPath->SubPlayItem[0].SubPlayItem_IN_time;

    EXPECT_EQ(PbcAvPresSecondaryVideoChange(&*handle_, 255, 1, 0), 0);
    EXPECT_TRUE(
        InOrder({"PEiStreamCtrlResumeStream(1)", "PbcPLCtrlUpdateLocation(" + std::to_string(in) + ",1,0)",
                 "Event(15,2)", "PbcAvPresPIPSubtitleChange(4095)"}))
        << LogText();
    EXPECT_TRUE(Lines("PbcPLCtrlConfigSecondaryVideo").empty()) << "configured at its begin of stream";
    EXPECT_TRUE(Lines("pbcAvPresStartStopSecondary").empty());
    EXPECT_TRUE(Lines("PbcAvPresSecondaryAudioChange").empty());
    EXPECT_EQ(Psr(14), kShown | kAsync << 8 | 255);
    EXPECT_EQ(handle_->asyncPipPending, 0u);
    EXPECT_EQ(handle_->secondaryVideoPresenting, 1u);
    EXPECT_EQ(current_.secondaryVideoStream, kAsync);
}

TEST_F(SecondaryVideoChange, StoppingTheAsynchronousPipEmptiesReaderStreamOneAndMarksIt254) {
    ASSERT_NO_FATAL_FAILURE(SetPsr14(kAsync, 1));
    handle_->asyncPipPending = 1;
    EXPECT_EQ(PbcAvPresSecondaryVideoChange(&*handle_, 254, 1, 0), 0);
    EXPECT_EQ(Video(Psr(14)), 254u);
    const u32 stopped = kShown | 254 << 8 | 1;
    EXPECT_TRUE(InOrder(
        {"DRStopStream(1)", "PEiStreamCtrlResumeFromIdle(1)", "PEiStreamCtrlFlush(1)",
         WithPsr14("PbcPLCtrlConfigSecondaryVideo(0,0)", stopped),
         WithPsr14("PbcAvPresSecondaryAudioChange(255,1)", stopped), "PbcAvPresPIPSubtitleChange(4095)"}))
        << LogText();
    EXPECT_EQ(handle_->asyncPipPending, 0u);
    EXPECT_TRUE(Lines("Event(").empty());

    // A synchronous stream is not an asynchronous PiP to stop.
    angletest::Reset();
    ASSERT_NO_FATAL_FAILURE(SetPsr14(kSync, 1));
    handle_->asyncPipPending = 1;
    EXPECT_EQ(PbcAvPresSecondaryVideoChange(&*handle_, 254, 1, 0), 0);
    EXPECT_EQ(Video(Psr(14)), kSync);
    EXPECT_TRUE(angletest::Log().empty()) << LogText();
    EXPECT_EQ(handle_->asyncPipPending, 0u);
}

// The stream in force asked for again: an asynchronous one runs again from
// its beginning, a synchronous one is left as it is.
TEST_F(SecondaryVideoChange, TheAsynchronousStreamInForceAskedForAgainRestarts) {
    ASSERT_EQ(PbcRegSetPSR(8, 123456), 0);
    ASSERT_NO_FATAL_FAILURE(SetPsr14(kAsync));
    EXPECT_EQ(PbcAvPresSecondaryVideoChange(&*handle_, kAsync, 1, 0), 0);
    EXPECT_TRUE(
        InOrder({"DRStopStream(1)", "PEiStreamCtrlResumeFromIdle(1)", "PEiStreamCtrlFlush(1)",
                 "PbcPLCtrlPlaySubPlayitem(0,123456,1,4,2,0)"}))
        << LogText();
    EXPECT_TRUE(Lines("Event(").empty());
    ExpectQueuesEnabledAgain();

    angletest::Reset();
    Scripted().current = &current_;
    Scripted().subPlayItem = -1;
    EXPECT_EQ(PbcAvPresSecondaryVideoChange(&*handle_, kAsync, 1, 0), -1);
    EXPECT_TRUE(log_.contains("PbcAvPresSecondaryVideoChange: Failed to play subplayitem!"));

    angletest::Reset();
    Scripted().current = &current_;
    ASSERT_NO_FATAL_FAILURE(SetPsr14(kSync));
    EXPECT_EQ(PbcAvPresSecondaryVideoChange(&*handle_, kSync, 0, 0), 0);
    EXPECT_TRUE(Lines("DRStopStream").empty());
    EXPECT_TRUE(Lines("PbcPLCtrlPlaySubPlayitem").empty());
    EXPECT_TRUE(Lines("Event(").empty());
}

}  // namespace
