/*
 * Drives a media manager with hand-raised engine events and checks what it does next: which clip
 * it queues, which engine calls it makes, when it reports the end, and which idle events it parks
 * or releases. A raised event enters through the registered callback and returns its answer at
 * once, while the follow-up work runs later from the manager's message queue. Tests therefore
 * check the return value first, then call Settle before looking at calls, clips or state. The
 * engine's calls are recorded by doubles, so a test clears that record whenever it wants to see
 * only what the next event causes.
 */
#include "core/media/media_event.h"

#include <gtest/gtest.h>

#include "os/os.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "recorders/log_capture.h"
#include "runtime/wait_until.h"
#include "unit/core/media/media_test_rig.h"

namespace mediatest {
namespace {

using mediacalls::Call;

constexpr u64 kIdle = PE_EVENT_BOS_HOLD;  // the engine went idle on an input
// Not zero, so that a clip point and a media time cannot be confused: point kBegin + 30 s in the
// second 60 s clip is media time 90 s.
constexpr unsigned int kBegin = 1000;

// A message that only says whether it ran and when it went.
struct Mark : MessageBase {
    // The flags are references into the sender's stack frame, so the sender must not return before
    // gone is set.
    Mark(bool& ran, bool& gone) : ran_(ran), gone_(gone) {}
    // Set on destruction rather than on running, so a message dropped unrun still wakes the
    // waiting test.
    ~Mark() override { gone_ = true; }
    void operator()() override { ran_ = true; }
    bool& ran_;
    bool& gone_;
};

// Fixture whose raise helpers return the callback's own answer, which the tests read as the reply
// to the engine. Across the begin-of-stream tests 4 goes with a held clip and 8 with a
// continuation, so a held continuation answers 12.
class Events : public MediaRig {
protected:
    // Starts the playlist of the clips' seamless flags at a media time, then
    // forgets the start's calls.
    void Start(std::vector<bool> seamless, unsigned int time = 0) {
        // Each clip lasts 60 s, so clip n begins at media time n * 60 s.
        for (bool s : seamless) manager_->Path().Add(60 * kSecond, kBegin, s);
        ASSERT_EQ(Run(new MediaPlayCommand(time)), 0);
        // Without this the calls made by the play command would show up in the tests' exact
        // comparisons. The clips' own plays lists are not cleared, so tests that compare them
        // after a jump clear them themselves.
        mediacalls::ClearCalls();
        ClearStatuses();
    }

    // The engine's records, raised through the callback the framework
    // registered, on this thread as on the engine's.
    u32 BeginOfStream(MediaClip& clip, u32 input = 0) {
        tagPE_CONSUMER_EVENT_BOS record{&clip, input, {}};
        return mediacalls::RaisePE(PE_EVENT_BEG_OF_STREAM, &record);
    }
    u32 EndOfStream(MediaClip& clip, u32 input = 0) {
        tagPE_CONSUMER_EVENT_STREAM record{&clip, input};
        return mediacalls::RaisePE(PE_EVENT_END_OF_STREAM, &record);
    }
    u32 Idle(MediaClip& clip, u32 input = 0) {
        tagPE_CONSUMER_EVENT_STREAM record{&clip, input};
        return mediacalls::RaisePE(kIdle, &record);
    }
    u32 PresentationStart(MediaClip& clip, u32 input = 0) {
        // In this record and the decode-done one the clip comes last, whereas the begin and stream
        // records have it first. The initialisers are positional, so the order matters.
        tagPE_CONSUMER_EVENT_PRES_START record{0, input, 0, &clip};
        return mediacalls::RaisePE(PE_EVENT_PRES_START, &record);
    }
    u32 DecodeDone(MediaClip& clip, u32 input = 0) {
        tagPE_CONSUMER_EVENT_DECODE_DONE record{0, input, &clip};
        return mediacalls::RaisePE(PE_EVENT_DECODE_DONE, &record);
    }

    // Returns once everything posted so far has run. A mark may be dropped
    // unrun by a stop that a posted event runs: then another follows.
    void Settle() {
        // Declared outside the loop because it decides whether another mark is needed, while gone
        // belongs to one mark only.
        bool ran = false;
        for (int tries = 0; !ran && tries < 10; ++tries) {
            bool gone = false;
            // The mark is queued behind the work already posted, so its end shows that this work
            // has been dealt with. Waiting for gone also keeps both locals alive for as long as
            // the message can write to them.
            ASSERT_EQ(manager_->GetMessenger()->SendMsg(new Mark(ran, gone), false), 0);
            ASSERT_TRUE(WaitUntil([&gone] { return gone; }, 5000));
        }
        // Ten marks dropped in a row fail the test, so a queue that keeps discarding messages
        // cannot pass as settled.
        ASSERT_TRUE(ran);
    }

    MediaEventManager& EventManager() { return *manager_->GetEventManager(); }
};

// Walks three clips that are not seamless through the whole cycle: begin queues the next clip,
// idle waits for the previous clip's decode done, and the last decode done ends playback.
TEST_F(Events, ClipsFollowOneAnotherToTheEndOfThePlaylist) {
    Start({false, false, false});
    // Begin of the first clip: held (not seamless), the second queued whole.
    EXPECT_EQ(BeginOfStream(Clip(0)), 4u);
    Settle();
    // The queued clip gets its full range, but its streams stay unselected until the idle event
    // runs, because the previous clip is still using the input.
    EXPECT_EQ(Clip(1).plays, (std::vector<PlayRequest>{{kBegin, kBegin + 60 * kSecond, 0, 0, 0}}));
    EXPECT_EQ(Clip(1).streamsSelected, 0);

    EXPECT_EQ(PresentationStart(Clip(0)), 0u);
    EXPECT_EQ(mediacalls::Named("PEiConfigureSetVideoPlaneVisible"),
              (std::vector<Call>{{"PEiConfigureSetVideoPlaneVisible", {1, 1}}}));
    EXPECT_EQ(State().GetCurrentClip(), 0u);
    EXPECT_EQ(State().GetCurrentClipPoint(), kBegin);

    // Begin of the second, a continuation: post-clip records and held.
    EXPECT_EQ(BeginOfStream(Clip(1)), 12u);
    Settle();
    EXPECT_EQ(Clip(2).plays.size(), 1u);

    // The engine goes idle at the join before the first clip is decoded: the
    // idle waits for that decode done.
    EXPECT_EQ(Idle(Clip(1)), 0u);
    Settle();
    // Nothing may be flushed yet: the first clip still has data to decode, and a flush now would
    // throw it away.
    EXPECT_TRUE(mediacalls::Named("PEiStreamCtrlFlush").empty());
    EXPECT_EQ(EventManager().GetWaitingForDone(0) != nullptr, true);
    mediacalls::ClearCalls();
    EXPECT_EQ(DecodeDone(Clip(0)), 0u);
    Settle();
    // The whole list is compared, so the order counts as well: flush the input, add the new clip's
    // video and audio streams, and resume from idle last.
    EXPECT_EQ(mediacalls::Calls(), (std::vector<Call>{{"PEiStreamCtrlFlush", {0}},
                                                      {"PEiStreamCtrlGetDefaultVideoAttributes", {}},
                                                      {"PEiStreamCtrlDemuxAddVideoTS", {0x1011, 0, 2, 1, 0}},
                                                      {"PEiStreamCtrlDemuxAddAudioTS", {0x1100, 0, 3, 48000, 2, 0, 1, 0}},
                                                      {"PEiStreamCtrlResumeFromIdle", {0}}}));
    EXPECT_EQ(Clip(1).streamsSelected, 1);
    EXPECT_EQ(EventManager().GetReceivedDone(0), 0) << "cleared by the idle it set free";

    EXPECT_EQ(PresentationStart(Clip(1)), 0u);
    // The second clip's begin point maps to the first clip's length, 60 s; the kBegin offset does
    // not enter the media time.
    EXPECT_EQ(State().GetMediaTime(), 60 * kSecond);

    // The last clip: nothing more is queued, its end of stream is the end.
    EXPECT_EQ(BeginOfStream(Clip(2)), 12u);
    // The second clip's end answers 0 because another clip follows; only the last clip's end gets
    // the other answer. Even that does not complete playback, since decoding is still going on, so
    // completion is expected after the decode done below.
    EXPECT_EQ(EndOfStream(Clip(1)), 0u);
    EXPECT_EQ(EndOfStream(Clip(2)), 10u);
    EXPECT_EQ(listener_.completed, 0);
    mediacalls::ClearCalls();
    EXPECT_EQ(DecodeDone(Clip(2)), 0u);
    Settle();
    EXPECT_EQ(listener_.completed, 1);
    EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_STOPPED);
    EXPECT_EQ(mediacalls::Named("DRStopStream").size(), 1u);
    EXPECT_TRUE(Statuses().empty()) << "a stop run by the framework sends no status";
}

// For seamless clips the streams are selected when the clip is queued, not at the idle, which is
// why the second begin answers 8 without the hold.
TEST_F(Events, SeamlessClipsJoinWithoutHoldOrFlush) {
    Start({true, true});
    EXPECT_EQ(BeginOfStream(Clip(0)), 0u) << "fresh, seamless, streams selected";
    Settle();
    EXPECT_EQ(Clip(1).streamsSelected, 1);
    EXPECT_EQ(BeginOfStream(Clip(1)), 8u);
    // Seamless clips have their idle event posted, but nothing flushed or
    // selected again.
    EXPECT_EQ(DecodeDone(Clip(0)), 0u);
    EXPECT_EQ(Idle(Clip(1)), 0u);
    Settle();
    EXPECT_EQ(mediacalls::Names(), (std::vector<std::string>{"PEiStreamCtrlResumeFromIdle"}));
}

TEST_F(Events, ASeamlessClipWhoseStreamsAreNotSetUpIsHeld) {
    Start({true, true});
    // The third argument is 0, as for a clip queued behind another, which accounts for the 8 in
    // the answer. Resetting streamsSelected then adds the 4, although the clip is flagged
    // seamless.
    Clip(1).Play(Clip(1).GetBegin(), Clip(1).GetEnd(), 0, 0, 0);
    Clip(1).streamsSelected = 0;
    EXPECT_EQ(BeginOfStream(Clip(1)), 12u);
}

TEST_F(Events, RegistrationFailuresAreLoggedAndTheManagerGoesOn) {
    // The rig's interfaces already exist, so they are taken down first; registration then runs
    // again and meets the prepared failures.
    manager_->DeleteInterfaces();
    mediacalls::Answer("DRAttachEventHandler", -1);
    mediacalls::Answer("PERegisterForEvents", 1);
    LogCapture log;
    ASSERT_EQ(manager_->CreateInterfaces(), 0);
    EXPECT_TRUE(log.contains("Failed to attach DR event callback"));
    EXPECT_TRUE(log.contains("Failed to register PE events"));
    manager_->Path().Add(60 * kSecond);
    EXPECT_EQ(Run(new MediaPlayCommand(0)), 0);
}

// With no path the manager cannot tell whether the clip is the last one, so it must neither report
// completion nor queue anything. The decode done is still recorded for input 0.
TEST_F(Events, AClipWithoutAPathEndsNothing) {
    Start({false, false});
    Clip(1).path = nullptr;
    LogCapture log;
    EXPECT_EQ(DecodeDone(Clip(1)), 0u);
    EXPECT_EQ(BeginOfStream(Clip(1)), 12u) << "a continuation, held; nothing is queued";
    Settle();
    EXPECT_TRUE(log.contains("Failed to get clip path"));
    EXPECT_EQ(listener_.completed, 0);
    EXPECT_EQ(EventManager().GetReceivedDone(0), 1);
}

TEST_F(Events, AOneClipPlaylistEndsAtItsDecodeDone) {
    Start({false});
    EXPECT_EQ(BeginOfStream(Clip(0)), 4u);
    EXPECT_EQ(EndOfStream(Clip(0)), 10u);
    Settle();
    // The begin and the end of the only clip cause no engine call; completion comes from the
    // decode done alone.
    EXPECT_TRUE(mediacalls::Calls().empty()) << "nothing was queued";
    EXPECT_EQ(DecodeDone(Clip(0)), 0u);
    Settle();
    EXPECT_EQ(listener_.completed, 1);
}

TEST_F(Events, RecordsThatNameNoEventOrNoClipAreIgnored) {
    Start({false, false});
    LogCapture log;
    tagPE_CONSUMER_EVENT_STREAM record{&Clip(0), 0};
    // Two event codes combined match no single event, so the answer is 0 rather than that of
    // either one.
    EXPECT_EQ(mediacalls::RaisePE(PE_EVENT_BEG_OF_STREAM | PE_EVENT_END_OF_STREAM, &record), 0u);
    EXPECT_EQ(mediacalls::RaisePE(PE_EVENT_POSITION, &record), 0u);
    EXPECT_EQ(mediacalls::RaisePE(PE_EVENT_DECODE_DONE, nullptr), 0u);
    tagPE_CONSUMER_EVENT_STREAM none{nullptr, 0};
    EXPECT_EQ(mediacalls::RaisePE(PE_EVENT_END_OF_STREAM, &none), 0u);
    // Inputs 4 and 0xFFFFFFFF are both outside the accepted range. They have to be rejected before
    // they are used to pick a per-input entry; the checks on input 0 show that nothing was stored
    // there.
    EXPECT_EQ(Idle(Clip(0), 4), 0u);
    EXPECT_EQ(DecodeDone(Clip(0), 0xFFFFFFFF), 0u);
    Settle();
    EXPECT_TRUE(mediacalls::Calls().empty());
    EXPECT_EQ(EventManager().GetReceivedDone(0), 0);
    EXPECT_TRUE(Clip(1).plays.empty());
    EXPECT_TRUE(log.contains("NULL event data"));
    EXPECT_TRUE(log.contains("Event without clip or with an invalid input"));
    EXPECT_EQ(EventManager().GetPEEvents(), 0x1060006u);
}

TEST_F(Events, AStopReleasesAParkedIdleWithoutRunningIt) {
    Start({false, false});
    Clip(1).Play(Clip(1).GetBegin(), Clip(1).GetEnd(), 0, 0, 0);
    // No decode done has come for the first clip, so this idle is parked on input 0 instead of
    // going on.
    EXPECT_EQ(Idle(Clip(1)), 0u);
    ASSERT_NE(EventManager().GetWaitingForDone(0), nullptr);
    EXPECT_EQ(Host(ZEBU_COMMAND_STOP, 0), 0);
    EXPECT_EQ(EventManager().GetWaitingForDone(0), nullptr);
    mediacalls::ClearCalls();
    // This is the event that would have set the parked idle free. After the stop it must find
    // nothing to resume.
    EXPECT_EQ(DecodeDone(Clip(0)), 0u);
    Settle();
    EXPECT_TRUE(mediacalls::Named("PEiStreamCtrlResumeFromIdle").empty()) << "the idle is gone";
}

TEST_F(Events, ASecondIdleOnAnOccupiedEntryReleasesTheFirst) {
    // The first is given up with a line; only the second goes on at the decode
    // done (a leak of the first would fail the binary's leak check).
    Start({false, false, false});
    // Both clips are marked as played so that each can raise an idle, though the engine has begun
    // neither.
    Clip(1).Play(Clip(1).GetBegin(), Clip(1).GetEnd(), 0, 0, 0);
    Clip(2).Play(Clip(2).GetBegin(), Clip(2).GetEnd(), 0, 0, 0);
    LogCapture log;
    EXPECT_EQ(Idle(Clip(1)), 0u);
    EXPECT_EQ(Idle(Clip(2)), 0u);
    EXPECT_TRUE(log.contains("Idle event already waiting on input 0: released")) << log.text();
    // The entry holds one event per input, and the later one wins: the decode done then selects
    // streams for the third clip and leaves the second untouched.
    EXPECT_EQ(EventManager().GetWaitingForDone(0)->GetClip(), &Clip(2));
    EXPECT_EQ(DecodeDone(Clip(0)), 0u);
    Settle();
    EXPECT_EQ(mediacalls::Named("PEiStreamCtrlResumeFromIdle").size(), 1u);
    EXPECT_EQ(Clip(2).streamsSelected, 1);
    EXPECT_EQ(Clip(1).streamsSelected, 0);
}

// The reverse order of arrival: the decode done is remembered for its input, so the idle that
// follows finds it and is not parked.
TEST_F(Events, AnIdleAfterItsDecodeDoneGoesOnAtOnce) {
    Start({false, false});
    Clip(1).Play(Clip(1).GetBegin(), Clip(1).GetEnd(), 0, 0, 0);
    EXPECT_EQ(DecodeDone(Clip(0)), 0u);
    EXPECT_EQ(Idle(Clip(1)), 0u);
    Settle();
    EXPECT_EQ(EventManager().GetWaitingForDone(0), nullptr);
    EXPECT_EQ(mediacalls::Named("PEiStreamCtrlFlush"), (std::vector<Call>{{"PEiStreamCtrlFlush", {0}}}));
}

// The chapter runs from 30 s to 90 s and so spans two clips. Its end is exclusive: 89 s stays
// inside, 90 s triggers the jump back to 30 s in the first clip.
TEST_F(Events, LeavingTheRepeatedChapterPausesAndJumpsBack) {
    Start({false, false, false}, 40 * kSecond);
    State().SetCurrentClipPoint(kBegin + 40 * kSecond);
    ASSERT_EQ(Run(new MediaRepeatCommand(ZEBU_INFO_REPEAT_CHAPTER)), 0);
    ASSERT_EQ(State().GetRepeatEnd(), 90 * kSecond);
    // Drops the plays of the start and the repeat command, so the comparison below sees only the
    // jump.
    for (auto& clip : manager_->Path().clips) clip->plays.clear();
    mediacalls::ClearCalls();
    ClearStatuses();

    EventManager().UpdateLocation(kBegin + 29 * kSecond, 1, 1);  // 89 s: inside
    Settle();
    EXPECT_TRUE(mediacalls::Calls().empty());
    EXPECT_EQ(State().GetCurrentClip(), 1u);
    EventManager().UpdateLocation(kBegin + 30 * kSecond, 0, 0);  // 90 s, the clip unchanged
    Settle();
    // The jump back is the location until its first position comes.
    EXPECT_EQ(State().GetCurrentClip(), 0u);
    EXPECT_EQ(State().GetCurrentClipPoint(), kBegin + 30 * kSecond);
    EXPECT_EQ(mediacalls::Names().at(0), "PEiStreamCtrlPause");
    EXPECT_EQ(Clip(0).plays, (std::vector<PlayRequest>{{kBegin + 30 * kSecond, kBegin + 60 * kSecond, 1, 0, 0}}));
    EXPECT_TRUE(Statuses().empty());
}

// The position is far beyond the stored end of 10, yet nothing happens: with only point A set, the
// end value must not be applied.
TEST_F(Events, PointAOnlySetsNoRange) {
    Start({false, false});
    State().SetRepeatMode(ZEBU_INFO_REPEAT_A);
    State().SetRepeatEnd(10);
    EventManager().UpdateLocation(kBegin + 50 * kSecond, 1, 0);
    Settle();
    EXPECT_TRUE(mediacalls::Calls().empty());
}

// Played backward, the same chapter is left at its start: 31 s is inside, and reaching 30 s
// restarts there. The restart also turns the direction back to forward, otherwise the next
// position would leave the range again.
TEST_F(Events, BackwardPlayLeavesTheRangeAtItsStart) {
    Start({false, false, false}, 40 * kSecond);
    State().SetCurrentClipPoint(kBegin + 40 * kSecond);
    ASSERT_EQ(Run(new MediaRepeatCommand(ZEBU_INFO_REPEAT_CHAPTER)), 0);
    ASSERT_EQ(Run(new MediaSetRateCommand(-2000)), 0);
    ASSERT_EQ(State().GetPlaybackRate().direction, 1u);
    for (auto& clip : manager_->Path().clips) clip->plays.clear();
    mediacalls::ClearCalls();
    EventManager().UpdateLocation(kBegin + 31 * kSecond, 0, 0);
    Settle();
    EXPECT_TRUE(mediacalls::Calls().empty()) << "31 s is still inside";
    EventManager().UpdateLocation(kBegin + 30 * kSecond, 0, 0);
    Settle();
    EXPECT_EQ(Clip(0).plays, (std::vector<PlayRequest>{{kBegin + 30 * kSecond, kBegin + 60 * kSecond, 1, 0, 0}}));
    EXPECT_EQ(State().GetPlaybackRate().direction, 0u);
}

// The last clip's decode done would normally complete playback. With repeat all it starts the
// first clip afresh, shown by the 1 in the third field, and the state remains playing.
TEST_F(Events, TheLastDecodeDoneRepeatsWhereARangeApplies) {
    Start({false, false});
    ASSERT_EQ(Run(new MediaRepeatCommand(ZEBU_INFO_REPEAT_ALL)), 0);
    Clip(1).Play(Clip(1).GetBegin(), Clip(1).GetEnd(), 0, 0, 0);
    for (auto& clip : manager_->Path().clips) clip->plays.clear();
    EXPECT_EQ(DecodeDone(Clip(1)), 0u);
    Settle();
    EXPECT_EQ(listener_.completed, 0);
    EXPECT_EQ(Clip(0).plays, (std::vector<PlayRequest>{{kBegin, kBegin + 60 * kSecond, 1, 0, 0}}));
    EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_PLAYING);
}

// Running out of clips backward is not the end of the playlist: the first clip is played again,
// forward from its begin, and no completion is reported.
TEST_F(Events, BackwardPlayReachingTheStartPlaysForwardFromThere) {
    Start({false, false});
    State().SetCurrentClip(1);
    State().SetCurrentClipPoint(kBegin + 10 * kSecond);
    ASSERT_EQ(Run(new MediaSetRateCommand(-2000)), 0);
    // The first clip, queued backward as the last one.
    Clip(0).Play(Clip(0).GetBegin(), Clip(0).GetEnd(), 0, 1, 3);
    EXPECT_EQ(BeginOfStream(Clip(0)), 12u) << "the last clip backward: nothing queued";
    EXPECT_EQ(EndOfStream(Clip(0)), 10u);
    for (auto& clip : manager_->Path().clips) clip->plays.clear();
    mediacalls::ClearCalls();
    EXPECT_EQ(DecodeDone(Clip(0)), 0u);
    Settle();
    EXPECT_EQ(mediacalls::Names().at(0), "PEiStreamCtrlResume");
    EXPECT_EQ(Clip(0).plays, (std::vector<PlayRequest>{{kBegin, kBegin + 60 * kSecond, 1, 0, 0}}));
    EXPECT_EQ(listener_.completed, 0);
}

TEST_F(Events, BackwardBeginOfStreamQueuesTheClipBefore) {
    Start({false, false, false});
    // Played fresh (third argument 1), so its begin answers 4 and not 12. The last two arguments,
    // 1 and 2, reappear in the request for the clip queued before it.
    Clip(2).Play(Clip(2).GetBegin(), Clip(2).GetEnd(), 1, 1, 2);
    EXPECT_EQ(BeginOfStream(Clip(2)), 4u);
    Settle();
    EXPECT_EQ(Clip(1).plays, (std::vector<PlayRequest>{{kBegin, kBegin + 60 * kSecond, 0, 1, 2}}));
}

// The entry answers from 5000 inclusive and only for input 1. Looking it up does not remove it,
// unlike the take in the next test; the release does.
TEST_F(Events, ATimedEntryAnswersFromItsTimeOn) {
    Start({false});
    auto* event = new MediaEventIDLE(&Clip(0), 1);
    event->AddReference();  // the table's
    EventManager().SetWaitingForTime(event, 5000, 1);
    EXPECT_EQ(EventManager().GetWaitingForTime(4999, 1), nullptr);
    EXPECT_EQ(EventManager().GetWaitingForTime(5000, 1), event);
    EXPECT_EQ(EventManager().GetWaitingForTime(5000, 0), nullptr);
    EXPECT_EQ(EventManager().GetWaitingForTime(6000, 1), event) << "the entry stays";
    EventManager().ReleaseWaitingEvents();
    EXPECT_EQ(EventManager().GetWaitingForTime(6000, 1), nullptr);
}

// The table's reference goes to exactly one of a take, an exchange and a
// stop's release: the counts show a second drop or a lost reference.
TEST_F(Events, ATimedEntryIsTakenOnceWithTheTablesReference) {
    Start({false});
    // A new event starts with one reference, which passes to the table at the exchange. The test's
    // extra one keeps the count readable afterwards, hence the 2 below.
    auto* first = new MediaEventIDLE(&Clip(0), 1);
    auto* second = new MediaEventIDLE(&Clip(0), 1);
    first->AddReference(), second->AddReference();  // the test's
    EXPECT_EQ(EventManager().ExchangeWaitingForTime(first, 5000, 1), nullptr);
    EXPECT_EQ(first->ReferenceCount(), 2u);
    EXPECT_EQ(EventManager().TakeWaitingForTime(4999, 1), nullptr) << "before its time";
    EXPECT_EQ(EventManager().TakeWaitingForTime(5000, 0), nullptr) << "another input";
    EXPECT_EQ(EventManager().ExchangeWaitingForTime(second, 7000, 1), first) << "the one parked before";
    // The exchange returns the table's reference along with the pointer, so the caller has to drop
    // it; the drop at the end is for the test's own.
    EXPECT_EQ(first->ReferenceCount(), 2u) << "handed back, not dropped";
    first->DropReference();
    EXPECT_EQ(EventManager().TakeWaitingForTime(6999, 1), nullptr) << "the new time holds";
    EXPECT_EQ(EventManager().TakeWaitingForTime(7000, 1), second);
    EXPECT_EQ(EventManager().TakeWaitingForTime(9000, 1), nullptr) << "taken once";
    EventManager().ReleaseWaitingEvents();
    EXPECT_EQ(second->ReferenceCount(), 2u) << "a stop after the take drops nothing";
    // One drop for the reference handed over by the take, one for the test's own.
    second->DropReference();
    second->DropReference();
    first->DropReference();
}

TEST_F(Events, AStopReleasesAnExchangedEntryOnce) {
    Start({false});
    auto* event = new MediaEventIDLE(&Clip(0), 1);
    event->AddReference();  // the test's
    EXPECT_EQ(EventManager().ExchangeWaitingForTime(event, 5000, 1), nullptr);
    // Input 9 is rejected without taking over a reference, so the count stays at 2 and the entry
    // on input 1 is untouched.
    EXPECT_EQ(EventManager().ExchangeWaitingForTime(event, 5000, 9), nullptr) << "an invalid input parks nothing";
    EXPECT_EQ(event->ReferenceCount(), 2u);
    EventManager().ReleaseWaitingEvents();
    // Just the test's reference is left: the release dropped the table's one once, despite the two
    // exchange calls.
    EXPECT_EQ(event->ReferenceCount(), 1u);
    EXPECT_EQ(EventManager().TakeWaitingForTime(5000, 1), nullptr);
    event->DropReference();
}

TEST_F(Events, TheClipReadRecordIsFreedByTheReceiver) {
    // Allocated through the OS layer because the receiver takes ownership and frees it; a record
    // on the stack would not do here.
    void* record = OS_MemAlloc(16);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(mediacalls::RaiseDR(DR_EVENT_CLIP_READ, record), 0u);
    EXPECT_EQ(mediacalls::RaiseDR(DR_EVENT_ERROR, nullptr), 0u);
    // The rig's leak check at the end sees whether the record came back.
}

}  // namespace
}  // namespace mediatest
