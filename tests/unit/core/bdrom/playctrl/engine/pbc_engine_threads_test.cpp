// The playback engine with its task on real threads: many callers waiting at
// once, commands dropped by a queue clear, stream messages that are not due
// yet, and the disc reader's next-item check waiting for a clip.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine_doubles_impl.h"
#include "engine_rig.h"
#include "runtime/attached_thread.h"
#include "runtime/wait_until.h"

namespace {

// Puts the engine's task against callers on their own threads and orders them with atomics and
// polling, not with fixed sleeps alone. The handlers given to the doubles run inside the engine:
// one that blocks holds the task, which keeps later messages queued for as long as a test needs.
// NextItemCheck builds on the same fixture but asks the reader's question from the test's own
// thread, so the engine's pauses happen inside that call. Handlers capture locals of the test by
// reference in several places, so the threads and the messages must be finished before those
// locals go.
class EngineThreads : public EngineRig {
protected:
    void SetUp() override {
        EngineRig::SetUp();
        Create();
    }
};

TEST_F(EngineThreads, NineWaitingCallersEachGetTheirOwnResult) {
    constexpr u32 kCallers = 9;  // one more than the engine keeps reply semaphores for
    std::atomic<u32> posting{0};
    std::atomic<bool> firstRunning{false};
    std::array<std::atomic<bool>, kCallers> ran{};
    engine_doubles::SetAudioChange([&](PbcParam caller, PbcParam, PbcParam) {
        if (caller == 0) {
            // Hold the task until every other caller waits behind this one.
            firstRunning = true;
            // The count goes up just before a caller posts, so reaching nine does not yet prove
            // that all commands are queued. The 50 ms after it give the last callers time to get
            // in.
            EXPECT_TRUE(WaitUntil([&] { return posting.load() == kCallers; }));
            (void)OS_TaskDelayMsec(50);
        }
        // Set before the answer is returned, so a caller woken by another command's reply would
        // find its own flag still false.
        ran[caller] = true;
        return static_cast<int>(1000 + caller);
    });
    std::array<int, kCallers> results{};
    std::array<bool, kCallers> ranBeforeReturn{};
    {
        // The block ends the callers' lifetime before the results are read below.
        std::vector<std::unique_ptr<AttachedThread>> callers;
        auto call = [&](u32 i) {
            ++posting;
            results[i] = PbcEngineProcessCmd(handle_, PBC_CMD_AUDIO_CHANGE, i, 0, 0, true);
            ranBeforeReturn[i] = ran[i].load();
        };
        callers.push_back(std::make_unique<AttachedThread>("engine caller", [&] { call(0); }));
        // Caller 0 must hold the task before the others start, or one of them could run first and
        // the nine would never wait together.
        ASSERT_TRUE(WaitUntil([&] { return firstRunning.load(); }));
        // The index is captured by value because the loop changes it while the threads are
        // starting.
        for (u32 i = 1; i < kCallers; ++i) callers.push_back(std::make_unique<AttachedThread>("engine caller", [&, i] { call(i); }));
    }
    for (u32 i = 0; i < kCallers; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i], static_cast<int>(1000 + i));
        EXPECT_TRUE(ranBeforeReturn[i]) << "woke before its own command ran";
    }
}

TEST_F(EngineThreads, ACommandDroppedByAQueueClearReturnsFailure) {
    std::atomic<bool> hold{true};
    std::atomic<bool> holding{false};
    std::atomic<u32> runs{0};
    engine_doubles::SetAudioChange([&](PbcParam p1, PbcParam, PbcParam) {
        ++runs;
        if (p1 == 1) {
            holding = true;
            EXPECT_TRUE(WaitUntil([&] { return !hold.load(); }));
        }
        return 0;
    });
    // -9 is neither success nor failure, so it stays visible if the call never returned.
    int first = -9;
    auto blocker = std::make_unique<AttachedThread>("engine caller", 
        [&] { first = PbcEngineProcessCmd(handle_, PBC_CMD_AUDIO_CHANGE, 1, 0, 0, true); });
    ASSERT_TRUE(WaitUntil([&] { return holding.load(); }));
    int dropped = -9;
    auto waiter = std::make_unique<AttachedThread>("engine caller", 
        [&] { dropped = PbcEngineProcessCmd(handle_, PBC_CMD_AUDIO_CHANGE, 2, 0, 0, true); });
    // The task is held, so the waiter's command stays queued until a clear drops it.
    handle_->abortPending = 1;
    // One clear may come before the waiter has posted, and would then find nothing to drop.
    // Clearing is therefore repeated until the waiter has come back.
    EXPECT_TRUE(WaitUntil([&] {
        EXPECT_EQ(PbcEngineClearCmdQueue(handle_), 0);
        return waiter->done();
    }));
    waiter.reset();
    EXPECT_EQ(dropped, -1);
    EXPECT_EQ(handle_->abortPending.load(), 0u);
    EXPECT_TRUE(log_.contains("PbcEngineClearCmdQueue: dropped message type 1 code 22, its caller gets -1"));
    // Released only now: had the task been free earlier, it could have taken command 2 before a
    // clear dropped it.
    hold = false;
    blocker.reset();
    EXPECT_EQ(first, 0);
    // The dropped command never ran, and the engine goes on.
    EXPECT_EQ(PbcEngineProcessCmd(handle_, PBC_CMD_AUDIO_CHANGE, 3, 0, 0, true), 0);
    // The runs are commands 1 and 3; a third would mean that the dropped one was still executed.
    EXPECT_EQ(runs.load(), 2u);
}

TEST_F(EngineThreads, StreamMessagesNotDueYetAreRepostedAfterAPause) {
    struct Call {
        bool begin;
        tagPBC_STREAM_CONTEXT* context;
        u32 input;
        u32 retry;
        u64 at;
    };
    std::mutex lock;
    std::vector<Call> calls;
    // For begin and end alike, the first two deliveries answer -4, which makes the engine post the
    // message again, and the third answers 0.
    engine_doubles::SetStreamHandler(
        [&](tagPBC_HANDLE* handle, bool begin, tagPBC_STREAM_CONTEXT* context, u32 input, u32 retry) {
            const u64 now = OS_GetTicks64();
            long mine = 0;
            {
                std::lock_guard hold(lock);
                calls.push_back({begin, context, input, retry, now});
                // Counts the calls of the same kind, the one just stored included, so the end
                // messages start again from 1 after three begins.
                mine = std::ranges::count(calls, begin, &Call::begin);
            }
            if (mine < 3) return -4;
            (void)OS_SemGive(handle->abortSafe);  // a handler that takes the message gives it itself
            return 0;
        });
    tagPBC_STREAM_CONTEXT& context = handle_->streamContexts[1][2];
    ASSERT_EQ(pbcEngineSendMessage(PBCENGINE_MSGTYPE_BEG_STREAM, handle_,
                                   reinterpret_cast<uintptr_t>(&context), 1, 0, 0),
              0);
    // The end message is posted only after the third begin call, which is what lets an index below
    // 3 stand for a begin.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard hold(lock);
        return calls.size() == 3;
    }));
    ASSERT_EQ(pbcEngineSendMessage(PBCENGINE_MSGTYPE_END_STREAM, handle_,
                                   reinterpret_cast<uintptr_t>(&context), 1, 0, 0),
              0);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard hold(lock);
        return calls.size() == 6;
    }));
    // The engine is free again (abortSafe given back every time).
    EXPECT_EQ(PbcEngineProcessCmd(handle_, PBC_CMD_WAIT_FOR_SOUND, 255, 0, 0, true), 0);
    std::lock_guard hold(lock);
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].begin, i < 3);
        EXPECT_EQ(calls[i].context, &context);
        EXPECT_EQ(calls[i].input, 1u);
        // The retry argument is a flag and not a counter: calls 0 and 3 are first deliveries with
        // 0, while 1, 2, 4 and 5 all carry 1.
        EXPECT_EQ(calls[i].retry, i % 3 == 0 ? 0u : 1u);
        if (i % 3 != 0) {
            const u64 pause = calls[i].at - calls[i - 1].at;
            // Ticks are microseconds, so a begin message pauses at least 50 ms and an end message
            // at least 20 ms. There is no upper bound, since real threads may be late.
            EXPECT_GE(pause, i < 3 ? 50000u : 20000u) << "re-posted without its pause";
        }
    }
}

TEST_F(EngineThreads, AFailedStreamMessageFreesTheEngine) {
    // On this failure the handler does not give abortSafe back, unlike the one in the test above
    // that accepts its message; the engine has to do it.
    engine_doubles::SetStreamHandler(
        [](tagPBC_HANDLE*, bool, tagPBC_STREAM_CONTEXT*, u32, u32) { return -1; });
    int result = 7;
    // Created empty, so the take below blocks until the engine has answered. The result is written
    // through the pointer and may be read only after that take.
    const u32 reply = OS_SemBCreate(0, 0);
    ASSERT_EQ(pbcEngineSendMessage(PBCENGINE_MSGTYPE_END_STREAM, handle_, 0, 0, 0, 0, reply, &result), 0);
    EXPECT_EQ(OS_SemTakeTrack(reply, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);
    EXPECT_EQ(result, -1);
    (void)OS_SemDelete(reply);
    EXPECT_EQ(PbcEngineProcessCmd(handle_, PBC_CMD_WAIT_FOR_SOUND, 255, 0, 0, true), 0);
}

// The reader's question before it reads an item, asked as its prefetch task asks it.
class NextItemCheck : public EngineThreads {
protected:
    // Two answers come back: the return value says whether the check worked, and request.reply
    // whether the reader plays the item (0) or skips it (1). The reply is set to 0 here, so a 1
    // comes from the engine.
    u32 Ask(tagPBC_STREAM_CONTEXT& context, tagDR_PLAY_REQUEST& request) {
        request = {&context, 0};
        return PbcEngineDRCallback(handle_, DR_EVENT_PLAY, &request);
    }
    // The clip becomes ready at the `readyAt`th question (0 never); returns
    // the times of the questions.
    std::shared_ptr<std::vector<u64>> ScriptClip(u32 readyAt, int result = 0) {
        // Shared, because the handler stays in the doubles after this method has returned and the
        // test reads the same list.
        auto asked = std::make_shared<std::vector<u64>>();
        engine_doubles::SetClipEnabled([asked, readyAt, result](u32* ready) {
            // Stored before the count is compared, so with readyAt 4 the questions 1 to 3 answer
            // not ready and the fourth answers ready.
            asked->push_back(OS_GetTicks64());
            *ready = readyAt != 0 && asked->size() >= readyAt;
            return result;
        });
        return asked;
    }
};

TEST_F(NextItemCheck, AClipNotReadyIsAskedForEveryQuarterSecondUntilItIs) {
    tagPBC_STREAM_CONTEXT context{};
    context.connection = 1;
    context.playItem = 3;
    // Starts as marked, so that the clearing of the mark for an item that is played can be seen.
    context.skipped = 1;
    const auto asked = ScriptClip(4);
    tagDR_PLAY_REQUEST request{};
    EXPECT_EQ(Ask(context, request), 0u);
    EXPECT_EQ(request.reply, 0u) << "the reader plays the item";
    EXPECT_EQ(context.skipped.load(), 0u);
    // Four questions mean three pauses, so the call lasts at least 750 ms.
    ASSERT_EQ(asked->size(), 4u);
    for (size_t i = 1; i < asked->size(); ++i) EXPECT_GE((*asked)[i] - (*asked)[i - 1], 250000u);
    EXPECT_TRUE(log_.contains("PbcEngineDRCallback: clip not ready, try again after 250ms"));
    EXPECT_TRUE(engine_doubles::Completions().empty());
}

TEST_F(NextItemCheck, WithoutAConnectionTheItemIsSkippedAndReported) {
    tagPBC_STREAM_CONTEXT context{};
    context.connection = 0;
    context.playItem = 5;
    context.startTime = 90000;
    const auto asked = ScriptClip(0);
    tagDR_PLAY_REQUEST request{};
    // Skipping is a normal outcome: the call succeeds and the skip is told through the reply
    // alone.
    EXPECT_EQ(Ask(context, request), 0u);
    EXPECT_EQ(request.reply, 1u);
    EXPECT_EQ(asked->size(), 1u) << "no waiting";
    EXPECT_EQ(context.skipped.load(), 0u);
    // The report is not necessarily there when the callback returns, so it is waited for.
    ASSERT_TRUE(WaitUntil([] { return engine_doubles::Completions().size() == 1; }));
    const auto done = engine_doubles::Completions()[0];
    EXPECT_EQ(done.reason, static_cast<u32>(PLAYCTRL_EVENT_CLIP_UNAVAILABLE));
    EXPECT_EQ(done.playItem, 5u);
    EXPECT_EQ(done.time, 90000u);
}

TEST_F(NextItemCheck, WaitingEndsAtOnceWhenPlaybackCannotHoldOn) {
    struct Case {
        const char* why;
        u32 subPath;
        u32 abortPending;
        u32 itemTransitionFlags;
        u32 secondaryDecodeDone;
    };
    // Each row holds a single reason to stop waiting and leaves the other fields neutral. The
    // third needs a sub path as well: the first two rows have secondaryDecodeDone at 1 and subPath
    // at 0.
    const Case cases[] = {
        {"restart under way", 0, 1, 0, 1},
        {"the item's decode already finished", 0, 0, 4, 1},
        {"the secondary decoder is not done", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        tagPBC_STREAM_CONTEXT context{};
        context.connection = 1;
        context.subPath = c.subPath;
        // The handle is shared by the rows, so all three fields are set each time and nothing
        // carries over from the row before.
        handle_->abortPending = c.abortPending;
        handle_->itemTransitionFlags = c.itemTransitionFlags;
        handle_->secondaryDecodeDone = c.secondaryDecodeDone;
        // The clip never becomes ready, so the call can return only because the engine gave up
        // waiting.
        const auto asked = ScriptClip(0);
        tagDR_PLAY_REQUEST request{};
        EXPECT_EQ(Ask(context, request), 0u);
        EXPECT_EQ(request.reply, 1u);
        EXPECT_EQ(asked->size(), 1u);
        EXPECT_EQ(context.skipped.load(), 1u) << "a connected item is marked, not reported";
    }
    EXPECT_TRUE(engine_doubles::Completions().empty());
}

TEST_F(NextItemCheck, ASubPlayItemIsReportedWithItsSyncItemAndStart) {
    tagPBC_STREAM_CONTEXT context{};
    context.subPath = 1;
    // With a sub path the time fields change meaning: the report carries item 4 from startTime,
    // not sub play item 1, and its time is the 45000 from endTime. On the main path startTime was
    // reported as the time.
    context.subPathId = 2;
    context.subPlayItem = 1;
    context.startTime = 4;    // the sync play item
    context.endTime = 45000;  // where it starts
    handle_->secondaryDecodeDone = 0;
    (void)ScriptClip(0);
    tagDR_PLAY_REQUEST request{};
    EXPECT_EQ(Ask(context, request), 0u);
    ASSERT_TRUE(WaitUntil([] { return engine_doubles::Completions().size() == 1; }));
    const auto done = engine_doubles::Completions()[0];
    EXPECT_EQ(done.playItem, 4u);
    EXPECT_EQ(done.time, 45000u);
}

TEST_F(NextItemCheck, AFailedCheckSkipsTheItemAndFails) {
    tagPBC_STREAM_CONTEXT context{};
    context.connection = 1;
    (void)ScriptClip(0, -1);
    tagDR_PLAY_REQUEST request{};
    // A failed check is not the same as a clip that is not ready: it returns -1, yet the reply
    // still tells the reader to skip.
    EXPECT_EQ(Ask(context, request), static_cast<u32>(-1));
    EXPECT_EQ(request.reply, 1u);
    EXPECT_TRUE(log_.contains("PbcEngineDRCallback: PbcPLCtrlIsEnabledPlayitem failed"));
    EXPECT_EQ(PbcEngineDRCallback(handle_, DR_EVENT_PLAY, nullptr), static_cast<u32>(-1));
}

}  // namespace
