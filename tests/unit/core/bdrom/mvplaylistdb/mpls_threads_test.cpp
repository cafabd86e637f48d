// The playlist database read from other threads while a task loads one
// playlist after another: readers under the reading guard, and the playback
// control queries that take it themselves, must only ever see one whole
// playlist, never tables freed or half replaced.
#include <gtest/gtest.h>

#include <atomic>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "runtime/attached_thread.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"
#include "fixtures/mpls_fixture.h"

namespace {

constexpr int kLoads = 2000;
constexpr int kReads = 2000;
constexpr const char* kDir = "/mnt/cdrom/BDMV/PLAYLIST/";
constexpr const char* kBackup = "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/";
constexpr u32 kPsrPlayItem = 7;
constexpr u32 kPsrPresentationTime = 8;

// Playlist `number` has `number` play items of `number` seconds each, its
// clips named after it, and one chapter mark on each play item.
mplsfix::File PlaylistOf(u32 number) {
    mplsfix::File f;
    f.items.clear();
    f.markList.clear();
    const std::string clip = "0000" + std::to_string(number);
    for (u32 n = 0; n < number; ++n) {
        const u32 in = 45000 * n * number;
        f.items.push_back(mplsfix::PlayItem{.clip = clip, .in = in, .out = in + 45000 * number});
        f.markList.push_back({.type = 1, .item = static_cast<u16>(n), .time = in});
    }
    return f;
}

// What a reader holding the guard sees: one playlist, whole. false on any
// record of another playlist or a count that does not match.
bool SeesOneWholePlaylist() {
    const MplsReading reading;
    u32 number = 0;
    u16 items = 0;
    tagPLAYLISTMARK_db* marks = nullptr;
    if (MPLSGetLoadedPlaylistNumber(&number) != 0 || (number != 1 && number != 3)) return false;
    if (MPLSGetNumberOfPlayItems(&items) != 0 || items != number) return false;
    if (MPLSGetPlayMark(&marks) != 0 || !marks || marks->number_of_PlayList_marks != number) return false;
    for (u16 n = 0; n < items; ++n) {
        tagPLAYITEM_db* item = nullptr;
        if (MPLSGetPlayItem(n, &item) != 0 || !item) return false;
        if (item->Clip_Information_file_name[4] != static_cast<char>('0' + number)) return false;
        if (item->OUT_time - item->IN_time != 45000 * number) return false;
        if (marks->mark[n].ref_to_PlayItem_id != n || marks->mark[n].mark_time_stamp != item->IN_time)
            return false;
    }
    return true;
}

TEST(MplsThreads, ReadersSeeOneWholePlaylistWhileAnotherTaskLoads) {
    LogCapture log;
    dbfix::DiscRoot disc;
    disc.write("/mnt/cdrom/BDMV/PLAYLIST/00001.mpls", mplsfix::mplsFile(PlaylistOf(1)));
    disc.write("/mnt/cdrom/BDMV/PLAYLIST/00003.mpls", mplsfix::mplsFile(PlaylistOf(3)));
    PlayCtrlHandle handle;
    handle->engineState = PBC_STATE_PAUSED;
    ASSERT_EQ(PbcRegSetPSR(kPsrPlayItem, 0), 0);
    ASSERT_EQ(PbcRegSetPSR(kPsrPresentationTime, 45000 / 2), 0);
    ASSERT_EQ(MPLSCreate(), 0);
    ASSERT_EQ(MPLSLoad(1, kDir, kBackup), 0);

    // Each side goes on until both have done their share, so that the reads
    // overlap the loads however the machine schedules the two threads.
    std::atomic<int> loads{0};
    std::atomic<int> reads{0};
    std::atomic<int> failedLoads{0};
    std::atomic<int> torn{0};
    std::atomic<int> wrongAnswers{0};
    const auto bothDone = [&] { return loads.load() >= kLoads && reads.load() >= kReads; };
    {
        AttachedThread loader("PbcEngineTask", [&] {
            for (int i = 0; !bothDone(); ++i) {
                if (MPLSLoad(i % 2 == 0 ? 3 : 1, kDir, kBackup) != 0) ++failedLoads;
                ++loads;
            }
        });
        AttachedThread reader("BD-J thread", [&] {
            while (!bothDone()) {
                if (!SeesOneWholePlaylist()) ++torn;
                // One or three items of one or three seconds.
                const u32 duration = PlayCtrlGetPlayListDuration();
                if (duration != 45000 && duration != 9 * 45000) ++wrongAnswers;
                const u32 time = PlayCtrlGetCurrentPlayListTime();
                if (time != 45000 / 2) ++wrongAnswers;
                if (PlayCtrlGetCurrentMark(1) != 0) ++wrongAnswers;
                if (PlayCtrlGetPlayItemDuration(0) % 45000 != 0) ++wrongAnswers;
                ++reads;
            }
        });
    }
    EXPECT_EQ(failedLoads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(wrongAnswers.load(), 0);
    EXPECT_EQ(MPLSDelete(), 0);
}

}  // namespace
