// What the handler tests share: a processor handle on the heap (its two
// programs are large), the register file of a playback-control handle, and
// commands built from their opcode fields.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/bdrom/hdmvmod/navcmd_handlers.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"

namespace hdmvtest {

// Operand-form flags of an opcode.
enum : u32 { kDstImm = 1u << 23, kSrcImm = 1u << 22 };

constexpr u32 Opcode(u32 count, u32 group, u32 sub, u32 flags, u32 option) {
    // The option goes to the field its group reads.
    const u32 field = group == 0 ? option << 16 : group == 1 ? option << 8 : option;
    return count << 29 | group << 27 | sub << 24 | flags | field;
}

constexpr u32 kPsr = 0x80000000;  // a register operand naming a PSR

// A handler with the option that selects it in its sub-group, and its name.
struct Row {
    NavCmdHandler fn;
    u32 option;
    const char* name;
};

inline tagMVOBJ_NAV_COMMAND Cmd(u32 opcode, u32 dst = 0, u32 src = 0) { return {opcode, dst, src}; }

class HandlerTest : public ::testing::Test {
protected:
    HandlerTest() : proc_(std::make_unique<tagCMDPROC_HANDLE>()) { proc_->state = CMDPROC_STATE_MOVIE; }

    tagCMDPROC_HANDLE* h() { return proc_.get(); }

    static void SetGpr(u32 n, u32 value) { ASSERT_EQ(PbcRegSetGPR(n, value), 0); }
    static u32 Gpr(u32 n) {
        u32 value = 0xDEADBEEF;
        EXPECT_EQ(PbcRegGetGPR(n, &value), 0);
        return value;
    }

    PlayCtrlHandle playctrl_;
    std::unique_ptr<tagCMDPROC_HANDLE> proc_;
    LogCapture log_;
};

}  // namespace hdmvtest
