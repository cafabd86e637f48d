/*
 * Runs the media player's commands, either directly or through the host's command codes, and
 * compares what they ask of the clips, the reader and the engine with what they record and report.
 * A typical test starts playback with PlayFrom, which also empties the records, sets the present
 * position with PresentingAt and then runs the command under test. The present position matters
 * because rate changes, chapter jumps, repeat ranges and stream choices start from it. Failures
 * return -6, and the tests that look at the host's side then expect a prohibited status. Tests on
 * Played begin with three clips loaded, while those on Commands load them on their own.
 */
#include "core/media/media_command.h"

#include <gtest/gtest.h>

#include "recorders/log_capture.h"
#include "unit/core/media/media_test_rig.h"

namespace mediatest {
namespace {

using mediacalls::Call;
using Commands = MediaRig;

// The offset keeps clip points and media times apart. The clips are 60 seconds long, so media time
// 70 s is clip 1 at kBegin plus 10 s, and a command that mixed the two scales would miss by 1000.
constexpr unsigned int kBegin = 1000;  // every test clip's first point

class Played : public MediaRig {
protected:
    void SetUp() override {
        MediaRig::SetUp();
        ThreeClips();
    }
    // Plays from a media time as a navigator does, then forgets what that asked
    // for, so a test sees only its own command's calls.
    void PlayFrom(unsigned int time) {
        auto* play = new MediaPlayCommand(time);
        ASSERT_EQ(Run(play), 0);
        for (auto& clip : manager_->Path().clips) clip->plays.clear();
        mediacalls::ClearCalls();
        ClearStatuses();
    }
    // Where the presentation stands, as the presentation start records it.
    void PresentingAt(unsigned int time) {
        // The time must lie before the playlist's end at 180 s, since the clip found is used
        // without a check. For 70 s this records clip 1 and the point kBegin plus 10 s.
        MediaClip* clip = manager_->Path().GetClipAtTime(time);
        State().SetCurrentClip(clip->index);
        State().SetCurrentClipPoint(clip->MediaTimeToClipPoint(time));
    }
};

// Media time 70 s falls 10 s into the second clip, so the request runs from there to that clip's
// end and the first clip is not touched. The call list is compared in order: the streams are added
// before the rate is configured and the engine is resumed and run.
TEST_F(Played, PlaySelectsTheStreamsPreloadsAndPlaysToTheClipsEnd) {
    LogCapture log;
    EXPECT_EQ(Run(new MediaPlayCommand(70 * kSecond)), 0);
    EXPECT_EQ(Clip(1).plays, (std::vector<PlayRequest>{{kBegin + 10 * kSecond, kBegin + 60 * kSecond, 1, 0, 0}}));
    EXPECT_EQ(Clip(1).streamsSelected, 1);
    EXPECT_TRUE(Clip(0).plays.empty());
    EXPECT_EQ(mediacalls::Names(),
              (std::vector<std::string>{"PEiStreamCtrlGetDefaultVideoAttributes", "PEiStreamCtrlDemuxAddVideoTS",
                                        "PEiStreamCtrlDemuxAddAudioTS", "PEiStreamCtrlConfigPlayRateParam",
                                        "PEiStreamCtrlResume", "PEiStreamCtrlRun"}));
    EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_PLAYING);
    EXPECT_EQ(State().GetPlaybackRate().rate, 1000u);
    EXPECT_EQ(Statuses(), (std::vector<Status>{{USR_EVENT_PLAYING, 0, 0}}));
    EXPECT_TRUE(log.errorLines().empty());
}

// The rows break the start one step later each time: manager, path, clip, streams, the clip's own
// play. The log line shows which step gave up, as the result is -6 in every row.
TEST_F(Commands, StartPlaybackFailsAtTheFirstMissingStep) {
    struct Row {
        const char* what;
        void (*arrange)(TestManager&);
        unsigned int time;
        int result;
        const char* line;
    } rows[] = {
        {"no clip manager", [](TestManager& m) { m.DeleteClipManager(); }, 0, -6, "Failed to get clip manager"},
        {"no path", [](TestManager& m) { m.Clips().noPath = true; }, 0, -6, "Failed to get clip path"},
        {"past the last clip", [](TestManager&) {}, 180 * kSecond, -6, "Failed to get clip"},
        {"no streams", [](TestManager& m) { m.Path().clips[0]->noStreams = true; }, 0, -6, "Failed to get streams"},
        {"the clip refuses", [](TestManager& m) { m.Path().clips[0]->playResult = -6; }, 0, -6, "Failed to start playback"},
    };
    for (const Row& row : rows) {
        // A row can delete the clip manager or damage a clip, so the whole rig is built anew
        // before the next one.
        TearDown();
        SetUp();
        ThreeClips();
        row.arrange(*manager_);
        LogCapture log;
        EXPECT_EQ(Run(new MediaPlayCommand(row.time)), row.result) << row.what;
        EXPECT_TRUE(log.contains(row.line)) << row.what << "\n" << log.text();
        EXPECT_EQ(Prohibited(), 1) << row.what;
        EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_STOPPED) << row.what;
    }
}

// The streams are selected before the clip is asked to play, so a failing audio stream leaves the
// clip without a request. The engine's answer of 1 reaches the caller as -6.
TEST_F(Commands, AFailedStreamSelectionIsPassedOnUnchanged) {
    ThreeClips();
    mediacalls::Answer("PEiStreamCtrlDemuxAddAudioTS", 1);
    LogCapture log;
    EXPECT_EQ(Run(new MediaPlayCommand(0)), -6);
    EXPECT_TRUE(log.contains("Failed to select streams"));
    EXPECT_TRUE(Clip(0).plays.empty());
}

TEST_F(Played, StopStopsTheReaderFlushesHidesAndRecordsTheStop) {
    PlayFrom(0);
    EXPECT_EQ(Host(ZEBU_COMMAND_STOP, 0), 0);
    // The order counts as well as the calls: the reader stops before the engine is flushed, and
    // the video is hidden only after that. The rate goes back to 1000 at the end, so a later play
    // does not start with an old rate.
    EXPECT_EQ(mediacalls::Calls(), (std::vector<Call>{{"DRStopStream", {0}},
                                                      {"PEiStreamCtrlFlush", {0}},
                                                      {"PEiStreamCtrlResumeFromIdle", {0}},
                                                      {"PEiConfigureSetVideoPlaneVisible", {1, 0}},
                                                      {"PEiStreamCtrlConfigPlayRateParam", {1000, 0}},
                                                      {"PEiStreamCtrlResume", {}}}));
    EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_STOPPED);
    EXPECT_EQ(Statuses(), (std::vector<Status>{{USR_EVENT_STOPPED, 0, 0}}));
}

// Each of the three steps is made to fail in turn. The stop ends there with the video still
// visible and the state still playing, so the same playback can serve the next round.
TEST_F(Played, AFailingStopStepEndsTheStop) {
    PlayFrom(0);
    for (const char* step : {"DRStopStream", "PEiStreamCtrlFlush", "PEiStreamCtrlResumeFromIdle"}) {
        mediacalls::ClearCalls();
        mediacalls::Answer(step, 1);
        EXPECT_EQ(Host(ZEBU_COMMAND_STOP, 0), -6) << step;
        // The step has to succeed again, or it would end the next round before the later step is
        // reached.
        mediacalls::Answer(step, 0);
        EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_PLAYING) << step;
        EXPECT_TRUE(mediacalls::Named("PEiConfigureSetVideoPlaneVisible").empty()) << step;
    }
}

// These rates change without stopping the reader and without a new play request. The rows build on
// each other: the 1000 after the 0 is a resume from pause. The status carries the rate as p1,
// unlike the playing status of a play command, which carries 0.
TEST_F(Played, RatesOfTheSameKindChangeInPlace) {
    struct Row {
        int rate;
        MEDIA_PLAYBACK_STATE state;
        Status status;
    } rows[] = {
        {1000, MEDIA_PLAYBACK_PLAYING, {USR_EVENT_PLAYING, 1000, 0}},
        {0, MEDIA_PLAYBACK_PAUSED, {USR_EVENT_PAUSED, 0, 0}},
        {1000, MEDIA_PLAYBACK_PLAYING, {USR_EVENT_PLAYING, 1000, 0}},
        {500, MEDIA_PLAYBACK_PLAYING, {USR_EVENT_SLOW_FORWARD, 500, 0}},
        {2000, MEDIA_PLAYBACK_PLAYING, {USR_EVENT_FAST_FORWARD, 2000, 0}},
    };
    for (const Row& row : rows) {
        mediacalls::ClearCalls();
        ClearStatuses();
        EXPECT_EQ(Run(new MediaSetRateCommand(row.rate)), 0) << row.rate;
        EXPECT_TRUE(mediacalls::Named("DRStopStream").empty()) << row.rate;
        EXPECT_EQ(mediacalls::Named("PEiStreamCtrlSetRate"),
                  (std::vector<Call>{{"PEiStreamCtrlSetRate", {0, 0, 0, static_cast<u64>(row.rate)}}}));
        EXPECT_EQ(State().GetPlaybackState(), row.state) << row.rate;
        EXPECT_EQ(State().GetPlaybackRate().rate, static_cast<u32>(row.rate));
        EXPECT_EQ(Statuses(), std::vector<Status>{row.status}) << row.rate;
    }
    for (auto& clip : manager_->Path().clips) EXPECT_TRUE(clip->plays.empty());
}

// A trick rate stops the reader once and plays again from the present point, here clip 1 at 10 s.
// Forward keeps the clip's end and moves the start; backward keeps the clip's begin and makes the
// present point the end.
TEST_F(Played, ATrickOrBackwardRateRestartsAtThePresentTime) {
    struct Row {
        int rate;
        unsigned int clip;
        PlayRequest play;
        Status status;
    } rows[] = {
        // Fast forward with trick play: from the present point to the clip's end,
        // with the reader's trick level one above the engine's.
        {4000, 1, {kBegin + 10 * kSecond, kBegin + 60 * kSecond, 1, 0, 5}, {USR_EVENT_FAST_FORWARD, 4000, 0}},
        // Backward: from the clip's begin up to the present point.
        {-1000, 1, {kBegin, kBegin + 10 * kSecond, 1, 1, 2}, {USR_EVENT_SLOW_BACKWARD, 1000, 0}},
        {-8000, 1, {kBegin, kBegin + 10 * kSecond, 1, 1, 9}, {USR_EVENT_FAST_BACKWARD, 8000, 0}},
    };
    for (const Row& row : rows) {
        // Playing from 0 again empties the clips' requests, calls and statuses, so each row finds
        // exactly one restart.
        PlayFrom(0);
        PresentingAt(70 * kSecond);
        EXPECT_EQ(Run(new MediaSetRateCommand(row.rate)), 0) << row.rate;
        EXPECT_EQ(mediacalls::Named("DRStopStream").size(), 1u) << row.rate;
        EXPECT_EQ(Clip(row.clip).plays, std::vector<PlayRequest>{row.play}) << row.rate;
        EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_PLAYING);
        // The direction is kept apart from the rate, and the status likewise reports the size
        // without a sign: -8000 arrives as 8000 with the fast backward type.
        EXPECT_EQ(State().GetPlaybackRate().direction, row.rate < 0 ? 1u : 0u);
        EXPECT_EQ(Statuses(), std::vector<Status>{row.status}) << row.rate;
        // Back to normal speed from trick play is a restart too.
        ASSERT_EQ(Run(new MediaSetRateCommand(1000)), 0);
    }
}

TEST_F(Played, ARestartThatCannotPlayRecordsTheStopAtNormalRate) {
    // The reader has been stopped; with nothing playing, the state says so
    // instead of keeping the rate that never started.
    PresentingAt(70 * kSecond);
    Clip(1).playResult = -6;
    EXPECT_EQ(Run(new MediaSetRateCommand(4000)), -6);
    EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_STOPPED);
    EXPECT_EQ(State().GetPlaybackRate().rate, 1000u);
    EXPECT_EQ(State().GetPlaybackRate().trickFlag, 0u);
    EXPECT_EQ(Prohibited(), 1);

    // The failed rate change has left the state stopped, so it is set back by hand. 65 s also lies
    // in clip 1, which still refuses, and the time jump must record the stop in the same way.
    State().SetPlaybackState(MEDIA_PLAYBACK_PLAYING);
    EXPECT_EQ(Run(new MediaLinkTimeCommand(65 * kSecond)), -6);
    EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_STOPPED);
}

// Pausing needs all three engine calls. If any of them fails, the state stays at playing, so the
// pause is recorded only after the engine has taken the rate.
TEST_F(Played, TheEngineRefusingARateFailsTheCommand) {
    PlayFrom(0);
    for (const char* call : {"PEiStreamCtrlGetRate", "PEiStreamCtrlConfigPlayRateParam", "PEiStreamCtrlSetRate"}) {
        mediacalls::Answer(call, 1);
        LogCapture log;
        EXPECT_EQ(Run(new MediaSetRateCommand(0)), -6) << call;
        mediacalls::Answer(call, 0);
        EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_PLAYING) << call;
        EXPECT_TRUE(log.contains("PE rate")) << call;
    }
}

// The chapters begin at 0, 30 and 90 s. The host's chapter parameter counts from zero, so 2 is the
// one at 90 s, which is clip 1 at 30 s. The chapter status counts from one in p2, and its p1 is 0
// for next and 1 for previous or restart.
TEST_F(Played, JumpsPlayForwardAtNormalSpeedFromTheirTarget) {
    struct Row {
        const char* what;
        ZEBU_COMMAND code;
        unsigned int parameter;
        unsigned int presenting;
        int result;
        unsigned int clip;
        unsigned int point;
        Status status;
    } rows[] = {
        {"to a time", ZEBU_COMMAND_GOTO_TIME, 130 * kSecond, 0, 0, 2, kBegin + 10 * kSecond, {USR_EVENT_PLAYING, 0, 0}},
        {"to a chapter", ZEBU_COMMAND_GOTO_CHAPTER, 2, 0, 0, 1, kBegin + 30 * kSecond, {USR_EVENT_PLAYING, 0, 0}},
        {"next from the first", ZEBU_COMMAND_NEXT_CHAPTER, 0, 10 * kSecond, 0, 0, kBegin + 30 * kSecond,
         {USR_EVENT_CHAPTER_CHANGE, 0, 2}},
        {"next from the second", ZEBU_COMMAND_NEXT_CHAPTER, 0, 40 * kSecond, 0, 1, kBegin + 30 * kSecond,
         {USR_EVENT_CHAPTER_CHANGE, 0, 3}},
        {"previous from the third", ZEBU_COMMAND_PREV_CHAPTER, 0, 100 * kSecond, 0, 0, kBegin + 30 * kSecond,
         {USR_EVENT_CHAPTER_CHANGE, 1, 2}},
        {"current in the first", ZEBU_COMMAND_RESTART_CHAPTER, 0, 10 * kSecond, 0, 0, kBegin,
         {USR_EVENT_CHAPTER_CHANGE, 1, 1}},
    };
    for (const Row& row : rows) {
        PlayFrom(0);
        PresentingAt(row.presenting);
        // Pausing first makes the checks below mean something: the playing state and the rate of
        // 1000 can then only come from the jump.
        ASSERT_EQ(Run(new MediaSetRateCommand(0)), 0);
        ClearStatuses();
        EXPECT_EQ(Host(row.code, row.parameter), row.result) << row.what;
        // The test must not go on without a request, because the next line reads the first one.
        ASSERT_EQ(Clip(row.clip).plays.size(), 1u) << row.what;
        EXPECT_EQ(Clip(row.clip).plays[0].start, row.point) << row.what;
        EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_PLAYING) << row.what;
        EXPECT_EQ(State().GetPlaybackRate().rate, 1000u) << row.what;
        EXPECT_EQ(Statuses(), std::vector<Status>{row.status}) << row.what;
    }
}

// Adds a mark at 60 s, so the chapter from 30 to 90 s is split and there is a fourth chapter to
// jump to.
class FourChapters : public Played {
protected:
    std::vector<unsigned int> MarkTimes() override { return {0, 30 * kSecond, 60 * kSecond, 90 * kSecond}; }
};

// 70 s lies in the third chapter, which runs from 60 to 90 s. The next one starts at 90 s, which
// is clip 1 at 30 s, and is reported as 4.
TEST_F(FourChapters, NextFromTheThirdChapterReportsTheFourth) {
    PlayFrom(0);
    PresentingAt(70 * kSecond);
    EXPECT_EQ(Host(ZEBU_COMMAND_NEXT_CHAPTER, 0), 0);
    EXPECT_EQ(Statuses(), (std::vector<Status>{{USR_EVENT_CHAPTER_CHANGE, 0, 4}}));
    EXPECT_EQ(Clip(1).plays, (std::vector<PlayRequest>{{kBegin + 30 * kSecond, kBegin + 60 * kSecond, 1, 0, 0}}));
}

// The target is looked up before the reader is stopped, so a jump that leads nowhere leaves
// playback running. Time 180 s is already refused, as the last clip ends there. 0xFFFFFFFF is what
// 0 - 1 gives in unsigned arithmetic, and it must fail the lookup instead of wrapping to a
// chapter.
TEST_F(Played, JumpsThatLeadNowhereAreRefusedWithoutStopping) {
    struct Row {
        const char* what;
        ZEBU_COMMAND code;
        unsigned int parameter;
        unsigned int presenting;
        const char* line;
    } rows[] = {
        {"previous in the first chapter", ZEBU_COMMAND_PREV_CHAPTER, 0, 10 * kSecond, "Can't jump past beginning"},
        {"next in the last chapter", ZEBU_COMMAND_NEXT_CHAPTER, 0, 100 * kSecond, "Failed to get playmark"},
        {"a chapter past the last", ZEBU_COMMAND_GOTO_CHAPTER, 3, 0, "Failed to get playmark"},
        {"the host's chapter 0 less one", ZEBU_COMMAND_GOTO_CHAPTER, 0xFFFFFFFF, 0, "Failed to get playmark"},
        {"the playlist's end", ZEBU_COMMAND_GOTO_TIME, 180 * kSecond, 10 * kSecond, "Time past the end of the playlist"},
        {"a time past the end", ZEBU_COMMAND_GOTO_TIME, 200 * kSecond, 10 * kSecond,
         "Time past the end of the playlist"},
    };
    for (const Row& row : rows) {
        PlayFrom(0);
        PresentingAt(row.presenting);
        LogCapture log;
        EXPECT_EQ(Host(row.code, row.parameter), -6) << row.what;
        EXPECT_TRUE(log.contains(row.line)) << row.what;
        EXPECT_TRUE(mediacalls::Named("DRStopStream").empty()) << row.what;
        EXPECT_EQ(Statuses(), (std::vector<Status>{{USR_EVENT_PROHIBITED, 0, 0}})) << row.what;
    }
}

// The rows share one state and depend on their order. B is refused while no A is in force and
// accepted right after A. The refused modes 2 and 7 must leave the A-B range of 50 to 70 s as it
// was.
TEST_F(Played, RepeatModesSetTheirRange) {
    struct Row {
        const char* what;
        unsigned char mode;
        unsigned int presenting;
        int result;
        ZEBU_INFO_REPEAT recorded;
        unsigned int start, end;
    } rows[] = {
        {"the playlist", 3, 40 * kSecond, 0, 3, 0, kMediaTimeOpenEnd},
        {"off keeps the range", 0, 40 * kSecond, 0, 0, 0, kMediaTimeOpenEnd},
        {"B without A", 6, 40 * kSecond, -6, 0, 0, kMediaTimeOpenEnd},
        {"the middle chapter", 4, 40 * kSecond, 0, 4, 30 * kSecond, 90 * kSecond},
        {"the last chapter is open", 4, 100 * kSecond, 0, 4, 90 * kSecond, kMediaTimeOpenEnd},
        {"A", 5, 50 * kSecond, 0, 5, 50 * kSecond, kMediaTimeOpenEnd},
        {"B after A", 6, 70 * kSecond, 0, 6, 50 * kSecond, 70 * kSecond},
        {"a mode of no meaning", 2, 70 * kSecond, -6, 6, 50 * kSecond, 70 * kSecond},
        {"another", 7, 70 * kSecond, -6, 6, 50 * kSecond, 70 * kSecond},
    };
    for (const Row& row : rows) {
        // The present time picks the range: 40 s lies in the chapter from 30 to 90 s, while 100 s
        // lies in the last chapter, which has no following mark and therefore stays open at its
        // end.
        PresentingAt(row.presenting);
        ClearStatuses();
        EXPECT_EQ(Run(new MediaRepeatCommand(row.mode)), row.result) << row.what;
        EXPECT_EQ(State().GetRepeatMode(), row.recorded) << row.what;
        EXPECT_EQ(State().GetRepeatStart(), row.start) << row.what;
        EXPECT_EQ(State().GetRepeatEnd(), row.end) << row.what;
        // An accepted mode is reported under the host's own number; a refused one gives the
        // prohibited status with zeros.
        const Status status = row.result == 0 ? Status{USR_EVENT_REPEAT, row.mode, 0} : Status{USR_EVENT_PROHIBITED, 0, 0};
        EXPECT_EQ(Statuses(), std::vector<Status>{status}) << row.what;
    }
    // The lock was given back on every path.
    State().TakeLock();
    State().GiveLock();
}

TEST_F(Played, StreamSelectionReplacesTheStreamOfThePresentClip) {
    // The extra streams go to clip 1 alone, and 70 s makes that the present clip. A choice of
    // index 1 can therefore succeed only if the command looks in the present clip's list.
    Clip(1).streams.AddAudio(0x1101);
    Clip(1).streams.AddSubtitle();
    Clip(1).streams.AddSubtitle();
    PresentingAt(70 * kSecond);
    LogCapture log;
    EXPECT_EQ(Run(new MediaAudioSelectCommand(1)), 0);
    EXPECT_EQ(mediacalls::Named("PEiStreamCtrlDemuxAddAudioTS").at(0).args[0], 0x1101u);
    EXPECT_TRUE(mediacalls::Named("PEiStreamCtrlDemuxRemoveAudio").empty());
    EXPECT_EQ(State().GetAudioStream(), 1);
    EXPECT_TRUE(log.contains("stream id = 1\n"));
    EXPECT_TRUE(Statuses().empty()) << "stream choices send no status";

    // Choosing the stream already in force succeeds without touching the engine, so playback is
    // not disturbed. The emptied call list makes that visible.
    mediacalls::ClearCalls();
    EXPECT_EQ(Run(new MediaAudioSelectCommand(1)), 0);
    EXPECT_TRUE(log.contains("MediaStreamSelectCommand:  Specified stream is already playing"));
    EXPECT_TRUE(mediacalls::Calls().empty());

    EXPECT_EQ(Run(new MediaSubtitleSelectCommand(1)), 0);
    EXPECT_EQ(Clip(1).streams.subtitles[1]->selected, 1);
    EXPECT_EQ(State().GetSubtitleStream(), 1);

    EXPECT_EQ(Run(new MediaAudioSelectCommand(2)), -6) << "no third audio stream";
    EXPECT_EQ(State().GetAudioStream(), 1);
    // Here stream 0 exists but the engine refuses it. The recorded choice must stay at 1, so it is
    // written only after the selection has worked. Together with the missing stream 2 this makes
    // two prohibited statuses.
    mediacalls::Answer("PEiStreamCtrlDemuxAddAudioTS", 1);
    EXPECT_EQ(Run(new MediaAudioSelectCommand(0)), -6);
    EXPECT_EQ(State().GetAudioStream(), 1) << "a failed select keeps the choice";
    EXPECT_EQ(Prohibited(), 2);
}

// The flag follows the request and not the engine's result: hiding fails with -6, yet the recorded
// display is 0. This differs from the stream choices, which keep the old value on a failure.
TEST_F(Played, SubtitleDisplayRecordsTheFlagEvenWhenTheEngineFails) {
    EXPECT_EQ(Run(new MediaSubtitleDisplayCommand(1)), 0);
    EXPECT_EQ(State().GetSubtitleDisplay(), 1);
    mediacalls::Answer("PEiConfigureHideSubPic", 1);
    EXPECT_EQ(Run(new MediaSubtitleDisplayCommand(0)), -6);
    EXPECT_EQ(State().GetSubtitleDisplay(), 0);
    EXPECT_EQ(mediacalls::Names(), (std::vector<std::string>{"PEiConfigureShowSubPic", "PEiConfigureHideSubPic"}));
}

TEST_F(Commands, WithoutAStateManagerEveryCommandFails) {
    ThreeClips();
    // The clips are loaded first, so the state manager is the one thing missing. Each command must
    // notice that before it uses the state, log it and return -6.
    manager_->DeleteStateManager();
    for (MediaCommand* command : std::vector<MediaCommand*>{
             new MediaSetRateCommand(0), new MediaRepeatCommand(3), new MediaSkipNextCommand(),
             new MediaSubtitleDisplayCommand(1), new MediaStopCommand(), new MediaLinkTimeCommand(0)}) {
        LogCapture log;
        EXPECT_EQ(Run(command), -6);
        EXPECT_TRUE(log.contains("Failed to get state manager")) << log.text();
    }
}

}  // namespace
}  // namespace mediatest
