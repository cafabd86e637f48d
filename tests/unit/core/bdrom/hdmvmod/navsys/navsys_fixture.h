// What the tests of the play and set-system commands share: a command
// processor handle in a chosen state, the player registers of a published
// playback-control handle, the recording stand-ins reset, the log captured,
// and the opcode words of the two command families.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/bdrom/hdmvmod/navcmd_handlers.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "navsys_doubles.h"
#include "navsys_opcodes.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"

namespace navsys {

using Calls_ = std::vector<std::string>;

// One command of a field-layout table: its operand words, the GPRs it reads,
// and what it must call, return and log.
struct FieldCase {
    const char* what;
    u32 opcode;
    u32 dst;
    u32 src;
    std::vector<std::pair<u32, u32>> gprs;
    std::vector<std::string> calls;
    i32 result;
    const char* log;  // a fragment of the log, or nullptr
};

class NavSysTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static tagMVOBJ_NAV_COMMAND Cmd(u32 opcode, u32 dst = 0, u32 src = 0) { return {opcode, dst, src}; }

    i32 Run(NavCmdHandler handler, const tagMVOBJ_NAV_COMMAND& cmd) {
        u32 status = 0;
        return handler(proc_.get(), &cmd, &status);
    }
    void SetGpr(u32 n, u32 value) { ASSERT_EQ(PbcRegSetGPR(n, value), 0); }
    void SetPsr(u32 n, u32 value) { ASSERT_EQ(PbcRegSetPSR(n, value), 0); }
    // A GPR read fails while no playback-control handle is published.
    void WithoutRegisters() { PbcSetHandle(nullptr); }
    void WithRegisters() { PbcSetHandle(&*playctrl_); }
    u32 GprValue(u32 n) {
        u32 value = 0;
        EXPECT_EQ(PbcRegGetGPR(n, &value), 0);
        return value;
    }

    PlayCtrlHandle playctrl_;
    std::unique_ptr<tagCMDPROC_HANDLE> proc_ = [] {
        auto h = std::make_unique<tagCMDPROC_HANDLE>();
        h->state = CMDPROC_STATE_MOVIE;
        return h;
    }();
    LogCapture log_;

    void RunTable(NavCmdHandler handler, const std::vector<FieldCase>& cases) {
        for (const FieldCase& c : cases) {
            SCOPED_TRACE(c.what);
            Reset();
            log_.clear();
            for (const auto& [n, value] : c.gprs) SetGpr(n, value);
            EXPECT_EQ(Run(handler, Cmd(c.opcode, c.dst, c.src)), c.result);
            EXPECT_EQ(Calls(), c.calls);
            if (c.log) {
                EXPECT_TRUE(log_.contains(c.log)) << log_.text();
            }
        }
    }
};

}  // namespace navsys
