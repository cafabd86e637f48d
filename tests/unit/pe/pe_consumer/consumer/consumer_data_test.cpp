// The data path: message dispatch by flags, the hand-over to the playback
// with its four-slot limit and "no room" retries, begin and end of stream,
// error discontinuities and the flush.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "consumer_fixture.h"
#include "recorders/log_capture.h"

namespace pectest {
namespace {

using standin::decode::Decoder;
using standin::decode::HoldBuffer;
using standin::decode::RefuseBuffers;

// Sends messages through a running consumer and follows them to the playback, the decoders and the
// attached listener. Start makes, attaches and runs the consumer; after that its data task takes
// messages from the input, and a payload occupies one of four slots until the platform returns its
// buffer or a flush takes it back. The listener's answers to the begin and end events steer holds,
// plunges and post-clip records. Several tests call the consumer's methods directly or write its
// state by hand, to reach one step without playing a whole stream.
class ConsumerDataPath : public PeConsumerTest {
protected:
    void Start(const FixtureSetup& setup = {}) {
        Make(setup);
        f->Attach();
        // A failed ASSERT leaves this helper alone and not the calling test, which then goes on
        // with a consumer that is not running.
        ASSERT_EQ(f->consumer->Run(), PE_SUCCESS);
    }
    // A primary decoder with the fixture's video stream selected on this consumer.
    bdvd_decode* WithVideoDecoder() {
        bdvd_decode* d = f->OpenDecoder(bdvd_decode_primary);
        _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES attributes{};
        // EXPECT is used because the function returns a value, and the ASSERT macros need a void
        // function.
        EXPECT_EQ(
            f->consumer->DemuxAddVideoPS(0xE0, 0, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, d, 0, 0, &attributes),
            PE_SUCCESS);
        return d;
    }
    // Picks the records that close a clip, for video or audio, in the order in which the decoder
    // got them. Records that announce a clip are left out.
    static std::vector<bdvd_clip_info> PostClips(u32 decoder) {
        std::vector<bdvd_clip_info> out;
        for (const bdvd_clip_info& r : Decoder(decoder).clip_records)
            if (r.kind == bdvd_clip_info_video_post || r.kind == bdvd_clip_info_audio_post) out.push_back(r);
        return out;
    }
};

TEST_F(ConsumerDataPath, OneMessageWithBeginDataAndEndIsHandledInThatOrder) {
    Start();
    int context = 0;
    cPEStreamMessage m{};
    m.beginOfStream = 1;
    m.endOfStream = 1;
    m.context = &context;
    m.payload = f->MakePayload(2048);
    f->Send(m);
    ASSERT_TRUE(WaitFor([&] { return f->consumer->Count("eos") == 1; }));
    // The end step is recorded when it is entered, and the event follows later, so both are
    // awaited before the order is compared.
    ASSERT_TRUE(WaitFor([&] { return f->events.Of(PE_EVENT_END_OF_STREAM).size() == 1; }));
    EXPECT_EQ(f->consumer->Calls(), (std::vector<std::string>{"bos", "data", "eos"}));
    EXPECT_EQ(f->events.Events(), (std::vector<u64>{PE_EVENT_BEG_OF_STREAM, PE_EVENT_END_OF_STREAM}));
    const Raised begin = f->events.Of(PE_EVENT_BEG_OF_STREAM)[0];
    EXPECT_EQ(begin.context, &context);
    EXPECT_EQ(begin.input, 0u);
    EXPECT_EQ(begin.rate.rate, 1000u);
    EXPECT_EQ(f->events.Of(PE_EVENT_END_OF_STREAM)[0].context, &context);
    EXPECT_EQ(f->consumer->SendResults(), std::vector<u32>{PE_SUCCESS});
    // The payload is still in use when the submission returns, since the platform works on it. It
    // comes back to the pool when the buffer is done.
    ASSERT_TRUE(WaitFor([&] { return f->PayloadsInUse() == 0; }));
    EXPECT_EQ(f->PlaybackRecord().bytes, 2048u);
}

TEST_F(ConsumerDataPath, HookAndInformationFlagsRaiseTheHookEventAndReachProcessInfo) {
    Start();
    cPEStreamMessage m{};
    m.flushFlag = 1;
    m.infoFlag = 1;
    f->Send(m);
    ASSERT_TRUE(WaitFor([&] { return f->consumer->Count("info") == 1; }));
    // The hook event comes from flushFlag and the "info" call from infoFlag. Without a payload and
    // without errorFlag the message does not reach processData.
    EXPECT_EQ(f->events.Events(), std::vector<u64>{PE_EVENT_STREAM_HOOK});
    EXPECT_EQ(f->consumer->Count("data"), 0u);
}

TEST_F(ConsumerDataPath, BeginOfStreamHoldRaisesTheHoldEventAndWaitsForRun) {
    Start();
    f->events.SetResult(PE_EVENT_BEG_OF_STREAM, PE_BOS_HOLD_INPUT);
    int context = 0;
    cPEStreamMessage m{};
    m.beginOfStream = 1;
    m.context = &context;
    m.payload = f->MakePayload(100);
    f->Send(m);
    ASSERT_TRUE(WaitFor([&] { return !f->events.Of(PE_EVENT_BOS_HOLD).empty(); }));
    EXPECT_EQ(f->events.Events(), (std::vector<u64>{PE_EVENT_BEG_OF_STREAM, PE_EVENT_BOS_HOLD}));
    EXPECT_EQ(f->events.Of(PE_EVENT_BOS_HOLD)[0].context, &context);
    OS_TaskDelayMsec(500);
    // The begin event and the payload belong to the same message, so the hold has to take effect
    // in the middle of handling it.
    EXPECT_EQ(f->consumer->Count("data"), 0u);
    EXPECT_EQ(f->consumer->m_bHoldAfterBOS.load(), 1u);
    // Run is refused nothing: the consumer is running, but the hold ends.
    f->consumer->m_ConsumerState = 2;
    ASSERT_EQ(f->consumer->Run(), PE_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return f->consumer->Count("data") == 1; }));
}

// An answer of the listener to the begin event, with the hold flag and the post-clip record it
// should lead to.
struct BeginCase {
    const char* name;
    u32 result;
    bool discontinuity;
    bool hold;
    int connection;  // of the post-clip record, 0 none
};

class ConsumerBeginOfStream : public ConsumerDataPath, public ::testing::WithParamInterface<BeginCase> {};

TEST_P(ConsumerBeginOfStream, HoldAndPostClipFollowTheListener) {
    const BeginCase& c = GetParam();
    Start();
    WithVideoDecoder();
    // Planted by hand, because it influences the kind of connection in the post-clip record.
    f->consumer->m_bDiscontinuity = c.discontinuity ? 1 : 0;
    f->events.SetResult(PE_EVENT_BEG_OF_STREAM, c.result);
    // Called on the test's own task, so the effects can be checked at once and without waiting.
    EXPECT_EQ(f->consumer->ProcessBegOfStream(nullptr), c.result);
    EXPECT_EQ(f->consumer->m_bHoldAfterBOS.load(), c.hold ? 1u : 0u);
    const auto posts = PostClips(1);
    if (c.connection == 0) {
        EXPECT_TRUE(posts.empty());
    } else {
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].connection, c.connection);
    }
}

// Bit 0x4 asks for the hold and bit 0x8 for the post-clip record, so 0xC asks for both. The
// connection is 2 only if there is neither a discontinuity nor a hold, and 1 otherwise. The value
// 0x8000000C has both bits set and still causes nothing: with its top bit set, the answer is not
// read as flags.
INSTANTIATE_TEST_SUITE_P(Cases, ConsumerBeginOfStream,
                         ::testing::Values(BeginCase{"Nothing", 0, false, false, 0},
                                           BeginCase{"PostClipSeamless", 0x8, false, false, 2},
                                           BeginCase{"PostClipAfterDiscontinuity", 0x8, true, false, 1},
                                           BeginCase{"HoldAndPostClip", 0xC, false, true, 1},
                                           BeginCase{"NoListenerMeansNoFlags", 0x8000000C, false, false, 0},
                                           BeginCase{"Failure", PE_FAILURE, false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// An answer of the listener to the end event, with the three effects it may have.
struct EndCase {
    const char* name;
    u32 result;
    bool holdInput;
    bool plunge;
    bool postClip;
};

class ConsumerEndOfStream : public ConsumerDataPath, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ConsumerEndOfStream, ListenerFlagsHoldPlungeAndPostClip) {
    const EndCase& c = GetParam();
    Start();
    WithVideoDecoder();
    f->events.SetResult(PE_EVENT_END_OF_STREAM, c.result);
    EXPECT_EQ(f->consumer->ProcessEndOfStream(nullptr), c.result);
    EXPECT_EQ(f->consumer->m_bHoldInput.load(), c.holdInput ? 1u : 0u);
    const auto flushes = Decoder(1).flushes;
    // Target and mode must both match, because a video flush that discards is a different request
    // from one that plunges.
    const bool plunged = std::any_of(flushes.begin(), flushes.end(), [](const auto& x) {
        return x.target == bdvd_decode_flush_video && x.mode == bdvd_decode_flush_plunge;
    });
    EXPECT_EQ(plunged, c.plunge);
    const auto posts = PostClips(1);
    EXPECT_EQ(posts.size(), c.postClip ? 1u : 0u);
    if (c.postClip) {
        EXPECT_EQ(posts[0].connection, bdvd_decode_connection_break);
    }
}

// The flags are independent bits: 0xB is 0x1 + 0x2 + 0x8 and has all three effects. A failure code
// must have none, whatever bits it contains.
INSTANTIATE_TEST_SUITE_P(Cases, ConsumerEndOfStream,
                         ::testing::Values(EndCase{"Nothing", 0, false, false, false},
                                           EndCase{"Hold", 0x1, true, false, false},
                                           EndCase{"Plunge", 0x2, false, true, false},
                                           EndCase{"PostClip", 0x8, false, false, true},
                                           EndCase{"All", 0xB, true, true, true},
                                           EndCase{"NoListener", PE_FAILURE, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsumerDataPath, EndOfStreamHoldStopsInputUntilRun) {
    Start();
    f->events.SetResult(PE_EVENT_END_OF_STREAM, PE_EOS_HOLD_INPUT);
    // The message that carries the end flag is itself processed in full. The hold affects the one
    // behind it, which stays in the input.
    f->SendData(100, ConsumerFixture::kEos);
    f->SendData(100);
    ASSERT_TRUE(WaitFor([&] { return f->consumer->Count("eos") == 1; }));
    OS_TaskDelayMsec(500);
    EXPECT_EQ(f->consumer->Count("data"), 1u);
    // Run changes nothing in state 4, so the state is set back by hand to let Run take its full
    // path and lift the hold.
    f->consumer->m_ConsumerState = 2;
    ASSERT_EQ(f->consumer->Run(), PE_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return f->consumer->Count("data") == 2; }));
}

TEST_F(ConsumerDataPath, NeverMoreThanFourBuffersAreInThePlatform) {
    Start();
    HoldBuffer(f->PlaybackIndex(), 1);  // nothing comes back
    for (int i = 0; i < 8; ++i) f->SendData(2048);
    // The fifth waits for a slot.
    ASSERT_TRUE(WaitFor([&] { return f->consumer->Count("data") == 5; }));
    // Gives the consumer time to go wrong: a fifth submission or a sixth message taken from the
    // input would show in the counts below.
    OS_TaskDelayMsec(500);
    EXPECT_EQ(f->PlaybackRecord().in_flight, 4u);
    EXPECT_EQ(f->PlaybackRecord().submitted, 4u);
    EXPECT_EQ(f->consumer->Count("data"), 5u);
    EXPECT_EQ(f->FreeSlots(), 0u);

    // The flush gives everything back and leaves the consumer running.
    ASSERT_EQ(f->consumer->Flush(1), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 4);
    EXPECT_EQ(f->FreeSlots(), 4u);
    EXPECT_EQ(f->PlaybackRecord().in_flight, 0u);
    // The slots alone do not prove that the platform was told, so its own count of flush calls is
    // checked too.
    EXPECT_GE(f->PlaybackRecord().flush_calls, 1u);
    HoldBuffer(f->PlaybackIndex(), 0);
    // The rest of the input plays on; at the end every payload is back in the pool.
    ASSERT_TRUE(WaitFor([&] { return f->consumer->SendResults().size() == 8; }));
    ASSERT_TRUE(WaitFor([&] { return f->PayloadsInUse() == 0 && f->FreeSlots() == 4; }));
    // The flush takes the slots back before the platform has dropped its
    // buffers: the payload waiting for a slot is abandoned, not handed over.
    EXPECT_EQ(f->consumer->SendResults()[4], PE_FAILURE);
    // The highest number of buffers at one time since the start, which would also reveal an excess
    // that was over too quickly for the checks above.
    EXPECT_LE(f->PlaybackRecord().most_in_flight, 4u);
}

TEST_F(ConsumerDataPath, BuffersDroppedByAFlushAreNotCountedAgainstLaterOnes) {
    Start();
    HoldBuffer(f->PlaybackIndex(), 1);
    for (int i = 0; i < 4; ++i) f->SendData(2048);
    ASSERT_TRUE(WaitFor([&] { return f->PlaybackRecord().in_flight == 4; }));
    // The platform-event task is kept busy, so the flush's buffer-done notice
    // waits in its queue until after new buffers went out.
    const u32 gate = OS_SemBCreateNamed(0, 0, "test event gate");
    f->consumer->packetGate = gate;
    const tagPE_CONSUMER_BDVD_EVENT packet{PE_CONSUMER_EVENT_PACKET_READY, nullptr};
    ASSERT_EQ(OS_MsgQSend(f->eventQueue, &packet, sizeof packet, OS_WAIT_FOREVER, 0), 0);
    // A name means that the event task has begun to handle the packet and so is held at the gate.
    // Flushing earlier could let it process the notice in time, and the test would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return !f->consumer->EventTaskName().empty(); }));

    ASSERT_EQ(f->consumer->Flush(1), PE_SUCCESS);
    // The payloads are back although the event task is blocked, so the flush returns them itself
    // and does not rely on the notice.
    EXPECT_EQ(f->PayloadsInUse(), 0u);
    HoldBuffer(f->PlaybackIndex(), 5);  // the first buffer after the flush, and those behind it
    for (int i = 0; i < 2; ++i) f->SendData(2048);
    ASSERT_TRUE(WaitFor([&] { return f->PlaybackRecord().in_flight == 2; }));
    // Cleared before the gate opens, so that later packets pass without stopping at it.
    f->consumer->packetGate = 0;
    OS_SemGive(gate);
    OS_TaskDelayMsec(300);
    // The two buffers the platform holds keep their slots and their payloads.
    EXPECT_EQ(f->PlaybackRecord().in_flight, 2u);
    // Of the four slots two belong to the new buffers. If the late notice for the four dropped
    // buffers were counted against these, 4 slots would be free and the payloads would be released
    // while the platform still holds them.
    EXPECT_EQ(f->FreeSlots(), 2u);
    EXPECT_EQ(f->PayloadsInUse(), 2u);
    HoldBuffer(f->PlaybackIndex(), 0);
    ASSERT_EQ(f->consumer->Flush(1), PE_SUCCESS);
    EXPECT_EQ(f->PayloadsInUse(), 0u);
    // Deleted at the very end, long after the event task has passed it.
    OS_SemDelete(gate);
}

// A refusal code with the number of tries expected in one second and whether the refusal is
// logged.
struct RefusalCase {
    const char* name;
    bdvd_result code;
    u64 fewestTries;  // in one second of refusals
    u64 mostTries;
    bool logged;  // one line per submission
};

class ConsumerRefusal : public ConsumerDataPath, public ::testing::WithParamInterface<RefusalCase> {};

// "No room" waits for a buffer return or 200 ms; any other refusal is tried
// again every 20 ms rather than in a busy loop. Neither gives up before a flush.
TEST_P(ConsumerRefusal, RetriedWithoutLimitAtItsPaceUntilAFlush) {
    const RefusalCase& c = GetParam();
    Start();
    LogCapture log;
    RefuseBuffers(f->PlaybackIndex(), 1000000, c.code);
    f->SendData(2048);
    ASSERT_TRUE(WaitFor([&] { return f->PlaybackRecord().refused >= 1; }));
    // Counting starts from the refusals seen so far, so the time the first try took to arrive does
    // not matter.
    const u64 first = f->PlaybackRecord().refused;
    OS_TaskDelayMsec(1000);
    const u64 tries = f->PlaybackRecord().refused - first;
    EXPECT_GE(tries, c.fewestTries);
    EXPECT_LE(tries, c.mostTries);
    EXPECT_TRUE(f->consumer->SendResults().empty());
    // The submission keeps its slot while it tries again, which leaves 4 - 1 = 3.
    EXPECT_EQ(f->FreeSlots(), 3u);
    const std::string line = "cPEConsumer::SendPayloadToPlayback: buffer refused (" +
                             std::to_string(static_cast<int>(c.code)) + "), trying again every 20 ms";
    EXPECT_EQ(log.count(line), c.logged ? 1u : 0u) << log.text();

    ASSERT_EQ(f->consumer->Flush(1), PE_SUCCESS);
    // The flush ends the retry loop, and the submission reports failure. Its slot and its
    // references come back although the platform accepted nothing.
    ASSERT_TRUE(WaitFor([&] { return f->consumer->SendResults().size() == 1; }));
    EXPECT_EQ(f->consumer->SendResults()[0], PE_FAILURE);
    EXPECT_EQ(f->FreeSlots(), 4u);
    ASSERT_TRUE(WaitFor([&] { return f->PayloadsInUse() == 0; }));
    EXPECT_EQ(f->PlaybackRecord().submitted, 0u);
    RefuseBuffers(f->PlaybackIndex(), 0, c.code);
}

// A try every 200 ms makes 1000 / 200 = 5 in a second, or 6 if one falls on the border. Every 20
// ms makes 1000 / 20 = 50, with a small margin on both sides.
INSTANTIATE_TEST_SUITE_P(Codes, ConsumerRefusal,
                         ::testing::Values(RefusalCase{"NoRoom", bdvd_err_no_room, 5, 6, false},
                                           RefusalCase{"Full", bdvd_err_full, 5, 6, false},
                                           RefusalCase{"Other", bdvd_err_failed, 48, 51, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsumerDataPath, EachOtherRefusalCostsTwentyMillisecondsAndEachSubmissionLogsOnce) {
    Start();
    LogCapture log;
    const std::string line = "cPEConsumer::SendPayloadToPlayback: buffer refused (" +
                             std::to_string(static_cast<int>(bdvd_err_failed)) +
                             "), trying again every 20 ms";
    for (u32 submission = 1; submission <= 2; ++submission) {
        // The first three tries are refused and the fourth is accepted, so a submission waits 3 x
        // 20 ms = 60 ms. In ticks of one microsecond that is 60000, and a fourth pause would reach
        // the upper limit of 80000.
        RefuseBuffers(f->PlaybackIndex(), 3, bdvd_err_failed);
        cPayload* payload = f->MakePayload(2048);
        const u64 before = OS_GetTicks64();
        EXPECT_EQ(f->consumer->SendPayloadToPlayback(payload, 0), PE_SUCCESS);
        const u64 took = OS_GetTicks64() - before;
        EXPECT_GE(took, 60000u);
        EXPECT_LT(took, 80000u);
        // The count grows by one with each submission, although each is refused three times. The
        // mark that suppresses repeats therefore has to start afresh with every submission.
        EXPECT_EQ(log.count(line), submission);
        // SendPayloadToPlayback takes a reference of its own, so the caller still has to give back
        // the one from MakePayload. The release is done under the task lock.
        OS_TaskLock();
        f->pool->ReleasePayload(payload);
        OS_TaskUnlock();
    }
    EXPECT_EQ(f->PlaybackRecord().refused, 6u);
    EXPECT_EQ(f->PlaybackRecord().submitted, 2u);
    ASSERT_TRUE(WaitFor([&] { return f->PayloadsInUse() == 0 && f->FreeSlots() == 4; }));
}

TEST_F(ConsumerDataPath, AnEmptyPayloadIsNotHandedToThePlatform) {
    Start();
    cPayload* payload = f->MakePayload(0);
    // An empty payload is a success and not an error, but it must not occupy a slot: no buffer
    // would ever come back to free it.
    EXPECT_EQ(f->consumer->SendPayloadToPlayback(payload, 0), PE_SUCCESS);
    EXPECT_EQ(f->PlaybackRecord().submitted, 0u);
    EXPECT_EQ(f->FreeSlots(), 4u);
    EXPECT_EQ(f->PayloadsInUse(), 1u) << "only the caller's own reference";
    OS_TaskLock();
    f->pool->ReleasePayload(payload);
    OS_TaskUnlock();
    EXPECT_EQ(f->PayloadsInUse(), 0u);
    // Through the data path as well: the message's reference goes back as usual.
    f->SendData(0);
    ASSERT_TRUE(WaitFor([&] { return f->consumer->SendResults().size() == 1; }));
    EXPECT_EQ(f->consumer->SendResults()[0], PE_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return f->PayloadsInUse() == 0; }));
    EXPECT_EQ(f->PlaybackRecord().submitted, 0u);
}

// Runs the call on a task of its own and waits for it by yielding only: a
// call that would wait on the clock or spin is caught on the virtual clock
// too. `rescue` then ends it.
struct CallTask {
    std::function<u32()> call;
    std::atomic<bool> done{false};
    std::atomic<u32> result{0};
    static u32 Run(void* self) {
        auto* me = static_cast<CallTask*>(self);
        // Result first and flag second, as the caller trusts the result once the flag is set.
        me->result = me->call();
        me->done = true;
        OS_TaskExit();
        return 0;
    }
};
// Returns whether the call finished without time passing. If the task cannot be created, the
// answer is false and the result is left untouched.
bool ReturnsAtOnce(std::function<u32()> call, u32* result, const std::function<void()>& rescue) {
    CallTask t;
    t.call = std::move(call);
    const u32 task = OS_TaskSpawnParam("test call", 150, 65536, &CallTask::Run, &t);
    if (task == 0 || task == OS_INVALID_HANDLE) return false;
    // Yielding lets the other task run but does not advance the virtual clock, so a call that
    // sleeps even once is still not done after the 1000 rounds.
    for (int i = 0; i < 1000 && !t.done.load(); ++i) OS_TaskYield();
    const bool done = t.done.load();
    // Has to come before the join, which would otherwise wait for a call that does not end. The
    // join in turn has to come before the function returns, since the task uses the local object.
    if (!done) rescue();
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    *result = t.result.load();
    return done;
}

class ConsumerSoundNotOwned : public ConsumerDataPath, public ::testing::WithParamInterface<i32> {};

// The platform would refuse every try without end: refused up front instead.
TEST_P(ConsumerSoundNotOwned, ASubmissionToTheSoundIsRefusedUpFront) {
    Start();
    // Only the number is set and no sound is opened, so the consumer does not own the sound it
    // names.
    f->consumer->m_SoundId = GetParam();
    LogCapture log;
    cPayload* payload = f->MakePayload(1920);
    u32 result = 0;
    // The second argument 1 directs the payload to the sound, where the other tests pass 0 for the
    // playback. The rescue sets the abort flag to get a retrying submission to end.
    EXPECT_TRUE(ReturnsAtOnce([&] { return f->consumer->SendPayloadToPlayback(payload, 1); }, &result,
                              [&] { f->consumer->m_bAbortSend = 1; }));
    // Cleared in case the rescue has set it, since a flag left set would make later submissions
    // give up.
    f->consumer->m_bAbortSend = 0;
    EXPECT_EQ(result, PE_INVALID_STATE);
    EXPECT_TRUE(log.contains("cPEConsumer::SendPayloadToPlayback: no sound open for this consumer (sound " +
                             std::to_string(GetParam()) + ")"))
        << log.text();
    // The refusal comes before a slot or a second reference is taken, so after the caller's
    // release nothing is in use.
    EXPECT_EQ(f->FreeSlots(), 4u);
    OS_TaskLock();
    f->pool->ReleasePayload(payload);
    OS_TaskUnlock();
    EXPECT_EQ(f->PayloadsInUse(), 0u);
    f->consumer->m_SoundId = 0;
}

INSTANTIATE_TEST_SUITE_P(SoundNumbers, ConsumerSoundNotOwned, ::testing::Values(0, 1, 10));

TEST_F(ConsumerDataPath, EndOfStreamWaitsAtMostTwoHundredMillisecondsForBuffersToComeBack) {
    Start();
    HoldBuffer(f->PlaybackIndex(), 1);
    for (int i = 0; i < 4; ++i) f->SendData(2048);
    cPEStreamMessage end{};
    end.endOfStream = 1;
    f->Send(end);
    ASSERT_TRUE(WaitFor([&] { return !f->events.Of(PE_EVENT_END_OF_STREAM).empty(); }));
    EXPECT_EQ(f->PlaybackRecord().in_flight, 4u);
    // Measured from the entry into the end step to the event, which leaves out the time the
    // message spent in the queue. The limits are 200 ms and 250 ms in ticks of one microsecond.
    const u64 waited = f->events.Of(PE_EVENT_END_OF_STREAM)[0].ticks - f->consumer->eosEnteredAt.load();
    EXPECT_GE(waited, 200000u);
    EXPECT_LT(waited, 250000u);
    HoldBuffer(f->PlaybackIndex(), 0);
}

TEST_F(ConsumerDataPath, EndOfStreamGoesOnAsSoonAsTheBuffersAreBack) {
    Start();
    for (int i = 0; i < 4; ++i) f->SendData(2048);
    cPEStreamMessage end{};
    end.endOfStream = 1;
    f->Send(end);
    ASSERT_TRUE(WaitFor([&] { return !f->events.Of(PE_EVENT_END_OF_STREAM).empty(); }));
    const u64 waited = f->events.Of(PE_EVENT_END_OF_STREAM)[0].ticks - f->consumer->eosEnteredAt.load();
    // Below the full wait, so it was the returning buffers that ended it and not the time limit.
    EXPECT_LT(waited, 200000u);
    EXPECT_EQ(f->FreeSlots(), 4u);
}

TEST_F(ConsumerDataPath, FlushWhileNotRunningOnlyResetsTheSorter) {
    Make();
    f->Attach();
    // Leftovers of an unfinished clip, planted so that the reset of the sorter can be seen. The
    // consumer is attached but not running, so the platform gets no flush call.
    f->consumer->m_ClipState = CLIP_STATE_STARTED;
    f->consumer->m_EventSortFlags = 0x5;
    EXPECT_EQ(f->consumer->Flush(1), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_ClipState.load(), CLIP_STATE_DONE);
    EXPECT_EQ(f->consumer->m_EventSortFlags.load(), 0u);
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 2);
    EXPECT_EQ(f->PlaybackRecord().flush_calls, 0u);
}

TEST_F(ConsumerDataPath, FlushWithoutResumeStopsTakingInput) {
    Start();
    f->SendData(100);
    ASSERT_TRUE(WaitFor([&] { return f->consumer->SendResults().size() == 1; }));
    ASSERT_EQ(f->consumer->Flush(0), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 2);
    EXPECT_EQ(f->consumer->Count("graphics(1)"), 1u);
    // Both flags serve the flush itself. If one stayed set, the consumer could not submit normally
    // after the next Run.
    EXPECT_EQ(f->consumer->m_bFlushing.load(), 0u);
    EXPECT_EQ(f->consumer->m_bAbortSend.load(), 0u);
    f->SendData(100);
    OS_TaskDelayMsec(300);
    // Still the one result from before the flush: the second message waits in the input, because
    // the consumer is stopped.
    EXPECT_EQ(f->consumer->SendResults().size(), 1u);
}

TEST_F(ConsumerDataPath, StopWhileRunningFlushesAndLeavesTheConsumerStopped) {
    Start();
    HoldBuffer(f->PlaybackIndex(), 1);
    for (int i = 0; i < 3; ++i) f->SendData(2048);
    ASSERT_TRUE(WaitFor([&] { return f->PlaybackRecord().in_flight == 3; }));
    // From the running state a stop takes back the slots and payloads of buffers that the platform
    // still holds, just as a flush without resume does.
    EXPECT_EQ(f->consumer->Stop(), PE_SUCCESS);
    EXPECT_EQ(f->consumer->m_ConsumerState.load(), 2);
    EXPECT_EQ(f->FreeSlots(), 4u);
    EXPECT_EQ(f->PayloadsInUse(), 0u);
    HoldBuffer(f->PlaybackIndex(), 0);
}

TEST_F(ConsumerDataPath, DiscontinuityFlushesTheDecodersAndAnnouncesTheClipAgain) {
    Start();
    WithVideoDecoder();
    f->consumer->SendPreClipInfo(0x1000, 0x9000, nullptr);
    // The clip is announced but not yet presented. With no second clip queued, the discontinuity
    // has no playing clip to close, which is why no post-clip line is expected below.
    ASSERT_EQ(f->consumer->m_ClipState.load(), CLIP_STATE_TRANSITIONING);
    LogCapture log;
    cPEStreamMessage m{};
    m.errorFlag = 1;
    f->Send(m);
    ASSERT_TRUE(WaitFor([&] { return f->consumer->m_bDiscontinuity.load() == 1; }));
    for (const char* line : {"ErrorDiscontinuity Received by PE.  Waiting for decoder to consume good data",
                             "cPEConsumer_BDROM::ProcessErrorDiscontinuity(0) - Flush Graphics",
                             "cPEConsumer_BDROM::ProcessErrorDiscontinuity(0) - Flush Decoders",
                             "cPEConsumer_BDROM::ProcessErrorDiscontinuity(0) - Reattach Audio",
                             "cPEConsumer_BDROM::ProcessErrorDiscontinuity(0) - Send New Preclip"})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_FALSE(log.contains("Resending Postclip"));
    // The argument differs from a stop or a flush without resume, which record "graphics(1)".
    EXPECT_EQ(f->consumer->Count("graphics(0)"), 1u);
    const auto flushes = Decoder(1).flushes;
    EXPECT_TRUE(std::any_of(flushes.begin(), flushes.end(), [](const auto& x) {
        return x.target == bdvd_decode_flush_video && x.mode == bdvd_decode_flush_discard;
    }));
    // The clip is announced again under a new id, with its times.
    const auto clips = Decoder(1).clip_records;
    // The first record is the announcement made by the test and the second its repetition. The
    // times must be those of the first, so the consumer has to remember them.
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[1].kind, bdvd_clip_info_video_pre);
    EXPECT_EQ(clips[1].clip_id, 2u);
    EXPECT_EQ(clips[1].start, 0x1000u);
    EXPECT_EQ(clips[1].stop, 0x9000u);
    EXPECT_EQ(f->consumer->m_ClipState.load(), CLIP_STATE_TRANSITIONING);
    // The message has no payload, but the error still passes through processData once.
    EXPECT_EQ(f->consumer->Count("data"), 1u);
    // The next presentation start ends the discontinuity.
    f->consumer->EventSort_PresentationStart(1, 0, 0);
    EXPECT_EQ(f->consumer->m_bDiscontinuity.load(), 0u);
}

TEST_F(ConsumerDataPath, DiscontinuityWithAClipQueuedClosesThePlayingClipFirst) {
    Start();
    WithVideoDecoder();
    // The first clip is announced and starts to present, then a second one is announced behind it.
    // That is what brings the sorter to the queued state.
    f->consumer->SendPreClipInfo(0, 0xFFFFFFFF, nullptr);
    f->consumer->EventSort_PresentationStart(1, 0, 0);
    f->consumer->SendPreClipInfo(0, 0xFFFFFFFF, nullptr);
    ASSERT_EQ(f->consumer->m_ClipState.load(), CLIP_STATE_QUEUED);
    LogCapture log;
    cPEStreamMessage m{};
    m.errorFlag = 1;
    f->Send(m);
    ASSERT_TRUE(WaitFor([&] { return log.contains("Resending Postclip"); }));
    // The re-announcement waits at the gate until the closed clip's successor presents.
    OS_TaskDelayMsec(300);
    // The data task is still waiting to announce the clip again, and the flag is set after that
    // step. This is also why the log line and not the flag is awaited above.
    EXPECT_EQ(f->consumer->m_bDiscontinuity.load(), 0u);
    const auto posts = PostClips(1);
    ASSERT_EQ(posts.size(), 1u);
    // The closing record carries id 2, the clip announced last, and the repeated announcement then
    // gets the next number, 3.
    EXPECT_EQ(posts[0].clip_id, 2u);
    EXPECT_EQ(posts[0].connection, bdvd_decode_connection_break);
    // Stands in for the decoder's report that the next clip presents. It opens the gate, and the
    // data task can finish handling the discontinuity.
    f->consumer->EventSort_PresentationStart(1, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return f->consumer->m_bDiscontinuity.load() == 1; }));
    EXPECT_EQ(Decoder(1).clip_records.back().clip_id, 3u);
}

}  // namespace
}  // namespace pectest
