// The clean-ups after an HDMV and after a BD-J title: every step in order,
// each failure logged with its own line and the steps after it still made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_doubles.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "recorders/log_capture.h"

namespace {

using Calls = std::vector<std::string>;

struct Cleanup {
    const char* name;
    i32 (*run)();
    Calls steps;
    // The line each step's failure logs, in the order of `steps`.
    std::vector<std::string> lines;
};

Cleanup Hdmv() {
    Cleanup c{"HDMV", ModMgrHDMVCleanup, {}, {}};
    for (int n = 2; n <= 9; ++n) {
        c.steps.push_back("PlayCtrlAMCloseSound(" + std::to_string(n) + ")");
        c.lines.push_back("ModMgrHDMVCleanup: PlayCtrlAMCloseSound(" + std::to_string(n) + ") failed!");
    }
    c.steps.insert(c.steps.end(), {"PlayCtrlAMSetMetaDataProcessingOn(1)", "PlayCtrlAMResetStreamLevels()",
                                   "PlayCtrlSetMetadataOffsetID(255)"});
    c.lines.insert(c.lines.end(), {"ModMgrHDMVCleanup: PlayCtrlAMSetMetaDataProcessingOn failed!",
                                   "ModMgrHDMVCleanup: PEiConfigureAMResetStreamLevels failed!",
                                   "ModMgrHDMVCleanup: PlayCtrlSetMetadataOffsetID failed!"});
    return c;
}

Cleanup Bdj() {
    return {"BDJ",
            ModMgrBDJCleanup,
            {"PlayCtrlVPCSetFullScreenMode(1)", "PlayCtrlVPCSetKeepResolution(0, null)",
             "PlayCtrlAMSetMetaDataProcessingOn(1)", "PlayCtrlAMResetStreamLevels()",
             "PlayCtrlSetMetadataOffsetID(255)"},
            {"ModMgrBDJCleanup: PlayCtrlVPCSetFullScreenMode failed!",
             "ModMgrBDJCleanup: PlayCtrlVPCSetKeepResolution failed!",
             "ModMgrBDJCleanup: PlayCtrlAMSetMetaDataProcessingOn failed!",
             "ModMgrBDJCleanup: PEiConfigureAMResetStreamLevels failed!",
             "ModMgrBDJCleanup: PlayCtrlSetMetadataOffsetID failed!"}};
}

class CleanupSteps : public ::testing::TestWithParam<Cleanup> {};

TEST_P(CleanupSteps, AllStepsInOrderWhenNothingFails) {
    cfgdoubles::Reset();
    LogCapture log;
    EXPECT_EQ(GetParam().run(), 0);
    EXPECT_EQ(cfgdoubles::Calls(), GetParam().steps);
    EXPECT_FALSE(log.contains("failed!")) << log.text();
}

TEST_P(CleanupSteps, EachFailingStepIsLoggedAndTheRestStillRun) {
    const Cleanup& c = GetParam();
    for (size_t failing = 0; failing < c.steps.size(); ++failing) {
        cfgdoubles::Reset();
        cfgdoubles::Fail(c.steps[failing]);
        LogCapture log;
        EXPECT_EQ(c.run(), -1) << c.steps[failing];
        EXPECT_EQ(cfgdoubles::Calls(), c.steps) << c.steps[failing];
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(log.count(c.lines[i]), i == failing ? 1u : 0u) << c.lines[i] << "\n" << log.text();
    }
}

TEST_P(CleanupSteps, SeveralFailuresStillOneResult) {
    const Cleanup& c = GetParam();
    cfgdoubles::Reset();
    cfgdoubles::Fail(c.steps.front());
    cfgdoubles::Fail(c.steps.back(), -2);
    LogCapture log;
    EXPECT_EQ(c.run(), -1);
    EXPECT_TRUE(log.contains(c.lines.front()) && log.contains(c.lines.back())) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Titles, CleanupSteps, ::testing::Values(Hdmv(), Bdj()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
