// The register handlers: the value each writes to its destination GPR, the
// operand rules that refuse a command without touching any register, and
// the processor's own random numbers.
#include <set>

#include "handler_fixture.h"

namespace hdmvtest {
namespace {

// Drives the fifteen register handlers through their shared contract: exactly two operands, a GPR
// as destination, the result written back there, and a return of 0, -1 or -3. One table checks the
// arithmetic and another how sources are read, then the refusals are run against the whole list of
// handlers. Swap and Rnd get tests of their own, since one writes two registers and the other
// depends on a seeded generator. Tests set their registers first and read them back after the
// call, as the register file lies outside the processor handle.
constexpr u32 Set(u32 option, u32 count = 2, u32 flags = kSrcImm) {
    return Opcode(count, 2, 0, flags, option);
}

using Handler = Row;

// Each entry pairs a handler with its set option and with the name that starts its log messages;
// the refusal tests build the expected text from that name, so it has to match exactly.
const Handler kMove{NavCmdMove, 1, "NavCmdMove"}, kSwap{NavCmdSwap, 2, "NavCmdSwap"},
    kAdd{NavCmdAdd, 3, "NavCmdAdd"}, kSub{NavCmdSub, 4, "NavCmdSub"}, kMul{NavCmdMul, 5, "NavCmdMul"},
    kDiv{NavCmdDiv, 6, "NavCmdDiv"}, kMod{NavCmdMod, 7, "NavCmdMod"}, kRnd{NavCmdRnd, 8, "NavCmdRnd"},
    kAnd{NavCmdAnd, 9, "NavCmdAnd"}, kOr{NavCmdOr, 10, "NavCmdOr"}, kXor{NavCmdXor, 11, "NavCmdXor"},
    kBitSet{NavCmdBitSet, 12, "NavCmdBitSet"}, kBitClear{NavCmdBitClear, 13, "NavCmdBitClear"},
    kShiftLeft{NavCmdShiftLeft, 14, "NavCmdShiftLeft"}, kShiftRight{NavCmdShiftRight, 15, "NavCmdShiftRight"};

// A handler left out of this list would miss the operand and pointer checks below.
const Handler kAll[] = {kMove, kSwap, kAdd, kSub,    kMul,      kDiv,       kMod,       kRnd,
                        kAnd,  kOr,   kXor, kBitSet, kBitClear, kShiftLeft, kShiftRight};

constexpr u32 kDst = 10;  // the destination GPR of the table

using RegisterOps = HandlerTest;

TEST_F(RegisterOps, EachOperationWritesItsValue) {
    // Edge cases differ by operation. Add and Sub clamp, but Mul keeps the low 32 bits, so 65536 *
    // 65536 gives 0. Dividing by 0, or taking a remainder by 0, writes 0xFFFFFFFF and still
    // returns 0. Shifts take the amount mod 32, so 1 shifted left by 33 gives 2, whereas BitClear
    // with 32 leaves 0xFF alone instead of wrapping round to bit 0 and giving 0xFE.
    struct {
        Handler op;
        u32 d, s, written;
    } const cases[] = {
        {kMove, 123, 70000, 70000},
        {kAdd, 2, 3, 5},
        {kAdd, 0xFFFFFFFF, 1, 0xFFFFFFFF},  // saturates
        {kAdd, 0x80000000, 0x80000000, 0xFFFFFFFF},
        {kAdd, 0xFFFFFFFE, 1, 0xFFFFFFFF},  // exactly the top, no saturation needed
        {kSub, 7, 5, 2},
        {kSub, 5, 7, 0},  // saturates at 0
        {kSub, 5, 5, 0},
        {kMul, 65536, 65536, 0},  // low 32 bits
        {kMul, 0x10001, 3, 0x30003},
        {kDiv, 7, 2, 3},
        {kDiv, 7, 0, 0xFFFFFFFF},
        {kDiv, 0xFFFFFFFF, 0x10, 0x0FFFFFFF},  // unsigned
        {kMod, 7, 3, 1},
        {kMod, 7, 0, 0xFFFFFFFF},
        {kAnd, 0xF0F0, 0xFF00, 0xF000},
        {kOr, 0xF0F0, 0xFF00, 0xFFF0},
        {kXor, 0xF0F0, 0xFF00, 0x0FF0},
        {kBitSet, 0, 31, 0x80000000},
        {kBitSet, 1, 4, 0x11},
        {kBitSet, 5, 32, 5},  // no bit 32: unchanged
        {kBitSet, 5, 0xFFFFFFFF, 5},
        {kBitClear, 0xFF, 0, 0xFE},
        {kBitClear, 0xFFFFFFFF, 31, 0x7FFFFFFF},
        {kBitClear, 0xFF, 32, 0xFF},
        {kShiftLeft, 1, 33, 2},  // by s mod 32
        {kShiftLeft, 0x80000001, 1, 2},
        {kShiftLeft, 3, 32, 3},
        {kShiftRight, 0x80000000, 31, 1},  // zero-filled
        {kShiftRight, 0x80000000, 63, 1},
        {kShiftRight, 0xF0, 4, 0xF},
    };
    for (const auto& c : cases) {
        // The destination is also the first input, so it is loaded again for each case; the last
        // result would otherwise feed the next one.
        SetGpr(kDst, c.d);
        const tagMVOBJ_NAV_COMMAND cmd = Cmd(Set(c.op.option), kDst, c.s);
        EXPECT_EQ(c.op.fn(h(), &cmd, nullptr), 0) << c.op.name;
        EXPECT_EQ(Gpr(kDst), c.written) << c.op.name << " d=" << c.d << " s=" << c.s;
    }
    EXPECT_EQ(h()->haltRequested, 0u);
    EXPECT_EQ(h()->state, u32{CMDPROC_STATE_MOVIE});
}

TEST_F(RegisterOps, OperandsComeFromRegistersByTheirForm) {
    SetGpr(5, 40);
    SetGpr(kDst, 2);
    ASSERT_EQ(PbcRegSetPSR(5, 7), 0);
    // The destination holds 2, so the sum reveals the source: 42 means GPR 5 with its 40, 9 means
    // PSR 5 with its 7, and 2 means that nothing was added. An unreadable PSR counts as 0 and is
    // logged, but the command still succeeds.
    struct {
        u32 dst, src, written;
        const char* what;
    } const cases[] = {
        {kDst, 5, 42, "GPR 5 source"},
        {kDst, kPsr | 5, 9, "PSR 5 source"},
        {kDst, 0x00001005, 42, "bits 30-12 ignored: GPR 5"},
        {0x7FFFF000 | kDst, 5, 42, "destination bits 30-12 ignored"},
        {kDst, kPsr | 0xFFF, 2, "PSR 4095 names no register: 0"},
    };
    for (const auto& c : cases) {
        SetGpr(kDst, 2);
        const tagMVOBJ_NAV_COMMAND cmd = Cmd(Set(kAdd.option, 2, 0), c.dst, c.src);
        EXPECT_EQ(NavCmdAdd(h(), &cmd, nullptr), 0) << c.what;
        EXPECT_EQ(Gpr(kDst), c.written) << c.what;
    }
    EXPECT_TRUE(log_.contains("NavCmdGetRegisterValue: failed to get PSR value!"));
    EXPECT_EQ(Psr(5), 7u);
}

TEST_F(RegisterOps, SwapExchangesTwoGprs) {
    SetGpr(1, 111);
    SetGpr(4095, 222);
    const tagMVOBJ_NAV_COMMAND cmd = Cmd(Set(kSwap.option, 2, 0), 1, 0x1FFF);  // bit 12 ignored: GPR 4095
    // Both values have to be read before either is written; writing GPR 1 first and then reading
    // it would leave 222 in both registers.
    EXPECT_EQ(NavCmdSwap(h(), &cmd, nullptr), 0);
    EXPECT_EQ(Gpr(1), 222u);
    EXPECT_EQ(Gpr(4095), 111u);
}

TEST_F(RegisterOps, RefusedOperandsChangeNoRegister) {
    struct {
        u32 count, flags, dst, src;
        const char* what;
    } const forms[] = {
        {0, kSrcImm, kDst, 1, "no operands"},
        {1, kSrcImm, kDst, 1, "one operand"},
        {3, kSrcImm, kDst, 1, "three operands"},
        {2, kDstImm | kSrcImm, kDst, 1, "immediate destination"},
        {2, kSrcImm, kPsr | kDst, 1, "PSR destination"},
    };
    for (const Handler& op : kAll)
        for (const auto& f : forms) {
            // GPR 10 and PSR 10 hold different values, so a write to the wrong register set shows
            // up too. GPR 1, the register the source would name if it were not immediate, has to
            // stay 0.
            SetGpr(kDst, 77);
            ASSERT_EQ(PbcRegSetPSR(kDst, 88), 0);
            log_.clear();
            const tagMVOBJ_NAV_COMMAND cmd = Cmd(Set(op.option, f.count, f.flags), f.dst, f.src);
            EXPECT_EQ(op.fn(h(), &cmd, nullptr), -1) << op.name << ", " << f.what;
            EXPECT_TRUE(log_.contains(std::string(op.name) + ": Invalid operand type!"))
                << op.name << ", " << f.what;
            EXPECT_EQ(Gpr(kDst), 77u) << op.name << ", " << f.what;
            EXPECT_EQ(Gpr(1), 0u) << op.name << ", " << f.what;
            EXPECT_EQ(Psr(kDst), 88u) << op.name << ", " << f.what;
        }
    // A bad pointer gives -3 and bad operands give -1, so callers can tell the two kinds of
    // refusal apart.
    for (const Handler& op : kAll) {
        const tagMVOBJ_NAV_COMMAND cmd = Cmd(Set(op.option), kDst, 1);
        EXPECT_EQ(op.fn(nullptr, &cmd, nullptr), -3) << op.name;
        EXPECT_EQ(op.fn(h(), nullptr, nullptr), -3) << op.name;
    }
}

TEST_F(RegisterOps, SwapNeedsAGprSource) {
    SetGpr(1, 111);
    SetGpr(2, 222);
    ASSERT_EQ(PbcRegSetPSR(2, 333), 0);
    // The source is written as well, so Swap refuses the immediate and PSR sources that other
    // operations accept. Registers 1 and 2 hold distinct values to show that not even half of the
    // exchange took place.
    const tagMVOBJ_NAV_COMMAND immediate = Cmd(Set(kSwap.option, 2, kSrcImm), 1, 2);
    const tagMVOBJ_NAV_COMMAND psr = Cmd(Set(kSwap.option, 2, 0), 1, kPsr | 2);
    EXPECT_EQ(NavCmdSwap(h(), &immediate, nullptr), -1);
    EXPECT_EQ(NavCmdSwap(h(), &psr, nullptr), -1);
    EXPECT_EQ(log_.count("NavCmdSwap: Invalid operand type!"), 2u);
    EXPECT_EQ(Gpr(1), 111u);
    EXPECT_EQ(Gpr(2), 222u);
    EXPECT_EQ(Psr(2), 333u);
}

TEST_F(RegisterOps, RndDrawsFromOneToTheRangeWithTheProcessorsGenerator) {
    const auto draw = [this](u32 range) {
        const tagMVOBJ_NAV_COMMAND cmd = Cmd(Set(kRnd.option), kDst, range);
        EXPECT_EQ(NavCmdRnd(h(), &cmd, nullptr), 0);
        return Gpr(kDst);
    };
    cmdprocSeedRandom(1234);
    std::set<u32> seen;
    // With a fixed seed the 600 draws are the same on each run. Comparing the whole set checks
    // both ends at once: no 0, no 7, and none of the six values missing.
    for (int i = 0; i < 600; ++i) seen.insert(draw(6));
    EXPECT_EQ(seen, (std::set<u32>{1, 2, 3, 4, 5, 6}));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(draw(1), 1u);
        EXPECT_EQ(draw(0), 1u);  // a range of 0 counts as 1
        // Only the lower bound is worth testing here, because no u32 can exceed a range of
        // 0xFFFFFFFF.
        const u32 wide = draw(0xFFFFFFFF);
        EXPECT_GE(wide, 1u);
    }
    // The values follow the processor's seed, and only it.
    cmdprocSeedRandom(99);
    std::vector<u32> first;
    for (int i = 0; i < 5; ++i) first.push_back(draw(1000000));
    cmdprocSeedRandom(99);
    // The same seed has to replay the same five numbers in the same order. The wide range makes a
    // chance match very unlikely.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(draw(1000000), first[i]);
}

TEST(RegisterOpsWithoutPlaybackControl, AFailedWriteIsReported) {
    // No register file without playback control: reads give 0, writes fail.
    LogCapture log;
    // The handle is built by hand because the HandlerTest fixture would bring a playback-control
    // handle, and with it the register file this test must do without.
    auto proc = std::make_unique<tagCMDPROC_HANDLE>();
    proc->state = CMDPROC_STATE_MOVIE;
    for (const Handler& op : {kMove, kAdd, kShiftLeft}) {
        const tagMVOBJ_NAV_COMMAND cmd = Cmd(Set(op.option), kDst, 1);
        EXPECT_EQ(op.fn(proc.get(), &cmd, nullptr), -1) << op.name;
        EXPECT_TRUE(log.contains(std::string(op.name) + ": Failed to set GPR!")) << op.name;
    }
    const tagMVOBJ_NAV_COMMAND swap = Cmd(Set(kSwap.option, 2, 0), 1, 2);
    log.clear();
    EXPECT_EQ(NavCmdSwap(proc.get(), &swap, nullptr), -1);
    // The destination write failed, so the source was not tried.
    EXPECT_EQ(log.count("NavCmdSwap: Failed to set GPR!"), 1u);
}

}  // namespace
}  // namespace hdmvtest
