// A command processor over the real register file, with playback control's
// calls and the handlers recorded (cmdproc_doubles.h), for the tests of the
// processor's programs and states.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "cmdproc_doubles.h"
#include "commands.h"
#include "core/bdrom/hdmvmod/cmdproc.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"

namespace cmdproc_test {

using Program = std::vector<tagMVOBJ_NAV_COMMAND>;

inline u32 Gpr(u32 n) {
    u32 value = 0xDEADBEEF;
    EXPECT_EQ(PbcRegGetGPR(n, &value), 0) << "GPR " << n;
    return value;
}

inline u32 State() { return hCmdProc ? hCmdProc->state : 0; }

class CmdProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clear();
        ASSERT_EQ(CmdProcInitialize(), 0);
    }
    void TearDown() override {
        if (hCmdProc) {
            EXPECT_EQ(CmdProcUninitialize(), 0);
        }
    }

    // An empty program is still an array: only a missing one is refused.
    static const tagMVOBJ_NAV_COMMAND* Commands(const Program& p) {
        static const tagMVOBJ_NAV_COMMAND none{};
        return p.empty() ? &none : p.data();
    }
    i32 RunMovie(const Program& p) {
        return CmdProcProcessMovieProgram(Commands(p), static_cast<u32>(p.size()), &status);
    }
    i32 RunButton(const Program& p) {
        return CmdProcProcessButtonProgram(Commands(p), static_cast<u32>(p.size()), &status);
    }
    // Starts the movie program and checks that it now waits on the playlist
    // its play command at `playAt` started.
    void StartWaiting(const Program& p, u32 playAt) {
        ASSERT_EQ(RunMovie(p), CMDPROC_STATUS_PLAYING) << log.text();
        ASSERT_EQ(State(), CMDPROC_STATE_WAITING);
        ASSERT_EQ(CmdProcGetNavCmdID(), playAt);
    }

    PlayCtrlHandle registers;
    LogCapture log;
    u32 status = 0xDEADBEEF;
};

}  // namespace cmdproc_test
