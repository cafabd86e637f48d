// The BD-J module stand-in's script thread: call steps reach the process's
// playback-control functions by name, waits take system events, sleeps run
// on the OS clock, callbacks with and without wait come from the stand-in's
// thread, and terminating or closing stops a script without waiting for it.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "bdj_fixture.h"
#include "os/os.h"
#include "runtime/wait_until.h"

namespace {

// One call that arrived at a test function from a script: its arguments, the name of the thread it
// ran on and the OS tick at which it came. The script's thread adds these through Reach, and the
// test's thread reads them through ReachedSoFar.
struct Reached {
    std::vector<u32> args;
    std::string thread;
    u64 ticks;
};

// Guards g_reached, which the script's thread and the test's thread both use. It does not cover
// g_handle, which Start sets before the run that lets a script read it.
std::mutex g_m;
std::vector<Reached> g_reached;
BDJ_HANDLE g_handle = BDJ_NO_HANDLE;

std::string ThreadName() {
    // Zeroed first, so a failed lookup gives an empty name instead of stray bytes.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

void Reach(std::vector<u32> args) {
    // The time is taken before the lock, so waiting for a reader does not make the call look later
    // than it was.
    const u64 now = OS_GetTicks64();
    std::lock_guard lock(g_m);
    g_reached.push_back({std::move(args), ThreadName(), now});
}

// Hands out a copy, so a test can go through the records without the lock while the script adds
// more.
std::vector<Reached> ReachedSoFar() {
    std::lock_guard lock(g_m);
    return g_reached;
}

}  // namespace

// Found by name in the test binary, as the engine's own would be.
extern "C" u32 PlayCtrlBdjTestRecord(u32 a, u32 b) {
    // The sum makes the arguments visible in the step log as a result: 2 and 16 give 18.
    Reach({a, b});
    return a + b;
}
extern "C" u32 PlayCtrlBdjTestNoArgs() {
    Reach({});
    return 7;
}
// Raises a playlist start while the step runs, as playing a playlist does.
extern "C" u32 PlayCtrlBdjTestStartsPlaylist() {
    Reach({});
    // The event enters the module from inside a call step, on the script's own thread, so the
    // module must accept events while a step is running. Success shows as 0 in the step log.
    return static_cast<u32>(BDJ_SystemEvent(g_handle, BDJ_SE_PLAYLIST_START, 2, 0));
}

namespace {

using standin::bdj::ObjectConfig;

// Fixture for tests that run a script. The records live in globals because the called functions
// are plain C functions found by name and have no way to receive the fixture, so they have to be
// emptied for each test.
class BdjScript : public BdjStandin {
protected:
    void SetUp() override {
        BdjStandin::SetUp();
        std::lock_guard lock(g_m);
        g_reached.clear();
    }
    void TearDown() override {
        // The module is reset while g_handle is still set, and the handle is cleared after that.
        BdjStandin::TearDown();
        g_handle = BDJ_NO_HANDLE;
    }
    // Opens the module, loads object 00001 with `script` and runs it.
    void Start(const std::vector<standin::bdj::Step>& script, BDJ_CALLBACK callback = nullptr) {
        // The object is configured before it is loaded, and g_handle is set before the run,
        // because the first step may already need it. A failed ASSERT in here leaves this helper
        // but not the test that called it.
        ObjectConfig config;
        config.script = script;
        standin::bdj::SetObject("00001", config);
        Open(callback);
        g_handle = handle_;
        u32 unbound = 0;
        ASSERT_EQ(BDJ_LoadBDJO(handle_, ObjectPath("00001").c_str(), &unbound), 0);
        ASSERT_EQ(BDJ_RunBDJO(handle_), 0);
    }
    // The count adds up over the runs of a test, so a test that runs a script twice asks for 2.
    static bool Finished(unsigned n = 1) { return standin::bdj::ScriptsFinished() >= n; }
};

TEST_F(BdjScript, CallStepsReachTheProcessFunctionsOnTheModuleThread) {
    Start(
        Script("call PlayCtrlBdjTestRecord 2 0x10\n"
               "call PlayCtrlBdjTestNoArgs\n"
               "call PlayCtrlBdjTestNotThere 1\n"
               "call PlayCtrlBdjTestNoArgs\n"));
    // The script runs on its own thread and the run call returns without waiting for it, so
    // results are read once the finished count has gone up.
    ASSERT_TRUE(WaitUntil([] { return Finished(); }));
    const auto reached = ReachedSoFar();
    ASSERT_EQ(reached.size(), 2u) << "a missing function ends the script";
    EXPECT_EQ(reached[0].args, (std::vector<u32>{2, 16}));
    EXPECT_TRUE(reached[1].args.empty());
    for (const Reached& r : reached) EXPECT_EQ(r.thread, "standin_bdj");
    // The fourth step leaves no line: after the missing name comes the closing end. Arguments are
    // logged in decimal, whichever way the script wrote them.
    EXPECT_EQ(standin::bdj::StepLog(), (std::vector<std::string>{
                                           "call PlayCtrlBdjTestRecord(2, 16) = 18",
                                           "call PlayCtrlBdjTestNoArgs() = 7",
                                           "missing PlayCtrlBdjTestNotThere",
                                           "end",
                                       }));
}

// A script read from a folder runs as one set by the control calls, its
// configuration lines taken out of the steps.
TEST_F(BdjScript, AScriptFromAFolderRunsItsStepsAroundItsConfigurationLines) {
    // The key-interest line sits between two calls, so this shows that it is taken out without
    // cutting the script short or leaving a line in the step log.
    Folder folder("bdj_scripts");
    folder.Write("00001.script",
                 "call PlayCtrlBdjTestRecord 2 0x10\n"
                 "key-interest 0x30\n"
                 "call PlayCtrlBdjTestNoArgs\n");
    std::string error;
    ASSERT_TRUE(standin::bdj::LoadScriptFolder(folder.dir(), error)) << error;
    Open();
    u32 unbound = 0;
    ASSERT_EQ(BDJ_LoadBDJO(handle_, ObjectPath("00001").c_str(), &unbound), 0);
    ASSERT_EQ(BDJ_RunBDJO(handle_), 0);
    ASSERT_TRUE(WaitUntil([] { return Finished(); }));
    EXPECT_EQ(standin::bdj::StepLog(), (std::vector<std::string>{
                                           "call PlayCtrlBdjTestRecord(2, 16) = 18",
                                           "call PlayCtrlBdjTestNoArgs() = 7",
                                           "end",
                                       }));
}

TEST_F(BdjScript, NamesOutsidePlaybackControlAreRefusedAtRunTime) {
    // A step list a host built by hand, not through the parser.
    standin::bdj::Step bad;
    bad.name = "abort";
    standin::bdj::Step good;
    good.name = "PlayCtrlBdjTestNoArgs";
    Start({bad, good});
    ASSERT_TRUE(WaitUntil([] { return Finished(); }));
    EXPECT_TRUE(ReachedSoFar().empty());
    // A refusal ends the script, so the valid step after it is not reached.
    EXPECT_EQ(standin::bdj::StepLog(), (std::vector<std::string>{"refused abort", "end"}));
}

TEST_F(BdjScript, WaitsTakeSystemEventsOfTheirTypeInOrder) {
    Start(
        Script("call PlayCtrlBdjTestStartsPlaylist\n"
               "wait 38\n"  // raised during the step before
               "wait 12\n"
               "call PlayCtrlBdjTestRecord 1 0\n"
               "wait 12\n"
               "call PlayCtrlBdjTestRecord 2 0\n"));
    // Two log lines mean the call and the wait for 38 are over, so the script has come to the
    // first wait for 12. The start event was raised before its wait began, which shows that events
    // of the running script are kept until a wait takes them.
    ASSERT_TRUE(WaitUntil([] { return standin::bdj::StepLog().size() >= 2; }));
    ASSERT_EQ(BDJ_SystemEvent(handle_, BDJ_SE_MARK, 1, 0), 0);
    OS_TaskDelayMsec(50);
    EXPECT_EQ(ReachedSoFar().size(), 1u) << "another type does not end the wait";

    ASSERT_EQ(BDJ_SystemEvent(handle_, BDJ_SE_PLAYLIST_END, 0, 0), 0);
    ASSERT_TRUE(WaitUntil([] { return ReachedSoFar().size() == 2; }));
    // Time for a wrong second wake-up to show: if one end event could satisfy both waits, the
    // third call would arrive in these 50 ms.
    OS_TaskDelayMsec(50);
    EXPECT_EQ(ReachedSoFar().size(), 2u) << "each wait takes its own event";
    ASSERT_EQ(BDJ_SystemEvent(handle_, BDJ_SE_PLAYLIST_END, 0, 0), 0);
    ASSERT_TRUE(WaitUntil([] { return Finished(); }));
    EXPECT_EQ(standin::bdj::StepLog(), (std::vector<std::string>{
                                           "call PlayCtrlBdjTestStartsPlaylist() = 0",
                                           "waited 38",
                                           "waited 12",
                                           "call PlayCtrlBdjTestRecord(1, 0) = 1",
                                           "waited 12",
                                           "call PlayCtrlBdjTestRecord(2, 0) = 2",
                                           "end",
                                       }));
}

// Start is not used because the event has to fall between the load and the run. The first playlist
// end must be forgotten when the run begins, and the second one ends the wait.
TEST_F(BdjScript, EventsBeforeTheRunDoNotCount) {
    ObjectConfig config;
    config.script = Script("wait 12\ncall PlayCtrlBdjTestNoArgs\n");
    standin::bdj::SetObject("00001", config);
    Open();
    u32 unbound = 0;
    ASSERT_EQ(BDJ_LoadBDJO(handle_, ObjectPath("00001").c_str(), &unbound), 0);
    ASSERT_EQ(BDJ_SystemEvent(handle_, BDJ_SE_PLAYLIST_END, 0, 0), 0);
    ASSERT_EQ(BDJ_RunBDJO(handle_), 0);
    OS_TaskDelayMsec(50);
    EXPECT_TRUE(ReachedSoFar().empty());
    ASSERT_EQ(BDJ_SystemEvent(handle_, BDJ_SE_PLAYLIST_END, 0, 0), 0);
    ASSERT_TRUE(WaitUntil([] { return Finished(); }));
    EXPECT_EQ(ReachedSoFar().size(), 1u);
}

TEST_F(BdjScript, SleepsRunOnTheOsClock) {
    // Read before the module is even opened, so the measured span covers the sleep and the setup.
    // The check is therefore a lower bound: 200 ms are 200,000 ticks of a microsecond.
    const u64 start = OS_GetTicks64();
    Start(Script("sleep 200\ncall PlayCtrlBdjTestNoArgs\n"));
    ASSERT_TRUE(WaitUntil([] { return Finished(); }));
    const auto reached = ReachedSoFar();
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_GE(reached[0].ticks - start, 200u * 1000u);
}

TEST_F(BdjScript, TerminateAndCloseStopAWaitingOrSleepingScript) {
    for (const char* text :
         {"wait 12\ncall PlayCtrlBdjTestNoArgs\n", "sleep 100000\ncall PlayCtrlBdjTestNoArgs\n"}) {
        SCOPED_TRACE(text);
        // The second round needs a closed module for Start to open, and an empty step log for the
        // exact comparison below.
        standin::bdj::Reset();
        Start(Script(text));
        OS_TaskDelayMsec(20);
        ASSERT_EQ(BDJ_TerminateBDJO(&handle_), 0);
        // Terminate does not wait for the thread, so the test has to. The interrupted step logs
        // nothing of its own, and stopped takes the place of end.
        ASSERT_TRUE(WaitUntil([] { return Finished(); }));
        EXPECT_EQ(standin::bdj::StepLog(), (std::vector<std::string>{"stopped"}));

        // The handle outlives the terminate, so the same object can be loaded and run a second
        // time, now to be stopped by the close.
        u32 unbound = 0;
        ASSERT_EQ(BDJ_LoadBDJO(handle_, ObjectPath("00001").c_str(), &unbound), 0);
        ASSERT_EQ(BDJ_RunBDJO(handle_), 0);
        OS_TaskDelayMsec(20);
        ASSERT_EQ(BDJ_CloseBDJModule(handle_), 0);
        EXPECT_TRUE(Finished(2)) << "close returns once the thread has ended";
        EXPECT_TRUE(ReachedSoFar().empty());
    }
}

TEST_F(BdjScript, ALoadStopsTheScriptOfTheObjectBefore) {
    Start(Script("wait 12\ncall PlayCtrlBdjTestNoArgs\n"));
    OS_TaskDelayMsec(20);
    u32 unbound = 0;
    ASSERT_EQ(BDJ_LoadBDJO(handle_, ObjectPath("00002").c_str(), &unbound), 0);
    ASSERT_TRUE(WaitUntil([] { return Finished(); }));
    // This event would have ended the old script's wait, so the empty record shows that the script
    // is really gone.
    ASSERT_EQ(BDJ_SystemEvent(handle_, BDJ_SE_PLAYLIST_END, 0, 0), 0);
    OS_TaskDelayMsec(20);
    EXPECT_TRUE(ReachedSoFar().empty());
}

// The navigator's side of the callback: with wait, it returns only once the
// navigator's task (here the test's thread) has handled the event.
struct Navigator {
    struct Seen {
        u32 event, parameter, wait;
        std::string thread;
    };
    std::mutex m;
    std::vector<Seen> seen;
    std::atomic<bool> pending{false};
    u32 handled = 0;  // OS semaphore given by the task

    static int Callback(BDJ_CallbackEvent event, u32 parameter, u32 wait);
};
Navigator* g_nav = nullptr;

int Navigator::Callback(BDJ_CallbackEvent event, u32 parameter, u32 wait) {
    {
        // The lock ends with this block, before the wait below, so the mutex is not held while the
        // script is parked.
        std::lock_guard lock(g_nav->m);
        g_nav->seen.push_back({static_cast<u32>(event), parameter, wait, ThreadName()});
    }
    if (wait) {
        // Set before the take, so the test learns that a waiting callback has arrived.
        g_nav->pending = true;
        OS_SemTakeMsec(g_nav->handled, OS_WAIT_FOREVER);
    }
    return 0;
}

TEST_F(BdjScript, CallbacksComeFromTheModuleThreadWithAndWithoutWait) {
    Navigator nav;
    // The callback's first take has to block, as the check that the script has gone no further
    // relies on it.
    nav.handled = OS_SemBCreate(0, 0);
    ASSERT_NE(nav.handled, 0u);
    g_nav = &nav;
    Start(Script("callback 2 0\n"
                 "callback 0 0x8000FFFE wait\n"
                 "call PlayCtrlBdjTestNoArgs\n"
                 "callback 1 0\n"),
          Navigator::Callback);
    ASSERT_TRUE(WaitUntil([&] { return nav.pending.load(); }));
    OS_TaskDelayMsec(20);
    EXPECT_TRUE(ReachedSoFar().empty()) << "the script waits for the task";
    // The task calls the module while the callback waits for it.
    u32 mask = 1;
    // These calls come from the test's thread while the script's thread is still inside the
    // callback. If the module held a lock across the callback that they need, they would hang
    // here.
    EXPECT_EQ(BDJ_GetKeyInterestTable(handle_, &mask), 0);
    EXPECT_EQ(BDJ_SystemEvent(handle_, BDJ_SE_JUMP, 0, 0), 0);
    OS_SemGive(nav.handled);
    ASSERT_TRUE(WaitUntil([] { return Finished(); }));

    EXPECT_EQ(ReachedSoFar().size(), 1u);
    {
        std::lock_guard lock(nav.m);
        ASSERT_EQ(nav.seen.size(), 3u);
        // Each row is event, parameter and wait flag, in the order of the script's callback steps.
        const u32 expected[3][3] = {{2, 0, 0}, {0, 0x8000FFFEu, 1}, {1, 0, 0}};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(nav.seen[i].event, expected[i][0]) << i;
            EXPECT_EQ(nav.seen[i].parameter, expected[i][1]) << i;
            EXPECT_EQ(nav.seen[i].wait, expected[i][2]) << i;
            EXPECT_EQ(nav.seen[i].thread, "standin_bdj") << i;
        }
    }
    EXPECT_EQ(standin::bdj::StepLog().back(), "end");
    // The module is reset while nav and its semaphore still exist, since the callback reaches both
    // through g_nav.
    standin::bdj::Reset();
    g_nav = nullptr;
    OS_SemDelete(nav.handled);
}

TEST_F(BdjScript, ACallbackStepWithoutACallbackEndsTheScript) {
    // No callback is passed, so Open registers a null one. The step is logged as having none and
    // the script ends there, before the call after it.
    Start(Script("callback 1 0\ncall PlayCtrlBdjTestNoArgs\n"));
    ASSERT_TRUE(WaitUntil([] { return Finished(); }));
    EXPECT_TRUE(ReachedSoFar().empty());
    EXPECT_EQ(standin::bdj::StepLog(), (std::vector<std::string>{"no callback", "end"}));
}

}  // namespace
