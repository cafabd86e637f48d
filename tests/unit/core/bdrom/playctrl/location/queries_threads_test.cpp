// The queries that bind the one clip-information accessor, called from
// several threads at once as BD-J threads and the module manager call them:
// each must read the clip it bound, never one another thread bound meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "fixtures/clpi_writer.h"
#include "fixtures/mpls_fixture.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"
#include "runtime/attached_thread.h"

namespace {

// Sizes both tests: calls per thread in the first, and in the second a play item of 2 * 300 = 600
// ticks with its second mark 300 ticks in.
constexpr int kRounds = 300;
constexpr u8 kAppType = 4;

// Item 0 plays clip 00001; its secondary video lies on a sub path of clip 00002.
mplsfix::File Playlist() {
    using namespace mplsfix;
    File f;
    f.items[0].stn.pv = {video(0x1011, 6, 1, 5)};
    f.items[0].stn.sv = {SecVideo{.s = onSubPath(video(0x1B02, 6, 1, 7), 2, 0)}};
    f.paths = {{.type = 6, .items = {SubPlayItem{.clip = "00002"}}}};
    return f;
}

void LoadClip(u32 number, u16 pid, u8 aspect) {
    clpi_writer::ClipSpec layout;
    layout.appType = kAppType;
    // The aspect goes into the high four bits of the second attribute byte, so 3 is written as
    // 0x30 and must come back from the query as video_flags 3.
    layout.programs = {{clpi_writer::StreamSpec{pid, 0x1B, {0x61, static_cast<u8>(aspect << 4)}}}};
    const std::vector<u8> bytes = clpi_writer::Build(layout);
    ASSERT_EQ(ClpInfoMgrLoadFromBytes(number, std::span<const u8>(bytes), std::nullopt), 0);
}

TEST(QueriesThreads, EachCallerReadsTheClipItBound) {
    LogCapture log;
    PlayCtrlHandle handle;
    ASSERT_EQ(MPLSCreate(), 0);
    ASSERT_EQ(MPLSLoadFromBytes(1, mplsfix::mplsFile(Playlist()), {}), 0);
    ASSERT_EQ(ClpInfoMgrCreate(), 0);
    LoadClip(1, 0x1011, 3);
    LoadClip(2, 0x1B02, 2);
    handle->clipInfoMutex = OS_SemBCreate(0, 1);
    // Built by placement new in memory from OS_MemAlloc, so the end of the test has to run the
    // destructor by hand and return the memory with OS_MemFree; a plain delete would not match.
    handle->clipInfo = new (OS_MemAlloc(sizeof(ClpInfo))) ClpInfo{};
    handle->engineState = PBC_STATE_PLAYING;

    // The threads only count bad answers, and the test thread checks the total once they have
    // ended. The counter is atomic because all three raise it.
    std::atomic<int> wrong{0};
    std::vector<std::unique_ptr<AttachedThread>> threads;
    threads.push_back(std::make_unique<AttachedThread>("primary video", [&] {
        for (int i = 0; i < kRounds; ++i) {
            tagSTREAM_ATTRIBUTES_db out{};
            // Clip 1 was loaded with aspect 3 and clip 2 with 2, so a 2 here means the secondary
            // video's clip was read in place of the bound one.
            if (PlayCtrlGetPrimaryVideoAttributes(0, &out) != 0 || out.attr.video.video_flags != 3) ++wrong;
        }
    }));
    threads.push_back(std::make_unique<AttachedThread>("secondary video", [&] {
        for (int i = 0; i < kRounds; ++i) {
            tagSTREAM_ATTRIBUTES_db out{};
            if (PlayCtrlGetSecondaryVideoAttributes(0, &out) != 0 || out.attr.video.video_flags != 2) ++wrong;
        }
    }));
    // Both clips carry application type 4, so any other value is a wrong read whichever clip was
    // bound.
    threads.push_back(std::make_unique<AttachedThread>("application type", [&] {
        for (int i = 0; i < kRounds; ++i)
            if (PlayCtrlGetCurrentApplicationType() != kAppType) ++wrong;
    }));
    // Destroying the threads joins them. This must come before the counter is read and before the
    // accessor and mutex they use are released.
    threads.clear();
    EXPECT_EQ(wrong.load(), 0);

    handle->clipInfo->~ClpInfo();
    OS_MemFree(handle->clipInfo);
    (void)OS_SemDelete(handle->clipInfoMutex);
    EXPECT_EQ(ClpInfoMgrDelete(), 0);
    EXPECT_EQ(MPLSDelete(), 0);
}

// The engine task moving the location forward while a BD-J thread asks for
// the playlist time and the mark in force: every answer is one the
// presentation passed through.
TEST(QueriesThreads, LocationReadWhileTheEngineMovesIt) {
    LogCapture log;
    PlayCtrlHandle handle;
    mplsfix::File f;
    f.items = {mplsfix::PlayItem{.in = 45000, .out = 45000 + 2 * kRounds}};
    // The marks lie at playlist times 0 and 300, so the mark in force is 0 up to tick 299 and 1
    // from tick 300 on.
    f.markList = {{.type = 1, .item = 0, .time = 45000}, {.type = 1, .item = 0, .time = 45000 + kRounds}};
    ASSERT_EQ(MPLSCreate(), 0);
    ASSERT_EQ(MPLSLoadFromBytes(1, mplsfix::mplsFile(f), {}), 0);
    handle->engineState = PBC_STATE_PAUSED;  // no secondary-stream checks
    handle->currentPlayItem = 0;
    (void)PbcPLCtrlUpdateLocation(&*handle, 45000, 0, 1);

    std::atomic<int> wrong{0};
    // Ends the reader's loop: the engine task clears it after its last update, so the reader keeps
    // asking for as long as the location moves.
    std::atomic<bool> moving{true};
    {
        AttachedThread engine("engine task", [&] {
            for (u32 t = 1; t <= 2 * kRounds; ++t) (void)PbcPLCtrlUpdateLocation(&*handle, 45000 + t, 0, 0);
            moving = false;
        });
        AttachedThread reader("BD-J thread", [&] {
            u32 last = 0;
            while (moving.load()) {
                const u32 time = PlayCtrlGetCurrentPlayListTime();
                const u16 mark = PlayCtrlGetCurrentMark(1);
                // Time may stand still between two reads but not go back or pass 600, and only
                // marks 0 and 1 exist. A location read half updated could break either rule.
                if (time < last || time > 2 * kRounds || mark > 1) ++wrong;
                last = time;
                OS_TaskYield();
            }
        });
    }
    EXPECT_EQ(wrong.load(), 0);
    // The last update was at 45000 + 600, the item's OUT time, which is playlist time 600, well
    // past the mark at 300.
    EXPECT_EQ(PlayCtrlGetCurrentPlayListTime(), 2u * kRounds);
    EXPECT_EQ(PlayCtrlGetCurrentMark(1), 1);
    EXPECT_EQ(MPLSDelete(), 0);
}

}  // namespace
