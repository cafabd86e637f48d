// The HDMV module's calls before the module exists: each fails with its own
// result and line, and nothing is queued anywhere.
#include <gtest/gtest.h>

#include <functional>

#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "log_capture.h"

namespace {

// Calls the module's functions while no module exists and compares each return value and log line
// with a table row. The calls are kept as lambdas so that the loop can run them one by one, each
// under a log capture of its own. At the end the output pointer and the module handle must still
// be null.
struct Refusal {
    const char* line;
    std::function<i32()> call;
    i32 result;
};

// The rows also fix the order of the checks: a null pointer gives -2 and a count of 256 gives -3
// even though the module is missing, so arguments are judged before the module. With good
// arguments the same functions get as far as -1. HdmvModGetState has no negative result here and
// answers 2.
TEST(HdmvModuleNotCreated, EveryCallFailsWithItsResultAndLine) {
    // The lambdas capture these locals by reference, so they must live until the loop below has
    // made its calls.
    tagMVOBJ_NAV_COMMAND command{};
    tagMVOBJ_NAV_COMMAND* buffer = nullptr;
    u32 info = 0;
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
        // A fresh capture for each row keeps the count at exactly 1, since several rows share a
        // function and some share a line.
        LogCapture log;
        EXPECT_EQ(r.call(), r.result) << r.line;
        EXPECT_EQ(log.count(r.line), 1u) << log.text();
    }
    // Neither refused allocation may write to its output, and the refused HdmvModInitialize must
    // not leave a handle behind.
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(hHdmvMod, nullptr);
}

}  // namespace
