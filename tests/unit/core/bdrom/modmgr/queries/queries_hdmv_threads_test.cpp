// The HDMV queries from another thread while "HdmvModTask" runs a movie
// program: the program counter and the title-repeat flag the command
// processor writes are read through the module manager's repeat mode and
// the HDMV module's command id, as the BD-J module's and the host's threads
// read them. Under ThreadSanitizer this shows the reads and the task's
// writes are atomic.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/attached_thread.h"
#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "rigs/modmgr_handle_fixture.h"
#include "rigs/playctrl_handle_fixture.h"
#include "runtime/wait_until.h"

namespace {

// hdmvprog's movie object 8: three commands run round 17,067 times, with the
// processor's pauses between.
constexpr u32 kLoopObject = 8;
constexpr u32 kLoopCommands = 3;
// Between its GoTo 0 and the loop's advance the counter stands before the
// first command.
constexpr u32 kBeforeFirst = 0xFFFFFFFFu;

std::vector<u8> MovieObjects() {
    const std::string path = std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmvprog/BDMV/MovieObject.bdmv";
    std::ifstream in(path, std::ios::binary);
    std::vector<u8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(bytes.empty()) << path << " (made by the fixtures target)";
    return bytes;
}

void OnEvent(void* ended, HDMVMOD_EVENT event, u32) {
    if (event == HDMVMOD_EVENT_PROGRAM_END) static_cast<std::atomic<bool>*>(ended)->store(true);
}

TEST(QueriesWhileAProgramRuns, ReadTheProgramCounterAndRepeatFlagTheTaskWrites) {
    const std::vector<u8> objects = MovieObjects();
    ASSERT_EQ(MvObjCreate(), 0);
    ASSERT_EQ(MvObjLoadFromBytes(std::span<const u8>(objects), std::nullopt), 0);
    std::optional<PlayCtrlHandle> playctrl(std::in_place);
    std::optional<ModMgrHandle> modmgr(std::in_place, MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE);
    std::atomic<bool> ended{false};
    ASSERT_EQ(HdmvModInitialize(OnEvent, &ended), 0);

    std::atomic<bool> stop{false};
    std::atomic<u32> reads{0};
    std::atomic<u32> strayCommands{0};
    std::atomic<u32> repeatSeen{0};
    {
        AttachedThread reader("QueryReader", [&] {
            while (!stop.load()) {
                const u32 command = HdmvModGetNavCmdID();
                if (command > kLoopCommands && command != kBeforeFirst) ++strayCommands;
                if (ModMgrGetRepeatMode() != 0 || HdmvModIsTitleRepeatOn() != 0) ++repeatSeen;
                ++reads;
                (void)OS_TaskDelayMsec(1);
            }
        });
        ASSERT_EQ(HdmvModProcessMobj(kLoopObject), 0);
        EXPECT_TRUE(WaitUntil([&] { return ended.load(); }, 600000));
        stop = true;
    }
    EXPECT_GT(reads.load(), 0u);
    EXPECT_EQ(strayCommands.load(), 0u) << "a program counter within the loop or at its end";
    EXPECT_EQ(HdmvModGetNavCmdID(), kLoopCommands);
    EXPECT_EQ(repeatSeen.load(), 0u);

    EXPECT_EQ(HdmvModUninitialize(), 0);
    modmgr.reset();
    playctrl.reset();
    EXPECT_EQ(MvObjDelete(), 0);
}

}  // namespace
