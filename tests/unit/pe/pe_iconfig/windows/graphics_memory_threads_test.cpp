// Two tasks asking for the one graphics-memory surface at the same moment
// (stream control's decoder memory and the file player's cache): exactly one
// gets it, the other gets nothing, and no second surface is left behind.
#include "decoder/standin_graphics.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "windows_fixture.h"

namespace {

constexpr int kRequesters = 2;
constexpr u32 kRounds = 20;

struct Requester {
    void* pe = nullptr;
    u32 cached = 0;
    u32 go = 0;    // given by the test to start a round
    u32 done = 0;  // given back when the round's request returned
    void* memory[kRounds] = {};
    u32 size[kRounds] = {};
};

u32 RequesterTask(void* argument) {
    auto* r = static_cast<Requester*>(argument);
    for (u32 round = 0; round < kRounds; ++round) {
        if (OS_SemTakeTrack(r->go, OS_WAIT_FOREVER, __FILE__, __LINE__) != 0) break;
        r->size[round] = 100000;
        r->memory[round] = PEiConfigureAllocateGraphicsMemory(r->pe, &r->size[round], r->cached);
        (void)OS_SemGive(r->done);
    }
    return 0;
}

TEST_F(WindowsTest, ConcurrentAllocationsHandOutOneSurface) {
    const u32 surfacesBefore = standin::graphics::LiveObjects().surfaces;
    Requester requesters[kRequesters];
    u32 tasks[kRequesters];
    for (int i = 0; i < kRequesters; ++i) {
        requesters[i].pe = pe_;
        requesters[i].cached = static_cast<u32>(i);
        requesters[i].go = OS_SemBCreate(0, 0);
        requesters[i].done = OS_SemBCreate(0, 0);
        tasks[i] = OS_TaskSpawnParam("gfxmem", 100, 16384, RequesterTask, &requesters[i]);
        ASSERT_NE(tasks[i], OS_INVALID_HANDLE);
        ASSERT_NE(tasks[i], 0u);
    }
    for (u32 round = 0; round < kRounds; ++round) {
        for (Requester& r : requesters) (void)OS_SemGive(r.go);
        for (Requester& r : requesters)
            ASSERT_EQ(OS_SemTakeTrack(r.done, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);

        int granted = 0;
        for (const Requester& r : requesters) {
            if (r.memory[round]) {
                ++granted;
                EXPECT_EQ(r.size[round], 7u * 16384) << round;
            } else {
                EXPECT_EQ(r.size[round], 0u) << round;
            }
        }
        EXPECT_EQ(granted, 1) << "round " << round;
        EXPECT_EQ(standin::graphics::LiveObjects().surfaces, surfacesBefore + 1) << "round " << round;
        ASSERT_EQ(PEiConfigureReleaseGraphicsMemory(pe_), PE_SUCCESS);
        EXPECT_EQ(standin::graphics::LiveObjects().surfaces, surfacesBefore);
    }
    for (int i = 0; i < kRequesters; ++i) {
        ASSERT_EQ(OS_TaskJoin(tasks[i]), 0);
        ASSERT_EQ(OS_TaskDelete(tasks[i]), 0);
        ASSERT_EQ(OS_SemDelete(requesters[i].go), 0);
        ASSERT_EQ(OS_SemDelete(requesters[i].done), 0);
    }
}

}  // namespace
