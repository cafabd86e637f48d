// The register file while the engine's event task and "VRMThread" write it
// and other tasks read it, without a lock: every value read is one that was
// written, held to its word's width.
#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "core/vrm/vrm_spm.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "runtime/wait_until.h"

namespace {

constexpr u32 kRounds = 20000;

// What a writer stores: id 3 keeps 10 bits, id 31 the whole word, id 13 four.
struct Writes {
    u32 id;
    u64 values[2];
};
constexpr Writes kEventTask[] = {{3, {1, 1023}}, {31, {0xAAAAAAAA, 0x55555555}}, {13, {3, 13}}};
constexpr Writes kVrmThread[] = {{3, {1024 + 7, 512}}, {31, {0xFFFFFFFF, 0}}, {13, {0x1F, 8}}};

struct Worker {
    const Writes* writes;
    std::atomic<u32>* done;
    std::atomic<u32>* bad;
};

u32 Writer(void* self) {
    auto* r = static_cast<Worker*>(self);
    for (u32 i = 0; i < kRounds; ++i) {
        for (u32 w = 0; w < 3; ++w) VRM_SPM_SetParam(r->writes[w].id, r->writes[w].values[i & 1]);
        if ((i & 255) == 0) (void)OS_TaskYield();
    }
    r->done->fetch_add(1);
    return 0;
}

u32 Reader(void* self) {
    auto* r = static_cast<Worker*>(self);
    const std::set<u32> id3 = {0, 1, 1023, 7, 512};
    const std::set<u32> id31 = {0, 0xAAAAAAAA, 0x55555555, 0xFFFFFFFF};
    const std::set<u32> id13 = {14, 3, 13, 0xF, 8};
    for (u32 i = 0; i < kRounds; ++i) {
        if (!id3.count(VRM_SPM_GetParam(3)) || !id31.count(VRM_SPM_GetParam(31)) ||
            !id13.count(VRM_SPM_GetParam(13)))
            r->bad->fetch_add(1);
        if ((i & 255) == 0) (void)OS_TaskYield();
    }
    r->done->fetch_add(1);
    return 0;
}

TEST(VrmSpmThreads, TwoWritersAndTwoReadersSeeOnlyWrittenValues) {
    OsLeakCheck leaks;
    ASSERT_EQ(VRM_SPM_Init(), 0u);
    std::atomic<u32> done{0};
    std::atomic<u32> bad{0};
    Worker event{kEventTask, &done, &bad};
    Worker vrm{kVrmThread, &done, &bad};
    Worker read1{nullptr, &done, &bad};
    Worker read2{nullptr, &done, &bad};
    const u32 tasks[] = {
        OS_TaskSpawnParam("PE event task", 100, 65536, &Writer, &event, 0),
        OS_TaskSpawnParam("VRMThread", 100, 65536, &Writer, &vrm, 0),
        OS_TaskSpawnParam("reader 1", 100, 65536, &Reader, &read1, 0),
        OS_TaskSpawnParam("reader 2", 100, 65536, &Reader, &read2, 0),
    };
    for (u32 t : tasks) ASSERT_NE(t, OS_INVALID_HANDLE);
    EXPECT_TRUE(WaitUntil([&] { return done.load() == 4; }, 60000));
    for (u32 t : tasks) {
        OS_TaskJoin(t);
        OS_TaskDelete(t);
    }
    EXPECT_EQ(bad.load(), 0u);
    // The last writes of both writers are of their second values.
    EXPECT_TRUE(VRM_SPM_GetParam(31) == 0x55555555 || VRM_SPM_GetParam(31) == 0) << VRM_SPM_GetParam(31);
    EXPECT_TRUE(VRM_SPM_GetParam(3) == 1023 || VRM_SPM_GetParam(3) == 512) << VRM_SPM_GetParam(3);
    leaks.expectNothingLeft();
}

}  // namespace
