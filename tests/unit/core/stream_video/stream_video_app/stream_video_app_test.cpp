// The navigator object without an engine: which host commands it takes, what
// a bad stream lets through, the rate ladders, and the mends of its command
// path (a lost command is reported; go-to-time in 64 bits).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "stream_video_probe.h"
#include "usrapi/usrapi.h"

namespace {

using Probe = StreamVideoAppProbe;
using Command = StreamVideoApp::Command;

// Collects the delivered events in order. Each is copied by value, but a pointer carried in a
// parameter is not followed, so tests compare types and plain numbers only.
struct Recorded {
    std::vector<ZEBU_STATUS_EVENT> events;
    static i32 On(ZEBU_STATUS_EVENT* event, void* self) {
        static_cast<Recorded*>(self)->events.push_back(*event);
        return 0;
    }
    std::vector<u32> types() const {
        std::vector<u32> out;
        for (const auto& e : events) out.push_back(e.type);
        return out;
    }
};

// Registers the recorder for each test. TearDown shuts the event interface down before the members
// are destroyed, so the callback's context outlives its registration.
class StreamVideoAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(&Recorded::On, &recorded_), 0);
    }
    void TearDown() override { (void)UsrUninitialize(); }
    Recorded recorded_;
    LogCapture log_;
};

TEST_F(StreamVideoAppTest, CommandAcceptance) {
    OsLeakCheck leaks;
    {
        // All five collaborators are null; the command path has to work with the object's own task
        // and queue alone.
        StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(app.start(), 0);
        struct Row {
            u32 code;
            int result;
            bool unrecognized;
        };
        // The result tells whether the command was taken, not whether it had an effect: with
        // nothing playing, the accepted ones have nothing to act on.
        const Row rows[] = {
            {6, -1, true},  {24, -1, true}, {25, -1, true}, {28, -1, true}, {17, 0, false}, {20, 0, false},
            {22, 0, false}, {56, 0, false}, {58, 0, false}, {60, 0, false}, {23, 0, false}, {5, 0, false},
        };
        for (const Row& row : rows) {
            // Counted before and after, so that lines logged for earlier rows do not enter into
            // this row's result.
            const size_t before = log_.count("StreamVideoApp::command -- Unrecognized command " + std::to_string(row.code));
            EXPECT_EQ(app.command(static_cast<ZEBU_COMMAND>(row.code), 2), row.result) << row.code;
            EXPECT_EQ(log_.count("StreamVideoApp::command -- Unrecognized command " + std::to_string(row.code)) - before,
                      row.unrecognized ? 1u : 0u)
                << row.code;
        }
        // Stopped before the next command, so that the send has no task behind it and must fail
        // with -1.
        EXPECT_EQ(app.stop(), 0);
        // Without its task a command is lost, and says so.
        EXPECT_EQ(app.command(ZEBU_COMMAND_PLAY, 0), -1);
        EXPECT_TRUE(log_.contains("StreamVideoApp::command -- OS_MsgQSend FAILED"));
    }
    leaks.expectNothingLeft();
}

TEST_F(StreamVideoAppTest, BadStreamFilter) {
    // The object is never started; the probe asks the filter directly, without a queue or task in
    // between.
    StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
    struct Row {
        u32 type;
        u32 code;
        bool droppedWhenBad;
    };
    // Set-up, shutdown and the engine's reports pass even on a bad stream, while queries and host
    // commands are dropped. For a host command the code decides: only the two answers to the media
    // dialog get through, since they are what settles the bad stream.
    const Row rows[] = {
        {StreamVideoApp::INIT, 0, false},
        {StreamVideoApp::TERMINATE, 0, false},
        {StreamVideoApp::PREFILL_DONE, 0, false},
        {StreamVideoApp::DECODE_DONE, 0, false},
        {StreamVideoApp::UNSUPPORTED_VIDEO, 0, false},
        {StreamVideoApp::AUDIO_NOT_PLAYABLE, 0, false},
        {StreamVideoApp::GET_STATE, 0, true},
        {StreamVideoApp::GET_PLAY_RATE, 0, true},
        {StreamVideoApp::GET_CURRENT_URI, 0, true},
        {StreamVideoApp::HOST_COMMAND, ZEBU_COMMAND_PLAY, true},
        {StreamVideoApp::HOST_COMMAND, ZEBU_COMMAND_STOP, true},
        {StreamVideoApp::HOST_COMMAND, ZEBU_COMMAND_PAUSE_ON, true},
        {StreamVideoApp::HOST_COMMAND, 68, true},
        {StreamVideoApp::HOST_COMMAND, ZEBU_COMMAND_MEDIA_DIALOG_ACK, false},
        {StreamVideoApp::HOST_COMMAND, kMediaDialogRefusal, false},
    };
    for (const Row& row : rows) {
        const Command record{row.type, row.code, 0, 0, 0, 0};
        // Each record is first tried on a good stream, where nothing may be dropped; otherwise a
        // filter that ignored everything would satisfy the rows that expect a drop.
        Probe::SetBadStream(app, false);
        EXPECT_FALSE(Probe::Ignored(app, record)) << row.type << "/" << row.code;
        Probe::SetBadStream(app, true);
        EXPECT_EQ(Probe::Ignored(app, record), row.droppedWhenBad) << row.type << "/" << row.code;
    }
}

// The ladders are pure functions of the stored rate; without an engine the
// rate change itself only logs its first failure.
TEST_F(StreamVideoAppTest, RateLadders) {
    StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
    enum Op { Fast, Rew, SharpFwd, SharpRew, SlowFwd, SlowRew };
    struct Row {
        Op op;
        i32 before;
        int speed;
        i32 after;
    };
    // Fast forward doubles a positive rate and starts over at 2000 after 128000, from zero or from
    // a reverse rate; rewind mirrors this with negative rates. The sharp variants accept a speed
    // up to 128000 and fall back to 2000 or -2000 above it. Slow rewind halves a negative rate
    // towards zero, so -63 gives -31, but it leaves -62 alone. Slow forward takes 999 and keeps
    // the old rate for 1000 and for 1.
    const Row rows[] = {
        {Fast, 1000, 0, 2000},        {Fast, 2000, 0, 4000},        {Fast, 64000, 0, 128000},
        {Fast, 128000, 0, 2000},      {Fast, 1500, 0, 3000},        {Fast, 0, 0, 2000},
        {Fast, -4000, 0, 2000},       {Rew, -128000, 0, -2000},     {Rew, -1000, 0, -2000},
        {Rew, -3000, 0, -6000},       {Rew, 1000, 0, -2000},        {SharpFwd, 1000, 128000, 128000},
        {SharpFwd, 1000, 128001, 2000}, {SharpRew, 1000, 128000, -128000}, {SharpRew, 1000, 200000, -2000},
        {SlowFwd, 1000, 999, 999},    {SlowFwd, 1000, 1000, 1000},  {SlowFwd, 1000, 1, 1000},
        {SlowRew, -62, 0, -62},       {SlowRew, -500, 0, -250},     {SlowRew, -63, 0, -31},
        {SlowRew, 500, 0, 1000},      {SlowRew, 1, 0, 1},           {SlowRew, 1000, 0, -500},
        {SlowRew, 0, 0, -500},        {SlowRew, -1000, 0, -500},
    };
    for (const Row& row : rows) {
        // Set anew for each row, so that a row does not depend on the rate the one before it left.
        Probe::SetRate(app, row.before);
        switch (row.op) {
            case Fast: Probe::FastFwd(app); break;
            case Rew: Probe::FastRew(app); break;
            case SharpFwd: Probe::SharpFastFwd(app, row.speed); break;
            case SharpRew: Probe::SharpFastRew(app, row.speed); break;
            case SlowFwd: Probe::SlowFwd(app, static_cast<u32>(row.speed)); break;
            case SlowRew: Probe::SlowRew(app); break;
        }
        EXPECT_EQ(Probe::Rate(app), row.after) << "op " << row.op << " from " << row.before << " speed " << row.speed;
    }
    // Each of the two refused speeds appears in one row, so its line must be there exactly once.
    EXPECT_EQ(log_.count("*** StreamVideoApp::slowFwd TargetSpeed 1000 is invalid"), 1u);
    EXPECT_EQ(log_.count("*** StreamVideoApp::slowFwd TargetSpeed 1 is invalid"), 1u);
    // From -62 the engine is not asked at all.
    const size_t asked = log_.count("PEiStreamCtrlGetRate failed");
    // The rows above have already logged engine failures, so the count is compared with its
    // earlier value, not with zero.
    Probe::SetRate(app, -62);
    Probe::SlowRew(app);
    EXPECT_EQ(log_.count("PEiStreamCtrlGetRate failed"), asked);
}

// Mend: seconds times 1000 in 64 bits; a time at or past the end, or a file
// that cannot seek by time, is refused with status 0 and no jump.
TEST_F(StreamVideoAppTest, GoToTimeRefusesTimesOutsideTheFile) {
    StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, nullptr);
    // Without a playing state the command would be ignored and no status sent, so the range checks
    // would not be reached.
    Probe::SetPlayState(app, 2);
    // The duration is kept in units of 45000 per second, so one minute is 2700000, while the
    // target time is worked out in milliseconds.
    Probe::SetDuration(app, 60 * 45000);  // one minute
    struct Row {
        uintptr_t seconds;
        u32 randomAccess;
        u32 status;
    };
    // 30 s is 30000 ms and lies inside the 60000 ms of the file; 60 s is exactly the end and
    // already refused. The third row repeats the accepted time with another random access value,
    // so that value alone causes its refusal.
    const Row rows[] = {
        {30, 2, USR_EVENT_TIME_SEARCH},
        {60, 2, USR_EVENT_PROHIBITED},
        {30, 1, USR_EVENT_PROHIBITED},
        // 4294968 s x 1000 wraps to 704 ms in 32 bits, inside the file.
        {4294968, 2, USR_EVENT_PROHIBITED},
        {uintptr_t{0xFFFFFFFF}, 2, USR_EVENT_PROHIBITED},
    };
    for (const Row& row : rows) {
        // The recorder keeps adding to its list, so it is emptied for each row to make the
        // comparison below mean exactly one event.
        recorded_.events.clear();
        Probe::SetRandomAccess(app, row.randomAccess);
        Probe::Host(app, ZEBU_COMMAND_GOTO_TIME, row.seconds);
        EXPECT_EQ(recorded_.types(), std::vector<u32>{row.status}) << row.seconds;
        if (row.status == USR_EVENT_PROHIBITED) {
            // -1 means that no jump is pending; a refused time must not leave a target behind for
            // later.
            EXPECT_EQ(Probe::JumpTarget(app), -1) << row.seconds;
        }
    }
}

// Not playing: every command but play, stop, go-to-item and the dialog
// answers does nothing; stop rewinds and reports 3 with parameter 2.
TEST_F(StreamVideoAppTest, CommandsWhileNothingPlays) {
    // Declared before the navigator, which receives its address, so that it is destroyed after it.
    StreamingPlaylist playlist;
    playlist.addItem("file:///a.mp4", STREAMING_MEDIA_MP4);
    StreamVideoApp app(nullptr, nullptr, nullptr, nullptr, &playlist);
    // These codes go straight to the handler through the probe, past the acceptance check in
    // command(), so the silence comes from the handler itself.
    for (u32 code : {3u, 4u, 9u, 10u, 11u, 12u, 13u, 14u, 16u, 23u, 31u, 40u, 41u, 53u}) {
        Probe::Host(app, code, 2);
        EXPECT_TRUE(recorded_.events.empty()) << code;
    }
    Probe::Host(app, ZEBU_COMMAND_STOP, 0);
    // An assertion that ends the test, because the next lines index the first event.
    ASSERT_EQ(recorded_.events.size(), 1u);
    EXPECT_EQ(recorded_.events[0].type, u32{USR_EVENT_STOPPED});
    EXPECT_EQ(recorded_.events[0].p1, 2u);
    recorded_.events.clear();
    // Refusing the dialog ends in the same stopped event as a stop command, even though no bad
    // stream was set.
    Probe::Host(app, kMediaDialogRefusal, 0);
    EXPECT_EQ(recorded_.types(), std::vector<u32>{USR_EVENT_STOPPED});
    // The acknowledgement without a bad stream has no effect.
    recorded_.events.clear();
    Probe::Host(app, ZEBU_COMMAND_MEDIA_DIALOG_ACK, 0);
    EXPECT_TRUE(recorded_.events.empty());
}

}  // namespace
