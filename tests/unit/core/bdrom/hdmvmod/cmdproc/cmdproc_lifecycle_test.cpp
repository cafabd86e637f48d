// The processor's life: one handle, a handler table that sends every row to
// its own handler, refusals without a processor, allocation failures that
// leave nothing behind, and an uninitialisation that takes a waiting
// playlist down.
#include <functional>
#include <memory>

#include "cmdproc_fixture.h"
#include "os/os.h"
#include "doubles/os_faults.h"
#include "doubles/os_faults_impl.h"
#include "recorders/os_leak_check.h"

namespace cmdproc_test {
namespace {

// SetUp has already made the processor, so this reads it before a program has run. `object` starts
// as 0xDEADBEEF so that the 0 found afterwards must have been written by the call; a call that
// returned 0 without touching it would fail here.
TEST_F(CmdProcTest, AFreshProcessorIsIdleWithNothingSet) {
    EXPECT_EQ(State(), CMDPROC_STATE_IDLE);
    EXPECT_EQ(CmdProcIsRepeatOn(), 0u);
    EXPECT_EQ(CmdProcGetNavCmdID(), 0u);
    u32 object = 0xDEADBEEF;
    EXPECT_EQ(CmdProcGetNVTimerJumpObject(&object), 0);
    EXPECT_EQ(object, 0u);
    // A null out pointer gives -3, while the -1 of the other tests stands for a missing processor,
    // a wrong state or a bad size. Callers can tell the two apart, so keep them distinct.
    EXPECT_EQ(CmdProcGetNVTimerJumpObject(nullptr), -3);
    EXPECT_TRUE(log.contains("CmdProcGetNVTimerJumpObject: NULL pointer!"));
}

// The Rnd numbers come from the processor's own generator, seeded from the
// OS layer's ticks when the processor is made.
TEST_F(CmdProcTest, InitializeSeedsTheOwnGeneratorFromTheTicks) {
    // The fixture's own processor was seeded in SetUp. It is taken down and the records are
    // cleared so that Seeds() holds just the one seed of the initialisation below.
    ASSERT_EQ(CmdProcUninitialize(), 0);
    ASSERT_EQ(OS_TaskDelayMsec(3), 0);  // a clock well past its start
    Clear();
    const u32 before = OS_GetTicks();
    ASSERT_EQ(CmdProcInitialize(), 0);
    const u32 after = OS_GetTicks();
    const std::vector<u32> seeds = Seeds();
    ASSERT_EQ(seeds.size(), 1u);
    // The seed must have been read between the two tick readings, so both sides are distances from
    // `before`. With readings of 3000 and 3004, a seed of 3002 gives 2 <= 4 and passes, while one
    // of 3010 gives 10 and fails.
    EXPECT_LE(OS_TickDiff(seeds[0], before), OS_TickDiff(after, before));
    EXPECT_NE(seeds[0], 0u);
}

TEST_F(CmdProcTest, ASecondInitializeKeepsTheHandleItHas) {
    // The processor is put into the waiting state first because a fresh one is idle: had the
    // refused call reset or replaced the handle's contents, the state would no longer read as
    // waiting.
    StartWaiting({PlayPL(3)}, 0);
    tagCMDPROC_HANDLE* const before = hCmdProc;
    EXPECT_EQ(CmdProcInitialize(), -1);
    EXPECT_TRUE(log.contains("CmdProcInitialize: Already created!"));
    EXPECT_EQ(hCmdProc, before);
    EXPECT_EQ(State(), CMDPROC_STATE_WAITING);
}

TEST_F(CmdProcTest, UninitializeStopsThePlaylistAWaitingProgramStarted) {
    StartWaiting({PlayPL(3)}, 0);
    EXPECT_EQ(CmdProcUninitialize(), 0);
    EXPECT_EQ(hCmdProc, nullptr);
    // The first record comes from the program's start and the second from the uninitialisation.
    // The match is exact, so a Stop made without the playback-control semaphore, recorded as "Stop
    // unlocked", would fail.
    EXPECT_EQ(PlayCalls(), (std::vector<std::string>{"PlayPLPlayItem 3 0", "Stop"}));
    // With the handle gone a second call is refused with -1. TearDown looks at hCmdProc for the
    // same reason and skips its own uninitialisation after tests that end like this one.
    EXPECT_EQ(CmdProcUninitialize(), -1);
    EXPECT_TRUE(log.contains("CmdProcUninitialize: Not initialized!"));
}

TEST_F(CmdProcTest, EveryEntryPointRefusesWithoutAProcessor) {
    ASSERT_EQ(CmdProcUninitialize(), 0);
    // The program, `out` and `program` are valid arguments, so the only thing left for a call to
    // refuse is the missing processor. A null among them could be refused for its own sake and
    // hide a missing check.
    const Program p{Nop()};
    u32 out = 0;
    const auto program = std::make_unique<tagCMDPROC_PROGRAM>();
    struct Case {
        const char* name;
        std::function<i32()> call;
        i32 refusal;
    };
    // The two getters return a value and not a result code, so they answer 0 without a processor
    // where the others answer -1. Their u32 is cast to fit the common signature. Each name doubles
    // as the start of the expected log line.
    const Case cases[] = {
        {"CmdProcProcessMovieProgram", [&] { return CmdProcProcessMovieProgram(p.data(), 1, &out); }, -1},
        {"CmdProcLoadMovieProgram", [&] { return CmdProcLoadMovieProgram(p.data(), 1, 0); }, -1},
        {"CmdProcResumeMovieProgram", [&] { return CmdProcResumeMovieProgram(p.data(), 1, 0, &out); }, -1},
        {"CmdProcSuspendMovieProgram", [&] { return CmdProcSuspendMovieProgram(&out); }, -1},
        {"CmdProcTerminateMovieProgram", [&] { return CmdProcTerminateMovieProgram(); }, -1},
        {"CmdProcProcessButtonProgram", [&] { return CmdProcProcessButtonProgram(p.data(), 1, &out); }, -1},
        {"CmdProcPlaybackComplete", [&] { return CmdProcPlaybackComplete(&out); }, -1},
        {"CmdProcSetRepeat", [&] { return CmdProcSetRepeat(1); }, -1},
        {"CmdProcIsRepeatOn", [&] { return static_cast<i32>(CmdProcIsRepeatOn()); }, 0},
        {"CmdProcGetNavCmdID", [&] { return static_cast<i32>(CmdProcGetNavCmdID()); }, 0},
        {"CmdProcGetNVTimerJumpObject", [&] { return CmdProcGetNVTimerJumpObject(&out); }, -1},
        {"CmdProcExecuteCommandProgram", [&] { return CmdProcExecuteCommandProgram(program.get(), &out); },
         -1},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the line looked for must come from this call.
        log.clear();
        EXPECT_EQ(c.call(), c.refusal) << c.name;
        EXPECT_TRUE(log.contains(std::string(c.name) + ": Command Processor not initialized!")) << log.text();
    }
    EXPECT_TRUE(PlayCalls().empty());
    EXPECT_TRUE(HandlerCalls().empty());
}

TEST_F(CmdProcTest, AFailedAllocationLeavesNoProcessorAndNothingAllocated) {
    ASSERT_EQ(CmdProcUninitialize(), 0);
    struct Case {
        u32 size;
        const char* line;
    };
    // The fault is armed by size, which picks out the allocation to fail: one row fails the
    // handle, the other the table with one NavCmdHandler for each command type. The log line
    // confirms which of the two was hit.
    const Case cases[] = {
        {sizeof(tagCMDPROC_HANDLE), "CmdProcInitialize: Failure creating local handle!"},
        {NAVCMD_TYPE_COUNT * sizeof(NavCmdHandler),
         "CmdProcInitialize: Failure creating array of function pointers!"},
    };
    for (const Case& c : cases) {
        log.clear();
        // Set up before the failing call so that it covers everything the call allocates. Whatever
        // was obtained before the failing allocation has to be given back, and hCmdProc must be
        // null again.
        OsLeakCheck leaks;
        os_faults::Arm({.call = os_faults::Call::MemAlloc, .size = c.size});
        EXPECT_EQ(CmdProcInitialize(), -1) << c.line;
        EXPECT_TRUE(os_faults::Disarm()) << c.line;
        EXPECT_EQ(hCmdProc, nullptr);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        leaks.expectNothingLeft();
    }
    // And the processor can still be made afterwards.
    EXPECT_EQ(CmdProcInitialize(), 0);
}

// One command of every row, each run alone: the handler table must hand it
// to the handler of its own row, not to a neighbour's.
TEST_F(CmdProcTest, EveryRowReachesItsOwnHandler) {
    // `handler` is the name the recording doubles note, and `op` is the opcode whose group,
    // sub-group and option select the row.
    struct Row {
        const char* handler;
        Opcode op;
    };
    // Immediate operands of 1: a Goto then ends its one-command program.
    auto branch = [](u32 sub, u32 option) {
        return Opcode{
            .count = 2, .subGroup = sub, .dstImmediate = true, .srcImmediate = true, .branch = option};
    };
    auto compare = [](u32 option) {
        return Opcode{.count = 2, .group = 1, .dstImmediate = true, .srcImmediate = true, .compare = option};
    };
    auto set = [](u32 sub, u32 option) {
        return Opcode{.count = 2,
                      .group = 2,
                      .subGroup = sub,
                      .dstImmediate = true,
                      .srcImmediate = true,
                      .set = option};
    };
    const Row rows[] = {
        {"NavCmdNop", branch(0, 0)},        {"NavCmdGoto", branch(0, 1)},
        {"NavCmdBreak", branch(0, 2)},      {"NavCmdJumpObject", branch(1, 0)},
        {"NavCmdJumpTitle", branch(1, 1)},  {"NavCmdCallObject", branch(1, 2)},
        {"NavCmdCallTitle", branch(1, 3)},  {"NavCmdResume", branch(1, 4)},
        {"NavCmdPlayPL", branch(2, 0)},     {"NavCmdPlayPLatPI", branch(2, 1)},
        {"NavCmdPlayPLatMK", branch(2, 2)}, {"NavCmdTerminatePL", branch(2, 3)},
        {"NavCmdLinkPI", branch(2, 4)},     {"NavCmdLinkMK", branch(2, 5)},
        {"NavCmdStillOn", set(1, 8)},       {"NavCmdStillOff", set(1, 9)},
        {"NavCmdBC", compare(1)},           {"NavCmdEQ", compare(2)},
        {"NavCmdNE", compare(3)},           {"NavCmdGE", compare(4)},
        {"NavCmdGT", compare(5)},           {"NavCmdLE", compare(6)},
        {"NavCmdLT", compare(7)},           {"NavCmdMove", set(0, 1)},
        {"NavCmdSwap", set(0, 2)},          {"NavCmdAdd", set(0, 3)},
        {"NavCmdSub", set(0, 4)},           {"NavCmdMul", set(0, 5)},
        {"NavCmdDiv", set(0, 6)},           {"NavCmdMod", set(0, 7)},
        {"NavCmdRnd", set(0, 8)},           {"NavCmdAnd", set(0, 9)},
        {"NavCmdOr", set(0, 10)},           {"NavCmdXor", set(0, 11)},
        {"NavCmdBitSet", set(0, 12)},       {"NavCmdBitClear", set(0, 13)},
        {"NavCmdShiftLeft", set(0, 14)},    {"NavCmdShiftRight", set(0, 15)},
        {"NavCmdSetStream", set(1, 1)},     {"NavCmdSetNVTimer", set(1, 2)},
        {"NavCmdSetButtonPage", set(1, 3)}, {"NavCmdEnableButton", set(1, 4)},
        {"NavCmdDisableButton", set(1, 5)}, {"NavCmdSetSecondaryStream", set(1, 6)},
        {"NavCmdPopupMenuOff", set(1, 7)},  {"NavCmdSetOutputMode", set(1, 10)},
        {"NavCmdSetStreamSS", set(1, 11)},
    };
    // Ties the table to the number of command types: adding a type without adding a row here stops
    // the build.
    static_assert(std::size(rows) == NAVCMD_TYPE_COUNT);
    for (const Row& row : rows) {
        Clear();
        (void)RunMovie({Cmd(row.op, 1, 1)});
        // The run's result is ignored because it differs by row: some commands end the program,
        // some jump away and some wait on a playlist. What counts is the first handler recorded
        // since the Clear above.
        const std::vector<std::string> reached = HandlerCalls();
        // This has to be an ASSERT, since front() on an empty vector is undefined.
        ASSERT_FALSE(reached.empty()) << row.handler;
        EXPECT_EQ(reached.front(), row.handler);
        // Play commands can leave the program waiting, and jumps and calls leave it in the movie
        // state. A new movie program is refused outside idle, so the next row needs this one
        // terminated.
        if (State() != CMDPROC_STATE_IDLE) {
            EXPECT_EQ(CmdProcTerminateMovieProgram(), 0) << row.handler;
        }
    }
}

}  // namespace
}  // namespace cmdproc_test
