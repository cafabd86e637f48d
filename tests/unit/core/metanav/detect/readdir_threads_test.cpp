// The medium detection's DVD probe runs on the disc task while the navigator
// reads the directory on its own: neither disturbs the other's results (and
// under ThreadSanitizer they share no unguarded memory).
#include <atomic>

#include "core/dvd/readdir/readdir.h"
#include "detect_fixture.h"

namespace detect_test {
namespace {

// Both loops count one result per round, so good and bad add up to 40 for a loop that ran to its
// end.
constexpr int kRounds = 40;

// One task writes a Loop while it runs; the test reads it after the join, which is why the plain
// field first needs no lock.
struct Loop {
    LOADER_HANDLE drive;
    std::atomic<int> good{0};
    std::atomic<int> bad{0};
    VMG_FILE_STRUCT first{};
};

u32 NavigatorLoop(void* arg) {
    auto* r = static_cast<Loop*>(arg);
    for (int i = 0; i < kRounds; ++i) {
        u8 id[32] = {};
        const int result = read_directory(id, sizeof id);
        // Round 0 supplies the reference, so its own address comparison cannot fail; the test
        // checks separately that the reference is not zero.
        if (i == 0) r->first = video_ts;
        // A read disturbed by the probe would show as an error code, as addresses differing from
        // round 0, or as a progress flag left set.
        const bool same = result == kReaddirOk && video_ts.ifoLba == r->first.ifoLba &&
                          video_ts.bupLba == r->first.bupLba && video_ts.vobLba == r->first.vobLba &&
                          read_in_progress == 0;
        (same ? r->good : r->bad)++;
    }
    return 0;
}

u32 ProbeLoop(void* arg) {
    auto* r = static_cast<Loop*>(arg);
    for (int i = 0; i < kRounds; ++i) {
        u8 id[32] = {};
        (ReaddirIsVidTS(r->drive, id, sizeof id) == 1 ? r->good : r->bad)++;
    }
    return 0;
}

class ReaddirThreadsTest : public DetectTest {};

TEST_F(ReaddirThreadsTest, ProbeAndNavigatorReadSideBySide) {
    ASSERT_EQ(DriveInsertDisc(Fixture("dvd.iso").c_str()), DRIVE_OK);
    const LOADER_HANDLE navDrive = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
    ASSERT_NE(navDrive, nullptr);
    ASSERT_EQ(LoaderStart(navDrive), LOADER_SUCCESS);
    // read_directory takes no drive argument, so the global is set before either task starts.
    tLoader = navDrive;

    Loop nav{navDrive};
    Loop probe{drive_};
    const u32 a = OS_TaskSpawnParam("NavTask", 128, 0x10000, NavigatorLoop, &nav, 0);
    const u32 b = OS_TaskSpawnParam("MediumDiscTask", 128, 0x10000, ProbeLoop, &probe, 0);
    ASSERT_NE(a, OS_INVALID_HANDLE);
    ASSERT_NE(b, OS_INVALID_HANDLE);
    // Both tasks must have ended before the drive is destroyed and the Loop objects leave the
    // stack.
    for (u32 t : {a, b}) {
        EXPECT_EQ(OS_TaskJoin(t), 0);
        EXPECT_EQ(OS_TaskDelete(t), 0);
    }
    // Cleared first, so the global never points to a destroyed drive.
    tLoader = nullptr;
    LoaderDestroy(navDrive);

    EXPECT_EQ(nav.good, kRounds);
    EXPECT_EQ(nav.bad, 0);
    EXPECT_EQ(probe.good, kRounds);
    EXPECT_EQ(probe.bad, 0);
    EXPECT_NE(nav.first.ifoLba, 0u);
}

}  // namespace
}  // namespace detect_test
