// The HDMV module's calls before the module exists: each fails with its own
// result and line, and nothing is queued anywhere.
#include <gtest/gtest.h>

#include <functional>

#include "core/bdrom/hdmvmod/cmdproc.h"
#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/bdrom/hdmvmod/hdmvmod_internal.h"
#include "recorders/log_capture.h"

namespace {

// The std::function gives calls with different parameters one shape. The lambdas that capture do
// so by reference, so a Refusal must not outlive the locals of the test that builds it.
struct Refusal {
    const char* line;
    std::function<i32()> call;
    i32 result;
};

TEST(HdmvModuleNotCreated, EveryCallFailsWithItsResultAndLine) {
    tagMVOBJ_NAV_COMMAND command{};
    tagMVOBJ_NAV_COMMAND* buffer = nullptr;
    u32 info = 0;
    // Bad arguments are refused before the missing module is noticed: HdmvModSuspendMobj gives -1
    // for a valid pointer but -2 for null, and HdmvModAllocBobjBuffer gives -1 for 1 command but
    // -3 for 256. HdmvModGetState has no negative result here; it answers 2.
    const Refusal refusals[] = {
        {"HdmvModUninitialize: Not created!", [] { return HdmvModUninitialize(); }, -1},
        {"HdmvModInitialize: Must supply a valid callback!",
         [] { return HdmvModInitialize(nullptr, nullptr); }, -2},
        {"HdmvModProcessMobj: HDMV Module not created!", [] { return HdmvModProcessMobj(0); }, -1},
        {"HdmvModTerminateMobj: HDMV Module not created!", [] { return HdmvModTerminateMobj(); }, -1},
        {"HdmvModSuspendMobj: HDMV Module not created!", [&] { return HdmvModSuspendMobj(&info); }, -1},
        {"HdmvModSuspendMobj: NULL pointer!", [] { return HdmvModSuspendMobj(nullptr); }, -2},
        {"HdmvModResumeMobj: HDMV Module not created!", [] { return HdmvModResumeMobj(0, 1); }, -1},
        {"HdmvModLoadMobj: HDMV Module not created!", [] { return HdmvModLoadMobj(0, 1); }, -1},
        {"HdmvModProcessBobj: HDMV Module not created!",
         [&] { return HdmvModProcessBobj(&command, 1, 0, nullptr); }, -1},
        {"HdmvModProcessBobj: Invalid number of commands (256)!",
         [&] { return HdmvModProcessBobj(&command, 256, 0, nullptr); }, -3},
        {"HdmvModPlaybackComplete: HDMV Module not created!", [] { return HdmvModPlaybackComplete(); }, -1},
        {"HdmvModNavTimerExpire: HDMV Module not created!", [] { return HdmvModNavTimerExpire(); }, -1},
        {"HdmvModSetTitleRepeat: HDMV Module not created!", [] { return HdmvModSetTitleRepeat(1); }, -1},
        {"HdmvModAllocBobjBuffer: HDMV Module not created!",
         [&] { return HdmvModAllocBobjBuffer(&buffer, 1); }, -1},
        {"HdmvModAllocBobjBuffer: NULL pointer!", [] { return HdmvModAllocBobjBuffer(nullptr, 1); }, -2},
        {"HdmvModAllocBobjBuffer: Invalid number of commands (256)!",
         [&] { return HdmvModAllocBobjBuffer(&buffer, 256); }, -3},
        {"HdmvModFreeBobjBuffer: HDMV Module not created!", [&] { return HdmvModFreeBobjBuffer(&command); },
         -1},
        {"HdmvModFreeBobjBuffer: NULL pointer!", [] { return HdmvModFreeBobjBuffer(nullptr); }, -2},
        {"HdmvModGetState: HDMV Module not created!", [] { return static_cast<i32>(HdmvModGetState()); }, 2},
    };
    for (const Refusal& r : refusals) {
        // A new capture for each call keeps the count of 1 from including lines of earlier calls.
        LogCapture log;
        EXPECT_EQ(r.call(), r.result) << r.line;
        EXPECT_EQ(log.count(r.line), 1u) << log.text();
    }
    // The refused allocations must leave the caller's pointer as it was, and the refused
    // HdmvModInitialize must not have created a module.
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(hHdmvMod, nullptr);
}

struct Reported {
    int calls = 0;
    HDMVMOD_EVENT event{};
    u32 parameter = 0;
};

// Matches the module's callback; context is the Reported whose address the test put in the handle.
// Later events overwrite earlier ones, so only calls would reveal a second report.
void Record(void* context, HDMVMOD_EVENT event, u32 parameter) {
    auto* r = static_cast<Reported*>(context);
    ++r->calls;
    r->event = event;
    r->parameter = parameter;
}

// What each status of the command processor becomes: the event, whether the
// movie program is still the module's, and the error line of the statuses
// a program should not end with (7 only ends a button program's run).
TEST(HdmvModuleStatus, EachStatusBecomesItsEventAndBusyFlag) {
    // busyAfter is 1 for jumps, calls and resume although an event is reported, and 0 once the
    // program has ended. In the PLAYING row calls is 0, so its event is only a filler that is not
    // compared.
    struct Case {
        i32 status;
        int calls;
        HDMVMOD_EVENT event;
        u32 busyAfter;
        bool error;
    } cases[] = {
        {CMDPROC_STATUS_END, 1, HDMVMOD_EVENT_PROGRAM_END, 0, false},
        {CMDPROC_STATUS_JUMP_OBJECT, 1, HDMVMOD_EVENT_JUMP_OBJECT, 1, false},
        {CMDPROC_STATUS_CALL_OBJECT, 1, HDMVMOD_EVENT_CALL_OBJECT, 1, false},
        {CMDPROC_STATUS_JUMP_TITLE, 1, HDMVMOD_EVENT_JUMP_TITLE, 1, false},
        {CMDPROC_STATUS_CALL_TITLE, 1, HDMVMOD_EVENT_CALL_TITLE, 1, false},
        {CMDPROC_STATUS_RESUME, 1, HDMVMOD_EVENT_RESUME, 1, false},
        {CMDPROC_STATUS_PLAYING, 0, HDMVMOD_EVENT_PROGRAM_END, 1, false},
        {CMDPROC_STATUS_PL_TERMINATED, 1, HDMVMOD_EVENT_PROGRAM_END, 0, true},
        {-1, 1, HDMVMOD_EVENT_PROGRAM_END, 0, true},
        {-3, 1, HDMVMOD_EVENT_PROGRAM_END, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Reported reported;
        // A zeroed handle on the stack with these three fields filled in is enough for
        // HdmvModEvaluateStatus; no module is created. busy starts at 1, so a 0 afterwards shows
        // that the call cleared it.
        tagHDMVMOD_HANDLE handle{};
        handle.callback = Record;
        handle.context = &reported;
        handle.busy = 1;
        LogCapture log;
        // The parameter must reach the callback unchanged whatever the status, so 77 is expected
        // with the program-end events too.
        HdmvModEvaluateStatus(&handle, c.status, 77);
        EXPECT_EQ(reported.calls, c.calls);
        if (c.calls) {
            EXPECT_EQ(reported.event, c.event);
            EXPECT_EQ(reported.parameter, 77u);
        }
        EXPECT_EQ(handle.busy, c.busyAfter);
        EXPECT_EQ(log.count("HdmvModEvaluateStatus: error!"), c.error ? 1u : 0u) << log.text();
    }
}

TEST(HdmvModuleStatus, AMissingCallbackIsLoggedInsteadOfCalled) {
    // Zero initialization leaves callback null. The event is lost, but busy ends as it does for a
    // jump to a title that was reported: still 1.
    tagHDMVMOD_HANDLE handle{};
    handle.busy = 1;
    LogCapture log;
    HdmvModEvaluateStatus(&handle, CMDPROC_STATUS_JUMP_TITLE, 2);
    EXPECT_EQ(log.count("HdmvModEvaluateStatus: unexpected NULL pointer!"), 1u) << log.text();
    EXPECT_EQ(handle.busy, 1u);
}

}  // namespace
