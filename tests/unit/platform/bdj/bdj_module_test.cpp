// The BD-J module stand-in's calls: open and close, loading an object that
// must exist on the disc, the answers configured per object, run and
// terminate results, and the record of calls and events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bdj_fixture.h"

namespace {

using standin::bdj::Event;
using standin::bdj::ObjectConfig;

// A module that is open blocks a second open, and a refused open leaves the caller's handle as it
// was. The closing half shows that the old handle value is dead at once: a second close and a load
// with it both give -1. The last open leaves the module open on purpose, since the fixture's
// TearDown resets it.
TEST_F(BdjStandin, OpenWritesAHandleOnceAtATime) {
    EXPECT_EQ(handle_, BDJ_NO_HANDLE);
    Open();
    EXPECT_NE(handle_, BDJ_NO_HANDLE);
    BDJ_HANDLE second = BDJ_NO_HANDLE;
    EXPECT_EQ(BDJ_OpenBDJModule(&second, 2, nullptr), -1) << "one module at a time";
    EXPECT_EQ(second, BDJ_NO_HANDLE);
    EXPECT_EQ(BDJ_OpenBDJModule(nullptr, 2, nullptr), -1);

    EXPECT_EQ(BDJ_CloseBDJModule(handle_), 0);
    EXPECT_EQ(BDJ_CloseBDJModule(handle_), -1) << "closed already";
    // The 7 is a marker no load would write, so finding it again shows that a refused load leaves
    // its output alone.
    u32 unbound = 7;
    EXPECT_EQ(BDJ_LoadBDJO(handle_, ObjectPath("00001").c_str(), &unbound), -1) << "no module";
    EXPECT_EQ(unbound, 7u);
    EXPECT_EQ(BDJ_OpenBDJModule(&handle_, 2, nullptr), 0) << "open again after a close";
}

TEST_F(BdjStandin, InjectedOpenFailuresLeaveNoHandle) {
    // The count is used up by failing opens: with 1, the first open gives -1 and the next one
    // succeeds without a reset in between.
    standin::bdj::FailOpen(1);
    EXPECT_EQ(BDJ_OpenBDJModule(&handle_, 2, nullptr), -1);
    EXPECT_EQ(handle_, BDJ_NO_HANDLE);
    // The handle is still BDJ_NO_HANDLE here, so this also shows that the empty handle is refused
    // like a wrong one.
    EXPECT_EQ(BDJ_SetBDJCallback(handle_, nullptr), -1);
    EXPECT_EQ(BDJ_OpenBDJModule(&handle_, 2, nullptr), 0) << "only the one failure";
}

TEST_F(BdjStandin, CallsWithAnotherHandleFail) {
    Open();
    // One more than the open handle is certain to differ from it, so each -1 below comes from the
    // handle check while a module really is open.
    BDJ_HANDLE other = handle_ + 1;
    u32 flag = 0, mask = 0;
    bool menu = false, search = false;
    EXPECT_EQ(BDJ_SetBDJCallback(other, nullptr), -1);
    EXPECT_EQ(BDJ_LoadBDJO(other, ObjectPath("00001").c_str(), &flag), -1);
    EXPECT_EQ(BDJ_RunBDJO(other), -1);
    // Terminate takes the handle by pointer, unlike the other calls here, so both a wrong value
    // and a null pointer have to be refused.
    EXPECT_EQ(BDJ_TerminateBDJO(&other), -1);
    EXPECT_EQ(BDJ_TerminateBDJO(nullptr), -1);
    EXPECT_EQ(BDJ_GetTerminalInfo(other, &menu, &search), -1);
    EXPECT_EQ(BDJ_GetKeyInterestTable(other, &mask), -1);
    EXPECT_EQ(BDJ_IsDiscUnboundApp(other, &flag), -1);
    EXPECT_EQ(BDJ_UserEvent(other, 10, 1), -1);
    EXPECT_EQ(BDJ_SystemEvent(other, BDJ_SE_MARK, 1, 0), -1);
    EXPECT_EQ(BDJ_CloseBDJModule(other), -1);
    EXPECT_TRUE(standin::bdj::Events().empty()) << "refused events are not the module's";
}

// Loads run in sequence on one open module, so a failing row also has to leave the state of the
// row before it intact. After the four rows, two loads with null arguments must not disturb the
// loaded path either.
TEST_F(BdjStandin, LoadNeedsTheObjectFileAndRecordsThePath) {
    Open();
    struct Case {
        std::string path;
        int result;
    };
    const Case cases[] = {
        {ObjectPath("00001"), 0},
        {ObjectPath("00003"), -1},     // not on the disc
        {"/mnt/cdrom/BDMV/BDJO", -1},  // a directory is no object
        {"/mnt/cdrom/BDMV/BDJO/00002.bdjo", 0},
    };
    for (const Case& c : cases) {
        // The 9 is neither the 0 a successful load writes here nor a flag value, so both outcomes
        // can be told apart afterwards.
        u32 unbound = 9;
        EXPECT_EQ(BDJ_LoadBDJO(handle_, c.path.c_str(), &unbound), c.result) << c.path;
        if (c.result == 0) {
            EXPECT_EQ(unbound, 0u) << c.path;
            EXPECT_EQ(standin::bdj::LoadedPath(), c.path);
        } else {
            EXPECT_EQ(unbound, 9u) << c.path << ": nothing written on a failed load";
        }
    }
    u32 unbound = 0;
    EXPECT_EQ(BDJ_LoadBDJO(handle_, nullptr, &unbound), -1);
    EXPECT_EQ(BDJ_LoadBDJO(handle_, ObjectPath("00001").c_str(), nullptr), -1);
    // The last row of the table loaded 00002. The null-output call named 00001, a file that
    // exists, so a path recorded before the arguments were checked would show up here.
    EXPECT_EQ(standin::bdj::LoadedPath(), ObjectPath("00002")) << "the last successful load";
}

// The two objects are given opposite answers, so a value read from the wrong one fails at least
// one check. Fields not set in a configuration are expected to read as 0 or false, such as the
// unbound flag of 00002.
TEST_F(BdjStandin, AnswersComeFromTheLoadedObject) {
    ObjectConfig one;
    one.discUnbound = 1;
    one.menuCallMask = true;
    one.keyInterest = 0x80000001u;
    standin::bdj::SetObject("00001", one);
    ObjectConfig two;
    two.titleSearchMask = true;
    two.keyInterest = 0x00010000u;
    standin::bdj::SetObject("00002", two);
    Open();

    struct Expect {
        const char* object;
        u32 unbound;
        bool menu, search;
        u32 keys;
    };
    // The third row goes back to 00001, which shows that answers follow the current load and that
    // loading 00002 did not overwrite the first configuration.
    for (const Expect& e :
         {Expect{"00001", 1, true, false, 0x80000001u}, Expect{"00002", 0, false, true, 0x00010000u},
          Expect{"00001", 1, true, false, 0x80000001u}}) {
        u32 unbound = 5;
        ASSERT_EQ(BDJ_LoadBDJO(handle_, ObjectPath(e.object).c_str(), &unbound), 0);
        EXPECT_EQ(unbound, e.unbound) << e.object;
        // Both flags start as the opposite of what is expected, so a call that returns 0 without
        // writing its outputs fails the comparison. The 5 in refreshed serves the same end, as the
        // unbound flag is 0 or 1 here.
        bool menu = !e.menu, search = !e.search;
        u32 keys = 0, refreshed = 5;
        ASSERT_EQ(BDJ_GetTerminalInfo(handle_, &menu, &search), 0);
        ASSERT_EQ(BDJ_GetKeyInterestTable(handle_, &keys), 0);
        ASSERT_EQ(BDJ_IsDiscUnboundApp(handle_, &refreshed), 0);
        EXPECT_EQ(menu, e.menu) << e.object;
        EXPECT_EQ(search, e.search) << e.object;
        EXPECT_EQ(keys, e.keys) << e.object;
        EXPECT_EQ(refreshed, e.unbound) << e.object;
    }

    // Terminating unloads the object but keeps the module open, so the same handle still works for
    // the queries below. They succeed with empty answers instead of failing, and the outputs start
    // as true or 1 so that those zeros must have been written.
    int terminateResultIgnored = BDJ_TerminateBDJO(&handle_);
    EXPECT_EQ(terminateResultIgnored, 0);
    bool menu = true, search = true;
    u32 keys = 1, unbound = 1;
    ASSERT_EQ(BDJ_GetTerminalInfo(handle_, &menu, &search), 0);
    ASSERT_EQ(BDJ_GetKeyInterestTable(handle_, &keys), 0);
    ASSERT_EQ(BDJ_IsDiscUnboundApp(handle_, &unbound), 0);
    EXPECT_FALSE(menu);
    EXPECT_FALSE(search);
    EXPECT_EQ(keys, 0u) << "no application, no key interest";
    EXPECT_EQ(unbound, 0u);
    EXPECT_EQ(BDJ_GetTerminalInfo(handle_, nullptr, &search), -1);
}

// A run has two conditions: an object must be loaded, and then the configured result is handed
// back as it is, -3 included. Configured results stay in force until they are set again, hence the
// resets to 0.
TEST_F(BdjStandin, RunNeedsALoadedObjectAndTakesConfiguredResults) {
    Open();
    EXPECT_EQ(BDJ_RunBDJO(handle_), -1) << "nothing loaded";
    u32 unbound = 0;
    ASSERT_EQ(BDJ_LoadBDJO(handle_, ObjectPath("00001").c_str(), &unbound), 0);
    standin::bdj::SetRunResult(-3);
    EXPECT_EQ(BDJ_RunBDJO(handle_), -3);
    standin::bdj::SetRunResult(0);
    // The run that gave -3 did not unload the object, so it can be run again without another load.
    EXPECT_EQ(BDJ_RunBDJO(handle_), 0);

    // Even a terminate that reports failure unloads the object, which is why the run after it
    // gives -1 although the run result is still set to 0.
    standin::bdj::SetTerminateResult(-1);
    EXPECT_EQ(BDJ_TerminateBDJO(&handle_), -1);
    EXPECT_NE(handle_, BDJ_NO_HANDLE) << "the handle stays the module's";
    EXPECT_EQ(BDJ_RunBDJO(handle_), -1) << "terminated: nothing loaded any more";
    standin::bdj::SetTerminateResult(0);
    // Nothing is loaded any more, yet terminate still answers with its configured result.
    EXPECT_EQ(BDJ_TerminateBDJO(&handle_), 0);
}

TEST_F(BdjStandin, EventsAndCallsAreRecordedInOrder) {
    Open();
    u32 unbound = 0;
    ASSERT_EQ(BDJ_LoadBDJO(handle_, ObjectPath("00001").c_str(), &unbound), 0);
    ASSERT_EQ(BDJ_UserEvent(handle_, 10, 1), 0);
    ASSERT_EQ(BDJ_SystemEvent(handle_, BDJ_SE_VIDEO_SIZE, 1920, 1080), 0);
    ASSERT_EQ(BDJ_UserEvent(handle_, 10, 0), 0);
    ASSERT_EQ(BDJ_SystemEvent(handle_, BDJ_SE_UOP_PROHIBITED, 7, 0), 0);
    // Each row holds the kind, the event number and two parameters. A user event has one
    // parameter, so its last field is 0. The numbers 23 and 13 are the values of the video-size
    // and UOP-prohibited constants sent above.
    const std::vector<Event> expected = {
        {Event::User, 10, 1, 0},
        {Event::System, 23, 1920, 1080},
        {Event::User, 10, 0, 0},
        {Event::System, 13, 7, 0},
    };
    EXPECT_EQ(standin::bdj::Events(), expected);
    // Calls are logged as text with the BDJ_ prefix and the handle left out, and with numbers in
    // decimal. A null callback is written as null, so changing that wording breaks this list.
    EXPECT_EQ(standin::bdj::Calls(), (std::vector<std::string>{
                                         "OpenBDJModule(2)",
                                         "SetBDJCallback(null)",
                                         "LoadBDJO(/mnt/cdrom/BDMV/BDJO/00001.bdjo)",
                                         "UserEvent(10, 1)",
                                         "SystemEvent(23, 1920, 1080)",
                                         "UserEvent(10, 0)",
                                         "SystemEvent(13, 7, 0)",
                                     }));
    standin::bdj::ClearEvents();
    EXPECT_TRUE(standin::bdj::Events().empty());
    standin::bdj::Reset();
    EXPECT_TRUE(standin::bdj::Calls().empty());
    EXPECT_EQ(standin::bdj::LoadedPath(), "");
}

TEST(BdjScriptText, ParsesEachKindOfStep) {
    std::vector<standin::bdj::Step> steps;
    std::string error;
    // Eight lines give six steps, because the comment line and the blank line produce none.
    // Leading spaces and a comment after a step are dropped as well.
    ASSERT_TRUE(
        standin::bdj::ParseScript("# plays playlist 2 and ends\n"
                                  "call PlayCtrlPlayPL 2 0x10\n"
                                  "\n"
                                  "  wait 12   # playlist end\n"
                                  "sleep 250\n"
                                  "callback 1 0\n"
                                  "callback 0 0x8000FFFE wait\n"
                                  "call PlayCtrlAMStop\n",
                                  steps, error))
        << error;
    using standin::bdj::Step;
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].kind, Step::Call);
    EXPECT_EQ(steps[0].name, "PlayCtrlPlayPL");
    // Arguments may be decimal or hexadecimal, so 0x10 arrives as 16.
    EXPECT_EQ(steps[0].args, (std::vector<u32>{2, 16}));
    EXPECT_EQ(steps[1].kind, Step::WaitEvent);
    EXPECT_EQ(steps[1].value, 12u);
    EXPECT_EQ(steps[2].kind, Step::Sleep);
    EXPECT_EQ(steps[2].value, 250u);
    EXPECT_EQ(steps[3].kind, Step::Callback);
    EXPECT_EQ(steps[3].value, 1u);
    EXPECT_EQ(steps[3].wait, 0u);
    EXPECT_EQ(steps[4].parameter, 0x8000FFFEu);
    // The trailing word wait becomes 1 in the step, and leaving it out, as in the step before,
    // gives 0.
    EXPECT_EQ(steps[4].wait, 1u);
    EXPECT_TRUE(steps[5].args.empty());
}

TEST(BdjScriptText, RefusesWhatItDoesNotUnderstand) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"call exit 0", "line 1: not a playback-control function: exit"},
        {"call PlayCtrl", "line 1: not a playback-control function: PlayCtrl"},
        {"call PlayCtrlX;system 1", "line 1: not a playback-control function: PlayCtrlX;system"},
        {"call RT_GetTitle 1", "line 1: not a playback-control function: RT_GetTitle"},
        {"call", "line 1: call needs a function name"},
        {"call PlayCtrlStop 1 2 3 4 5 6 7", "line 1: more than 6 arguments"},
        {"sleep 10\ncall PlayCtrlStop -1", "line 2: not a u32: -1"},
        {"call PlayCtrlStop 0x100000000", "line 1: not a u32: 0x100000000"},
        {"wait", "line 1: wait needs one u32"},
        {"sleep 1s", "line 1: sleep needs one u32"},
        {"callback 1", "line 1: callback needs <event> <parameter> [wait]"},
        {"callback 1 0 now", "line 1: callback needs <event> <parameter> [wait]"},
        {"\n\njump 3", "line 3: unknown step: jump"},
    };
    for (const Case& c : cases) {
        // The list starts with one step in it, so finding it empty shows that a failed parse
        // clears what the caller passed in. The second sleep row matters too: its valid first line
        // must not be left behind.
        std::vector<standin::bdj::Step> steps(1);
        std::string error;
        EXPECT_FALSE(standin::bdj::ParseScript(c.text, steps, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(steps.empty()) << c.text;
    }
}

}  // namespace
